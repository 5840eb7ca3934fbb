#pragma once
// The record handed to every page object's Paint and to the page background
// painting, and the switch that lets objects paint at all.

#include <cstdint>

#include "platform/gdi/dc.h"
#include "platform/geometry.h"

struct PaintInfo {
  static constexpr std::uint32_t kSkipOutside = 0x1;  // objects that miss the paint rectangle
  static constexpr std::uint32_t kAlwaysSet = 0x2;
  static constexpr std::uint32_t kSnapshot = 0x10;  // capture objects with a window of their own
  static constexpr std::uint32_t kPaintInvisible = 0x20;

  TDC* PaintDC = nullptr;   // what objects draw into
  TDC* WindowDC = nullptr;  // the page window's context
  void* DrawDib = nullptr;
  TRect PaintRect;  // page coordinates
  // Painters subtract the origin from page coordinates.
  std::int32_t OriginX = 0;
  std::int32_t OriginY = 0;
  TRect PageRect;
  std::uint32_t Flags = 0;
};

// 0: no object paints, only the page background.
extern std::uint8_t ObjectsPaintable;
