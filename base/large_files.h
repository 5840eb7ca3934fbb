#pragma once
// Files whose sizes and positions need 64 bits. Sizes and positions travel
// as long double (exact for every 64-bit value), so callers can compute with
// them; -1 stands for a failure where a function says so. Handles are the
// low-level file handles of platform/file.h and belong to the caller.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/win_types.h"

// low + high x 4294967296, both halves unsigned.
long double LargeIntToDouble(DWORD low, DWORD high);

long double GetLargeFileSize(int handle);  // -1 when the size cannot be read
long double GetLargeFilePosition(int handle);  // -1 when it cannot be read
// Moves the position (origin 0 start, 1 current, 2 end). The low 32 bits of
// the new position, or 0xFFFFFFFF on failure.
DWORD SeekLarge(int handle, long double position, int origin);

// Opens a file for reading, or for reading and writing (created when it is
// missing or truncate is set), others allowed to read and write. An existing
// folder gives true and no handle. On failure the system's error text goes
// to errorText. Without a handle output the file is closed again.
bool OpenLargeFile(std::string_view path, bool readOnly, bool truncate, std::string* errorText, int* handle);
bool OpenLargeFile(std::string_view path, bool readOnly, bool truncate, int* handle);

// (user value, text (always null), total, current) -> false cancels.
using TLargeCopyProgress = bool (*)(std::int32_t user, const char* text, long double total, long double current);

// Copies the rest of the source (minus *reserve bytes left at its end) to
// the target from both current positions, in blocks of at most 1600000
// bytes; with limit >= 0 the target grows to at most limit bytes. rest: the
// bytes that did not fit under the limit. A cancelled copy keeps what was
// written and leaves ERROR_USER_CANCELLED (base/shell.h) as the last error.
bool CopyLargeFileRange(int source, int target, long double limit, long double* rest, const long double* reserve,
                        TLargeCopyProgress progress, std::int32_t user);

// Sets the times of a file (each may be null); the file is made when it is
// missing. False for a folder. The creation time cannot be set on Linux.
bool SetFileTimes(std::string_view path, const FILETIME* creation, const FILETIME* lastAccess,
                  const FILETIME* lastWrite);

// The bytes free for the caller on the drive of the root; -1 on failure.
long double GetDiskFreeBytes(std::string_view root);

// count bytes between two handles from their positions, in blocks of at most
// 65534 bytes; false for a negative count or a short read or write.
bool CopyHandleBytes(int source, int target, std::int64_t count);
