// The transition effects' frames, checked on their pixels: each effect's
// middle frame between two patterned pictures, and the two ends.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "platform/fxkit/effects.h"

namespace {

using platform::fx::EffectFrame;
using platform::fx::EffectNames;

constexpr int kW = 160;
constexpr int kH = 120;

// Both pictures vary over x and y, so a frame shows which pixel of which
// picture it took; their blue channels never meet.
QImage StartPicture() {
  QImage image(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) image.setPixel(x, y, qRgb(250 - x, 10, y));
  return image;
}

QImage EndPicture() {
  QImage image(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) image.setPixel(x, y, qRgb(x, y + 100, 200));
  return image;
}

struct Point {
  int x, y;
};

struct MiddleCase {
  const char* effect;
  std::vector<Point> end;    // pixels that show the end picture's own pixel
  std::vector<Point> start;  // pixels that still show the start picture's
};

class EffectMiddleFrame : public testing::TestWithParam<MiddleCase> {};

TEST_P(EffectMiddleFrame, ShowsTheEndPictureWhereTheEffectHasReachedAndTheStartElsewhere) {
  const MiddleCase& c = GetParam();
  const QImage start = StartPicture(), end = EndPicture();
  const QImage frame = EffectFrame(c.effect, start, end, 0.5);
  ASSERT_EQ(frame.size(), QSize(kW, kH));
  for (const Point& p : c.end)
    EXPECT_EQ(frame.pixel(p.x, p.y), end.pixel(p.x, p.y)) << c.effect << " end at " << p.x << "," << p.y;
  for (const Point& p : c.start)
    EXPECT_EQ(frame.pixel(p.x, p.y), start.pixel(p.x, p.y)) << c.effect << " start at " << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectMiddleFrame,
    testing::Values(
        MiddleCase{"Wipe", {{10, 60}, {78, 5}}, {{82, 5}, {150, 60}}},
        MiddleCase{"Barn", {{80, 60}, {45, 0}, {115, 119}}, {{5, 60}, {155, 60}}},
        // Bands of 12 rows open from their tops.
        MiddleCase{"Blinds", {{80, 2}, {80, 26}}, {{80, 10}, {80, 117}}},
        // Squares of 10 pixels, every second row of them shifted by one.
        MiddleCase{"CheckerBoard", {{5, 5}, {15, 20}}, {{15, 5}, {5, 20}}},
        MiddleCase{"GradientWipe", {{5, 60}}, {{155, 60}}},
        MiddleCase{"Inset", {{10, 10}, {70, 50}}, {{150, 10}, {10, 110}}},
        MiddleCase{"Iris", {{80, 60}, {100, 70}}, {{2, 2}, {157, 117}}},
        // Clockwise from twelve o'clock: the right half by now.
        MiddleCase{"RadialWipe", {{120, 60}, {82, 5}}, {{40, 60}, {78, 5}}},
        // Four spokes: the first half of each quarter.
        MiddleCase{"Wheel", {{90, 20}, {66, 97}}, {{120, 45}, {40, 75}}},
        // Cells of 10 pixels: the outer ring comes first, the centre last.
        MiddleCase{"Spiral", {{5, 5}, {155, 60}, {5, 115}}, {{80, 60}}},
        MiddleCase{"Strips", {{3, 3}, {40, 40}}, {{156, 116}, {120, 100}}},
        // Rows of cells from the top, alternately from the left and the right.
        MiddleCase{"Zigzag", {{5, 5}, {155, 50}}, {{5, 115}, {155, 115}}},
        // The end picture's right half comes in at the left.
        MiddleCase{"Slide", {}, {{80, 0}, {159, 119}}},
        MiddleCase{"Stretch", {}, {{10, 60}, {150, 60}}}),
    [](const testing::TestParamInfo<MiddleCase>& info) { return std::string(info.param.effect); });

TEST(EffectFrames, EveryEffectStartsWithTheStartPictureAndEndsWithTheEndPicture) {
  const QImage start = StartPicture(), end = EndPicture();
  ASSERT_GE(EffectNames().size(), 17u);
  for (const char* name : EffectNames()) {
    EXPECT_EQ(EffectFrame(name, start, end, 0.0), start) << name;
    EXPECT_EQ(EffectFrame(name, start, end, 1.0), end) << name;
    EXPECT_EQ(EffectFrame(name, start, end, 0.5), EffectFrame(name, start, end, 0.5)) << name << " repeats";
  }
  // A name that is not offered gives the end picture.
  EXPECT_EQ(EffectFrame("Wobble", start, end, 0.5), end);
}

TEST(EffectFrames, BlendingAndMovingEffectsTakeTheRightPixels) {
  const QImage start = StartPicture(), end = EndPicture();
  auto between = [](QRgb a, QRgb b, QRgb m) {
    auto in = [](int x, int y, int v) { return v >= std::min(x, y) - 1 && v <= std::max(x, y) + 1; };
    return in(qRed(a), qRed(b), qRed(m)) && in(qGreen(a), qGreen(b), qGreen(m)) && in(qBlue(a), qBlue(b), qBlue(m));
  };

  // Fade: every pixel half way.
  const QImage fade = EffectFrame("FADE", start, end, 0.5);
  for (const Point p : {Point{0, 0}, Point{80, 60}, Point{159, 119}}) {
    const QRgb s = start.pixel(p.x, p.y), e = end.pixel(p.x, p.y), m = fade.pixel(p.x, p.y);
    EXPECT_NEAR(qRed(m), (qRed(s) + qRed(e)) / 2, 1);
    EXPECT_NEAR(qGreen(m), (qGreen(s) + qGreen(e)) / 2, 1);
    EXPECT_NEAR(qBlue(m), (qBlue(s) + qBlue(e)) / 2, 1);
  }

  // Gradient wipe: a soft edge between the two.
  const QImage soft = EffectFrame("GradientWipe", start, end, 0.5);
  const QRgb edge = soft.pixel(80, 60);
  EXPECT_NE(edge, start.pixel(80, 60));
  EXPECT_NE(edge, end.pixel(80, 60));
  EXPECT_TRUE(between(start.pixel(80, 60), end.pixel(80, 60), edge));

  // Slide: the end picture's columns 80.. at 0..
  const QImage slide = EffectFrame("Slide", start, end, 0.5);
  EXPECT_EQ(slide.pixel(0, 30), end.pixel(80, 30));
  EXPECT_EQ(slide.pixel(79, 30), end.pixel(159, 30));

  // Stretch: the whole end picture squeezed into the middle 80 columns.
  const QImage stretch = EffectFrame("Stretch", start, end, 0.5);
  EXPECT_EQ(stretch.pixel(40, 30), end.pixel(1, 30));
  EXPECT_EQ(stretch.pixel(119, 30), end.pixel(159, 30));

  // Pixelate: the end picture in blocks of 7 pixels, each its average.
  const QImage blocks = EffectFrame("Pixelate", start, end, 0.5);
  EXPECT_EQ(blocks.pixel(0, 0), blocks.pixel(6, 6));
  EXPECT_NE(blocks.pixel(6, 0), blocks.pixel(7, 0));
  EXPECT_EQ(blocks.pixel(0, 0), qRgb(3, 103, 200));
  // Before the middle it is the start picture that goes to blocks.
  EXPECT_EQ(qBlue(EffectFrame("Pixelate", start, end, 0.3).pixel(20, 20)) < 200, true);
}

TEST(EffectFrames, RandomEffectsTurnOverHalfThePictureByTheMiddle) {
  QImage start(kW, kH, QImage::Format_RGB32), end(kW, kH, QImage::Format_RGB32);
  start.fill(Qt::black);
  end.fill(Qt::white);

  // Bars: whole rows, half of them.
  const QImage bars = EffectFrame("RandomBars", start, end, 0.5);
  int whiteRows = 0;
  for (int y = 0; y < kH; ++y) {
    const QRgb first = bars.pixel(0, y);
    for (int x = 1; x < kW; ++x) ASSERT_EQ(bars.pixel(x, y), first) << "row " << y;
    whiteRows += first == qRgb(255, 255, 255);
  }
  EXPECT_EQ(whiteRows, kH / 2);

  // Dissolve: single pixels, about half of them.
  const QImage dots = EffectFrame("RandomDissolve", start, end, 0.5);
  int white = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) white += dots.pixel(x, y) == qRgb(255, 255, 255);
  EXPECT_NEAR(white, kW * kH / 2, kW * kH / 20);
  // More of them later on.
  const QImage later = EffectFrame("RandomDissolve", start, end, 0.8);
  int whiteLater = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) whiteLater += later.pixel(x, y) == qRgb(255, 255, 255);
  EXPECT_GT(whiteLater, white);
}

TEST(EffectFrames, PicturesOfAnotherSizeAreFittedAndNamesFoundInAnyCase) {
  QImage start(40, 30, QImage::Format_RGB32), end(20, 15, QImage::Format_RGB32);
  start.fill(Qt::red);
  end.fill(Qt::blue);
  const QImage frame = EffectFrame("wipe", start, end, 0.5);
  ASSERT_EQ(frame.size(), QSize(40, 30));
  EXPECT_EQ(frame.pixel(5, 5), qRgb(0, 0, 255));
  EXPECT_EQ(frame.pixel(35, 5), qRgb(255, 0, 0));

  EXPECT_EQ(platform::fx::FindEffect("CHECKERBOARD"), platform::fx::FindEffect("CheckerBoard"));
  EXPECT_GE(platform::fx::FindEffect("zigzag"), 0);
  EXPECT_EQ(platform::fx::FindEffect("Dissolve"), -1);
  EXPECT_EQ(platform::fx::FindEffect(""), -1);
}

}  // namespace
