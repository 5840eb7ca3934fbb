#pragma once
// The page window's scroller: small steps move the page's pixels and its
// child windows (the controls of page objects) with one scroll; a jump of a
// page or more repaints the window instead.

#include <cstdint>

#include "platform/window/scroller.h"

class _TScroller : public TScroller {
 public:
  _TScroller(TWindow* window, int xUnit, int yUnit, std::int32_t xRange, std::int32_t yRange);
  ~_TScroller() override = default;

  // A position in scroll units, kept inside the ranges.
  void ScrollTo(std::int32_t x, std::int32_t y) override;
};
