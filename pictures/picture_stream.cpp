/*
 * Positions the reader at a place in an open file and hands out bytes from there, one at a time,
 * until the count or the end is reached.
 */
#include "pictures/picture_stream.h"

#include <algorithm>

#include "platform/file.h"

bool TPictureStream::Seek(int file, std::int64_t position, std::int64_t end) {
  file_ = file;
  position_ = position;
  // A start beyond the end gives a limit of 0, so the first Byte returns -1.
  reader_->Reset(end >= 0 ? std::max<std::int64_t>(0, end - position) : -1);
  return platform::FileSeek(file, position, platform::kSeekBegin) == position;
}

std::size_t TPictureStream::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<BYTE*>(buffer);
  std::size_t n = 0;
  while (n < count) {
    const int c = Byte();
    if (c < 0) break;
    out[n++] = static_cast<BYTE>(c);
  }
  return n;
}
