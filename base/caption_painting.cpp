/*
 * Draws etched lines and flat panels, and builds the bitmap of a window's caption: colour ramp,
 * buttons, title and credit text. CaptionImage takes a rectangle such as GetCaptionRect returns,
 * draws with its size alone and keeps the result under the whole rectangle, one image per state.
 * The two fonts are made with the first image and live until FreeCaptionFonts. Pens and brushes
 * are local to the function that draws with them, so each is deselected before it is destroyed.
 */
#include "base/caption_painting.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_types.h"
#include "platform/logfont.h"
#include "platform/system_colours.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"

namespace {

// LineTo leaves out the end point, so a line from x1 to x2 covers x1 to x2 - 1. Callers add one
// where the last pixel must show, or start the next line there.
void Line(TDC& dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  TPen pen(colour);
  dc.SelectObject(pen);
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
  dc.RestorePen();
}

// A COLORREF holds red in its lowest byte: Rgb(1, 2, 3) gives 0x030201.
COLORREF Rgb(int r, int g, int b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// A caption button: a raised panel with its glyph.
void DrawCaptionButton(TDC& dc, const TRect& box, int kind) {
  DrawFlatPanel3D(dc, box, false);
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  // Half the glyph's size: a 16 by 14 box gives 14 / 4 = 3; tiny boxes still get 2.
  const int r = std::max(2, std::min(box.Width(), box.Height()) / 4);
  switch (kind) {
    case 0:  // close
      Line(dc, cx - r, cy - r, cx + r + 1, cy + r + 1, kEtchBlack);
      Line(dc, cx + r, cy - r, cx - r - 1, cy + r + 1, kEtchBlack);
      break;
    case 1:  // maximise
      // Each side starts on the corner pixel the previous one left out, so the outline closes. The
      // second row thickens the top edge.
      Line(dc, cx - r, cy - r, cx + r, cy - r, kEtchBlack);
      Line(dc, cx - r, cy - r + 1, cx + r, cy - r + 1, kEtchBlack);
      Line(dc, cx + r, cy - r, cx + r, cy + r, kEtchBlack);
      Line(dc, cx + r, cy + r, cx - r, cy + r, kEtchBlack);
      Line(dc, cx - r, cy + r, cx - r, cy - r, kEtchBlack);
      break;
    case 2:  // restore
      // The first two lines are the visible edges of the rear window; the other four outline the
      // front one, two pixels lower and further left.
      Line(dc, cx - r + 2, cy - r, cx + r, cy - r, kEtchBlack);
      Line(dc, cx + r, cy - r, cx + r, cy + r - 2, kEtchBlack);
      Line(dc, cx - r, cy - r + 2, cx + r - 2, cy - r + 2, kEtchBlack);
      Line(dc, cx + r - 2, cy - r + 2, cx + r - 2, cy + r, kEtchBlack);
      Line(dc, cx + r - 2, cy + r, cx - r, cy + r, kEtchBlack);
      Line(dc, cx - r, cy + r, cx - r, cy - r + 2, kEtchBlack);
      break;
    default:  // minimise
      Line(dc, cx - r, cy + r, cx + r, cy + r, kEtchBlack);
      Line(dc, cx - r, cy + r - 1, cx + r, cy + r - 1, kEtchBlack);
      break;
  }
}

}  // namespace

void FillSolid(TDC& dc, int x, int y, int width, int height, COLORREF colour) {
  TBrush brush(colour);
  dc.SelectObject(brush);
  dc.PatBlt(x, y, width, height, PATCOPY);
  dc.RestoreBrush();
}

// Adding 255, half the divisor, rounds to the nearest step: for 0xC0C0C0, (384 * 240 + 255) / 510
// = 181.
int ColourLightness(COLORREF colour) {
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  return ((high + low) * 240 + 255) / 510;
}

void DrawEtchedHLine(TDC& dc, int x1, int x2, int y, bool sunken) {
  Line(dc, x1, y, x2, y, sunken ? kEtchBlack : kEtchWhite);
  Line(dc, x1, y + 1, x2, y + 1, sunken ? kEtchWhite : kEtchBlack);
}

void DrawEtchedVLine(TDC& dc, int y1, int y2, int x, bool sunken) {
  Line(dc, x, y1, x, y2, sunken ? kEtchBlack : kEtchWhite);
  Line(dc, x + 1, y1, x + 1, y2, sunken ? kEtchWhite : kEtchBlack);
}

void DrawEtchedRect(TDC& dc, int left, int top, int right, int bottom, bool sunken) {
  DrawEtchedHLine(dc, left, right - 1, top, sunken);
  DrawEtchedHLine(dc, left, right - 1, bottom + 2, sunken);
  DrawEtchedVLine(dc, top, bottom + 1, left, sunken);
  DrawEtchedVLine(dc, top, bottom + 1, right - 2, sunken);
}

void DrawFlatPanel3D(TDC& dc, const TRect& rect, bool sunken) {
  dc.SetBkColor(kEtchLightGrey);
  // With ETO_OPAQUE and no characters this only fills the rectangle with the background colour,
  // which stays set in the DC.
  dc.ExtTextOut(0, 0, ETO_OPAQUE, &rect, "", 0);
  const COLORREF upper = sunken ? kEtchBlack : kEtchWhite;
  const COLORREF lower = sunken ? kEtchWhite : kEtchBlack;
  TPen upperPen(upper);
  dc.SelectObject(upperPen);
  dc.MoveTo(rect.left, rect.bottom - 1);
  dc.LineTo(rect.left, rect.top);
  dc.LineTo(rect.right - 1, rect.top);
  dc.RestorePen();
  // The second path repaints the bottom left pixel in the lower colour. Both paths end at the top
  // right corner without drawing it, so that pixel stays grey.
  TPen lowerPen(lower);
  dc.SelectObject(lowerPen);
  dc.MoveTo(rect.left, rect.bottom - 1);
  dc.LineTo(rect.right - 1, rect.bottom - 1);
  dc.LineTo(rect.right - 1, rect.top);
  dc.RestorePen();
}

// An empty rectangle means the window's position could not be read. Otherwise the frame metrics
// are taken off: a window 400 wide with a frame of 4, a caption metric of 19 and a border of 1
// gives left 4, top 4, right 396, bottom 22.
TRect GetCaptionRect(HWND window) {
  TRect rect;
  if (!GetWindowRect(window, &rect)) return TRect();
  rect = TRect(0, 0, rect.Width(), rect.Height());
  const bool thick = (static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)) & WS_THICKFRAME) != 0;
  const int fx = GetSystemMetrics(thick ? SM_CXFRAME : SM_CXDLGFRAME);
  const int fy = GetSystemMetrics(thick ? SM_CYFRAME : SM_CYDLGFRAME);
  rect.left += fx;
  rect.right -= fx;
  rect.top += fy;
  rect.bottom = rect.top + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
  return rect;
}

