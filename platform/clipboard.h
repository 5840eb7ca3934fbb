#pragma once
// The system clipboard over Qt's: opened for an owner window, emptied, and
// given text (CF_TEXT, Windows-1252 with its terminating zero) or a packed
// DIB (CF_DIB) in global memory, which the clipboard then owns. A file goes
// on it as the desktop's file managers put copied files there: a URI list
// with the GNOME copy mark, which they paste as a copy.

#include <string>

#include "platform/win_types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_HDROP = 15;

// False when the clipboard is open already or there is no application.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Only while open.
BOOL EmptyClipboard();
// Takes the block on success (the clipboard frees it); 0 on failure, when
// the caller keeps it.
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
// A block of the clipboard's own, valid until the clipboard changes; 0 when
// it holds nothing of the format.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace platform {

// The file (a Linux path) on the clipboard for the file managers to paste;
// false for an empty path or one that does not exist.
bool SetClipboardFile(const std::string& linuxPath);
// The files of the clipboard's file list, Linux paths one a line, and whether
// the list marks them as copied (not cut).
std::string ClipboardFileList(bool* copied = nullptr);

}  // namespace platform
