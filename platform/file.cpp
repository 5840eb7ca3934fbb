/*
 * Maps Windows-style file handles onto POSIX descriptors: the handle is the descriptor itself, and
 * failures come back as -1 or false with the last-error value set. FileOpen enters the descriptor
 * in a process-wide table that later opens are checked against, and FileClose takes it out, so a
 * handle from FileOpen has to be closed through FileClose. Reading, writing and seeking do not
 * consult the table. TFile forwards to these functions and adds ownership of the handle.
 */
#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/file_system.h"
#include "platform/last_error.h"

namespace platform {
namespace {

// Device and inode identify the file, so two different spellings of a path, or two hard links,
// still meet in the sharing check.
struct OpenFileEntry {
  dev_t device;
  ino_t inode;
  int access;
  int share;
};

// The files opened through FileOpen, so that their sharing bits can deny
// later opens as Windows does.
struct ShareTable {
  std::mutex lock;
  // Keyed by descriptor; touched only with `lock` held.
  std::unordered_map<int, OpenFileEntry> open;
};

// A function-local static is built on first use, so an open made during static initialisation
// elsewhere finds the table ready.
ShareTable& Shares() {
  static ShareTable table;
  return table;
}

bool Reads(int access) { return access != kOpenWrite; }
bool Writes(int access) { return access != kOpenRead; }
// The sharing values are numbers, not independent flags: deny read (0x30) contains the bits of
// 0x10 and 0x20, so they must be compared whole.
bool DeniesRead(int share) { return share == kShareDenyReadWrite || share == kShareDenyRead; }
bool DeniesWrite(int share) { return share == kShareDenyReadWrite || share == kShareDenyWrite; }

// Tested in both directions: the new open may want what the old one denies, or deny what the old
// one already has. A reader with deny write (0x20) thus blocks a later kOpenWrite, and is itself
// refused while a writer is open.
bool Conflicts(const OpenFileEntry& a, const OpenFileEntry& b) {
  return (Reads(a.access) && DeniesRead(b.share)) || (Writes(a.access) && DeniesWrite(b.share)) ||
         (Reads(b.access) && DeniesRead(a.share)) || (Writes(b.access) && DeniesWrite(a.share));
}

int Fail(DWORD code) {
  SetLastError(code);
  return -1;
}

}  // namespace

int FileOpen(std::string_view windowsPath, int mode, int share, int permissions) {
  const std::string path = LocalPath(windowsPath);
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  int access = mode & kOpenAccessMask;
  // Both access bits set (3) names no access mode.
  if (access == kOpenAccessMask) return Fail(ERROR_INVALID_PARAMETER);
  share &= kShareMask;

  int flags = O_CLOEXEC;
  flags |= access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
  if (mode & kOpenAppend) flags |= O_APPEND;
  if (mode & kOpenCreate) flags |= O_CREAT;
  // O_EXCL without O_CREAT is undefined in POSIX, so the exclusive bit alone is ignored.
  if ((mode & kOpenCreate) && (mode & kOpenExclusive)) flags |= O_EXCL;
  const bool truncate = (mode & kOpenTruncate) != 0;

  // The read-only attribute holds for every user, root included.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    // Linux would let a folder be opened for reading.
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if ((Writes(access) || truncate) && !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  }

  // A file created without kPermWrite gets 0444, which refuses later opens for writing; the
  // descriptor that creates it can still write.
  const mode_t createMode = (permissions & kPermWrite) ? 0666 : 0444;
  const int fd = ::open(path.c_str(), flags, createMode);
  if (fd < 0) {
    const int err = errno;
    return Fail(err == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(err));
  }
  // Checks what was really opened, as the path may have changed since the stat, and fills in the
  // device and inode for the table entry.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Fail(ERROR_ACCESS_DENIED);
  }

