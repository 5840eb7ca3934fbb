/*
 * Scrolls a window over a document whose range may exceed what a scroll bar can hold. Positions
 * are kept in document units, and HorzScale and VertScale convert them to and from the thumb. Bar
 * messages, range changes and the cursor-driven AutoScroll all end in ScrollTo, which limits the
 * position, repaints and then moves the thumbs.
 */
#include "objects/auto_scroller.h"

#include <algorithm>

#include "platform/window/messages.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace {

double ScaleOf(std::int32_t range) {
  // A range of twice kBarMax gives 2.0, so document position 500 is thumb 250. A smaller range
  // gives exactly 1.0, which the other functions test for to skip the conversion.
  return range > TRadodScroller::kBarMax ? range * (1.0 / TRadodScroller::kBarMax) : 1.0;
}
int BarPos(std::int32_t pos, double scale) { return scale == 1.0 ? pos : static_cast<int>(pos / scale); }
std::int32_t DocPos(int thumb, double scale) {
  return scale == 1.0 ? thumb : static_cast<std::int32_t>(thumb * scale);
}

// A step of at most a page and at least a line (a line wins when the
// page step is the smaller).
std::int32_t Step(std::int32_t v, std::int32_t line, std::int32_t page) { return std::max(std::min(v, page), line); }

}  // namespace

TRadodScroller::TRadodScroller(TWindow* window, int xUnit, int yUnit, std::int32_t xRange, std::int32_t yRange)
    : TScroller(window, xUnit, yUnit, xRange, yRange) {
  // Replaces the units given to the base class.
  XUnit = YUnit = 1;
  XLine = YLine = 1;
  LineFromClient = true;
  EraseOnScroll = false;
  RepaintOnScroll = true;
  AutoOrg = false;
  if (window) {
    HasHScrollBar = window->Attr.Style & WS_HSCROLL;
    HasVScrollBar = window->Attr.Style & WS_VSCROLL;
  }
  ComputeScales();
}

void TRadodScroller::ComputeScales() {
  HorzScale = ScaleOf(XRange);
  VertScale = ScaleOf(YRange);
}

void TRadodScroller::SetSBarRange() {
  if (!Window || !Window->GetHandle()) return;
  auto set = [this](int bar, bool has, double scale, std::int32_t range) {
    if (!has) return;
    const int max = scale != 1.0 ? kBarMax : range;
    int oldMin = 0, oldMax = 0;
    Window->GetScrollRange(bar, oldMin, oldMax);
    if (oldMax != max) Window->SetScrollRange(bar, 0, max, true);
  };
  set(SB_HORZ, HasHScrollBar, HorzScale, XRange);
  set(SB_VERT, HasVScrollBar, VertScale, YRange);
}

void TRadodScroller::SetRange(std::int32_t xRange, std::int32_t yRange) {
  XRange = xRange;
  YRange = yRange;
  // The scales must follow the new ranges before the bars and ScrollTo use them.
  ComputeScales();
  SetSBarRange();
  // Asks for the old position again so that a shrunken range pulls it inside.
  ScrollTo(XPos, YPos);
  if (Window && Window->GetHandle() && LineFromClient) {
    const TRect client = Window->GetClientRect();
    // A line is a tenth of the client area, so 640 pixels give 64; a tiny window still gets 1.
    XLine = std::max(1, client.Width() / 10);
    YLine = std::max(1, client.Height() / 10);
  }
}

void TRadodScroller::ScrollTo(std::int32_t x, std::int32_t y) {
  if (!Window || !Window->GetHandle()) return;
  x = std::max(std::min(x, XRange), 0);
  // The lower limit is applied last, so a negative range gives 0.
  y = std::max(std::min(y, YRange), 0);
  if (x == XPos && y == YPos) return;
  XPos = x;
  YPos = y;
  // UpdateWindow paints at once, so the new position has to be stored before it.
  if (RepaintOnScroll) {
    Window->Invalidate(EraseOnScroll);
    Window->UpdateWindow();
  }
  if (HasHScrollBar) {
    const int pos = BarPos(XPos, HorzScale);
    // In a scaled document small steps often fall on the same thumb position, and the bar is then
    // left alone.
    if (pos != Window->GetScrollPos(SB_HORZ)) Window->SetScrollPos(SB_HORZ, pos, true);
  }
  if (HasVScrollBar) {
    const int pos = BarPos(YPos, VertScale);
    if (pos != Window->GetScrollPos(SB_VERT)) Window->SetScrollPos(SB_VERT, pos, true);
  }
}

void TRadodScroller::VScroll(UINT code, int thumbPos) {
  std::int32_t y = YPos;
  switch (code) {
    case SB_LINEUP: y -= YLine; break;
    case SB_LINEDOWN: y += YLine; break;
    case SB_PAGEUP: y -= YPage; break;
    case SB_PAGEDOWN: y += YPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: y = DocPos(thumbPos, VertScale); break;
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = YRange; break;
    default: return;
  }
  ScrollTo(XPos, y);
}

void TRadodScroller::HScroll(UINT code, int thumbPos) {
  std::int32_t x = XPos;
  switch (code) {
    case SB_LINEUP: x -= XLine; break;
    case SB_LINEDOWN: x += XLine; break;
    case SB_PAGEUP: x -= XPage; break;
    case SB_PAGEDOWN: x += XPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: x = DocPos(thumbPos, HorzScale); break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = XRange; break;
    default: return;
  }
  ScrollTo(x, YPos);
}

void TRadodScroller::AutoScroll() {
  if (!AutoMode || !Window || !Window->GetHandle()) return;
  TPoint cursor;
  GetCursorPos(&cursor);
  // GetCursorPos gives screen coordinates, while AutoScrollAt compares with the client area.
  Window->ScreenToClient(cursor);
  AutoScrollAt(cursor);
}

void TRadodScroller::AutoScrollAt(const TPoint& cursor) {
  if (!AutoMode || !Window || !Window->GetHandle()) return;
  const TRect cr = Window->GetClientRect();
  // The left column already scrolls left, the top row does not scroll up.
  std::int32_t dy = 0, dx = 0;
  // The step grows by a line for every 10 pixels outside. With YLine 30 and YPage 300, y = -25
  // gives 60, y = -4 gives 0 raised to 30, and y = -200 gives 600 cut to 300.
  if (cursor.y < 0) dy = -Step(-(cursor.y / 10) * YLine, YLine, YPage);
  else if (cursor.y > cr.bottom) dy = Step(((cursor.y - cr.bottom) / 10) * YLine, YLine, YPage);
  // The right edge lies one past the last column, so >= starts scrolling just outside the client
  // area.
  if (cursor.x <= 0) dx = -Step(-(cursor.x / 10) * XLine, XLine, XPage);
  else if (cursor.x >= cr.right) dx = Step(((cursor.x - cr.right) / 10) * XLine, XLine, XPage);
  ScrollTo(XPos + dx, YPos + dy);
}
