#include "base/file_classes.h"

#include <algorithm>
#include <vector>

TFileEx::~TFileEx() {
  if (IsOpen() && ownsHandle_) platform::FileClose(handle_);
}

std::int64_t TFileEx::Position() { return SeekFrom(0, platform::kSeekCurrent); }
std::int64_t TFileEx::SeekToBegin() { return SeekFrom(0, platform::kSeekBegin); }
std::int64_t TFileEx::SeekToEnd() { return SeekFrom(0, platform::kSeekEnd); }
std::int64_t TFileEx::Seek(std::int64_t position) { return SeekFrom(position, platform::kSeekBegin); }

std::int64_t TFileEx::SeekFrom(std::int64_t offset, int origin) { return platform::FileSeek(handle_, offset, origin); }

bool TFileEx::Close() {
  if (!IsOpen()) return false;
  const bool ok = platform::FileClose(handle_);
  handle_ = -1;
  return ok;
}

std::size_t TFileEx::Read(void* buffer, std::size_t count) {
  const long done = platform::FileRead(handle_, buffer, count);
  if (done != static_cast<long>(count)) throw TReadWriteException(count, done);
  return count;
}

std::size_t TFileEx::Write(const void* buffer, std::size_t count) {
  const long done = platform::FileWrite(handle_, buffer, count);
  if (done != static_cast<long>(count)) throw TReadWriteException(count, done);
  return count;
}

bool TFileEx::SetLength(std::int64_t length) { return platform::FileSetLength(handle_, length); }

bool TFileEx::Open(std::string_view name, int mode, int permissions) {
  if (IsOpen()) return false;
  handle_ = platform::FileOpen(name, mode & 0xFF0F, mode & 0x00F0, permissions);
  ownsHandle_ = true;
  return IsOpen();
}

std::int64_t TFileEx::Length() { return platform::FileLength(handle_); }

std::int64_t TFileEx::CopyTo(TBaseFile& sink) {
  const std::int64_t length = Length();
  if (length <= 0) return 0;
  const std::int64_t position = Position();
  std::int64_t rest = position < 0 ? 0 : length - position;
  std::vector<char> block(static_cast<std::size_t>(std::min<std::int64_t>(rest, kCopyBlock)));
  while (rest > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(rest, kCopyBlock));
    Read(block.data(), n);
    sink.Write(block.data(), n);
    rest -= static_cast<std::int64_t>(n);
  }
  return length;
}
