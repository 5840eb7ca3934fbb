/*
 * Clamps a requested scroll position, moves the window there by shifting or repainting, and paints
 * before returning.
 */
#include "pictures/page_scroller.h"

#include <algorithm>
#include <cstdlib>

#include "platform/window/window.h"

_TScroller::_TScroller(TWindow* window, int xUnit, int yUnit, std::int32_t xRange, std::int32_t yRange)
    : TScroller(window, xUnit, yUnit, xRange, yRange) {}

void _TScroller::ScrollTo(std::int32_t x, std::int32_t y) {
  if (!Window || !Window->GetHandle()) return;
  x = std::clamp(x, 0, std::max(0, XRange));
  y = std::clamp(y, 0, std::max(0, YRange));
  if (x == XPos && y == YPos) return;
  const std::int32_t dx = XPos - x, dy = YPos - y;
  // AutoOrg scrolls at any distance; otherwise, with a YPage of 10, dy 9 scrolls and dy 10
  // repaints.
  if (!AutoOrg && (std::abs(dy) >= YPage || std::abs(dx) >= XPage)) {
    Window->Invalidate(false);
  } else {
    ScrollWindowEx(Window->GetHandle(), dx * XUnit, dy * YUnit, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
  }
  // Stored before UpdateWindow, so that painting sees the new position.
  XPos = x;
  YPos = y;
  Window->UpdateWindow();
}
