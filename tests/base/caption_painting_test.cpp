#include "base/caption_painting.h"

#include <gtest/gtest.h>

#include "platform/system_colours.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"

namespace {

// Sets system colours for one test and puts them back.
class ColourScope {
 public:
  ColourScope(int element, COLORREF colour) : element_(element), saved_(GetSysColor(element)) {
    SetSysColors(1, &element_, &colour);
  }
  ~ColourScope() { SetSysColors(1, &element_, &saved_); }

 private:
  int element_;
  COLORREF saved_;
};

COLORREF Pixel(TBitmap& bitmap, int x, int y) {
  TMemoryDC dc(bitmap);
  return dc.GetPixel(x, y);
}

TEST(CaptionPaintingTest, ActiveCaptionFadesFromBlackInSevenPixelBands) {
  const ColourScope caption(COLOR_ACTIVECAPTION, 0x00C08040);  // r 0x40, g 0x80, b 0xC0
  TCaptionPainter painter;
  TBitmap& image = painter.CaptionImage(TRect(4, 4, 604, 24), true, "", 0, false);
  ASSERT_EQ(image.Width(), 600);
  // The bottom row lies below the buttons: solid from x = 500 on, bands
  // of 7 pixels to the left (P = 500, step = 500 / 64).
  const int y = image.Height() - 1;
  EXPECT_EQ(Pixel(image, 500, y), 0x00C08040u);
  EXPECT_EQ(Pixel(image, 599, y), 0x00C08040u);
  // d = 300 at s = 200: k - 90000 k / 250000
  const auto channel = [](int k, int d) { return k - d * d * k / 250000; };
  int s = 500;
  while (s > 200) s -= 7;  // the band start nearest below 200
  const COLORREF expected = static_cast<COLORREF>(channel(0x40, 500 - s)) |
                            (static_cast<COLORREF>(channel(0x80, 500 - s)) << 8) |
                            (static_cast<COLORREF>(channel(0xC0, 500 - s)) << 16);
  EXPECT_EQ(Pixel(image, s, y), expected);
  EXPECT_EQ(Pixel(image, s + 6, y), expected);  // the same band
  EXPECT_NE(Pixel(image, s - 1, y), expected);  // the next band is darker
  for (int x : {0, 1, 2}) EXPECT_EQ(Pixel(image, x, y), 0u) << x;  // the rest left of the last band

  TBitmap& inactive = painter.CaptionImage(TRect(4, 4, 604, 24), false, "", 0, false);
  EXPECT_EQ(Pixel(inactive, 300, y), GetSysColor(COLOR_INACTIVECAPTION));
}

TEST(CaptionPaintingTest, ImagesAreKeptPerRectangleAndStateAndDarkCreditTextTurnsWhite) {
  TCaptionPainter painter;
  const TRect first(0, 0, 300, 20);
  TBitmap* active = &painter.CaptionImage(first, true, "Titel", WS_MAXIMIZEBOX | WS_MINIMIZEBOX, false);
  painter.CaptionImage(first, false, "Titel", 0, false);
  EXPECT_EQ(&painter.CaptionImage(first, true, "anders", 0, false), active);  // kept
  EXPECT_TRUE(painter.HasImage(false));
  painter.CaptionImage(TRect(0, 0, 320, 20), true, "Titel", 0, false);  // resized
  EXPECT_FALSE(painter.HasImage(false));
  EXPECT_EQ(painter.CachedRect(), TRect(0, 0, 320, 20));
  painter.FreeCaptionFonts();
  EXPECT_EQ(painter.CachedRect(), TRect());

  {
    const ColourScope dark(COLOR_CAPTIONTEXT, 0x202020);
    EXPECT_EQ(TCaptionPainter::CreditTextColour(true), 0xFFFFFFu);
  }
  {
    const ColourScope light(COLOR_CAPTIONTEXT, 0x00FFFF);  // lightness 120
    EXPECT_EQ(TCaptionPainter::CreditTextColour(true), 0x00FFFFu);
    const ColourScope inactiveText(COLOR_INACTIVECAPTIONTEXT, 0x101010);
    EXPECT_EQ(TCaptionPainter::CreditTextColour(false), 0x101010u);  // no rule when inactive
  }
  struct Case {
    COLORREF colour;
    int lightness;
  };
  for (const Case& c : {Case{0x000000, 0}, Case{0xFFFFFF, 240}, Case{0x808080, 120}, Case{0x0000FF, 120},
                        Case{0x202020, 30}}) {
    EXPECT_EQ(ColourLightness(c.colour), c.lightness) << std::hex << c.colour;
  }
}

TEST(CaptionPaintingTest, EtchedLinesRectanglesAndFlatPanels) {
  TBitmap bitmap(40, 40);
  TMemoryDC dc(bitmap);
  constexpr COLORREF kBack = 0x123456;
  FillSolid(dc, 0, 0, 40, 40, kBack);
  EXPECT_EQ(dc.GetPixel(39, 39), kBack);

  DrawEtchedHLine(dc, 2, 10, 1, true);
  EXPECT_EQ(dc.GetPixel(2, 1), kEtchBlack);
  EXPECT_EQ(dc.GetPixel(9, 2), kEtchWhite);
  EXPECT_EQ(dc.GetPixel(10, 1), kBack);  // the end point is not drawn
  DrawEtchedVLine(dc, 4, 8, 30, false);
  EXPECT_EQ(dc.GetPixel(30, 4), kEtchWhite);
  EXPECT_EQ(dc.GetPixel(31, 7), kEtchBlack);
  EXPECT_EQ(dc.GetPixel(30, 8), kBack);

  FillSolid(dc, 0, 0, 40, 40, kBack);
  DrawEtchedRect(dc, 5, 5, 20, 15, true);
  EXPECT_EQ(dc.GetPixel(5, 5), kEtchBlack);    // top line
  EXPECT_EQ(dc.GetPixel(10, 6), kEtchWhite);
  EXPECT_EQ(dc.GetPixel(10, 17), kEtchBlack);  // bottom line at bottom + 2
  EXPECT_EQ(dc.GetPixel(10, 18), kEtchWhite);
  EXPECT_EQ(dc.GetPixel(18, 10), kEtchBlack);  // right line at right - 2
  EXPECT_EQ(dc.GetPixel(19, 10), kEtchWhite);
  EXPECT_EQ(dc.GetPixel(10, 10), kBack);

  for (bool sunken : {false, true}) {
    FillSolid(dc, 0, 0, 40, 40, kBack);
    DrawFlatPanel3D(dc, TRect(10, 10, 30, 25), sunken);
    const COLORREF upper = sunken ? kEtchBlack : kEtchWhite, lower = sunken ? kEtchWhite : kEtchBlack;
    EXPECT_EQ(dc.GetPixel(20, 17), kEtchLightGrey);
    EXPECT_EQ(dc.GetPixel(10, 15), upper);  // left edge
    EXPECT_EQ(dc.GetPixel(20, 10), upper);  // top edge
    EXPECT_EQ(dc.GetPixel(20, 24), lower);  // bottom edge
    EXPECT_EQ(dc.GetPixel(29, 15), lower);  // right edge
    EXPECT_EQ(dc.GetPixel(30, 15), kBack);
  }
}

}  // namespace
