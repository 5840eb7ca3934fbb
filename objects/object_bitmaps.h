#pragma once
// The program's own bitmaps that page objects draw: the check-box and
// radio pictures of toggles and group buttons ("IDB_CHECKBOX_STD0",
// "IDB_CHECKBOX_STD1" 13 x 13, "IDB_RADIOBUTTON_STD0", "IDB_RADIOBUTTON_STD1"
// 12 x 12, their surround pure red for the face colour to replace) and the
// bitmap container's symbol ("BMP_CONT_SYMBOL"), and the system icons
// of icon buttons. 8-bit DIBs with a colour table, made anew at every call.

#include <memory>
#include <string_view>

#include "platform/dib.h"

// None for a name the program does not have.
std::unique_ptr<TDib> LoadObjectBitmap(std::string_view name);

// The size of an icon and the surround colour that stays transparent.
constexpr int kIconSize = 32;
constexpr COLORREF kIconKey = 0xFF00FF;
// System icon 0 to 4 (application, hand, question, exclamation, asterisk)
// as a picture on the kIconKey surround; none for another index.
std::unique_ptr<TDib> LoadSystemIcon(int index);
