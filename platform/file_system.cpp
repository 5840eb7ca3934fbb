/*
 * Carries out Win32-style file, folder, drive and temporary-name calls on a Linux file system. A
 * Windows path goes through LocalPath, where an empty result means it has no local counterpart;
 * the POSIX call follows, and its errno is turned into a last-error value. Drive state, namely the
 * last folder and a marked type per letter, sits in one locked table shared by the folder-changing
 * functions and GetDriveType. Temporary names are reserved by exclusive creation through FileOpen,
 * whose last error tells a taken name from a real failure.
 */
#include "platform/file_system.h"

#include <algorithm>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;

// Both arrays are indexed 0 for A to 25 for Z, and `lock` guards both.
struct DriveState {
  std::mutex lock;
  std::array<std::string, 26> currentFolder;  // Windows form, per drive
  std::array<UINT, 26> markedType{};           // DRIVE_UNKNOWN: not marked
};

DriveState& Drives() {
  static DriveState state;
  return state;
}

// Gives 0 to 25 in either case, so 'c' and 'C' both give 2, and -1 for anything that is not a
// letter.
int LetterIndex(char letter) {
  const unsigned char up = Cp1252ToUpper(static_cast<unsigned char>(letter));
  return (up >= 'A' && up <= 'Z') ? up - 'A' : -1;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

BOOL FailErrno(int err) {
  SetLastErrorFromErrno(err);
  return FALSE;
}

// Copies a text into a caller's buffer the Win32 way: the length without the
// zero, or the size needed when it does not fit (nothing copied then).
DWORD CopyOut(const std::string& text, DWORD size, char* buffer) {
  // For "C:\" a buffer of 4 gets the text and the result is 3; a buffer of 3 gets nothing and the
  // result is 4. A result not below `size` therefore means it did not fit.
  if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

// Derives the attributes from the mode bits and the name: no owner write bit means read-only, a
// leading dot means hidden. FILE_ATTRIBUTE_NORMAL is given only when no other attribute applies.
DWORD AttributesOf(const struct stat& st, const std::string& linuxPath) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  std::string trimmed = linuxPath;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // The trailing slashes had to go first, because filename() of "/a/.b/" is empty and the dot
  // would be missed.
  const std::string name = fs::path(trimmed).filename().string();
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::string CurrentWindowsFolder() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (ec) return {};
  return ToWindowsPath(cwd.string());
}

// Stores the process's folder under its own drive letter, so that SetCurrentDrive can return to
// it. A folder that has no drive form is not recorded.
void RememberCurrentFolder() {
  const std::string cwd = CurrentWindowsFolder();
  const int i = cwd.size() >= 2 && cwd[1] == ':' ? LetterIndex(cwd[0]) : -1;
  if (i < 0) return;
  auto& d = Drives();
  std::lock_guard guard(d.lock);
  d.currentFolder[i] = cwd;
}

// Takes the lock of the drive state through RememberCurrentFolder, so it must not be called with
// that lock held.
bool ChangeFolder(const std::string& windowsPath) {
  const std::string path = LocalPath(windowsPath);
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (::chdir(path.c_str()) != 0) {
    const int err = errno;
    // chdir gives ENOENT for a missing folder, which is reported as a missing path rather than a
    // missing file.
    return Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err));
  }
  RememberCurrentFolder();
  return true;
}

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

}  // namespace

// Names that start with two separators, such as "\\server\share", have no local counterpart and
// give an empty string, which callers must test before using the path.
std::string LocalPath(std::string_view windowsPath) {
  if (windowsPath.size() >= 2 && IsSeparator(windowsPath[0]) && IsSeparator(windowsPath[1])) return {};
  return ToLinuxPath(windowsPath);
}

// Counts from 1 for A, so C gives 3; 0 means the current folder lies on no drive letter or cannot
// be read.
int GetCurrentDrive() {
  const std::string cwd = CurrentWindowsFolder();
  const int i = cwd.size() >= 2 && cwd[1] == ':' ? LetterIndex(cwd[0]) : -1;
  return i < 0 ? 0 : i + 1;
}

