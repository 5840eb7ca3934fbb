#pragma once
// The class library's scroller: the scroll position of a window's contents
// in scroll units, the ranges it may take (the range itself is a valid
// position), the size of a unit in pixels and the line and page steps in
// units. Owner windows scroll through ScrollTo, which subclasses replace.
//
// ScrollWindowEx moves a window's client pixels, and with SW_SCROLLCHILDREN
// its child windows, by (dx, dy) and invalidates what the move uncovers.

#include <cstdint>

#include "platform/geometry.h"
#include "platform/win_types.h"

class TWindow;

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

// Returns the kind of the uncovered region (NULLREGION when nothing moved).
// The uncovered part's bounds go to `update` when given.
int ScrollWindowEx(HWND hwnd, int dx, int dy, TRect* update, UINT flags);

class TScroller {
 public:
  TScroller(TWindow* window, int xUnit, int yUnit, std::int32_t xRange, std::int32_t yRange);
  virtual ~TScroller() = default;
  TScroller(const TScroller&) = delete;
  TScroller& operator=(const TScroller&) = delete;

  // Keeps the position inside the new ranges.
  void SetRange(std::int32_t xRange, std::int32_t yRange);
  // Clamps to the ranges; the contents are repainted at the new position.
  virtual void ScrollTo(std::int32_t x, std::int32_t y);
  void ScrollBy(std::int32_t dx, std::int32_t dy) { ScrollTo(XPos + dx, YPos + dy); }

  TWindow* Window = nullptr;  // not owned
  std::int32_t XPos = 0, YPos = 0;
  std::int32_t XRange = 0, YRange = 0;
  int XUnit = 1, YUnit = 1;
  std::int32_t XLine = 1, YLine = 1;
  std::int32_t XPage = 1, YPage = 1;
  // The owner's drawing origin follows the position by itself.
  bool AutoOrg = false;
};
