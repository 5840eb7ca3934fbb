#pragma once
// The text of a window by handle (Windows-1252): caption, control text.

#include "platform/win_types.h"

int GetWindowText(HWND hwnd, char* buffer, int size);
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowTextLength(HWND hwnd);
