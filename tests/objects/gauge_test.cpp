// The gauge: its range and value rules and what it draws on its pixels.
#include <gtest/gtest.h>

#include <QImage>

#include "objects/gauge.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

// Builds gauges without a parent window and checks them in two ways: range, value and text through
// their accessors, and drawing through single pixels. For the drawing tests, Painted lets the
// gauge paint itself into an off-screen bitmap and At reads a pixel back in the form of the two
// colours here. The expected positions follow from the size: a frame of one pixel on each side
// leaves 200 inner pixels of a width of 202, starting at x = 1.
constexpr QRgb kBar = 0xFF0000FF;
constexpr QRgb kFace = 0xFFC0C0C0;

// The gauge painted alone on a bitmap of its own size (margin 0, so the
// inner rectangle is the window less its one-pixel frame).
QImage Painted(TxGauge& gauge) {
  TBitmap bitmap(gauge.Attr.W, gauge.Attr.H);
  TMemoryDC dc(bitmap);
  // Green is neither bar nor face colour, so a pixel the gauge leaves unpainted matches neither
  // constant.
  dc.FillRect(TRect(0, 0, gauge.Attr.W, gauge.Attr.H), TBrush(0x00FF00));
  gauge.PaintGauge(dc);
  // A deep copy, because the bitmap ends with this function while the image is still read by the
  // caller.
  QImage image = bitmap.Image().copy();
  return image;
}
// The alpha byte is forced to FF so that the comparison with the constants depends on the colour
// alone.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

TEST(Gauge, RangesWidenToOneUnitAndValuesAreClamped) {
  struct Case {
    int min, max, value;
    int wantMin, wantMax, wantValue;
  } cases[] = {
      {5, 5, 5, 5, 6, 5}, {10, 3, 100, 10, 11, 11}, {0, 100, 200, 0, 100, 100}, {0, 100, -7, 0, 100, 0},
      {1, 100, 50, 1, 100, 50},
  };
  for (const Case& c : cases) {
    TxGauge gauge(nullptr, "", 1, 0, 0, 50, 10);
    gauge.SetRange(c.min, c.max);
    // Set after the range, which it is clamped to: 10..3 becomes 10..11, and 100 then becomes 11.
    gauge.SetValue(c.value);
    int min = 0, max = 0;
    gauge.GetRange(min, max);
    EXPECT_EQ(min, c.wantMin) << c.min << ".." << c.max;
    EXPECT_EQ(max, c.wantMax) << c.min << ".." << c.max;
    EXPECT_EQ(gauge.GetValue(), c.wantValue) << c.value;
  }
  TxGauge gauge(nullptr, "", 1, 0, 0, 50, 10);
  EXPECT_EQ(gauge.Attr.Style & WS_TABSTOP, 0u);
  EXPECT_EQ(gauge.BarFillColor, RGB(0, 0, 255));
}

TEST(Gauge, TheTitleIsFormattedWithTheValueAndCutAt31Characters) {
  struct Case {
    const char* title;
    int value;
    const char* want;
  } cases[] = {
      {"%d%%", 42, "42%"}, {"Fortschritt %3d %%", 7, "Fortschritt   7 %"}, {"%s und %d", 5, "%s und 5"},
      {"%d %d", 9, "9 %d"}, {"1234567890123456789012345678901234567890", 0, "1234567890123456789012345678901"},
  };
  // Only the first %d takes the value; a second one and a %s stay as they are, and %% becomes one
  // percent sign.
  for (const Case& c : cases) {
    TxGauge gauge(nullptr, c.title, 1, 0, 0, 50, 10);
    gauge.SetValue(c.value);
    EXPECT_EQ(gauge.FormattedText(), c.want) << c.title;
  }
}

TEST(Gauge, LedStepsOfEightPixelsLightSevenAndTheLastSegmentIsDrawnWhole) {
  TxGauge gauge(nullptr, "%d", 1, 0, 0, 202, 12, true, 0);  // inner width 200
  gauge.SetRange(1, 100);
  gauge.SetLed(4, 90);
  gauge.SetValue(100);
  QImage full = Painted(gauge);
  EXPECT_EQ(At(full, 0, 0), 0xFF808080u);  // frame: shadow top left, highlight bottom right
  EXPECT_EQ(At(full, 201, 11), 0xFFFFFFFFu);
  // 25 steps of 8 fill the 200 inner pixels: the last one lights 193 to 199 and leaves 200 as its
  // gap.
  for (int k = 0; k < 25; ++k) {
    const int x = 1 + 8 * k;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(At(full, x + i, 5), kBar) << x + i;
    EXPECT_EQ(At(full, x + 7, 5), kFace) << x + 7;
  }
  // Value 50 ends at pixel 99, inside the thirteenth segment, which is lit to 103.
  gauge.SetValue(50);
  QImage half = Painted(gauge);
  EXPECT_EQ(At(half, 103, 5), kBar);
  // Segment thirteen starts at 1 + 8 * 12 = 97, so 104 is already its gap.
  for (int x = 104; x < 201; ++x) EXPECT_EQ(At(half, x, 5), kFace) << x;
}

TEST(Gauge, TheSolidBarShowsItsTextInFaceColourOverTheBarAndBarColourBeyond) {
  TxGauge gauge(nullptr, "%d%%", 1, 0, 0, 202, 30, true, 0);
  gauge.SetValue(50);
  QImage image = Painted(gauge);
  int faceOnBar = 0, barOnFace = 0, otherBar = 0;
  for (int y = 1; y < 29; ++y)
    for (int x = 1; x < 201; ++x) {
      const QRgb p = At(image, x, y);
      // Half of 200 puts the border at x = 101. Whatever differs from a half's own ground counts
      // as text.
      if (x < 101) faceOnBar += p != kBar, otherBar += p != kBar && p != kFace;
      else barOnFace += p != kFace;
    }
  EXPECT_GT(faceOnBar, 10);
  EXPECT_GT(barOnFace, 10);
  EXPECT_EQ(At(image, 2, 2), kBar);
  EXPECT_EQ(At(image, 199, 2), kFace);
  // Without a title nothing but the two parts is drawn.
  TxGauge plain(nullptr, "", 1, 0, 0, 202, 30, true, 0);
  plain.SetValue(50);
  QImage bare = Painted(plain);
  for (int x = 1; x < 201; ++x) EXPECT_EQ(At(bare, x, 15), x < 101 ? kBar : kFace) << x;
}

TEST(Gauge, AVerticalGaugeFillsFromTheBottomAndTheMarginIsFaceColoured) {
  TxGauge gauge(nullptr, "", 1, 0, 0, 24, 106, false, 2);  // inner 20 x 100 at (3, 3)
  gauge.SetValue(50);
  QImage image = Painted(gauge);
  EXPECT_EQ(At(image, 1, 1), kFace);
  EXPECT_EQ(At(image, 2, 50), kFace);
  // The inner rows are 3 to 102; half of them, 53 to 102, are lit.
  for (int y = 3; y < 103; ++y) EXPECT_EQ(At(image, 10, y), y >= 53 ? kBar : kFace) << y;
}

}  // namespace
