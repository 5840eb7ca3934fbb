#pragma once
// The read-ahead byte reader of the run-length and LZW decoders: bytes come
// from a 16 KB buffer that is refilled from the file when used up.

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

struct TReadAhead {
  static constexpr std::size_t kBufferSize = 16384;
  BYTE Buffer[kBufferSize];
  std::size_t Count = 0;  // bytes in the buffer
  std::size_t Next = 0;   // position of the next byte
  // Bytes the file may still give; -1: up to its end.
  std::int64_t Limit = -1;

  // Empties the buffer, for a new position of the file.
  void Reset(std::int64_t limit = -1) {
    Count = Next = 0;
    Limit = limit;
  }
};

// The next byte (0 to 255), or -1 when the file (or the limit) gives no more.
int ReadAheadByte(TReadAhead& reader, int file);
