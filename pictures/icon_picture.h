#pragma once
// Icon files as pictures: the file's icon drawn over the 3-D face colour
// into a 24-bit DIB of the icon's size. A monochrome icon has no colour
// bitmap; its picture takes the size of its mask, which holds both masks one
// above the other, so it is twice as high as the icon, the icon in its
// upper half.

#include <cstdint>

#include "platform/global_memory.h"
#include "platform/win_types.h"

// The face colour the icon is drawn over (red, green, blue).
inline constexpr BYTE kIconFaceRed = 192, kIconFaceGreen = 192, kIconFaceBlue = 192;
// The icon size the system extracts when the file holds it.
inline constexpr std::int32_t kSystemIconSize = 32;

// A packed DIB in a new movable, zero-filled block, or null when the file
// holds no icon that can be read.
HGLOBAL LoadIconPicture(const char* path);
