#pragma once
// Caption painting and 3-D frames.
//
// TCaptionPainter builds the image of a frame's own caption: a bar that
// fades from black on the left through a quadratic ramp to the caption
// colour (which fills the last sixth) when active, plain inactive colour
// otherwise; the icon, the caption buttons, the title in bold Times New
// Roman and a fixed credit text after it. One image per state is kept for
// the caption rectangle it was built for; another rectangle discards both.
//
// The etched lines, etched rectangles and the flat panel use the fixed
// black, light grey and white of the class library.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/win_types.h"

constexpr COLORREF kEtchBlack = 0x000000;
constexpr COLORREF kEtchLightGrey = 0xC0C0C0;
constexpr COLORREF kEtchWhite = 0xFFFFFF;

void FillSolid(TDC& dc, int x, int y, int width, int height, COLORREF colour);
// The HLS lightness on a 0..240 scale.
int ColourLightness(COLORREF colour);
// Two lines at y and y + 1 from x1 to x2 (excluded): sunken black above.
void DrawEtchedHLine(TDC& dc, int x1, int x2, int y, bool sunken);
void DrawEtchedVLine(TDC& dc, int y1, int y2, int x, bool sunken);
void DrawEtchedRect(TDC& dc, int left, int top, int right, int bottom, bool sunken);
void DrawFlatPanel3D(TDC& dc, const TRect& rect, bool sunken);

// The caption rectangle of the window in window coordinates.
TRect GetCaptionRect(HWND window);

class TCaptionPainter {
 public:
  // The text drawn after the title when there is room.
  static constexpr const char* kCreditText = "zavrun32";

  TCaptionPainter();
  ~TCaptionPainter();
  TCaptionPainter(const TCaptionPainter&) = delete;
  TCaptionPainter& operator=(const TCaptionPainter&) = delete;

  // The image for the state over the caption rectangle, built when missing.
  // `style` decides the buttons (WS_MAXIMIZEBOX, WS_MINIMIZEBOX).
  TBitmap& CaptionImage(const TRect& captionRect, bool active, const std::string& title, DWORD style,
                        bool maximised);
  // After the system settings or colours changed: both fonts go and the
  // images are rebuilt on the next call.
  void FreeCaptionFonts();
  bool HasImage(bool active) const { return (active ? activeImage_ : inactiveImage_) != nullptr; }
  const TRect& CachedRect() const { return cachedRect_; }
  // The credit text's colour: the caption text colour of the state; white
  // on an active caption whose text colour is too dark (lightness below 90).
  static COLORREF CreditTextColour(bool active);

 private:
  void MakeFonts();

  std::unique_ptr<TFont> creditFont_;
  std::unique_ptr<TFont> titleFont_;
  TRect cachedRect_;
  std::unique_ptr<TBitmap> inactiveImage_;
  std::unique_ptr<TBitmap> activeImage_;
};