// Like Windows, goes back to the folder last used on that drive. If none is remembered, or it can
// no longer be entered, the root of the drive is taken.
bool SetCurrentDrive(int drive) {
  if (drive < 1 || drive > 26) return Fail(ERROR_INVALID_PARAMETER);
  const char letter = static_cast<char>('A' + drive - 1);
  if (!DriveFolder(letter)) return Fail(ERROR_PATH_NOT_FOUND);
  // Copied out under the lock and used after its release, since ChangeFolder locks the same mutex
  // again and would deadlock.
  std::string remembered;
  {
    auto& d = Drives();
    std::lock_guard guard(d.lock);
    remembered = d.currentFolder[drive - 1];
  }
  if (!remembered.empty() && ChangeFolder(remembered)) return true;
  return ChangeFolder(std::string(1, letter) + ":\\");
}

// The mark overrides what GetDriveType would detect; marking with DRIVE_UNKNOWN brings detection
// back.
void SetDriveType(char letter, UINT type) {
  const int i = LetterIndex(letter);
  if (i < 0) return;
  auto& d = Drives();
  std::lock_guard guard(d.lock);
  d.markedType[i] = type;
}

// Compares device and inode after following links, so different spellings, hard links and symbolic
// links to one file all match. A path that does not exist matches nothing, not even itself.
bool IsSameFile(std::string_view a, std::string_view b) {
  const std::string pa = LocalPath(a), pb = LocalPath(b);
  if (pa.empty() || pb.empty()) return false;
  struct stat sa {}, sb {};
  if (::stat(pa.c_str(), &sa) != 0 || ::stat(pb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// An unreadable folder gives an empty list, and an error on the way ends the list with the entries
// found so far. The iterator itself leaves out "." and "..".
std::vector<FolderEntry> ListFolder(std::string_view windowsFolder) {
  std::vector<FolderEntry> entries;
  const std::string folder = LocalPath(windowsFolder);
  if (folder.empty()) return entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string path = it->path().string();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;  // a dangling link
    FolderEntry e;
    e.name = Utf8ToCp1252(it->path().filename().string());
    e.attributes = AttributesOf(st, path);
    // stat followed the link, so size and attributes are the target's; lstat shows whether the
    // entry itself is a link. NORMAL is dropped then, as it may only stand alone.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      e.attributes = (e.attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
    e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    entries.push_back(std::move(e));
  }
  // The order of a Windows file system, not the one this file system keeps:
  // by name without regard to case; names that differ only in case by their bytes.
  auto upper = [](char c) { return Cp1252ToCodePoint(Cp1252ToUpper(static_cast<unsigned char>(c))); };
  std::sort(entries.begin(), entries.end(), [&](const FolderEntry& a, const FolderEntry& b) {
    const auto byCase = std::lexicographical_compare_three_way(
        a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
        [&](char x, char y) { return upper(x) <=> upper(y); });
    // The byte comparison breaks ties such as "a.txt" and "A.TXT", which keeps the order the same
    // from run to run.
    return byCase != 0 ? byCase < 0 : a.name < b.name;
  });
  return entries;
}

// Tries TMP1.$$$, TMP2.$$$ and so on in the current folder, and leaves the first one it can create
// behind as an empty file, so that the next call skips it.
std::string RuntimeTempName() {
  std::string folder = CurrentWindowsFolder();
  if (!folder.empty() && !IsSeparator(folder.back())) folder += '\\';
  std::string firstFree;
  for (unsigned n = 1; n <= 0xFFFF; ++n) {
    const std::string name = folder + "TMP" + std::to_string(n) + ".$$$";
    const int fd = FileOpen(name, kOpenWrite | kOpenCreate | kOpenExclusive);
    if (fd >= 0) {
      FileClose(fd);
      return name;
    }
    // Only a taken name is worth another try; other errors, such as a folder without write
    // permission, would repeat for each number.
    if (GetLastError() == ERROR_FILE_EXISTS) continue;
    // The file could not be created but the name is free, so it is still returned, without a file
    // behind it.
    if (firstFree.empty() && GetFileAttributes(name.c_str()) == INVALID_FILE_ATTRIBUTES) firstFree = name;
    break;
  }
  return firstFree.empty() ? folder + "TMP1.$$$" : firstFree;
}

}  // namespace platform

using platform::LocalPath;

DWORD GetFileAttributes(const char* path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string local = LocalPath(path);
  struct stat st {};
  if (local.empty() || ::stat(local.c_str(), &st) != 0) {
    SetLastError(local.empty() ? ERROR_PATH_NOT_FOUND : platform::Win32ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return platform::AttributesOf(st, local);
}

BOOL SetFileAttributes(const char* path, DWORD attributes) {
  if (!path) return platform::Fail(ERROR_INVALID_PARAMETER);
  const std::string local = LocalPath(path);
  struct stat st {};
  if (local.empty()) return platform::Fail(ERROR_PATH_NOT_FOUND);
  if (::stat(local.c_str(), &st) != 0) return platform::FailErrno(errno);
  mode_t mode = st.st_mode & 07777;
  // Only the read-only attribute has a counterpart here; the rest are ignored. Setting it turns
  // 0664 into 0444, and clearing it gives write permission back to the owner alone, so the result
  // is 0644.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  if (::chmod(local.c_str(), mode) != 0) return platform::FailErrno(errno);
  return TRUE;
}

BOOL CreateDirectory(const char* path, void*) {
  if (!path) return platform::Fail(ERROR_INVALID_PARAMETER);
  const std::string local = LocalPath(path);
  if (local.empty()) return platform::Fail(ERROR_PATH_NOT_FOUND);
  if (::mkdir(local.c_str(), 0777) != 0) {
    const int err = errno;
    // For mkdir, ENOENT means that a parent folder is missing.
    return platform::Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : platform::Win32ErrorFromErrno(err));
  }
  return TRUE;
}

BOOL RemoveDirectory(const char* path) {
  if (!path) return platform::Fail(ERROR_INVALID_PARAMETER);
  const std::string local = LocalPath(path);
  if (local.empty()) return platform::Fail(ERROR_PATH_NOT_FOUND);
  // POSIX lets rmdir report a folder with contents as either EEXIST or ENOTEMPTY; both are brought
  // to one error.
  if (::rmdir(local.c_str()) != 0) return platform::FailErrno(errno == EEXIST ? ENOTEMPTY : errno);
  return TRUE;
}

// Copies contents, access and write times, and permission bits. The checks on the target all come
// before it is opened, because O_TRUNC empties it at once.
BOOL CopyFile(const char* source, const char* target, BOOL failIfExists) {
  if (!source || !target) return platform::Fail(ERROR_INVALID_PARAMETER);
  const std::string from = LocalPath(source), to = LocalPath(target);
  if (from.empty() || to.empty()) return platform::Fail(ERROR_PATH_NOT_FOUND);
  struct stat src {};
  if (::stat(from.c_str(), &src) != 0) return platform::FailErrno(errno);
  if (S_ISDIR(src.st_mode)) return platform::Fail(ERROR_ACCESS_DENIED);
  struct stat dst {};
  if (::stat(to.c_str(), &dst) == 0) {
    if (failIfExists) return platform::Fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(dst.st_mode) || !(dst.st_mode & S_IWUSR)) return platform::Fail(ERROR_ACCESS_DENIED);
    // Truncating the target would destroy the source.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return platform::Fail(ERROR_SHARING_VIOLATION);
  }

  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return platform::FailErrno(errno);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    // Kept before the close, which may change errno.
    const int err = errno;
    ::close(in);
    return platform::FailErrno(err);
  }
  std::vector<char> buffer(64 * 1024);
  int err = 0;
  for (;;) {
    const long got = platform::FileRead(in, buffer.data(), buffer.size());
    if (got < 0) {
      err = EIO;
      break;
    }
    if (got == 0) break;
    if (platform::FileWrite(out, buffer.data(), static_cast<std::size_t>(got)) != got) {
      err = errno ? errno : ENOSPC;
      break;
    }
    if (static_cast<std::size_t>(got) < buffer.size()) break;
  }
  if (!err) {
    // Set after the last write, which would otherwise move the write time again. The mode also
    // waits until here; it goes through the open descriptor, so a read-only source poses no
    // problem for the writing.
    const struct timespec times[2] = {src.st_atim, src.st_mtim};
    ::futimens(out, times);
    ::fchmod(out, src.st_mode & 07777);
  }
  ::close(in);
  // Some file systems report a failed write only at close, so this result counts as part of the
  // copy.
  if (::close(out) != 0 && !err) err = errno;
  if (err) {
    ::unlink(to.c_str());  // no half copy stays behind
    return platform::FailErrno(err);
  }
  return TRUE;
}