  const OpenFileEntry entry{st.st_dev, st.st_ino, access, share};
  {
    auto& table = Shares();
    // Check and insertion share one lock; otherwise two threads could both pass the check with
    // conflicting opens.
    std::lock_guard guard(table.lock);
    for (const auto& [other, e] : table.open) {
      if (e.device == entry.device && e.inode == entry.inode && Conflicts(entry, e)) {
        ::close(fd);
        return Fail(ERROR_SHARING_VIOLATION);
      }
    }
    table.open[fd] = entry;
  }
  // Truncated only once the sharing check has let the open through.
  if (truncate && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    // Also removes the table entry. It takes the table's lock, so it must run after the block
    // above has released it.
    FileClose(fd);
    return Fail(Win32ErrorFromErrno(err));
  }
  SetLastError(ERROR_SUCCESS);
  return fd;
}

// Repeats short reads until `count` bytes or the end of the file. An error after some bytes
// returns those bytes, with the last error set; only an error before the first byte gives -1.
long FileRead(int handle, void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(handle, out + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      SetLastErrorFromErrno(errno);
      return done ? static_cast<long>(done) : -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

long FileReadAt(int handle, void* buffer, std::size_t count, std::int64_t offset) {
  if (offset < 0) return Fail(ERROR_INVALID_PARAMETER);
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(handle, out + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      SetLastErrorFromErrno(errno);
      return done ? static_cast<long>(done) : -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

long FileWrite(int handle, const void* buffer, std::size_t count) {
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(handle, in + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      SetLastErrorFromErrno(errno);
      return done ? static_cast<long>(done) : -1;
    }
    if (put == 0) break;
    done += static_cast<std::size_t>(put);
  }
  return static_cast<long>(done);
}

std::int64_t FileSeek(int handle, std::int64_t offset, int origin) {
  const int whence = origin == kSeekBegin ? SEEK_SET : origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : -1;
  if (whence < 0) return Fail(ERROR_INVALID_PARAMETER);
  const off_t pos = ::lseek(handle, static_cast<off_t>(offset), whence);
  if (pos < 0) {
    SetLastErrorFromErrno(errno);
    return -1;
  }
  return pos;
}

std::int64_t FileLength(int handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) {
    SetLastErrorFromErrno(errno);
    return -1;
  }
  return st.st_size;
}

bool FileSetLength(int handle, std::int64_t length) {
  if (length < 0 || ::ftruncate(handle, static_cast<off_t>(length)) != 0) {
    // With a negative length ftruncate was never called, so errno would be stale.
    SetLastErrorFromErrno(length < 0 ? EINVAL : errno);
    return false;
  }
  return true;
}

bool FileClose(int handle) {
  if (handle < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  {
    auto& table = Shares();
    std::lock_guard guard(table.lock);
    // Erased before the close: once closed, the number can be handed to another thread's FileOpen,
    // whose new entry a late erase would remove.
    table.open.erase(handle);
  }
  if (::close(handle) != 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace platform

TFile::TFile(std::string_view name, int mode, int permissions) { Open(name, mode, permissions); }

TFile::~TFile() {
  if (IsOpen() && shouldClose_) platform::FileClose(handle_);
}

bool TFile::Open(std::string_view name, int mode, int permissions) {
  if (IsOpen()) return false;
  handle_ = platform::FileOpen(name, mode & ~platform::kShareMask, mode & platform::kShareMask, permissions);
  shouldClose_ = true;
  return IsOpen();
}

// Closes the handle even when the object does not own it; shouldClose_ matters only to the
// destructor. The handle is forgotten even if the close fails, so it is not closed twice.
bool TFile::Close() {
  if (!IsOpen()) return false;
  const bool ok = platform::FileClose(handle_);
  handle_ = -1;
  return ok;
}

long TFile::Read(void* buffer, std::size_t count) { return platform::FileRead(handle_, buffer, count); }
long TFile::Write(const void* buffer, std::size_t count) { return platform::FileWrite(handle_, buffer, count); }
std::int64_t TFile::Seek(std::int64_t offset, int origin) { return platform::FileSeek(handle_, offset, origin); }
std::int64_t TFile::Position() const { return platform::FileSeek(handle_, 0, platform::kSeekCurrent); }
std::int64_t TFile::Length() const { return platform::FileLength(handle_); }
bool TFile::SetLength(std::int64_t length) { return platform::FileSetLength(handle_, length); }
