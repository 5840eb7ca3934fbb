#pragma once
// Quick tests on names, bar-separated lists, and the names of new projects
// and temporary files.

#include <string>
#include <string_view>

#include "platform/win_types.h"

// The text holds "://".
bool IsUrl(std::string_view text);
// The text holds "://" or no ":\" (so no drive).
bool IsUrlOrRelativePath(std::string_view text);
// The name holds ".mov" or ".qt" anywhere (no case).
bool IsQuickTimeFile(std::string_view name);
// The extension, dot included, is one of the picture extensions (no case).
bool IsPictureExtension(std::string_view extension);
bool IsTextExtension(std::string_view extension);

// Splits the text at "|" into at most n pieces from pieces[0] on, each with
// blanks removed at both ends; the rest of the text after the n-th piece is
// dropped, pieces after the last one filled keep what they held.
void SplitBarList(std::string_view text, std::string* pieces, int n);

// Program folder + "UNBENANNT" (string 1018) + the first free number + ".ZAV".
std::string& MakeUntitledProjectPath(std::string& path);
// A new empty temporary file "ZAV....TMP" (made atomically).
void MakeZavTempFileName(std::string& name);
// Program folder + number + name for the first number from 0 that names no file.
void MakeNumberedProgramPath(std::string& name);
// The system's millisecond tick count (wraps after 49 days).
DWORD GetTickCountMs();