BOOL DeleteFile(const char* path) {
  if (!path) return platform::Fail(ERROR_INVALID_PARAMETER);
  const std::string local = LocalPath(path);
  if (local.empty()) return platform::Fail(ERROR_PATH_NOT_FOUND);
  struct stat st {};
  // Looks at the link rather than its target, so a link to a folder can be deleted and the target
  // stays.
  if (::lstat(local.c_str(), &st) != 0) return platform::FailErrno(errno);
  if (S_ISDIR(st.st_mode)) return platform::Fail(ERROR_ACCESS_DENIED);
  // On Linux unlink depends on the folder's permissions, not the file's, so a read-only file would
  // go without this test.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return platform::Fail(ERROR_ACCESS_DENIED);
  if (::unlink(local.c_str()) != 0) return platform::FailErrno(errno);
  return TRUE;
}

BOOL MoveFile(const char* source, const char* target) {
  if (!source || !target) return platform::Fail(ERROR_INVALID_PARAMETER);
  const std::string from = LocalPath(source), to = LocalPath(target);
  if (from.empty() || to.empty()) return platform::Fail(ERROR_PATH_NOT_FOUND);
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return platform::FailErrno(errno);
  // RENAME_NOREPLACE makes the kernel refuse an existing target in the same step; a plain rename
  // would silently replace it.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without the no-replace rename.
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) return platform::Fail(ERROR_ALREADY_EXISTS);
    if (::rename(from.c_str(), to.c_str()) == 0) return TRUE;
    err = errno;
  }
  if (err == EEXIST) return platform::Fail(ERROR_ALREADY_EXISTS);
  // A rename cannot cross file systems, so a file is copied and its source then deleted. Folders
  // are not moved this way and end in ERROR_NOT_SAME_DEVICE.
  if (err == EXDEV && !S_ISDIR(st.st_mode)) {
    if (!CopyFile(source, target, TRUE)) return FALSE;
    if (::unlink(from.c_str()) != 0) {
      err = errno;
      ::unlink(to.c_str());
      return platform::FailErrno(err);
    }
    return TRUE;
  }
  if (err == EXDEV) return platform::Fail(ERROR_NOT_SAME_DEVICE);
  return platform::FailErrno(err);
}