TCaptionPainter::TCaptionPainter() = default;
TCaptionPainter::~TCaptionPainter() = default;

// Emptying the cached rectangle is what makes the next CaptionImage call drop both images. Until
// then they exist and HasImage still reports them.
void TCaptionPainter::FreeCaptionFonts() {
  creditFont_.reset();
  titleFont_.reset();
  cachedRect_ = TRect();
}

void TCaptionPainter::MakeFonts() {
  if (creditFont_ && titleFont_) return;
  // The system's caption font: the window layer's caption height.
  LOGFONT caption{};
  // A negative height asks for the character height without internal leading. A caption metric of
  // 19 gives -12, and small captions stop at -8.
  caption.lfHeight = -std::max(8, GetSystemMetrics(SM_CYCAPTION) - 7);
  caption.lfWeight = FW_NORMAL;
  std::strncpy(caption.lfFaceName, "Arial", LF_FACESIZE - 1);
  creditFont_ = std::make_unique<TFont>(caption);
  LOGFONT title{};
  title.lfHeight = caption.lfHeight;
  title.lfWeight = FW_BOLD;
  std::strncpy(title.lfFaceName, "Times New Roman", LF_FACESIZE - 1);
  titleFont_ = std::make_unique<TFont>(title);
}

// The threshold falls between two greys: 0x5F5F5F has lightness 89 and becomes white, 0x606060 has
// 90 and stays. The inactive colour is not tested.
COLORREF TCaptionPainter::CreditTextColour(bool active) {
  if (!active) return GetSysColor(COLOR_INACTIVECAPTIONTEXT);
  const COLORREF colour = GetSysColor(COLOR_CAPTIONTEXT);
  return ColourLightness(colour) < 90 ? kEtchWhite : colour;
}

