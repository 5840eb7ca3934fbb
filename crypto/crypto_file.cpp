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

long File::Read(void* buffer, std::size_t n) { return IsOpen() ? platform::FileRead(fd_, buffer, n) : -1; }

std::int64_t File::Length() const { return IsOpen() ? platform::FileLength(fd_) : -1; }

bool SameFile(const std::string& first, const std::string& second) { return platform::IsSameFile(first, second); }

}  // namespace crypto
