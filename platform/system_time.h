#pragma once
// The Windows date-and-time record as stored files keep it (16 bytes: eight
// 16-bit fields) and the local time in that form.

#include "platform/win_types.h"

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;  // 0 Sunday
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;

  friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

void GetLocalTime(SYSTEMTIME* time);
