// Palette buttons: which picture and frame a state shows, and the sizes of
// their gadgets.
#include <QImage>
#include <gtest/gtest.h>

#include "menus/control_bars.h"
#include "platform/gdi/objects.h"

namespace {

// A strip of `frames` frames, 24 x 24 each, frame n in its own colour.
std::unique_ptr<TDib> Strip(int frames, int seed) {
  QImage image(24 * frames, 24, QImage::Format_RGB32);
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) image.setPixel(24 * f + x, y, qRgb(seed, 40 * f, 10));
  return std::make_unique<TDib>(platform::DibFromImage(image, 24));
}

QRgb Painted(const TToolPalButtonInfo& button, int state) {
  TBitmap bitmap(24, 24);
  TMemoryDC dc(bitmap);
  PaintPaletteButton(dc, button, TRect(0, 0, 24, 24), state);
  return bitmap.Image().pixel(12, 12);
}

TEST(PaletteButtonPaint, TheStatesFrameOfTheChosenPicture) {
  TToolPalButtonInfo b;
  b.Pictures[0] = Strip(4, 100);
  b.FrameCounts[0] = 4;
  struct Case {
    std::int16_t shown;
    int frame;
  } cases[] = {{2, 1}, {0, 0}, {1, 0}, {4, 3}};
  for (const Case& c : cases) {
    b.ShownFrames[0] = c.shown;
    EXPECT_EQ(Painted(b, 0), qRgb(100, 40 * c.frame, 10)) << "frame field " << c.shown;
  }
}

TEST(PaletteButtonPaint, AMissingPictureFallsBackInTheStatesOrder) {
  TToolPalButtonInfo only3;
  only3.Pictures[2] = Strip(1, 200);
  for (int state : {0, 1, 2}) EXPECT_EQ(Painted(only3, state), qRgb(200, 0, 10)) << state;

  TToolPalButtonInfo oneAndTwo;
  oneAndTwo.Pictures[0] = Strip(1, 50);
  oneAndTwo.Pictures[1] = Strip(1, 60);
  EXPECT_EQ(Painted(oneAndTwo, 0), qRgb(50, 0, 10));
  EXPECT_EQ(Painted(oneAndTwo, 1), qRgb(60, 0, 10));
  EXPECT_EQ(Painted(oneAndTwo, 2), qRgb(50, 0, 10));

  // None at all: the highlight colour.
  EXPECT_EQ(Painted(TToolPalButtonInfo(), 0), qRgb(255, 255, 255));
}

TEST(PaletteGadgets, SeparatorLinesAndButtonSizes) {
  TToolPalButtonInfo decoration;
  decoration.Kind = TToolPalButtonInfo::kDecoration;
  EXPECT_EQ(TExtButtonGadget(decoration, TSize(32, 20), true, 1).DesiredSize(), TSize(32, 4));
  EXPECT_EQ(TExtButtonGadget(decoration, TSize(32, 20), false, 1).DesiredSize(), TSize(4, 20));
  EXPECT_TRUE(TExtButtonGadget(decoration, TSize(32, 20), false, 1).IsSeparatorLine());

  TToolPalButtonInfo picture;
  picture.Pictures[0] = Strip(4, 10);
  picture.FrameCounts[0] = 4;
  // One frame and the borders of 2 and 3 pixels.
  EXPECT_EQ(TExtButtonGadget(picture, TSize(24, 24), false, 1).DesiredSize(), TSize(29, 29));
}

TEST(PaletteGadgets, PlacesAndUnboundIds) {
  EXPECT_EQ(PaletteEdge(0), TDockEdge::Top);
  EXPECT_EQ(PaletteEdge(5), TDockEdge::Left);
  EXPECT_EQ(PaletteEdge(10), TDockEdge::Right);
  EXPECT_EQ(PaletteEdge(11), TDockEdge::Bottom);
  EXPECT_EQ(PaletteHarbor(4), 1);
  EXPECT_EQ(PaletteHarbor(8), 2);
  // The counter goes down by one for each id taken.
  const std::int32_t first = NextUnboundGadgetId();
  EXPECT_LE(first, kFirstUnboundGadgetId);
  EXPECT_EQ(NextUnboundGadgetId(), first - 1);
}

}  // namespace
