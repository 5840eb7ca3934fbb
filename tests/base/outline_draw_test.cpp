// Window outlines on a real window, and the 3-D frames on pixels.
#include <gtest/gtest.h>

#include <QRegion>
#include <QWidget>
#include <string>
#include <vector>

#include "base/draw_helpers.h"
#include "base/window_outline.h"
#include "platform/gdi/dc.h"
#include "platform/window/user.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

// The bytes of an outline file with a stated count and the points.
std::string Outline(const char* magic, std::int32_t count, const std::vector<TPoint>& points) {
  std::string bytes(magic, 6);
  auto put = [&](std::int32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  };
  put(0x12345678);
  put(count);
  for (const auto& p : points) {
    put(p.x);
    put(p.y);
  }
  return bytes;
}

std::int64_t Area(const QRegion& region) {
  std::int64_t area = 0;
  for (const QRect& r : region) area += std::int64_t{r.width()} * r.height();
  return area;
}

struct OutlineTest : ::testing::Test {
  TempDir dir;
  TWindow window{nullptr, "Kontur"};
  void SetUp() override {
    window.Attr.Style = WS_POPUP | WS_VISIBLE;
    window.Attr.W = 200;
    window.Attr.H = 150;
    ASSERT_TRUE(window.Create());
  }
  QRegion Mask() const { return window.Widget()->mask(); }
};

TEST_F(OutlineTest, FourCornersGiveASquareWindow) {
  const std::vector<TPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  dir.Write("fenster.kon", Outline("KONTUR", 4, square));
  ASSERT_TRUE(LoadWindowRegion(dir.Win("fenster.kon"), window.GetHandle()));
  const QRegion mask = Mask();
  EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 100, 100));
  EXPECT_EQ(Area(mask), 100 * 100);
  for (QPoint inside : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99), QPoint(50, 50)})
    EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
  for (QPoint outside : {QPoint(100, 0), QPoint(0, 100), QPoint(100, 100), QPoint(150, 120)})
    EXPECT_FALSE(mask.contains(outside)) << outside.x() << "," << outside.y();

  // A triangle replaces it: the corner across the diagonal is cut away.
  dir.Write("dreieck.kon", Outline("KONTUR", 3, {{0, 0}, {120, 0}, {0, 120}}));
  ASSERT_TRUE(LoadWindowRegion(dir.Win("dreieck.kon"), window.GetHandle()));
  EXPECT_TRUE(Mask().contains(QPoint(10, 10)));
  EXPECT_TRUE(Mask().contains(QPoint(110, 2)));
  EXPECT_FALSE(Mask().contains(QPoint(90, 90)));
}

TEST_F(OutlineTest, BadFilesLeaveTheWindowAsItWas) {
  const std::vector<TPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  dir.Write("gut.kon", Outline("KONTUR", 4, square));
  ASSERT_TRUE(LoadWindowRegion(dir.Win("gut.kon"), window.GetHandle()));
  const QRegion before = Mask();
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"lower-case magic", Outline("kontur", 4, square)},
      {"other magic", Outline("KONTUX", 4, square)},
      {"two points", Outline("KONTUR", 2, {{0, 0}, {50, 50}})},
      {"more points than the file holds", Outline("KONTUR", 5, square)},
      {"a count as large as memory", Outline("KONTUR", 0x7FFFFFFF, square)},
      {"a negative count", Outline("KONTUR", -4, square)},
      {"cut in the header", std::string("KONTUR\x01\x02", 8)},
  };
  for (const auto& c : cases) {
    dir.Write("schlecht.kon", c.bytes);
    EXPECT_FALSE(LoadWindowRegion(dir.Win("schlecht.kon"), window.GetHandle())) << c.what;
    EXPECT_EQ(Mask(), before) << c.what;
  }
  EXPECT_FALSE(LoadWindowRegion("", window.GetHandle()));
  EXPECT_FALSE(LoadWindowRegion(dir.Win("fehlt.kon"), window.GetHandle()));
  EXPECT_FALSE(LoadWindowRegion(dir.Win("gut.kon"), nullptr));
  EXPECT_EQ(Mask(), before);
  EXPECT_TRUE(SetWindowRgn(window.GetHandle(), nullptr, TRUE));
  EXPECT_TRUE(Mask().isEmpty()) << "no region: the whole window again";
}

