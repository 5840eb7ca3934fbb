#pragma once
// A picture file read byte by byte through the read-ahead buffer, knowing
// where it stands, for the readers that walk blocks and packets.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pictures/read_ahead.h"

class TPictureStream {
 public:
  TPictureStream() : reader_(std::make_unique<TReadAhead>()) {}

  // Starts reading at `position`; `end` is the file position after the
  // picture's last byte, -1 for the end of the file. False when the file
  // cannot go there.
  bool Seek(int file, std::int64_t position, std::int64_t end = -1);
  // The next byte, -1 at the end.
  int Byte() {
    const int c = ReadAheadByte(*reader_, file_);
    if (c >= 0) ++position_;
    return c;
  }
  // Up to `count` bytes; the number read.
  std::size_t Read(void* buffer, std::size_t count);
  // Whether `count` bytes could be read.
  bool ReadAll(void* buffer, std::size_t count) { return Read(buffer, count) == count; }
  std::int64_t Position() const { return position_; }

 private:
  std::unique_ptr<TReadAhead> reader_;
  int file_ = -1;
  std::int64_t position_ = 0;
};
