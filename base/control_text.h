#pragma once
// Moving a string into and out of an edit control or a combo box.

#include <string>
#include <string_view>

#include "platform/win_types.h"

void SetEditText(std::string_view text, HWND edit);
// Reads the whole window text.
void GetEditText(std::string& text, HWND edit);
void SetComboText(std::string_view text, HWND combo);
void GetComboText(std::string& text, HWND combo);