// A 24 x 24 blue canvas to draw on.
struct Canvas : ::testing::Test {
  TBitmap bitmap{24, 24};
  TMemoryDC dc{bitmap};
  static constexpr COLORREF kBlue = RGB(0, 0, 255);
  static constexpr COLORREF kWhite = RGB(255, 255, 255);
  static constexpr COLORREF kGrey = RGB(128, 128, 128);
  static constexpr COLORREF kLight = RGB(192, 192, 192);
  static constexpr COLORREF kBlack = RGB(0, 0, 0);
  static constexpr COLORREF kFace = RGB(10, 200, 30);
  void SetUp() override { dc.FillRect(TRect(0, 0, 24, 24), TBrush(kBlue)); }
  COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};

TEST_F(Canvas, FramesTakeTheirEdgeColoursFromTheFace) {
  const struct {
    COLORREF face;
    bool raised;
    COLORREF topLeft, bottomRight;
  } cases[] = {
      {kFace, true, kWhite, kGrey}, {kFace, false, kGrey, kWhite},  {kGrey, true, kWhite, kBlack},
      {kWhite, true, kLight, kGrey}, {kWhite, false, kGrey, kLight}, {kGrey, false, kBlack, kWhite},
  };
  const HPEN pen = dc.GetCurrentPen();
  for (const auto& c : cases) {
    SetUp();
    const TRect r(2, 2, 12, 10);
    Draw3DFrame(dc, r, c.face, c.raised);
    EXPECT_EQ(At(2, 2), c.topLeft);
    EXPECT_EQ(At(2, 8), c.topLeft);
    EXPECT_EQ(At(10, 2), c.topLeft);
    EXPECT_EQ(At(2, 9), c.bottomRight) << "the second edge starts at the bottom-left corner";
    EXPECT_EQ(At(11, 9), c.bottomRight);
    EXPECT_EQ(At(11, 3), c.bottomRight);
    EXPECT_EQ(At(11, 2), kBlue) << "line ends are not drawn";
    EXPECT_EQ(At(3, 3), c.face);
    EXPECT_EQ(At(10, 8), c.face);
    EXPECT_EQ(At(12, 5), kBlue);
    EXPECT_EQ(At(5, 10), kBlue);
  }
  EXPECT_EQ(dc.GetCurrentPen(), pen) << "the pen is put back";
}

TEST_F(Canvas, PanelsHaveTwoFramesAndABand) {
  // Bevel 2: outer frame at 0 and 19, inner frame at 3 and 16, the band between.
  Draw3DPanel(dc, TRect(0, 0, 20, 20), TSize(2, 2), kFace, false, true);
  EXPECT_EQ(At(0, 0), kWhite);
  EXPECT_EQ(At(19, 19), kGrey);
  EXPECT_EQ(At(3, 3), kGrey) << "the inner frame's top-left edge has the other colour";
  EXPECT_EQ(At(16, 16), kWhite);
  for (auto [x, y] : {std::pair{1, 1}, {2, 10}, {10, 2}, {17, 10}, {18, 18}, {10, 17}})
    EXPECT_EQ(At(x, y), kFace) << x << "," << y;
  EXPECT_EQ(At(10, 10), kBlue) << "the centre is not filled";

  // Bevel 0: the frames touch and only the centre fill paints the face.
  for (bool fill : {false, true}) {
    SetUp();
    Draw3DPanel(dc, TRect(0, 0, 10, 10), TSize(0, 0), kFace, fill, true);
    EXPECT_EQ(At(0, 0), kWhite);
    EXPECT_EQ(At(1, 1), kGrey);
    EXPECT_EQ(At(8, 8), kWhite);
    EXPECT_EQ(At(9, 9), kGrey);
    EXPECT_EQ(At(4, 4), fill ? kFace : kBlue);
    EXPECT_EQ(At(2, 2), fill ? kFace : kBlue);
  }
}

TEST_F(Canvas, OutlinesAndFills) {
  DrawRectOutline(dc, TRect(2, 2, 8, 6));
  int black = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) black += At(x, y) == kBlack;
  EXPECT_EQ(black, 16) << "the whole border of 6 x 4 pixels";
  EXPECT_EQ(At(7, 5), kBlack);
  EXPECT_EQ(At(4, 4), kBlue);
  FillRectWithBrush(dc, TRect(10, 10, 12, 11), TBrush(kFace));
  EXPECT_EQ(At(11, 10), kFace);
  EXPECT_EQ(At(12, 10), kBlue);
}

}  // namespace
