/*
 * Draws and measures borders that lie wholly outside a rectangle. DrawObjectBorder turns the type
 * number into a style and flags, grows the rectangle by the edge thickness and, unless only
 * measuring, has TUIBorder paint the grown frame. TUIBorder takes its thickness from style and
 * flags, and both its client rectangle and its painting follow from that one value.
 * GetObjectBorderRect and TObjectBorders go through the same function, so the measured and the
 * painted rectangle agree.
 */
#include "pictures/object_border.h"

#include "platform/gdi/objects.h"

namespace {

constexpr COLORREF kHighlight = RGB(255, 255, 255);
constexpr COLORREF kLight = RGB(223, 223, 223);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kDarkShadow = RGB(0, 0, 0);
constexpr COLORREF kFrame = RGB(0, 0, 0);

// Colours of one ring: top-left and bottom-right.
struct TRing {
  COLORREF TopLeft;
  COLORREF BottomRight;
};
// Outer ring, then inner ring.
struct TEdges {
  TRing Outer;
  TRing Inner;
};

constexpr TRing kRaisedOuter{kLight, kDarkShadow};
constexpr TRing kRaisedInner{kHighlight, kShadow};
constexpr TRing kSunkenOuter{kShadow, kHighlight};
constexpr TRing kSunkenInner{kDarkShadow, kLight};
// Soft edges put the brightest and darkest colours outside.
constexpr TRing kSoftRaisedOuter{kHighlight, kDarkShadow};
constexpr TRing kSoftRaisedInner{kLight, kShadow};
constexpr TRing kSoftSunkenOuter{kDarkShadow, kHighlight};
constexpr TRing kSoftSunkenInner{kShadow, kLight};

// Soft changes the two button styles alone. None and Plain do not get this far, because Paint
// deals with thickness 0 and 1 first, which leaves Raised and WndRaised for the default.
TEdges EdgesOf(TUIBorder::TStyle style, bool soft) {
  switch (style) {
    case TUIBorder::Recessed:
    case TUIBorder::WndRecessed:
    case TUIBorder::WellSet: return {kSunkenOuter, kSunkenInner};
    case TUIBorder::Embossed: return {kRaisedOuter, kSunkenInner};
    case TUIBorder::Grooved: return {kSunkenOuter, kRaisedInner};
    case TUIBorder::ButtonUp: return soft ? TEdges{kSoftRaisedOuter, kSoftRaisedInner} : TEdges{kRaisedOuter, kRaisedInner};
    case TUIBorder::ButtonDn: return soft ? TEdges{kSoftSunkenOuter, kSoftSunkenInner} : TEdges{kSunkenOuter, kSunkenInner};
    default: return {kRaisedOuter, kRaisedInner};
  }
}

void PaintRing(TDC& dc, const TRect& r, const TRing& ring) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const TBrush topLeft(ring.TopLeft), bottomRight(ring.BottomRight);
  // The top and left strips stop one pixel short, so the top-right and bottom-left corner pixels
  // take the bottom-right colour.
  dc.FillRect(TRect(r.left, r.top, r.right - 1, r.top + 1), topLeft);
  dc.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom - 1), topLeft);
  dc.FillRect(TRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
  dc.FillRect(TRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
}

struct TMapped {
  int Type;
  std::uint32_t Flags;
};

TMapped MapType(int type) {
  // Numbers outside 0 to 10 become 9. The number is then used directly as a TStyle, so the enum's
  // order must not change.
  if (type < 0 || type > 10) type = 9;
  const std::uint32_t flags = type == 6 || type == 7 ? TUIBorder::Soft : type == 10 ? TUIBorder::Mono : 0;
  return {type, flags};
}

}  // namespace

TUIBorder::TUIBorder(const TRect& frame, TStyle style, std::uint32_t flags)
    : frame_(frame), style_(style), flags_(flags) {}

int TUIBorder::Thickness() const {
  if (style_ == None) return 0;
  // Mono cuts a two-ring style down to one pixel, so type 10 is painted as a plain black frame,
  // not with the WellSet rings.
  if (style_ == Plain || (flags_ & Mono)) return 1;
  return 2;
}

TRect TUIBorder::GetClientRect() const {
  const int t = Thickness();
  return TRect(frame_.left + t, frame_.top + t, frame_.right - t, frame_.bottom - t);
}

void TUIBorder::Paint(TDC& dc) const {
  const int t = Thickness();
  if (t == 0) return;
  if (t == 1) {
    dc.FrameRect(frame_, TBrush(kFrame));
    return;
  }
  const TEdges edges = EdgesOf(style_, (flags_ & Soft) != 0);
  PaintRing(dc, frame_, edges.Outer);
  // The inner ring sits one pixel inside the outer one, which fills the two pixels that Thickness
  // reports.
  PaintRing(dc, TRect(frame_.left + 1, frame_.top + 1, frame_.right - 1, frame_.bottom - 1), edges.Inner);
}

void DrawObjectBorder(TDC* dc, const TRect& rect, int borderType, TRect* outer, bool measureOnly) {
  const TMapped m = MapType(borderType);
  TRect bounds = rect;
  if (m.Type == 1) {
    bounds = TRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
    if (!measureOnly && dc) dc->FrameRect(bounds, TBrush(kFrame));
  } else if (m.Type != 0) {
    // The edge thickness as the painter reports it on a sample.
    const TUIBorder sample(TRect(0, 0, 4, 4), static_cast<TUIBorder::TStyle>(m.Type), m.Flags);
    const TRect box = sample.GetBoundingRect(), inside = sample.GetClientRect();
    const int dx = box.Width() - inside.Width(), dy = box.Height() - inside.Height();
    // The 4 by 4 sample has an empty client area for a two-ring style, so dx is 4 and each side
    // grows by 2: (10, 10, 50, 30) becomes (8, 8, 52, 32). The painted frame's client area is then
    // the given rectangle again.
    bounds = TRect(rect.left - dx / 2, rect.top - dy / 2, rect.right + dx / 2, rect.bottom + dy / 2);
    if (!measureOnly && dc) TUIBorder(bounds, static_cast<TUIBorder::TStyle>(m.Type), m.Flags).Paint(*dc);
  }
  if (outer) *outer = bounds;
}

TRect& GetObjectBorderRect(const TRect& rect, int borderType, TRect& outer) {
  // A null device context is fine here because measureOnly stops the drawing.
  DrawObjectBorder(nullptr, rect, borderType, &outer, true);
  return outer;
}

TRect TObjectBorders::BorderRect(const TRect& rect, int borderType) const {
  TRect outer;
  return GetObjectBorderRect(rect, borderType, outer);
}

void TObjectBorders::DrawBorder(TDC& dc, const TRect& rect, int borderType) {
  DrawObjectBorder(&dc, rect, borderType, nullptr, false);
}
