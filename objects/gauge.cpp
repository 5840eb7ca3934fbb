/*
 * Draws a value within a range as a bar and, when solid, the caption formatted with that value.
 * The setters only store state, and SetValue alone asks for a repaint. Paint hands over to
 * PaintGauge, which calls DrawFrame for the edge and margin, then fills the interior from the
 * range, value and LED fields. Both painters derive the interior from MarginPixels and the system
 * border sizes, so the two calculations must stay in step.
 */
#include "objects/gauge.h"

#include <algorithm>
#include <cstdio>

#include "platform/gdi/objects.h"
#include "platform/system_colours.h"
#include "platform/window/user.h"

namespace {

// Longest text drawn, in bytes; FormatTitle cuts off anything beyond it.
constexpr std::size_t kTextRoom = 31;

// The title as a printf format with the value as its one integer: only an
// integer conversion takes the value, anything else stays as written, so a
// title with another conversion cannot read past the argument.
std::string FormatTitle(const std::string& format, int value) {
  std::string out;
  bool used = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos) ++j;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    // Only the first integer conversion takes the value: at 40, "%d%% of %d" gives "40% of %d".
    // For anything else just the percent sign is copied and the scan resumes right behind it, so
    // "%s" comes out unchanged.
    if (j < format.size() && !used && std::string_view("diuxX").find(format[j]) != std::string_view::npos) {
      const std::string spec = format.substr(i, j - i + 1);
      char buffer[64];
      // A large width in the title, such as "%200d", is cut to the buffer here.
      std::snprintf(buffer, sizeof(buffer), spec.c_str(), value);
      out += buffer;
      used = true;
      i = j;
    } else {
      out += '%';
    }
  }
  if (out.size() > kTextRoom) out.resize(kTextRoom);
  return out;
}

}  // namespace

DEFINE_RESPONSE_TABLE(TxGauge, TControl,
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd));

TxGauge::TxGauge(TWindow* parent, const char* title, int id, int x, int y, int w, int h, bool horizontal, int margin,
                 TModule* module)
    : TControl(parent, id, title, x, y, w, h, module) {
  SetRange(0, 100);
  GaugeValue = 0;
  // The margin is given in border widths and kept in pixels.
  MarginPixels = margin * GetSystemMetrics(SM_CXBORDER);
  Horizontal = horizontal ? 1 : 0;
  LedSpan = LedFillPercent = 0;
  BarFillColor = RGB(0, 0, 255);
  Attr.Style &= ~WS_TABSTOP;
}

// The maximum is kept above the minimum because PaintGauge divides by their difference:
// SetRange(5, 5) gives 5 to 6.
void TxGauge::SetRange(int min, int max) {
  RangeMin = min;
  RangeMax = max > min ? max : min + 1;
}

void TxGauge::SetValue(int value) {
  value = std::clamp(value, RangeMin, RangeMax);
  if (value == GaugeValue) return;
  if (GetHandle()) Invalidate(false);
  GaugeValue = value;
}

// The span is in units of the range and the fill is a percentage of one segment's length. A span
// of 0 selects the solid bar.
void TxGauge::SetLed(int span, int fillPercent) {
  LedSpan = span;
  LedFillPercent = fillPercent;
}

std::string TxGauge::FormattedText() const { return FormatTitle(GetCaption(), GaugeValue); }

void TxGauge::DrawFrame(TDC& dc) {
  const int xb = GetSystemMetrics(SM_CXBORDER), yb = GetSystemMetrics(SM_CYBORDER);
  const int W = Attr.W, H = Attr.H;
  const TBrush shadow(GetSysColor(COLOR_BTNSHADOW)), light(GetSysColor(COLOR_BTNHIGHLIGHT));
  dc.FillRect(TRect(0, 0, W, yb), shadow);
  dc.FillRect(TRect(0, yb, xb, H - yb), shadow);
  dc.FillRect(TRect(xb, H - yb, W, H), light);
  dc.FillRect(TRect(W - xb, yb, W, H - yb), light);
  const TBrush face(GetSysColor(COLOR_BTNFACE));
  TRect r(xb, yb, W - xb, H - yb);
  // Each pass paints a ring one pixel thick and moves in by one, so the margin ends exactly where
  // PaintGauge's interior starts.
  for (int i = 0; i < MarginPixels; ++i, r = TRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1)) {
    dc.FillRect(TRect(r.left, r.top, r.right, r.top + 1), face);
    dc.FillRect(TRect(r.left, r.bottom - 1, r.right, r.bottom), face);
    dc.FillRect(TRect(r.left, r.top, r.left + 1, r.bottom), face);
    dc.FillRect(TRect(r.right - 1, r.top, r.right, r.bottom), face);
  }
}

