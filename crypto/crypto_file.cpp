#include "crypto/crypto_file.h"

#include "platform/file.h"
#include "platform/file_system.h"

namespace crypto {

File::~File() { Close(); }

void File::Close() {
  if (fd_ >= 0) platform::FileClose(fd_);
  fd_ = -1;
}

bool File::OpenRead(const std::string& name) {
  if (IsOpen()) return false;
  // A folder opens for reading on Linux, not on Windows.
  const DWORD attributes = GetFileAttributes(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  fd_ = platform::FileOpen(name, platform::kOpenRead | platform::kOpenBinary);
  return fd_ >= 0;
}

bool File::Create(const std::string& name) {
  if (IsOpen()) return false;
  fd_ = platform::FileOpen(name, platform::kOpenWrite | platform::kOpenCreate | platform::kOpenTruncate |
                                     platform::kOpenBinary);
  return fd_ >= 0;
}

long File::Read(void* buffer, std::size_t n) { return IsOpen() ? platform::FileRead(fd_, buffer, n) : -1; }

void File::ReadAll(void* buffer, std::size_t n) {
  auto* p = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const long got = Read(p + done, n - done);
    if (got <= 0) throw TReadWriteException(n, static_cast<long>(done));
    done += static_cast<std::size_t>(got);
  }
}

void File::WriteAll(const void* buffer, std::size_t n) {
  if (!IsOpen()) throw TReadWriteException(n, -1);
  const long put = platform::FileWrite(fd_, buffer, n);
  if (put != static_cast<long>(n)) throw TReadWriteException(n, put);
}

std::int64_t File::Length() const { return IsOpen() ? platform::FileLength(fd_) : -1; }

bool SameFile(const std::string& first, const std::string& second) { return platform::IsSameFile(first, second); }

}  // namespace crypto