// Title, style and maximised count only while an image is built; a kept image is returned whatever
// they are now. The reference belongs to the painter and ends when a call with another rectangle
// discards the image.
TBitmap& TCaptionPainter::CaptionImage(const TRect& captionRect, bool active, const std::string& title, DWORD style,
                                       bool maximised) {
  if (captionRect != cachedRect_) {
    activeImage_.reset();
    inactiveImage_.reset();
    cachedRect_ = captionRect;
  }
  std::unique_ptr<TBitmap>& image = active ? activeImage_ : inactiveImage_;
  if (image) return *image;
  MakeFonts();
  // At least one pixel each way, so an empty rectangle still gives a bitmap to draw on.
  const int w = std::max(1, captionRect.Width()), h = std::max(1, captionRect.Height());
  image = std::make_unique<TBitmap>(w, h);
  TMemoryDC dc(*image);

  if (active) {
    const COLORREF colour = GetSysColor(COLOR_ACTIVECAPTION);
    // The ramp covers five sixths in about 64 strips: w = 600 gives p = 500 and step = 7.
    const int p = w * 5 / 6;
    const int step = std::max(1, p / 64);
    FillSolid(dc, p, 0, w - p, h, colour);
    int s = p;
    // 64 bits, because d * d * k passes the 32-bit range on a ramp of 3000 pixels. With w = 1, p2
    // is 0, but the loop below does not run and nothing is divided by it.
    const long long p2 = static_cast<long long>(p) * p;
    // Strips run leftwards from p. With p = 500, a channel of 255 at distance d = 252 becomes 255
    // - 64 = 191. The loop stops while s is still positive, leaving a rest no wider than one
    // strip.
    while (step < s) {
      s -= step;
      const long long d = p - s;
      auto channel = [&](int k) { return static_cast<int>(k - d * d * k / p2); };
      FillSolid(dc, s, 0, step, h, Rgb(channel(GetRValue(colour)), channel(GetGValue(colour)),
                                       channel(GetBValue(colour))));
    }
    FillSolid(dc, 0, 0, s, h, kEtchBlack);
  } else {
    FillSolid(dc, 0, 0, w, h, GetSysColor(COLOR_INACTIVECAPTION));
  }

  const int cx = GetSystemMetrics(SM_CXSIZE), cy = GetSystemMetrics(SM_CYSIZE);
  // The icon's box: the program has no icon of its own here, so it stays
  // the caption's background.
  TRect box(0, 0, cx, cy);
  box.top += 1;
  box.bottom -= 1;
  box.left += 2;
  TRect button(w - cx - 2, box.top + 1, w - 2, box.bottom - 1);
  DrawCaptionButton(dc, button, 0);
  // The button box moves left only for buttons that are drawn, so its left edge afterwards marks
  // where the text must end.
  if (style & WS_MAXIMIZEBOX) {
    button.Offset(-cx, 0);
    DrawCaptionButton(dc, button, maximised ? 2 : 1);
  }
  if (style & WS_MINIMIZEBOX) {
    button.Offset(-(cx - 2), 0);
    DrawCaptionButton(dc, button, 3);
  }

  TRect text(cx + 2, 0, button.left - 2, h);
  if (text.right > text.left) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kEtchWhite);
    dc.SelectObject(*titleFont_);
    const std::string shown = title + " ";
    TRect drawn = text;
    dc.DrawText(shown, drawn, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    // Measured while the title font is still selected; the trailing space in the text keeps the
    // credit apart from the title.
    const int used = dc.GetTextExtent(shown).cx;
    dc.RestoreFont();
    if (text.left + used < text.right) {
      TRect credit(text.left + used, 0, text.right, h);
      dc.SelectObject(*creditFont_);
      dc.SetTextColor(CreditTextColour(active));
      dc.DrawText(kCreditText, credit, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
      dc.RestoreFont();
    }
  }
  return *image;
}
