#include "crypto/crypto_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace crypto {

File::~File() { Close(); }

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool File::OpenRead(const std::string& name) {
  if (IsOpen()) return false;
  const std::string path = platform::ToLinuxPath(name);
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool File::Create(const std::string& name) {
  if (IsOpen()) return false;
  const std::string path = platform::ToLinuxPath(name);
  if (path.empty()) return false;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

long File::Read(void* buffer, std::size_t n) {
  if (!IsOpen()) return -1;
  ssize_t got;
  do {
    got = ::read(fd_, buffer, n);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

void File::ReadAll(void* buffer, std::size_t n) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (n > 0) {
    const long got = Read(p, n);
    if (got <= 0) throw TReadWriteException();
    p += got;
    n -= static_cast<std::size_t>(got);
  }
}

void File::WriteAll(const void* buffer, std::size_t n) {
  if (!IsOpen()) throw TReadWriteException();
  const auto* p = static_cast<const unsigned char*>(buffer);
  while (n > 0) {
    const ssize_t put = ::write(fd_, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw TReadWriteException();
    p += put;
    n -= static_cast<std::size_t>(put);
  }
}

std::int64_t File::Length() const {
  struct stat st;
  if (!IsOpen() || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool SameFile(const std::string& first, const std::string& second) {
  const std::string a = platform::ToLinuxPath(first);
  const std::string b = platform::ToLinuxPath(second);
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

}  // namespace crypto
