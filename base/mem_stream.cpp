#include "base/mem_stream.h"

#include <algorithm>
#include <cstring>

#include "base/files.h"
#include "platform/file_system.h"
#include "platform/message_box.h"

TMemStream::TMemStream(std::size_t growthStep, std::size_t maxMemory, bool growable)
    : growable_(growable), growthStep_(growthStep), maxMemory_(maxMemory) {}

TMemStream::~TMemStream() { Close(); }

bool TMemStream::Open(std::size_t initialSize) {
  if (open_) return false;
  block_ = GlobalAlloc(GHND, initialSize);
  if (!block_) return false;
  data_ = static_cast<BYTE*>(GlobalLock(block_));
  allocated_ = initialSize;
  size_ = position_ = 0;
  inMemory_ = true;
  open_ = true;
  return true;
}

void TMemStream::Close() {
  if (block_) GlobalFree(block_);
  block_ = nullptr;
  data_ = nullptr;
  allocated_ = size_ = position_ = 0;
  if (spill_.IsOpen()) spill_.Close();
  if (!spillName_.empty()) DeleteFile(spillName_.c_str());
  spillName_.clear();
  inMemory_ = true;
  open_ = false;
}

bool TMemStream::SpillToFile() {
  std::string name;
  MakeTempFileName(name, "zav");
  if (!spill_.Open(name, TFile::ReadWrite | TFile::Create | TFile::Truncate)) return false;
  spillName_ = name;
  if (size_ && spill_.Write(data_, size_) != static_cast<long>(size_)) return false;
  GlobalFree(block_);
  block_ = nullptr;
  data_ = nullptr;
  allocated_ = 0;
  inMemory_ = false;
  MessageBeep(MB_OK);
  position_ = size_;  // the stream goes on at the end of the spill file
  return true;
}

long TMemStream::Write(const void* buffer, long count) {
  if (count < 0 || !open_) return -1;
  if (count == 0) return 0;
  const std::size_t n = static_cast<std::size_t>(count);
  if (inMemory_) {
    const std::size_t need = position_ + n;
    bool fits = need <= allocated_;
    if (!fits) {
      if (!growable_) return -1;
      if (!maxMemory_ || need <= maxMemory_) {
        std::size_t grown = std::max(need, allocated_ + growthStep_);
        if (maxMemory_) grown = std::min(grown, maxMemory_);
        if (HGLOBAL bigger = GlobalReAlloc(block_, grown, GMEM_ZEROINIT)) {
          block_ = bigger;
          data_ = static_cast<BYTE*>(GlobalLock(block_));
          allocated_ = grown;
          fits = true;
        }
      }
    }
    if (fits) {
      std::memcpy(data_ + position_, buffer, n);
      position_ += n;
      size_ = std::max(size_, position_);
      return count;
    }
    if (!SpillToFile()) return -1;
  }
  if (spill_.Seek(static_cast<std::int64_t>(position_)) < 0 || spill_.Write(buffer, n) != count) return -1;
  position_ += n;
  size_ = std::max(size_, position_);
  return count;
}

long TMemStream::Read(void* buffer, long count) {
  if (count < 0 || !open_) return -1;
  const std::size_t n = static_cast<std::size_t>(count);
  if (n == 0 || size_ < position_ || size_ - position_ < n) return 0;
  if (inMemory_) {
    std::memcpy(buffer, data_ + position_, n);
  } else if (spill_.Seek(static_cast<std::int64_t>(position_)) < 0 || spill_.Read(buffer, n) != count) {
    return 0;
  }
  position_ += n;
  return count;
}

bool TMemStream::Seek(std::size_t position) {
  if (!open_ || position > size_) return false;
  position_ = position;
  return true;
}

long TMemFile::Write(const void* buffer, long count) {
  const long written = TMemStream::Write(buffer, count);
  if (written < 0) throw TMemFileReadWriteException();
  return written;
}
