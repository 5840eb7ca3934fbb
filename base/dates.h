#pragma once
// Dates as one integer YYYYMMDD (year x 10000 + month x 100 + day) and
// periods in the same form (1 year = 10000, 3 months = 300, 1 day = 1).
//
// The arithmetic works on the decoded parts and accepts dates that are not
// valid: month 0 and day 0 occur on the way (day 0 of March is the day
// before 1 March). -1 means no date where a function says so. The calendar
// is Gregorian; month numbers 0 and above 12 have 31 days.

#include <cstdint>
#include <string>

// Parsing German-style texts: day, month, year from the right, separated by
// any of , . / - ; (see the .cpp for the rules).
std::int32_t ParseDateText(const char* text, int& day, int& month, int& year, char& separator);
std::int32_t ParseDate(const char* text);
// The parts of ParseDate's result; false (outputs unchanged) for -1.
bool ParseDateParts(const char* text, int& day, int& month, int& year);

// day.month.year with every part that is 0 left out (15.3.2004, 3.2004).
// A null buffer gives an empty text. The buffer needs 16 bytes.
const char* FormatDateShort(std::int32_t date, char* buffer);
const char* FormatDateShortString(std::int32_t date, std::string& text);
// day.month.year of DecodeDate's parts; empty for -1 and, with validate but
// not clamp, for an invalid date. pad: two-digit day and month, four-digit
// year (modulo 10000). The buffer needs 40 bytes.
const char* FormatDate(std::int32_t date, char* buffer, bool pad, bool validate, bool clamp);
const char* FormatDateString(std::int32_t date, std::string& text, bool pad, bool validate, bool clamp);
// The local date "d.m.yyyy" and date and time "d.m.yyyy, h:m:s", in a buffer
// that the next call of the same function overwrites.
const char* TodayText();
const char* NowText();

// Calendar.
bool DecodeDate(std::int32_t date, int& day, int& month, int& year, bool validate, bool clamp);
bool IsValidDate(std::int32_t date);
std::int32_t MakeDate(int day, int month, int year, bool normalise);
bool IsLeapYear(int year);
int DaysInMonth(std::int32_t date);
int DaysInMonthOf(int month, int year);
std::int32_t LastDayOfMonth(std::int32_t date);
std::int32_t FirstOfNextMonth(std::int32_t date);
std::int32_t RoundToMonthStart(std::int32_t date);
std::int32_t NextMonthSpanEnd(std::int32_t date);
int DayDifference(std::int32_t a, std::int32_t b);
int MonthsBetween(std::int32_t a, std::int32_t b);

// Moving dates. AddDays, SubDays, AddPeriod and SubPeriod give 0 for a
// negative count or period.
std::int32_t NextDay(std::int32_t date);
std::int32_t PrevDay(std::int32_t date);
std::int32_t AddDays(std::int32_t date, int days);
std::int32_t SubDays(std::int32_t date, int days);
// The day number stays: 31 January + 1 month is 31 February.
std::int32_t AddMonths(std::int32_t date, int months);
std::int32_t SubMonths(std::int32_t date, int months);
std::int32_t AddYears(std::int32_t date, int years);
std::int32_t SubYears(std::int32_t date, int years);
std::int32_t AddPeriod(std::int32_t date, std::int32_t period, bool daysFirst);
std::int32_t SubPeriod(std::int32_t date, std::int32_t period, bool daysFirst);

// 'H' half a year, 'J' a year, 'M' a month, 'V' a quarter; 0 for any other code.
std::int32_t PeriodStep(char code);
// Widens start and end to whole periods of the code (see the .cpp).
void AlignPeriod(std::int32_t& start, char code, std::int32_t& end);
