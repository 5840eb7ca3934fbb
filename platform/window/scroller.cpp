#include "platform/window/scroller.h"

#include <QWidget>
#include <algorithm>

#include "platform/gdi/gdi_types.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

int ScrollWindowEx(HWND hwnd, int dx, int dy, TRect* update, UINT flags) {
  if (update) *update = TRect();
  TWindow* window = platform::WindowFromHandle(hwnd);
  QWidget* client = window ? window->ClientWidget() : nullptr;
  if (!client || (dx == 0 && dy == 0)) return NULLREGION;
  const TRect area = window->GetClientRect();
  // The uncovered strips: the area less the area moved by (dx, dy).
  QRegion uncovered(area.left, area.top, area.Width(), area.Height());
  uncovered -= QRegion(area.left + dx, area.top + dy, area.Width(), area.Height());
  // Qt moves the pixels (and the children unless a rectangle is given) and
  // always repaints the uncovered part, as SW_INVALIDATE asks.
  if (flags & SW_SCROLLCHILDREN)
    client->scroll(dx, dy);
  else
    client->scroll(dx, dy, client->rect());
  if (update) {
    const QRect b = uncovered.boundingRect();
    *update = TRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  }
  if (uncovered.isEmpty()) return NULLREGION;
  return uncovered.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TScroller::TScroller(TWindow* window, int xUnit, int yUnit, std::int32_t xRange, std::int32_t yRange)
    : Window(window), XRange(xRange), YRange(yRange), XUnit(xUnit), YUnit(yUnit) {}

void TScroller::SetRange(std::int32_t xRange, std::int32_t yRange) {
  XRange = xRange;
  YRange = yRange;
  ScrollTo(XPos, YPos);
}

void TScroller::ScrollTo(std::int32_t x, std::int32_t y) {
  x = std::clamp(x, 0, std::max(0, XRange));
  y = std::clamp(y, 0, std::max(0, YRange));
  if (x == XPos && y == YPos) return;
  XPos = x;
  YPos = y;
  if (Window && Window->GetHandle()) {
    Window->Invalidate(false);
    Window->UpdateWindow();
  }
}
