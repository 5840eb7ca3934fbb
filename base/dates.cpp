#include "base/dates.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

struct Parts {
  int year, month, day;
};

Parts Split(std::int32_t date) { return {date / 10000, (date % 10000) / 100, date % 100}; }

std::int32_t Join(int year, int month, int day) { return year * 10000 + month * 100 + day; }

bool IsSeparator(char c) { return c == ',' || c == '.' || c == '/' || c == '-' || c == ';'; }

}  // namespace

// The text is read from its end: up to four digits of the year, then after a
// separator up to two of the month, then after another up to two of the day.
// A digit that does not fit its group (a fifth year digit, a digit after the
// day's group) ends the scan; other characters are skipped.
std::int32_t ParseDateText(const char* text, int& day, int& month, int& year, char& separator) {
  day = month = year = 0;
  separator = '.';
  if (!text || !*text) return -1;
  constexpr int kLimit[3] = {4, 2, 2};
  char slots[3][5] = {};
  int lengths[3] = {};
  int group = 0;
  bool anyDigit = false;
  for (std::size_t i = std::strlen(text); i-- > 0;) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (group > 2 || lengths[group] >= kLimit[group]) break;
      // Collected from the right: shift what is there and put the digit first.
      std::memmove(slots[group] + 1, slots[group], static_cast<std::size_t>(lengths[group]));
      slots[group][0] = c;
      ++lengths[group];
      anyDigit = true;
    } else if (IsSeparator(c)) {
      separator = c;
      ++group;
    }
  }
  if (!anyDigit) return -1;
  auto number = [&](int g) {
    int value = 0;
    for (int k = 0; k < lengths[g]; ++k) value = value * 10 + (slots[g][k] - '0');
    return value;
  };
  year = number(0);
  month = number(1);
  day = number(2);
  if (day < 1 || day > 31) day = 0;
  if (month < 1 || month > 12) month = 0;
  if (year < 0 || year > 9999) return -1;
  return Join(year, month, day);
}

std::int32_t ParseDate(const char* text) {
  int d, m, y;
  char s;
  return ParseDateText(text, d, m, y, s);
}

bool ParseDateParts(const char* text, int& day, int& month, int& year) {
  const std::string copy = text ? text : "";
  const std::int32_t date = ParseDate(copy.c_str());
  if (date == -1) return false;
  const Parts p = Split(date);
  day = p.day;
  month = p.month;
  year = p.year;
  return true;
}

const char* FormatDateShort(std::int32_t date, char* buffer) {
  if (!buffer) return "";
  Parts p = Split(date < 0 ? 0 : date);
  if (p.year >= 10000) p.year = 0;
  if (p.day > 31) p.day = 0;
  if (p.month > 12) p.month = 0;
  char* out = buffer;
  *out = 0;
  for (int part : {p.day, p.month, p.year}) {
    if (part == 0) continue;
    out += std::sprintf(out, out == buffer ? "%d" : ".%d", part);
  }
  return buffer;
}

const char* FormatDateShortString(std::int32_t date, std::string& text) {
  char buffer[16];
  text = FormatDateShort(date, buffer);
  return text.c_str();
}

const char* FormatDate(std::int32_t date, char* buffer, bool pad, bool validate, bool clamp) {
  if (!buffer) return "";
  buffer[0] = 0;
  if (date == -1) return buffer;
  int day, month, year;
  if (!DecodeDate(date, day, month, year, validate, clamp) && validate && !clamp) return buffer;
  if (pad)
    std::sprintf(buffer, "%02d.%02d.%04d", day, month, year % 10000);
  else
    std::sprintf(buffer, "%d.%d.%d", day, month, year);
  return buffer;
}

const char* FormatDateString(std::int32_t date, std::string& text, bool pad, bool validate, bool clamp) {
  char buffer[40];
  text = FormatDate(date, buffer, pad, validate, clamp);
  return text.c_str();
}