void TxGauge::PaintGauge(TDC& dc) {
  DrawFrame(dc);
  const int xb = GetSystemMetrics(SM_CXBORDER), yb = GetSystemMetrics(SM_CYBORDER), m = MarginPixels;
  const TRect I(xb + m, yb + m, Attr.W - xb - m, Attr.H - yb - m);
  const int span = RangeMax - RangeMin, v = GaugeValue - RangeMin;
  const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
  const TBrush bar(BarFillColor), face(faceColour);

  if (LedSpan != 0) {
    if (Horizontal) {
      // With an interior 200 wide, range 0 to 100, span 10 and fill 70, a step is 20 pixels: 14
      // lit and 6 gap.
      const int step = I.Width() * LedSpan / span, lit = step * LedFillPercent / 100, gap = step - lit;
      const int end = I.left + v * I.Width() / span;
      int x = I.left;
      // A segment that has begun is drawn whole: in that example value 45 ends at 90, so five
      // segments reach 100. A step rounded down to 0 would never advance, hence the second test.
      for (; x < end && step > 0; x += step) {
        dc.FillRect(TRect(x, I.top, x + lit, I.bottom), bar);
        dc.FillRect(TRect(x + lit, I.top, x + lit + gap, I.bottom), face);
      }
      dc.FillRect(TRect(x, I.top, I.right, I.bottom), face);
    } else {
      const int step = I.Height() * LedSpan / span, lit = step * LedFillPercent / 100, gap = step - lit;
      const int end = I.bottom - v * I.Height() / span;
      int y = I.bottom;
      for (; y > end && step > 0; y -= step) {
        dc.FillRect(TRect(I.left, y - lit, I.right, y), bar);
        dc.FillRect(TRect(I.left, y - lit - gap, I.right, y - lit), face);
      }
      dc.FillRect(TRect(I.left, I.top, I.right, y), face);
    }
    return;
  }

  // The two parts share one edge and together cover the interior, which lets them serve as clip
  // rectangles for the text below.
  TRect filledPart = I, emptyPart = I;
  if (Horizontal) {
    const int filled = v * I.Width() / span;
    filledPart.right = emptyPart.left = I.left + filled;
  } else {
    const int filled = v * I.Height() / span;
    filledPart.top = emptyPart.bottom = I.bottom - filled;
  }
  dc.FillRect(emptyPart, face);
  dc.FillRect(filledPart, bar);

  if (GetCaption().empty()) return;
  const std::string text = FormattedText();
  const TSize size = dc.GetTextExtent(text);
  int x = I.left, y = I.top;
  if (size.cx < I.Width()) x += (I.Width() - size.cx) / 2;
  if (size.cy < I.Height()) y += (I.Height() - size.cy) / 2;
  const int mode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(faceColour);
  // The text is drawn twice at the same place, in the face colour over the bar and in the bar
  // colour over the rest, so a letter crossing the edge changes colour there. Each restore drops
  // the clip before the next one is set; otherwise the two would intersect to nothing.
  dc.SaveDC();
  dc.IntersectClipRect(filledPart);
  dc.TextOut(x, y, text);
  dc.RestoreDC();
  dc.SaveDC();
  dc.IntersectClipRect(emptyPart);
  dc.SetTextColor(BarFillColor);
  dc.TextOut(x, y, text);
  dc.RestoreDC();
  dc.SetTextColor(oldColour);
  dc.SetBkMode(mode);
}

void TxGauge::Paint(TDC& dc, bool, TRect&) { PaintGauge(dc); }
