#pragma once
// The program's own bitmaps that page objects draw: the check-box and
// radio pictures of toggles and group buttons ("IDB_CHECKBOX_STD0",
// "IDB_CHECKBOX_STD1" 13 x 13, "IDB_RADIOBUTTON_STD0", "IDB_RADIOBUTTON_STD1"
// 12 x 12, their surround pure red for the face colour to replace) and the
// bitmap container's symbol ("BMP_CONT_SYMBOL"). 8-bit DIBs with a colour
// table, made anew at every call.

#include <memory>
#include <string_view>

#include "platform/dib.h"

// None for a name the program does not have.
std::unique_ptr<TDib> LoadObjectBitmap(std::string_view name);
