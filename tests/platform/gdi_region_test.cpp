// Regions: rectangles and polygons, combining, hit tests, moving.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

namespace {

// The pentagram: its centre is wound twice.
const POINT kStar[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};

}  // namespace

TEST(GdiRegion, RectangleRegionsAreHalfOpen) {
  HRGN r = CreateRectRgn(2, 3, 6, 8);
  EXPECT_TRUE(PtInRegion(r, 2, 3));
  EXPECT_TRUE(PtInRegion(r, 5, 7));
  EXPECT_FALSE(PtInRegion(r, 6, 7));
  EXPECT_FALSE(PtInRegion(r, 5, 8));
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box, RECT(2, 3, 6, 8));
  // Corners given the wrong way round describe the same rectangle.
  HRGN flipped = CreateRectRgn(6, 8, 2, 3);
  EXPECT_TRUE(EqualRgn(r, flipped));
  HRGN empty = CreateRectRgn(4, 4, 4, 9);
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  EXPECT_EQ(box, RECT());
  for (HRGN h : {r, flipped, empty}) DeleteObject(h);
}

TEST(GdiRegion, PolygonRegionsFollowTheirFillMode) {
  HRGN winding = CreatePolygonRgn(kStar, 5, WINDING);
  HRGN alternate = CreatePolygonRgn(kStar, 5, ALTERNATE);
  EXPECT_TRUE(PtInRegion(winding, 10, 11));
  EXPECT_FALSE(PtInRegion(alternate, 10, 11));
  for (HRGN h : {winding, alternate}) {
    EXPECT_TRUE(PtInRegion(h, 10, 3));   // the top point
    EXPECT_TRUE(PtInRegion(h, 3, 8));    // the left point
    EXPECT_FALSE(PtInRegion(h, 1, 1));
    EXPECT_FALSE(PtInRegion(h, 10, 19));  // between the two lower points
  }
  EXPECT_EQ(GetRgnBox(winding, nullptr), RGN_ERROR);
  RECT box;
  GetRgnBox(winding, &box);
  // Pixels whose centres lie inside; the sharp points may have none.
  EXPECT_LE(box.left, 1);
  EXPECT_LE(box.top, 1);
  EXPECT_LE(box.right, 21);
  EXPECT_LE(box.bottom, 20);
  // A square polygon covers what the same rectangle covers.
  const POINT square[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
  HRGN polygon = CreatePolygonRgn(square, 4, ALTERNATE);
  HRGN rect = CreateRectRgn(1, 1, 6, 6);
  EXPECT_TRUE(EqualRgn(polygon, rect));
  EXPECT_EQ(CreatePolygonRgn(square, 4, 3), nullptr);
  for (HRGN h : {winding, alternate, polygon, rect}) DeleteObject(h);
}

TEST(GdiRegion, CombiningGivesTheSetOperations) {
  // Two overlapping squares: a = 0..9, b = 5..14 on both axes.
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  struct Case {
    int mode;
    int kind;
    bool inA, inBoth, inB, outside;
  };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, false, true, false, false},
      {RGN_OR, COMPLEXREGION, true, true, true, false},
      {RGN_XOR, COMPLEXREGION, true, false, true, false},
      {RGN_DIFF, COMPLEXREGION, true, false, false, false},
      {RGN_COPY, SIMPLEREGION, true, true, false, false},
  };
  for (const Case& k : cases) {
    HRGN dest = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(dest, a, k.mode == RGN_COPY ? nullptr : b, k.mode), k.kind) << k.mode;
    EXPECT_EQ(PtInRegion(dest, 2, 2) != 0, k.inA) << k.mode;
    EXPECT_EQ(PtInRegion(dest, 7, 7) != 0, k.inBoth) << k.mode;
    EXPECT_EQ(PtInRegion(dest, 12, 12) != 0, k.inB) << k.mode;
    EXPECT_EQ(PtInRegion(dest, 20, 2) != 0, k.outside) << k.mode;
    DeleteObject(dest);
  }
  // The destination may be one of the sources.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_DIFF), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(a, 7, 7));
  HRGN disjoint = CreateRectRgn(20, 20, 30, 30);
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(none, b, disjoint, RGN_AND), NULLREGION);
  EXPECT_EQ(CombineRgn(none, b, nullptr, RGN_AND), RGN_ERROR);
  for (HRGN h : {a, b, disjoint, none}) DeleteObject(h);
}

TEST(GdiRegion, OffsetMovesTheRegionAndItCanOutlineAWindow) {
  HRGN star = CreatePolygonRgn(kStar, 5, WINDING);
  RECT before, after;
  GetRgnBox(star, &before);
  EXPECT_EQ(OffsetRgn(star, 100, 50), COMPLEXREGION);
  GetRgnBox(star, &after);
  EXPECT_EQ(after, before.OffsetBy(100, 50));
  EXPECT_TRUE(PtInRegion(star, 110, 61));
  EXPECT_FALSE(PtInRegion(star, 10, 11));
  // What a window takes as its shape.
  const QRegion mask = star->ToQRegion();
  EXPECT_TRUE(mask.contains(QPoint(110, 61)));
  EXPECT_EQ(mask.boundingRect(), QRect(after.left, after.top, after.Width(), after.Height()));
  RECT inside{108, 58, 112, 62}, away{0, 0, 5, 5};
  EXPECT_TRUE(RectInRegion(star, &inside));
  EXPECT_FALSE(RectInRegion(star, &away));
  EXPECT_TRUE(SetRectRgn(star, 0, 0, 2, 2));
  EXPECT_TRUE(PtInRegion(star, 1, 1));
  EXPECT_FALSE(PtInRegion(star, 110, 61));
  DeleteObject(star);
}