const char* TodayText() {
  static char buffer[40];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(buffer, sizeof buffer, "%d.%d.%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return buffer;
}

const char* NowText() {
  static char buffer[64];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(buffer, sizeof buffer, "%d.%d.%d, %d:%d:%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

bool DecodeDate(std::int32_t date, int& day, int& month, int& year, bool validate, bool clamp) {
  const Parts p = Split(date);
  year = p.year;
  month = p.month;
  day = p.day;
  if (!validate) return true;
  const int days = DaysInMonth(date);
  if (month >= 1 && month <= 12 && day != 0 && day <= days) return true;
  if (clamp) {
    if (month == 0) {
      month = 12;
      --year;
    } else if (month > 12) {
      month = 12;
    }
    if (day == 0)
      day = 1;
    else if (day > days)
      day = days;
  }
  return false;
}

bool IsValidDate(std::int32_t date) {
  const Parts p = Split(date);
  return p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= DaysInMonth(date);
}

std::int32_t MakeDate(int day, int month, int year, bool normalise) {
  if (!normalise) return Join(year, month, day);
  return AddDays(AddMonths(year * 10000, month), day);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(std::int32_t date) {
  const Parts p = Split(date);
  switch (p.month) {
    case 2: return IsLeapYear(p.year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

int DaysInMonthOf(int month, int year) {
  if (month == 0 && year == 0) return 0;
  return DaysInMonth(Join(year, month, 0));
}

std::int32_t LastDayOfMonth(std::int32_t date) {
  const Parts p = Split(date);
  return Join(p.year, p.month, DaysInMonth(date));
}

std::int32_t FirstOfNextMonth(std::int32_t date) {
  const Parts p = Split(date);
  return p.month >= 12 ? Join(p.year + 1, 1, 1) : Join(p.year, p.month + 1, 1);
}

std::int32_t RoundToMonthStart(std::int32_t date) {
  const Parts p = Split(date);
  return p.day >= 15 ? FirstOfNextMonth(date) : Join(p.year, p.month, 1);
}

std::int32_t NextMonthSpanEnd(std::int32_t date) { return FirstOfNextMonth(date) + DaysInMonth(date) - 1; }

int DayDifference(std::int32_t a, std::int32_t b) { return Split(b).day - Split(a).day; }

int MonthsBetween(std::int32_t a, std::int32_t b) {
  const Parts pa = Split(a), pb = Split(b);
  return 12 * (pb.year - pa.year) + (pb.month - pa.month);
}

std::int32_t NextDay(std::int32_t date) {
  const Parts p = Split(date);
  if (p.day >= 28 && p.day == DaysInMonth(date)) return FirstOfNextMonth(date);
  return date + 1;
}

std::int32_t PrevDay(std::int32_t date) {
  const Parts p = Split(date);
  if (p.day > 1) return date - 1;
  if (p.month <= 1) return Join(p.year - 1, 12, 31);
  return LastDayOfMonth(Join(p.year, p.month - 1, 1));
}

std::int32_t AddDays(std::int32_t date, int days) {
  if (days < 0) return 0;
  for (int i = 0; i < days; ++i) date = NextDay(date);
  return date;
}

std::int32_t SubDays(std::int32_t date, int days) {
  if (days < 0) return 0;
  for (int i = 0; i < days; ++i) date = PrevDay(date);
  return date;
}

std::int32_t AddMonths(std::int32_t date, int months) {
  if (months < 0) return SubMonths(date, -months);
  const Parts p = Split(date);
  const int sum = p.month + months;
  int year = p.year + sum / 12, month = sum % 12;
  if (month == 0) {
    month = 12;
    --year;
  }
  return Join(year, month, p.day);
}

std::int32_t SubMonths(std::int32_t date, int months) {
  const Parts p = Split(date);
  const int total = p.year * 12 + p.month - months;
  int year = total / 12, month = total % 12;
  if (month == 0) {
    month = 12;
    --year;
  }
  return Join(year, month, p.day);
}

std::int32_t AddYears(std::int32_t date, int years) { return date + years * 10000; }
std::int32_t SubYears(std::int32_t date, int years) { return date - years * 10000; }

std::int32_t AddPeriod(std::int32_t date, std::int32_t period, bool daysFirst) {
  if (period < 0) return 0;
  const Parts p = Split(period);
  if (daysFirst) return AddYears(AddMonths(AddDays(date, p.day), p.month), p.year);
  return AddDays(AddMonths(AddYears(date, p.year), p.month), p.day);
}

std::int32_t SubPeriod(std::int32_t date, std::int32_t period, bool daysFirst) {
  if (period < 0) return 0;
  const Parts p = Split(period);
  if (daysFirst) return SubYears(SubMonths(SubDays(date, p.day), p.month), p.year);
  return SubDays(SubMonths(SubYears(date, p.year), p.month), p.day);
}

std::int32_t PeriodStep(char code) {
  switch (code) {
    case 'H': return 600;
    case 'J': return 10000;
    case 'M': return 100;
    case 'V': return 300;
    default: return 0;
  }
}

// A missing start takes the end's month end, a missing end the start's month
// start. Otherwise the start moves to a month start and the end to the last
// day of the first period, counted from the start, that reaches the end.
void AlignPeriod(std::int32_t& start, char code, std::int32_t& end) {
  if (start == -1 && end == -1) return;
  if (start == -1) {
    end = LastDayOfMonth(end);
    return;
  }
  if (end == -1) {
    start = RoundToMonthStart(start);
    return;
  }
  const std::int32_t step = PeriodStep(code);
  if (step == 0) {
    end = start;
    return;
  }
  start = RoundToMonthStart(start);
  std::int32_t s = start;
  std::int32_t e = SubPeriod(AddPeriod(s, step, false), 1, false);
  while (e < end) {
    s = FirstOfNextMonth(e);
    e = SubPeriod(AddPeriod(s, step, false), 1, false);
  }
  end = e;
}
