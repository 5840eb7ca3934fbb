#include "base/dates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Dates below are written as YYYYMMDD integers; D(15, 3, 2004) reads as 15.3.2004.
constexpr std::int32_t D(int day, int month, int year) { return year * 10000 + month * 100 + day; }

TEST(Dates, LeapYearsAndMonthLengths) {
  for (auto [year, leap] : {std::pair{1900, false}, {2000, true}, {2004, true}, {2003, false}, {2100, false}})
    EXPECT_EQ(IsLeapYear(year), leap) << year;
  const struct {
    std::int32_t date;
    int days;
  } cases[] = {{D(0, 2, 2004), 29}, {D(0, 2, 2003), 28}, {D(0, 11, 2004), 30},
               {D(0, 13, 2004), 31}, {D(0, 0, 2004), 31}, {D(15, 12, 2004), 31}};
  for (const auto& c : cases) EXPECT_EQ(DaysInMonth(c.date), c.days) << c.date;
  EXPECT_EQ(DaysInMonthOf(0, 0), 0);
  EXPECT_EQ(DaysInMonthOf(2, 1900), 28);
  EXPECT_EQ(DaysInMonthOf(0, 2004), 31);
  EXPECT_TRUE(IsValidDate(D(29, 2, 2004)));
  EXPECT_FALSE(IsValidDate(D(29, 2, 2003)));
  EXPECT_FALSE(IsValidDate(D(0, 3, 2004)));
  EXPECT_FALSE(IsValidDate(D(1, 13, 2004)));
}

