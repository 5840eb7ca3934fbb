#pragma once
// Window outlines: a file that gives a window a non-rectangular shape.
//
// The file starts with the six letters "KONTUR", an unused int32 and the
// number of points n, then n points (int32 x, int32 y, little-endian) in
// window coordinates (frame included): the corners of one polygon, closed
// from the last corner back to the first.

#include <string_view>

#include "platform/win_types.h"

constexpr char kOutlineMagic[] = "KONTUR";

// Makes the outline's polygon (winding fill) the window's region. False,
// with the window's region unchanged, for an empty or missing path, a file
// that does not start with "KONTUR", fewer than three points, more points
// than the file holds, or no window.
bool LoadWindowRegion(std::string_view path, HWND window);
