// Shapes, fills, pens, mix modes, origins and clipping, checked on pixels.
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include "tests/platform/gdi_fixture.h"

using gditest::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Which pixels of the canvas have the colour, as rows of '#' and '.'.
std::string Map(const Canvas& c, COLORREF colour) {
  std::string out;
  for (int y = 0; y < c.bitmap.Height(); ++y) {
    for (int x = 0; x < c.bitmap.Width(); ++x) out += c.At(x, y) == colour ? '#' : '.';
    out += '\n';
  }
  return out;
}

}  // namespace

TEST(GdiFill, FillRectCoversTheHalfOpenRectangleExactly) {
  Canvas c(8, 6);
  TBrush red(kRed);
  c.dc.FillRect(TRect(2, 1, 6, 4), red);
  EXPECT_EQ(Map(c, kRed),
            "........\n"
            "..####..\n"
            "..####..\n"
            "..####..\n"
            "........\n"
            "........\n");
  EXPECT_EQ(c.At(0, 0), kWhite);
}

TEST(GdiFill, RectangleFramesWithThePenAndFillsWithTheBrush) {
  Canvas c(8, 7);
  TBrush red(kRed);
  c.dc.SelectObject(red);
  c.dc.Rectangle(1, 1, 7, 6);
  EXPECT_EQ(Map(c, kBlack),
            "........\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            "........\n");
  EXPECT_EQ(Map(c, kRed),
            "........\n"
            "........\n"
            "..####..\n"
            "..####..\n"
            "..####..\n"
            "........\n"
            "........\n");

  // Without a pen the filled area is one pixel smaller each way.
  Canvas n(6, 5);
  n.dc.SelectObject(red);
  n.dc.SelectStockObject(NULL_PEN);
  n.dc.Rectangle(1, 1, 5, 4);
  EXPECT_EQ(Map(n, kRed),
            "......\n"
            ".###..\n"
            ".###..\n"
            "......\n"
            "......\n");
}

TEST(GdiFill, FrameRectAndEllipseStayInsideTheirRectangles) {
  Canvas c(7, 5);
  TBrush blue(kBlue);
  c.dc.FrameRect(TRect(1, 1, 6, 4), blue);
  EXPECT_EQ(Map(c, kBlue),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");

  Canvas e(20, 20);
  TBrush red(kRed);
  e.dc.SelectObject(red);
  e.dc.Ellipse(3, 4, 17, 15);
  const QRect ink = e.InkBounds(kWhite);
  EXPECT_EQ(ink, QRect(QPoint(3, 4), QPoint(16, 14)));
  EXPECT_EQ(e.At(10, 9), kRed);
  EXPECT_EQ(e.At(3, 4), kWhite);  // the corners are outside the ellipse
}

TEST(GdiFill, PatternBrushRepeatsEveryEightPixelsFromTheDeviceOrigin) {
  QImage pattern(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, qRgb(x * 30, y * 30, 7));
  TBitmap patternBitmap(pattern);
  TBrush brush(patternBitmap);
  auto expected = [&](int x, int y) { return RGB(static_cast<BYTE>((x & 7) * 30), static_cast<BYTE>((y & 7) * 30), 7); };

  Canvas c(24, 20);
  c.dc.FillRect(TRect(0, 0, 24, 20), brush);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(c.At(x, y), expected(x, y)) << x << "," << y;

  // A moved viewport does not move the pattern; the brush origin does.
  Canvas v(24, 20);
  v.dc.SetViewportOrg({5, 3});
  v.dc.FillRect(TRect(0, 0, 16, 16), brush);
  EXPECT_EQ(v.At(5, 3), expected(5, 3));
  EXPECT_EQ(v.At(20, 18), expected(20, 18));
  EXPECT_EQ(v.At(4, 3), kWhite);

  Canvas o(16, 16);
  o.dc.SetBrushOrg({3, 2});
  o.dc.FillRect(TRect(0, 0, 16, 16), brush);
  EXPECT_EQ(o.At(3, 2), expected(0, 0));
  EXPECT_EQ(o.At(11, 10), expected(0, 0));
  EXPECT_EQ(o.At(0, 0), expected(5, 6));
}

TEST(GdiFill, HatchGapsFollowTheBackgroundMode) {
  TBrush hatch(kRed, HS_CROSS);
  Canvas opaque(16, 16, kBlue);
  opaque.dc.SetBkColor(kBlack);
  opaque.dc.FillRect(TRect(0, 0, 16, 16), hatch);
  Canvas clear(16, 16, kBlue);
  clear.dc.SetBkMode(TRANSPARENT);
  clear.dc.FillRect(TRect(0, 0, 16, 16), hatch);
  EXPECT_EQ(opaque.At(0, 3), kRed);
  EXPECT_EQ(opaque.At(8, 5), kRed);
  EXPECT_EQ(opaque.At(3, 3), kBlack);
  EXPECT_EQ(clear.At(3, 3), kBlue);
  EXPECT_EQ(clear.At(3, 8), kRed);
}

TEST(GdiFill, PaletteIndexColoursComeFromTheSelectedPalette) {
  const PALETTEENTRY entries[] = {{0, 0, 0, 0}, {10, 20, 30, 0}, {200, 100, 50, 0}};
  TPalette palette(entries, 3);
  Canvas c(4, 4);
  c.dc.SelectObject(palette);
  TBrush brush(PALETTEINDEX(2));
  c.dc.FillRect(TRect(0, 0, 2, 2), brush);
  EXPECT_EQ(c.At(1, 1), RGB(200, 100, 50));
  EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(12, 18, 33)), 1u);
  EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(255, 255, 255)), 2u);
}

