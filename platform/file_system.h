#pragma once
// The Win32 file and folder calls the system's file code uses, over Windows
// paths (Windows-1252). Each call maps its names with ToLinuxPath and leaves
// its error for GetLastError.
//
// Attributes as Windows shows them: a folder carries the directory bit, a
// file or folder without the owner's write permission the read-only bit, a
// name that starts with a dot the hidden bit. Read-only files cannot be
// written, replaced or deleted, also by root. Names of a server share
// (\\server\share) name nothing here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link, listed with the attributes of what it points to.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

DWORD GetFileAttributes(const char* path);
// Only the read-only bit has an effect: set, it takes every write permission
// away; clear, it gives the owner write permission.
BOOL SetFileAttributes(const char* path, DWORD attributes);
BOOL CreateDirectory(const char* path, void* securityAttributes = nullptr);
BOOL RemoveDirectory(const char* path);
// Copies content, permissions (so the read-only bit) and modification time.
// A source and target that are one file fail, as on Windows.
BOOL CopyFile(const char* source, const char* target, BOOL failIfExists);
BOOL DeleteFile(const char* path);
// Renames or moves a file or folder; fails when the target exists. A file
// moves to another file system by a copy; a folder does not.
BOOL MoveFile(const char* source, const char* target);

// Sets the times of an open file handle (platform/file.h); a null time stays
// as it is. Linux keeps no creation time that could be set: it is ignored.
BOOL SetFileTime(int handle, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

// Bytes free for the caller, all bytes and all free bytes of the file system
// that holds the folder; each output may be null.
BOOL GetDiskFreeSpaceEx(const char* folder, std::uint64_t* freeToCaller, std::uint64_t* total,
                        std::uint64_t* totalFree);

// The temporary folder (TMPDIR, else /tmp) in Windows form with a trailing
// backslash. Returns the length; when the buffer is too small, the size it needs.
DWORD GetTempPath(DWORD size, char* buffer);
// Makes folder\ + up to three characters of the prefix + four hex digits +
// ".TMP". With unique 0 the number is chosen and the file is created empty,
// atomically (exclusive create), so no two callers get one name; otherwise
// only the name is made. Returns the number used, 0 on failure.
UINT GetTempFileName(const char* folder, const char* prefix, UINT unique, char* name);

DWORD GetCurrentDirectory(DWORD size, char* buffer);
// A bare drive ("D:") goes to that drive's current folder.
BOOL SetCurrentDirectory(const char* path);

// The program file in Windows form for module 0 (the program); other modules
// are not known here and give 0.
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);

// The kind of a drive by its root ("C:\"); null asks for the current drive.
// Mapped drives are fixed unless their folder lies on a CD or DVD file system
// or the drive was marked with SetDriveType.
UINT GetDriveType(const char* root);

namespace platform {

// The Linux path of a Windows path for file calls; empty for names that name
// nothing (empty text, unknown drive, server share).
std::string LocalPath(std::string_view windowsPath);

// The current drive, 1 = A, and a change of it to that drive's current folder
// (the drive's root until a folder on it was made current).
int GetCurrentDrive();
bool SetCurrentDrive(int drive);

// Marks a drive as a kind (for example DRIVE_CDROM in tests); DRIVE_UNKNOWN
// returns it to what its folder says.
void SetDriveType(char letter, UINT type);

// Whether both names lead to one existing file on disk (same device and inode).
bool IsSameFile(std::string_view a, std::string_view b);

// The entries of a folder ("." and ".." left out) with their attributes and
// sizes, by name without regard to case, as a Windows file system lists them.
struct FolderEntry {
  std::string name;  // Windows-1252
  DWORD attributes = 0;
  std::uint64_t size = 0;
};
std::vector<FolderEntry> ListFolder(std::string_view windowsFolder);

// The runtime library's temporary name: a new file "TMP<n>.$$$" in the
// current folder, created atomically; when none can be created, the first
// free name without a file.
std::string RuntimeTempName();

}  // namespace platform
