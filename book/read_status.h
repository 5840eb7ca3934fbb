#pragma once
// How a stored record's read ended.

enum class TReadStatus {
  Ok,
  Refused,  // the password dialog was not closed with OK
  Damaged,  // a count or length beyond the bytes left, or a short read
};