TEST(GdiLines, LineToLeavesOutTheEndPointInEveryDirection) {
  struct Case {
    TPoint from, to;
    const char* map;
  };
  const Case cases[] = {
      {{1, 1}, {5, 1}, ".......\n.####..\n.......\n"},
      {{5, 1}, {1, 1}, ".......\n..####.\n.......\n"},
      {{1, 0}, {1, 3}, ".#.....\n.#.....\n.#.....\n"},
      {{0, 0}, {3, 3}, "#......\n.#.....\n..#....\n"},
  };
  for (const Case& k : cases) {
    Canvas c(7, 3);
    c.dc.MoveTo(k.from);
    c.dc.LineTo(k.to);
    EXPECT_EQ(Map(c, kBlack), k.map) << k.from.x << "," << k.from.y;
    EXPECT_EQ(c.dc.GetCurrentPosition(), k.to);
  }
}

TEST(GdiLines, InvertedFocusOutlineTouchesEachPixelOnce) {
  // The page's focus frame: four lines with R2_NOT around a rectangle.
  Canvas c(8, 7, RGB(0x12, 0x34, 0x56));
  c.dc.SetROP2(R2_NOT);
  c.dc.MoveTo(1, 1);
  c.dc.LineTo(6, 1);
  c.dc.LineTo(6, 5);
  c.dc.LineTo(1, 5);
  c.dc.LineTo(1, 1);
  EXPECT_EQ(Map(c, RGB(0xED, 0xCB, 0xA9)),
            "........\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            "........\n");
}

TEST(GdiLines, MixModesCombinePenAndDestination) {
  const COLORREF pen = RGB(0xF0, 0x0F, 0x55);
  const COLORREF dst = RGB(0xCC, 0xAA, 0x33);
  auto rgb = [](std::uint32_t v) { return static_cast<COLORREF>(v & 0xFFFFFF); };
  const std::uint32_t p = pen, d = dst;
  struct Case {
    int mode;
    COLORREF expected;
  };
  const Case cases[] = {
      {R2_BLACK, 0},          {R2_NOTMERGEPEN, rgb(~(p | d))}, {R2_MASKNOTPEN, rgb(~p & d)},
      {R2_NOTCOPYPEN, rgb(~p)}, {R2_MASKPENNOT, rgb(p & ~d)},  {R2_NOT, rgb(~d)},
      {R2_XORPEN, rgb(p ^ d)}, {R2_NOTMASKPEN, rgb(~(p & d))}, {R2_MASKPEN, rgb(p & d)},
      {R2_NOTXORPEN, rgb(~(p ^ d))}, {R2_NOP, dst},             {R2_MERGENOTPEN, rgb(~p | d)},
      {R2_COPYPEN, pen},      {R2_MERGEPENNOT, rgb(p | ~d)},   {R2_MERGEPEN, rgb(p | d)},
      {R2_WHITE, 0xFFFFFF},
  };
  TPen thePen(pen);
  for (const Case& k : cases) {
    Canvas c(4, 1, dst);
    c.dc.SelectObject(thePen);
    c.dc.SetROP2(k.mode);
    c.dc.MoveTo(0, 0);
    c.dc.LineTo(3, 0);
    EXPECT_EQ(c.At(1, 0), k.expected) << "mode " << k.mode;
    EXPECT_EQ(c.At(3, 0), dst) << "mode " << k.mode;
  }
}

TEST(GdiLines, DrawFocusRectInvertsEveryOtherPixelAndUndoesItself) {
  Canvas c(8, 6, kBlack);
  c.dc.DrawFocusRect(TRect(1, 1, 7, 5));
  EXPECT_EQ(Map(c, kWhite),
            "........\n"
            ".#.#.#..\n"
            "......#.\n"
            ".#......\n"
            "..#.#.#.\n"
            "........\n");
  c.dc.DrawFocusRect(TRect(1, 1, 7, 5));
  EXPECT_TRUE(c.InkBounds(kBlack).isEmpty());
}

TEST(GdiLines, WindingPolygonFillsTheCentreOfAStarAlternateDoesNot) {
  const TPoint star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  Canvas alternate(21, 21);
  TBrush red(kRed);
  alternate.dc.SelectObject(red);
  alternate.dc.SelectStockObject(NULL_PEN);
  alternate.dc.Polygon(star, 5);
  Canvas winding(21, 21);
  winding.dc.SelectObject(red);
  winding.dc.SelectStockObject(NULL_PEN);
  winding.dc.SetPolyFillMode(WINDING);
  winding.dc.Polygon(star, 5);
  EXPECT_EQ(alternate.At(10, 11), kWhite);
  EXPECT_EQ(winding.At(10, 11), kRed);
  EXPECT_EQ(alternate.At(10, 3), kRed);  // a point of the star
  EXPECT_EQ(winding.At(10, 3), kRed);
}

TEST(GdiOrigins, ViewportAndWindowOriginsMoveLogicalPoints) {
  Canvas c(10, 10);
  TBrush red(kRed);
  c.dc.SetViewportOrg({4, 2});
  c.dc.SetWindowOrg({1, 1});
  c.dc.FillRect(TRect(1, 1, 3, 3), red);  // lands at 4..5, 2..3
  EXPECT_EQ(c.InkBounds(kWhite), QRect(4, 2, 2, 2));
  EXPECT_EQ(c.dc.LPtoDP({1, 1}), TPoint(4, 2));
  EXPECT_EQ(c.dc.GetPixel(1, 1), kRed);  // GetPixel takes logical units too
}

TEST(GdiOrigins, SaveAndRestoreBringBackTheAttributes) {
  Canvas c(4, 4);
  const int level = c.dc.SaveDC();
  c.dc.SetTextColor(kRed);
  c.dc.SetViewportOrg({3, 3});
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.SaveDC();
  c.dc.SetTextColor(kBlue);
  EXPECT_TRUE(c.dc.RestoreDC(level));
  EXPECT_EQ(c.dc.GetTextColor(), kBlack);
  EXPECT_EQ(c.dc.GetViewportOrg(), TPoint(0, 0));
  EXPECT_EQ(c.dc.GetBkMode(), OPAQUE);
  EXPECT_FALSE(c.dc.RestoreDC(-1));
}

TEST(GdiClip, DrawingStaysInsideTheClipRegion) {
  Canvas c(10, 6);
  TRegion clip(TRect(1, 1, 4, 5));
  clip |= TRegion(TRect(6, 0, 8, 2));
  EXPECT_EQ(c.dc.SelectClipRgn(&clip), COMPLEXREGION);
  c.dc.ExcludeClipRect(TRect(2, 2, 3, 3));
  TBrush red(kRed);
  c.dc.FillRect(TRect(0, 0, 10, 6), red);
  EXPECT_EQ(Map(c, kRed),
            "......##..\n"
            ".###..##..\n"
            ".#.#......\n"
            ".###......\n"
            ".###......\n"
            "..........\n");
  EXPECT_EQ(c.dc.GetPixel(2, 2), CLR_INVALID);  // clipped away
  TRect box;
  c.dc.GetClipBox(box);
  EXPECT_EQ(box, TRect(1, 0, 8, 5));
  // The clip region is in device units, the rectangle in logical ones.
  c.dc.SelectClipRgn(nullptr);
  c.dc.SetViewportOrg({5, 0});
  c.dc.IntersectClipRect(TRect(0, 5, 2, 6));
  TBrush blue(kBlue);
  c.dc.FillRect(TRect(-5, 0, 5, 6), blue);
  EXPECT_EQ(Map(c, kBlue),
            "..........\n"
            "..........\n"
            "..........\n"
            "..........\n"
            "..........\n"
            ".....##...\n");
}

TEST(GdiPixels, SetAndGetPixelAreExactAndReportOutsidePoints) {
  Canvas c(3, 3);
  EXPECT_EQ(c.dc.SetPixel(1, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(c.At(1, 2), RGB(1, 2, 3));
  EXPECT_EQ(c.At(3, 0), CLR_INVALID);
  EXPECT_EQ(c.At(-1, 0), CLR_INVALID);
}

TEST(GdiSeam, PainterContextAddsToThePaintersOwnTranslationAndRestoresIt) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.translate(2, 3);
  painter.setPen(Qt::green);
  {
    TDC dc(painter);
    dc.SetViewportOrg({1, 1});
    TBrush red(kRed);
    dc.FillRect(TRect(0, 0, 2, 2), red);
    EXPECT_EQ(dc.GetPixel(0, 0), kRed);
    dc.SetROP2(R2_NOT);
    dc.MoveTo(0, 3);
    dc.LineTo(2, 3);
  }
  EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(2, 3));
  EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
  EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
  painter.end();
  EXPECT_EQ(image.pixel(3, 4), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(4, 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(3, 7), qRgb(0, 0, 0));  // inverted white
}

TEST(GdiSeam, ContextOnAPixmapDrawsThroughQtComposition) {
  QPixmap pixmap(6, 2);
  pixmap.fill(QColor(0xCC, 0xAA, 0x33));
  {
    QPainter painter(&pixmap);
    TDC dc(painter);
    TPen pen(RGB(0xF0, 0x0F, 0x55));
    dc.SelectObject(pen);
    dc.SetROP2(R2_XORPEN);
    dc.MoveTo(0, 0);
    dc.LineTo(4, 0);
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);  // no image to read here
  }
  const QImage image = pixmap.toImage();
  EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, static_cast<QRgb>((0xCCAA33 ^ 0xF00F55)));
  EXPECT_EQ(image.pixel(4, 0) & 0xFFFFFF, 0xCCAA33u);
}

TEST(GdiObjects, BitmapDeletedWhileSelectedLeavesItsContextUsable) {
  auto* dc = static_cast<TMemoryDC*>(CreateCompatibleDC(nullptr));
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(dc->GetCurrentBitmap(), bitmap);
  BITMAP info;
  ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmBitsPixel, 32);
  DeleteObject(bitmap);
  EXPECT_EQ(dc->GetCurrentBitmap(), nullptr);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 1, 1, WHITENESS));
  EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
  // Stock objects survive DeleteObject.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
  DeleteDC(dc);
}

TEST(GdiObjects, DeletingASelectedPenOrFontDoesNotDisturbDrawing) {
  Canvas c(5, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(&c.dc, pen);
  DeleteObject(pen);
  c.dc.MoveTo(0, 0);
  c.dc.LineTo(3, 0);
  EXPECT_EQ(c.At(2, 0), kRed);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  LOGFONT lf;
  lf.lfHeight = -20;
  HFONT font = CreateFontIndirect(&lf);
  SelectObject(&c.dc, font);
  DeleteObject(font);
  TEXTMETRIC tm;
  EXPECT_TRUE(c.dc.GetTextMetrics(tm));
  EXPECT_GE(tm.tmHeight, 20);
}
