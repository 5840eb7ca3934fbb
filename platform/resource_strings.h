#pragma once
// The program's string table (resources/strings.tsv, compiled in): a number,
// a tab and the German text, kept in UTF-8 and handed out as Windows-1252.
// In the text, \n, \r and \t stand for their control characters and \\ for
// one backslash.

#include <string>

#include "platform/win_types.h"

namespace platform {

// The text of a string number; empty when the table has no such number.
std::string LoadResString(int id);
// Whether the table holds the number at all.
bool HasResString(int id);

}  // namespace platform

// Win32 form: copies at most size - 1 characters and a zero; returns the count.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);
