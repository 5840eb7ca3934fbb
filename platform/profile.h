#pragma once
// Profile (ini) files with the Windows rules: sections and keys compared
// without regard to case, the first match wins, values trimmed of blanks and
// of one pair of enclosing quotes, a default when missing, results cut to the
// caller's buffer, and every write goes to the file at once. The file's other
// bytes are kept as they are.
//
// A file name without a folder lives in the Windows folder. GetProfile...
// reads "win.ini" there; its [intl] separators come from the user's locale
// when the file does not set them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

// Win32 form. With `key` null the buffer receives every key of the section,
// with `section` null every section name: each ends in a zero, the list in a
// second one. Returns the number of characters copied without the final zero.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file);
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);
// A null `key` removes the section, a null `value` removes the key.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
DWORD GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                       DWORD size);
UINT GetProfileInt(const char* section, const char* key, int defaultValue);
BOOL WriteProfileString(const char* section, const char* key, const char* value);

namespace platform {

// The same rules for the system's string-based callers. `bufferSize` is the
// size of the buffer the caller stands for (the result keeps at most
// bufferSize - 1 characters); 0 means no limit.
std::string ReadProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t bufferSize = 0);
int ReadProfileInt(std::string_view file, std::string_view section, std::string_view key,
                   int defaultValue);
bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value);
bool DeleteProfileKey(std::string_view file, std::string_view section, std::string_view key);
bool DeleteProfileSection(std::string_view file, std::string_view section);
std::vector<std::string> ProfileSectionNames(std::string_view file);
std::vector<std::string> ProfileKeys(std::string_view file, std::string_view section);
// The section's lines "key=value" as stored (blanks around the key removed).
std::vector<std::string> ProfileSection(std::string_view file, std::string_view section);

// The Windows path of the emulated win.ini.
std::string WinIniPath();

}  // namespace platform