namespace {

// 100-ns ticks from 1601 to 1970.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;

// A null time becomes UTIME_OMIT, which leaves that time as it is, and times before 1970 are
// raised to 1970. For 15000000 ticks past the epoch the result is 1 second and 5000000 * 100 =
// 500000000 nanoseconds.
struct timespec ToTimespec(const FILETIME* time) {
  if (!time) return {0, UTIME_OMIT};
  const std::uint64_t ticks = (std::uint64_t{time->dwHighDateTime} << 32) | time->dwLowDateTime;
  if (ticks < kUnixEpochTicks) return {0, 0};
  const std::uint64_t since = ticks - kUnixEpochTicks;
  return {static_cast<time_t>(since / 10000000), static_cast<long>((since % 10000000) * 100)};
}

}  // namespace

// The creation time is accepted and ignored. futimens expects access time first, then write time.
BOOL SetFileTime(int handle, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  const struct timespec times[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
  if (::futimens(handle, times) != 0) return platform::FailErrno(errno);
  return TRUE;
}

BOOL GetDiskFreeSpaceEx(const char* folder, std::uint64_t* freeToCaller, std::uint64_t* total,
                        std::uint64_t* totalFree) {
  if (!folder) return platform::Fail(ERROR_INVALID_PARAMETER);
  const std::string local = LocalPath(folder);
  if (local.empty()) return platform::Fail(ERROR_PATH_NOT_FOUND);
  struct statvfs fs {};
  if (::statvfs(local.c_str(), &fs) != 0) return platform::FailErrno(errno);
  // The block counts are in units of f_frsize; f_bsize stands in when a file system leaves that at
  // zero.
  const std::uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  // f_bavail leaves out the blocks reserved for privileged users, which f_bfree includes, so this
  // can be less than the total free space.
  if (freeToCaller) *freeToCaller = unit * fs.f_bavail;
  if (total) *total = unit * fs.f_blocks;
  if (totalFree) *totalFree = unit * fs.f_bfree;
  return TRUE;
}

DWORD GetTempPath(DWORD size, char* buffer) {
  std::string folder = platform::ToWindowsPath(platform::TempFolder().string());
  // Callers append a file name directly, so the folder must end in a separator.
  if (folder.empty() || !platform::IsSeparator(folder.back())) folder += '\\';
  return platform::CopyOut(folder, size, buffer);
}

// Builds folder, up to three characters of the prefix, four hex digits and ".TMP": prefix "abcd"
// with number 0x1F gives "abc001F.TMP". A nonzero `unique` only forms the name, with no look at
// the disk; zero searches for a free number and leaves an empty file under it.
UINT GetTempFileName(const char* folder, const char* prefix, UINT unique, char* name) {
  if (!folder || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string base = folder;
  if (!base.empty() && !platform::IsSeparator(base.back())) base += '\\';
  if (prefix) base += std::string(prefix).substr(0, 3);
  auto finish = [&](unsigned n) -> UINT {
    const std::string made = base + platform::Hex4(n) + ".TMP";
    if (made.size() >= static_cast<std::size_t>(MAX_PATH)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    std::memcpy(name, made.c_str(), made.size() + 1);
    return n;
  };
  if (unique) return finish(unique & 0xFFFF);
  // The 8 is four digits plus ".TMP". Testing here, before a file exists, means `finish` cannot
  // fail on length later and leave a stray file.
  if (base.size() + 8 >= static_cast<std::size_t>(MAX_PATH)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }

  std::random_device random;
  // A random start keeps callers from all probing the same low numbers; the search then counts up
  // and wraps from 0xFFFF to 0.
  unsigned n = random() & 0xFFFF;
  for (unsigned tries = 0; tries < 0xFFFF; ++tries, n = (n + 1) & 0xFFFF) {
    // Zero is the failure result, so it cannot serve as a number.
    if (n == 0) continue;
    const std::string candidate = base + platform::Hex4(n) + ".TMP";
    const int fd = platform::FileOpen(candidate, platform::kOpenWrite | platform::kOpenCreate | platform::kOpenExclusive);
    if (fd >= 0) {
      platform::FileClose(fd);
      return finish(n);
    }
    // FileOpen has already set the last error, which is passed on as it is.
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetCurrentDirectory(DWORD size, char* buffer) {
  const std::string cwd = platform::CurrentWindowsFolder();
  if (cwd.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return platform::CopyOut(cwd, size, buffer);
}

BOOL SetCurrentDirectory(const char* path) {
  if (!path || !*path) return platform::Fail(ERROR_INVALID_PARAMETER);
  const std::string_view p(path);
  // A bare "D:" means the folder last used on that drive, not its root: index 3 becomes drive 4
  // for SetCurrentDrive.
  if (p.size() == 2 && p[1] == ':') {
    const int i = platform::LetterIndex(p[0]);
    return i >= 0 && platform::SetCurrentDrive(i + 1);
  }
  return platform::ChangeFolder(std::string(p));
}

DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size) {
  if (module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string file = platform::ToWindowsPath(platform::ProgramFile().string());
  // Equal length is already too long, as the zero needs a place. With size 5, "C:\APP\X.EXE" is
  // cut to "C:\A" plus the zero, and 5 is returned; a complete name gives a result below `size`.
  if (file.size() >= size) {
    std::memcpy(buffer, file.data(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, file.c_str(), file.size() + 1);
  return static_cast<DWORD>(file.size());
}

// A null root asks about the current drive. A type set with SetDriveType wins; otherwise the file
// system behind the drive's folder decides between CD-ROM and fixed.
UINT GetDriveType(const char* root) {
  int i = -1;
  if (!root) {
    i = platform::GetCurrentDrive() - 1;
  } else if (root[0] && root[1] == ':') {
    i = platform::LetterIndex(root[0]);
  }
  if (i < 0) return DRIVE_NO_ROOT_DIR;
  {
    auto& d = platform::Drives();
    std::lock_guard guard(d.lock);
    if (d.markedType[i] != DRIVE_UNKNOWN) return d.markedType[i];
  }
  const auto folder = platform::DriveFolder(static_cast<char>('A' + i));
  if (!folder) return DRIVE_NO_ROOT_DIR;
  struct statfs fsInfo {};
  if (::statfs(folder->c_str(), &fsInfo) != 0) return DRIVE_NO_ROOT_DIR;
  if (fsInfo.f_type == platform::kIso9660Magic || fsInfo.f_type == platform::kUdfMagic) return DRIVE_CDROM;
  return DRIVE_FIXED;
}
