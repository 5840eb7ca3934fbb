#include "base/draw_helpers.h"

namespace {

struct Edges {
  COLORREF highlight;
  COLORREF shadow;
};

Edges EdgeColours(TDC& dc, COLORREF face) {
  Edges e{RGB(255, 255, 255), RGB(128, 128, 128)};
  const COLORREF f = dc.GetNearestColor(face);
  if (f == RGB(255, 255, 255)) e.highlight = RGB(192, 192, 192);
  if (f == RGB(128, 128, 128)) e.shadow = RGB(0, 0, 0);
  return e;
}

// Draws a polyline of three points with a one-pixel pen of the colour and
// puts the previous pen back.
void Edge(TDC& dc, COLORREF colour, TPoint a, TPoint b, TPoint c) {
  TPen pen(colour, 1, PS_SOLID);
  HGDIOBJ previous = dc.SelectObject(&pen);
  dc.MoveTo(a);
  dc.LineTo(b);
  dc.LineTo(c);
  dc.SelectObject(previous);
}

// The top-left edge runs from the bottom-left corner up and along the top,
// the bottom-right edge from the bottom-left corner along the last row and
// up the last column.
void TopLeft(TDC& dc, COLORREF colour, const TRect& r) {
  Edge(dc, colour, {r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top});
}

void BottomRight(TDC& dc, COLORREF colour, const TRect& r) {
  Edge(dc, colour, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top});
}

void Fill(TDC& dc, const TRect& rect, COLORREF colour) {
  TBrush brush(colour);
  dc.FillRect(rect, brush);
}

}  // namespace

void FillRectWithBrush(TDC& dc, const TRect& rect, const TBrush& brush) { dc.FillRect(rect, brush); }

void Draw3DFrame(TDC& dc, const TRect& rect, COLORREF face, bool raised) {
  const Edges e = EdgeColours(dc, face);
  TopLeft(dc, raised ? e.highlight : e.shadow, rect);
  BottomRight(dc, raised ? e.shadow : e.highlight, rect);
  Fill(dc, TRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1), face);
}

void Draw3DPanel(TDC& dc, const TRect& rect, const TSize& bevel, COLORREF face, bool fillCentre, bool raised) {
  const Edges e = EdgeColours(dc, face);
  const int cx = bevel.cx, cy = bevel.cy;
  const TRect inner(rect.left + cx + 1, rect.top + cy + 1, rect.right - cx - 1, rect.bottom - cy - 1);
  const COLORREF first = raised ? e.highlight : e.shadow, second = raised ? e.shadow : e.highlight;
  TopLeft(dc, first, rect);
  BottomRight(dc, first, inner);
  TopLeft(dc, second, inner);
  BottomRight(dc, second, rect);
  const TRect r(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
  Fill(dc, TRect(r.left, r.top, r.right - cx, r.top + cy), face);
  Fill(dc, TRect(r.right - cx, r.top, r.right, r.bottom - cy), face);
  Fill(dc, TRect(r.left + cx, r.bottom - cy, r.right, r.bottom), face);
  Fill(dc, TRect(r.left, r.top + cy, r.left + cx, r.bottom), face);
  if (fillCentre)
    Fill(dc, TRect(rect.left + cx + 2, rect.top + cy + 2, rect.right - cx - 2, rect.bottom - cy - 2), face);
}

void DrawRectOutline(TDC& dc, const TRect& rect) {
  dc.MoveTo(rect.left, rect.top);
  dc.LineTo(rect.right - 1, rect.top);
  dc.LineTo(rect.right - 1, rect.bottom - 1);
  dc.LineTo(rect.left, rect.bottom - 1);
  dc.LineTo(rect.left, rect.top);
}