TEST(Dates, DayAndMonthSteps) {
  const struct {
    const char* what;
    std::int32_t got, want;
  } cases[] = {
      {"next over the year", NextDay(D(31, 12, 2004)), D(1, 1, 2005)},
      {"next into leap day", NextDay(D(28, 2, 2004)), D(29, 2, 2004)},
      {"next after leap day", NextDay(D(29, 2, 2004)), D(1, 3, 2004)},
      {"next in a common February", NextDay(D(28, 2, 2003)), D(1, 3, 2003)},
      {"next from day 0", NextDay(D(0, 3, 2004)), D(1, 3, 2004)},
      {"prev over the year", PrevDay(D(1, 1, 2005)), D(31, 12, 2004)},
      {"prev into leap day", PrevDay(D(1, 3, 2004)), D(29, 2, 2004)},
      {"prev into a 30-day month", PrevDay(D(1, 5, 2004)), D(30, 4, 2004)},
      {"prev from month 0", PrevDay(D(1, 0, 2004)), D(31, 12, 2003)},
      {"add days over a month end", AddDays(D(30, 1, 2004), 31), D(1, 3, 2004)},
      {"sub days over a year", SubDays(D(2, 1, 2004), 3), D(30, 12, 2003)},
      {"add 1 month keeps day 31", AddMonths(D(31, 1, 2004), 1), D(31, 2, 2004)},
      {"add months over the year", AddMonths(D(15, 11, 2004), 2), D(15, 1, 2005)},
      {"add 12 months", AddMonths(D(15, 12, 2004), 12), D(15, 12, 2005)},
      {"add negative months subtracts", AddMonths(D(15, 3, 2004), -4), D(15, 11, 2003)},
      {"sub months over the year", SubMonths(D(15, 1, 2004), 1), D(15, 12, 2003)},
      {"sub 14 months", SubMonths(D(15, 2, 2004), 14), D(15, 12, 2002)},
      {"add a year to leap day", AddYears(D(29, 2, 2004), 1), D(29, 2, 2005)},
      {"sub years", SubYears(D(1, 1, 2004), 4), D(1, 1, 2000)},
      {"normalised make", MakeDate(31, 2, 2004, true), D(2, 3, 2004)},
      {"plain make", MakeDate(31, 2, 2004, false), D(31, 2, 2004)},
      {"normalised make of month 0", MakeDate(1, 0, 2004, true), D(1, 12, 2003)},
      {"last day of February", LastDayOfMonth(D(10, 2, 2004)), D(29, 2, 2004)},
      {"first of next month", FirstOfNextMonth(D(31, 12, 2004)), D(1, 1, 2005)},
      {"round down", RoundToMonthStart(D(14, 5, 2004)), D(1, 5, 2004)},
      {"round up", RoundToMonthStart(D(15, 12, 2004)), D(1, 1, 2005)},
      {"span end after January", NextMonthSpanEnd(D(10, 1, 2004)), D(31, 2, 2004)},
      {"period days first", AddPeriod(D(31, 1, 2004), 101, true), D(1, 3, 2004)},
      {"period years first", AddPeriod(D(15, 1, 2004), 101, false), D(16, 2, 2004)},
      {"period orders differ", AddPeriod(D(28, 2, 2004), 10001, true), D(29, 2, 2005)},
      {"period orders differ, years first", AddPeriod(D(28, 2, 2004), 10001, false), D(1, 3, 2005)},
      {"sub period", SubPeriod(D(1, 4, 2004), 1, false), D(31, 3, 2004)},
      {"negative day count", AddDays(D(1, 1, 2004), -1), 0},
      {"negative sub count", SubDays(D(1, 1, 2004), -1), 0},
      {"negative period", AddPeriod(D(1, 1, 2004), -100, false), 0},
      {"negative sub period", SubPeriod(D(1, 1, 2004), -100, false), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_FALSE(IsValidDate(AddMonths(D(31, 1, 2004), 1)));
  EXPECT_EQ(MonthsBetween(D(15, 11, 2003), D(10, 2, 2004)), 3);
  EXPECT_EQ(DayDifference(D(15, 11, 2003), D(10, 2, 2004)), -5);
}

TEST(Dates, DecodeValidatesAndClamps) {
  const struct {
    std::int32_t date;
    bool valid;
    int day, month, year;  // after clamping
  } cases[] = {
      {D(31, 2, 2004), false, 29, 2, 2004},  {D(0, 13, 2004), false, 1, 12, 2004},
      {D(15, 0, 2004), false, 15, 12, 2003}, {D(31, 4, 2004), false, 30, 4, 2004},
      {D(29, 2, 2004), true, 29, 2, 2004},   {D(0, 2, 2003), false, 1, 2, 2003},
  };
  for (const auto& c : cases) {
    int d = -1, m = -1, y = -1;
    EXPECT_EQ(DecodeDate(c.date, d, m, y, true, true), c.valid) << c.date;
    EXPECT_EQ(D(d, m, y), D(c.day, c.month, c.year)) << c.date;
  }
  int d, m, y;
  EXPECT_FALSE(DecodeDate(D(31, 2, 2004), d, m, y, true, false));
  EXPECT_EQ(D(d, m, y), D(31, 2, 2004)) << "without clamp the parts stay";
  EXPECT_TRUE(DecodeDate(D(0, 13, 2004), d, m, y, false, true)) << "without validate anything goes";
  EXPECT_EQ(D(d, m, y), D(0, 13, 2004));
}

TEST(Dates, Formatting) {
  char buffer[40];
  const struct {
    std::int32_t date;
    bool pad, validate, clamp;
    const char* want;
  } cases[] = {
      {D(5, 3, 2004), true, false, false, "05.03.2004"}, {D(5, 3, 2004), false, false, false, "5.3.2004"},
      {D(5, 3, 998), true, false, false, "05.03.0998"},   {D(5, 3, 12004), true, false, false, "05.03.2004"},
      {-1, true, false, false, ""},                       {D(31, 2, 2004), false, true, false, ""},
      {D(31, 2, 2004), false, true, true, "29.2.2004"},   {D(31, 2, 2004), false, false, false, "31.2.2004"},
      {D(15, 0, 2004), true, true, true, "15.12.2003"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(FormatDate(c.date, buffer, c.pad, c.validate, c.clamp), c.want) << c.date;
  const struct {
    std::int32_t date;
    const char* want;
  } shorts[] = {{D(15, 3, 2004), "15.3.2004"}, {D(0, 3, 2004), "3.2004"}, {D(5, 0, 2004), "5.2004"},
                {D(5, 3, 0), "5.3"},           {-20040305, ""},          {D(32, 13, 2004), "2004"},
                {D(5, 3, 10000), "5.3"},       {0, ""}};
  for (const auto& c : shorts) EXPECT_STREQ(FormatDateShort(c.date, buffer), c.want) << c.date;
  EXPECT_STREQ(FormatDateShort(D(1, 1, 2000), nullptr), "");
  std::string text;
  EXPECT_STREQ(FormatDateString(D(5, 3, 2004), text, true, false, false), "05.03.2004");
  EXPECT_EQ(text, "05.03.2004");
  EXPECT_STREQ(FormatDateShortString(D(0, 3, 2004), text), "3.2004");
}

TEST(Dates, TodayAndNowAreTheLocalDate) {
  int d, m, y;
  ASSERT_TRUE(ParseDateParts(TodayText(), d, m, y));
  EXPECT_TRUE(IsValidDate(D(d, m, y)));
  EXPECT_GE(y, 2020);
  const std::string now = NowText();
  int h, mi, s;
  ASSERT_EQ(std::sscanf(now.c_str(), "%d.%d.%d, %d:%d:%d", &d, &m, &y, &h, &mi, &s), 6) << now;
  EXPECT_TRUE(IsValidDate(D(d, m, y)));
}

TEST(Dates, ParsingReadsGroupsFromTheRight) {
  const struct {
    const char* text;
    std::int32_t date;
    char separator;
    int day, month, year;
  } cases[] = {
      {"15.3.2004", D(15, 3, 2004), '.', 15, 3, 2004},
      {"3/15", D(0, 3, 15), '/', 0, 3, 15},
      {"7", D(0, 0, 7), '.', 0, 0, 7},
      {"1.2.3.4", D(2, 3, 4), '.', 2, 3, 4},
      {"12345", D(0, 0, 2345), '.', 0, 0, 2345},
      {"45.13.2004", D(0, 0, 2004), '.', 0, 0, 2004},
      {"1-2;2004", D(1, 2, 2004), '-', 1, 2, 2004},
      {" 24 , 12 , 1999 ", D(24, 12, 1999), ',', 24, 12, 1999},
      {"am 3.10.1990 Uhr", D(3, 10, 1990), '.', 3, 10, 1990},
      {"123.4.2004", D(23, 4, 2004), '.', 23, 4, 2004},
  };
  for (const auto& c : cases) {
    int d = -1, m = -1, y = -1;
    char s = 0;
    EXPECT_EQ(ParseDateText(c.text, d, m, y, s), c.date) << c.text;
    EXPECT_EQ(s, c.separator) << c.text;
    EXPECT_EQ(D(d, m, y), D(c.day, c.month, c.year)) << c.text;
    EXPECT_EQ(ParseDate(c.text), c.date) << c.text;
  }
  for (const char* none : {"", "abc", "./-"}) {
    int d = -1, m = -1, y = -1;
    char s = 0;
    EXPECT_EQ(ParseDateText(none, d, m, y, s), -1) << none;
    EXPECT_EQ(D(d, m, y), 0);
    EXPECT_EQ(s, '.') << none;
  }
  int d = 9, m = 9, y = 9;
  EXPECT_FALSE(ParseDateParts("kein Datum", d, m, y));
  EXPECT_EQ(D(d, m, y), D(9, 9, 9)) << "a failed parse leaves the outputs";
  EXPECT_TRUE(ParseDateParts("1.2.2003", d, m, y));
  EXPECT_EQ(D(d, m, y), D(1, 2, 2003));
}

TEST(Dates, PeriodsCoverWholeSteps) {
  EXPECT_EQ(PeriodStep('H'), 600);
  EXPECT_EQ(PeriodStep('J'), 10000);
  EXPECT_EQ(PeriodStep('M'), 100);
  EXPECT_EQ(PeriodStep('V'), 300);
  EXPECT_EQ(PeriodStep('m'), 0);
  const struct {
    std::int32_t start, end;
    char code;
    std::int32_t wantStart, wantEnd;
  } cases[] = {
      {D(10, 1, 2004), D(20, 5, 2004), 'V', D(1, 1, 2004), D(30, 6, 2004)},
      {D(20, 1, 2004), D(20, 5, 2004), 'V', D(1, 2, 2004), D(31, 7, 2004)},
      {D(1, 1, 2004), D(31, 12, 2004), 'J', D(1, 1, 2004), D(31, 12, 2004)},
      {D(1, 1, 2004), D(1, 1, 2005), 'J', D(1, 1, 2004), D(31, 12, 2005)},
      {D(3, 2, 2004), D(10, 2, 2004), 'M', D(1, 2, 2004), D(29, 2, 2004)},
      {D(1, 7, 2004), D(1, 8, 2004), 'H', D(1, 7, 2004), D(31, 12, 2004)},
      {D(10, 1, 2004), D(20, 5, 2004), 'X', D(10, 1, 2004), D(10, 1, 2004)},
      {-1, D(10, 2, 2004), 'V', -1, D(29, 2, 2004)},
      {D(20, 1, 2004), -1, 'V', D(1, 2, 2004), -1},
      {-1, -1, 'V', -1, -1},
  };
  for (const auto& c : cases) {
    std::int32_t s = c.start, e = c.end;
    AlignPeriod(s, c.code, e);
    EXPECT_EQ(s, c.wantStart) << c.start << " " << c.code << " " << c.end;
    EXPECT_EQ(e, c.wantEnd) << c.start << " " << c.code << " " << c.end;
  }
}

}  // namespace
