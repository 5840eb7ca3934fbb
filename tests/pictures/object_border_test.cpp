// Object borders: the rectangle each type occupies, the one-pixel frame of
// type 1, the 3-D styles drawn wholly outside the object, out-of-range types
// as type 9, and the page-object base using them once installed.
#include <gtest/gtest.h>

#include <QImage>

#include "book/object_element.h"
#include "pictures/object_border.h"
#include "pictures/page_services.h"
#include "platform/gdi/dc.h"

namespace {

// A colour none of the edges has.
constexpr COLORREF kBackground = 0x3060A0;
constexpr QRgb kUntouched = 0xFFA06030;

QImage Drawn(int type, const TRect& rect, TRect* outer = nullptr) {
  TBitmap bitmap(40, 40);
  TMemoryDC dc(bitmap);
  dc.FillRect(TRect(0, 0, 40, 40), TBrush(kBackground));
  DrawObjectBorder(&dc, rect, type, outer, false);
  return bitmap.Image().copy();
}

TRect Inked(const QImage& image) {
  int l = 40, t = 40, r = -1, b = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != kUntouched) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  return r < 0 ? TRect() : TRect(l, t, r + 1, b + 1);
}

}  // namespace

TEST(ObjectBorder, EachTypeOccupiesItsOuterRectangle) {
  const TRect rect(10, 10, 20, 20);
  struct Case {
    int type;
    TRect outer;
  };
  const Case cases[] = {
      {0, rect},
      {1, TRect(9, 9, 21, 21)},
      {2, TRect(8, 8, 22, 22)},
      {5, TRect(8, 8, 22, 22)},
      {6, TRect(8, 8, 22, 22)},
      {9, TRect(8, 8, 22, 22)},
      {10, TRect(9, 9, 21, 21)},  // the mono style has one ring
      {-1, TRect(8, 8, 22, 22)},
      {11, TRect(8, 8, 22, 22)},
      {1000, TRect(8, 8, 22, 22)},
  };
  for (const Case& c : cases) {
    TRect outer;
    EXPECT_EQ(GetObjectBorderRect(rect, c.type, outer), c.outer) << c.type;
    TRect drawnOuter(1, 2, 3, 4);
    const QImage image = Drawn(c.type, rect, &drawnOuter);
    EXPECT_EQ(drawnOuter, c.outer) << c.type;
    // Drawn exactly on the outer ring, nothing inside the object.
    EXPECT_EQ(Inked(image), c.type == 0 ? TRect() : c.outer) << c.type;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) ASSERT_EQ(image.pixel(x, y), kUntouched) << c.type;
  }
  // Measuring draws nothing.
  TBitmap bitmap(40, 40);
  TMemoryDC dc(bitmap);
  dc.FillRect(TRect(0, 0, 40, 40), TBrush(kBackground));
  TRect outer;
  DrawObjectBorder(&dc, rect, 2, &outer, true);
  EXPECT_EQ(Inked(bitmap.Image()), TRect());
}

TEST(ObjectBorder, TypeOneFramesInBlackAndOutOfRangeTypesDrawAsNine) {
  const TRect rect(10, 10, 20, 20);
  const QImage frame = Drawn(1, rect);
  for (int i = 9; i <= 20; ++i) {
    EXPECT_EQ(frame.pixel(i, 9), 0xFF000000u) << i;
    EXPECT_EQ(frame.pixel(i, 20), 0xFF000000u) << i;
    EXPECT_EQ(frame.pixel(9, i), 0xFF000000u) << i;
    EXPECT_EQ(frame.pixel(20, i), 0xFF000000u) << i;
  }
  const QImage nine = Drawn(9, rect);
  for (int type : {-1, 11, 1000}) EXPECT_EQ(Drawn(type, rect), nine) << type;
  // A raised border is lit at the top left and shaded at the bottom right,
  // a recessed one the other way round.
  const QImage raised = Drawn(2, rect), recessed = Drawn(3, rect);
  EXPECT_GT(qGray(raised.pixel(9, 15)), qGray(raised.pixel(20, 15)));
  EXPECT_LT(qGray(recessed.pixel(9, 15)), qGray(recessed.pixel(20, 15)));
}

TEST(ObjectBorder, ThePageObjectBaseDrawsAndMeasuresInstalledBorders) {
  RegisterPageServices();
  TObjectInfo info;
  info.Set(1, 3, -1, "Rahmen");
  info.Placement.Rect = TRect(10, 10, 20, 20);
  info.Property.BorderType = 1;
  TObjectElement object(nullptr, info, nullptr);
  TRect display;
  object.GetDisplayRect(display);
  EXPECT_EQ(display, TRect(9, 9, 21, 21));

  TBitmap bitmap(40, 40);
  TMemoryDC dc(bitmap);
  dc.FillRect(TRect(0, 0, 40, 40), TBrush(kBackground));
  PaintInfo paint;
  paint.PaintDC = paint.WindowDC = &dc;
  object.Paint(paint);
  EXPECT_EQ(Inked(bitmap.Image()), TRect(9, 9, 21, 21));
}
