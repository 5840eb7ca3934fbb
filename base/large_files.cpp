#include "base/large_files.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/files.h"
#include "base/shell.h"
#include "platform/file.h"
#include "platform/last_error.h"

namespace {

constexpr std::int64_t kCopyBlock = 1600000;
constexpr std::size_t kHandleCopyBuffer = 65535;
constexpr std::size_t kHandleCopyBlock = 65534;

}  // namespace

long double LargeIntToDouble(DWORD low, DWORD high) {
  return static_cast<long double>(low) + static_cast<long double>(high) * 4294967296.0L;
}

long double GetLargeFileSize(int handle) {
  const std::int64_t length = platform::FileLength(handle);
  return length < 0 ? -1.0L : static_cast<long double>(length);
}

long double GetLargeFilePosition(int handle) {
  const std::int64_t position = platform::FileSeek(handle, 0, platform::kSeekCurrent);
  return position < 0 ? -1.0L : static_cast<long double>(position);
}

DWORD SeekLarge(int handle, long double position, int origin) {
  // The position as its two 32-bit halves, put together exactly.
  const auto offset = static_cast<std::int64_t>(std::trunc(position));
  const std::int64_t result = platform::FileSeek(handle, offset, origin);
  if (result < 0) return 0xFFFFFFFF;
  return static_cast<DWORD>(static_cast<std::uint64_t>(result) & 0xFFFFFFFF);
}

bool OpenLargeFile(std::string_view path, bool readOnly, bool truncate, std::string* errorText, int* handle) {
  if (IsDirectory(path)) {
    if (handle) *handle = -1;
    return FileExists(path);
  }
  int mode = readOnly ? platform::kOpenRead : platform::kOpenReadWrite;
  if (!readOnly && (truncate || !FileExists(path))) mode |= platform::kOpenCreate | platform::kOpenTruncate;
  const int opened = platform::FileOpen(path, mode, platform::kShareDenyNone);
  if (opened < 0) {
    if (errorText) {
      std::string text;
      GetSystemErrorText(GetLastError(), text);
      *errorText = text;
    }
    return false;
  }
  if (handle)
    *handle = opened;
  else
    platform::FileClose(opened);
  return true;
}

bool OpenLargeFile(std::string_view path, bool readOnly, bool truncate, int* handle) {
  return OpenLargeFile(path, readOnly, truncate, nullptr, handle);
}

bool CopyLargeFileRange(int source, int target, long double limit, long double* rest, const long double* reserve,
                        TLargeCopyProgress progress, std::int32_t user) {
  long double remaining = GetLargeFileSize(source) - GetLargeFilePosition(source);
  if (reserve) remaining -= *reserve;
  const long double targetSize = GetLargeFileSize(target);
  const long double first = remaining;
  if (limit >= 0) remaining = std::min(remaining, limit - targetSize);
  if (remaining < 1) {
    if (rest) *rest = first - remaining;
    return true;
  }
  std::int64_t block = std::min<std::int64_t>(static_cast<std::int64_t>(remaining), kCopyBlock);
  std::vector<char> buffer(static_cast<std::size_t>(block));
  long double left = remaining;
  while (left > 0.1L) {
    const long got = platform::FileRead(source, buffer.data(), static_cast<std::size_t>(block));
    if (got < 0) return false;
    if (got == 0) break;
    const long written = platform::FileWrite(target, buffer.data(), static_cast<std::size_t>(got));
    if (written != got) return false;
    left -= written;
    block = std::min<std::int64_t>(static_cast<std::int64_t>(left), block);
    if (progress && !progress(user, nullptr, limit, GetLargeFileSize(target))) {
      SetLastError(ERROR_USER_CANCELLED);
      return false;
    }
  }
  if (rest) *rest = first - remaining;
  return true;
}

bool SetFileTimes(std::string_view path, const FILETIME* creation, const FILETIME* lastAccess,
                  const FILETIME* lastWrite) {
  int handle = -1;
  if (!OpenLargeFile(path, false, false, &handle) || handle < 0) return false;
  const bool ok = SetFileTime(handle, creation, lastAccess, lastWrite);
  platform::FileClose(handle);
  return ok;
}

long double GetDiskFreeBytes(std::string_view root) {
  const std::string folder(root);
  std::uint64_t free = 0;
  if (!GetDiskFreeSpaceEx(folder.c_str(), &free, nullptr, nullptr)) return -1.0L;
  return static_cast<long double>(free);
}

bool CopyHandleBytes(int source, int target, std::int64_t count) {
  if (count < 0) return false;
  std::vector<char> buffer(kHandleCopyBuffer);
  while (count > 0) {
    const auto part = static_cast<std::size_t>(std::min<std::int64_t>(count, kHandleCopyBlock));
    if (platform::FileRead(source, buffer.data(), part) != static_cast<long>(part)) return false;
    if (platform::FileWrite(target, buffer.data(), part) != static_cast<long>(part)) return false;
    count -= static_cast<std::int64_t>(part);
  }
  return true;
}
