#pragma once
// The text of a window (an edit control's content, a combo box's edit
// field, a caption). This headless form keeps the texts in a table by
// handle; the window system replaces it with its windows' own texts.

#include "platform/win_types.h"

// Copies at most size - 1 characters and a zero; returns the count copied.
int GetWindowText(HWND window, char* buffer, int size);
int GetWindowTextLength(HWND window);
BOOL SetWindowText(HWND window, const char* text);
