#pragma once
// A window scroller for documents longer than a window scroll bar can say:
// positions up to any 32-bit range map onto bars of 0..32767, every scroll
// repaints the whole window, the line step follows the window's size, and
// the cursor held outside the window scrolls toward it.

#include <cstdint>

#include "platform/gdi/dc.h"
#include "platform/window/scroller.h"

class TRadodScroller : public TScroller {
 public:
  static constexpr std::int32_t kBarMax = 0x7FFF;

  TRadodScroller(TWindow* window, int xUnit, int yUnit, std::int32_t xRange, std::int32_t yRange);

  // The page steps keep their values; no viewport origin is applied.
  void SetPageSize() {}
  void BeginView(TDC&, TRect&) {}
  void EndView() {}

  void SetSBarRange();
  void SetRange(std::int32_t xRange, std::int32_t yRange);
  void ScrollTo(std::int32_t x, std::int32_t y) override;
  void VScroll(UINT code, int thumbPos);
  void HScroll(UINT code, int thumbPos);
  bool IsAutoMode() const { return AutoMode; }
  // Scrolls toward the cursor when it is outside the client area.
  void AutoScroll();
  // The same for a cursor point in client coordinates.
  void AutoScrollAt(const TPoint& cursor);

  bool AutoMode = true;
  bool HasHScrollBar = false;
  bool HasVScrollBar = false;

  double HorzScale = 1.0;
  double VertScale = 1.0;
  bool LineFromClient = true;
  bool EraseOnScroll = false;
  bool RepaintOnScroll = true;

 private:
  void ComputeScales();
};
