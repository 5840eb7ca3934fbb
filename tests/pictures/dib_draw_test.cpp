/*
 * Draws small made-up pictures onto canvases and compares single pixels, or the bounds of the ink,
 * with values worked out by hand. Picture24 writes each pixel through GetDibPixelAddress, so the
 * tests can count rows from the top although the bits are stored bottom row first; the palette and
 * low-depth tests fill the colour table and bits directly. The cropping and header tests need no
 * canvas and look at packed memory blocks and raw headers instead.
 */
#include "pictures/dib_draw.h"

#include <gtest/gtest.h>

#include <QRect>
#include <cstring>
#include <memory>
#include <vector>

#include "pictures/dib_utils.h"
#include "tests/platform/gdi_fixture.h"

using gditest::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kKey = RGB(255, 0, 255);

// A 24-bit picture whose pixel (x, y), y from the top, is colour(x, y).
template <typename F>
TDib Picture24(int width, int height, F colour) {
  TDib dib(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = GetDibPixelAddress(dib, x, y);
      const COLORREF c = colour(x, y);
      // The picture stores blue, green, red, while a COLORREF has red in its lowest byte, so the
      // three parts are written one by one.
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  return dib;
}

TDib Solid(int width, int height, COLORREF c) {
  return Picture24(width, height, [c](int, int) { return c; });
}

TEST(DrawDibAligned, FitsKeepingTheAspectAndAligns) {
  const TDib wide = Solid(200, 100, RGB(0, 0, 200));
  // The 200 x 100 source fits the 100 x 100 box at half size, 100 x 50. That leaves 50 rows over:
  // alignment 0 starts at 10, alignment 1 at 10 + 25 = 35 and alignment 2 at 10 + 50 = 60. No
  // columns are left over, so the horizontal value moves nothing here.
  struct Case {
    int horizontal, vertical;
    TRect expected;
  } cases[] = {{1, 1, TRect(10, 35, 110, 85)}, {0, 0, TRect(10, 10, 110, 60)}, {2, 2, TRect(10, 60, 110, 110)}};
  for (const Case& c : cases) {
    Canvas canvas(130, 130);
    // The record is built anew for each case because a stretched draw writes the fitted rectangle
    // back into Dest.
    DibDrawParams p;
    p.Stretch = p.KeepAspect = true;
    p.HorizontalAlign = c.horizontal;
    p.VerticalAlign = c.vertical;
    p.Source = TRect(0, 0, 200, 100);
    p.Dest = TRect(10, 10, 110, 110);
    ASSERT_TRUE(DrawDibAligned(&canvas.dc, &wide, p));
    EXPECT_EQ(p.Dest, c.expected) << c.vertical;
    const TRect& e = c.expected;
    // The reported rectangle and the pixels really touched are checked separately, so neither can
    // drift from the other.
    EXPECT_EQ(canvas.InkBounds(kWhite), QRect(e.left, e.top, e.Width(), e.Height())) << c.vertical;
  }

  // Without stretching the picture is drawn 1:1 and the record stays.
  Canvas canvas(300, 200);
  DibDrawParams p;
  p.KeepAspect = true;
  p.Source = TRect(0, 0, 200, 100);
  p.Dest = TRect(10, 10, 110, 110);
  ASSERT_TRUE(DrawDibAligned(&canvas.dc, &wide, p));
  EXPECT_EQ(p.Dest, TRect(10, 10, 110, 110));
  // The picture is 200 columns wide but is cut to Dest. The right edge 110 is exclusive, so column
  // 109 is inked and column 110 stays white.
  EXPECT_EQ(canvas.At(109, 109), RGB(0, 0, 200));
  EXPECT_EQ(canvas.At(110, 10), kWhite);

  EXPECT_FALSE(DrawDibAligned(&canvas.dc, nullptr, p));
}

TEST(DrawDib, PlainAndStretched) {
  // Black and red on top, green and yellow below: each corner of the result tells which source
  // pixel it came from.
  const TDib quarters = Picture24(2, 2, [](int x, int y) { return RGB(x * 200, y * 200, 0); });
  Canvas canvas(20, 20);
  EXPECT_TRUE(DrawDib(&canvas.dc, &quarters, TRect(0, 0, 2, 2), TRect(0, 0, 10, 10), true, false));
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(9, 0), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(9, 9), RGB(200, 200, 0));
  EXPECT_TRUE(DrawDib(&canvas.dc, &quarters, TRect(0, 0, 2, 2), TRect(15, 15, 17, 17), false, true));
  // The second call draws 2 x 2 into a 2 x 2 target at (15, 15), so (16, 15) is source pixel (1,
  // 0) and (17, 17) lies just outside.
  EXPECT_EQ(canvas.At(16, 15), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(17, 17), kWhite);
  EXPECT_FALSE(DrawDib(&canvas.dc, nullptr, TRect(), TRect(), true, false));
  EXPECT_TRUE(IsTrueColorDC(&canvas.dc));
}

TEST(TransparentDrawing, KeyPixelsLetTheBackgroundThrough) {
  // 3 pixels wide (rows padded to 12 bytes): the key on a diagonal.
  TDib dib = Picture24(3, 3, [](int x, int y) { return x == y ? kKey : RGB(0, 100 * x, 50); });
  TTransDib trans(&dib, kKey);
  Canvas canvas(3, 3, RGB(9, 9, 9));
  // The second pass draws the same object over the first result, which shows that drawing once
  // does not use up or alter the picture.
  for (int pass = 0; pass < 2; ++pass) {
    trans.Draw(&canvas.dc, 0, 0, 3, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(canvas.At(x, y), x == y ? RGB(9, 9, 9) : RGB(0, 100 * x, 50)) << pass << " " << x << "," << y;
  }
  // The source is as it was.
  EXPECT_EQ(GetDibPixelAddress(dib, 1, 1)[2], 255);

  TDib allKey = Solid(4, 4, kKey);
  Canvas untouched(4, 4, RGB(1, 2, 3));
  DrawDibTransparent(&untouched.dc, TRect(0, 0, 4, 4), &allKey, kKey);
  // An empty rectangle means that no pixel differs from the given background.
  EXPECT_EQ(untouched.InkBounds(RGB(1, 2, 3)), QRect());
}

TEST(TransparentDrawing, PalettePicturesKeepTheirColourTable) {
  TDib dib(4, 1, 8);
  RGBQUAD* table = dib.Colors();
  table[1] = RGBQUAD{255, 0, 255, 0};  // the key
  // An RGBQUAD runs blue, green, red, so this entry is red 200. The key above reads the same in
  // either order.
  table[2] = RGBQUAD{0, 0, 200, 0};
  table[3] = RGBQUAD{255, 255, 255, 0};
  const BYTE pixels[] = {1, 2, 3, 0};
  // Four 8-bit pixels fill a row of exactly 4 bytes, so there is no padding to skip.
  std::memcpy(dib.Bits(), pixels, 4);
  // The copy is taken before TTransDib is constructed, so a change made by the constructor would
  // show as well as one made by Draw.
  const std::vector<RGBQUAD> before(table, table + 256);
  Canvas canvas(4, 1, RGB(7, 7, 7));
  TTransDib trans(&dib, kKey);
  EXPECT_EQ(trans.Draw(&canvas.dc, 0, 0, 4, 1), 0);
  EXPECT_EQ(canvas.At(0, 0), RGB(7, 7, 7));
  EXPECT_EQ(canvas.At(1, 0), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(2, 0), kWhite);
  EXPECT_EQ(canvas.At(3, 0), RGB(0, 0, 0));
  EXPECT_EQ(std::memcmp(before.data(), dib.Colors(), 256 * sizeof(RGBQUAD)), 0);
}

TEST(TransparentDrawing, OneCellOfAStrip) {
  // Five cells of 40 columns, each its own grey.
  TDib strip = Picture24(200, 2, [](int x, int) { return RGB(x / 40 * 50, 0, 0); });
  Canvas canvas(40, 2);
  TTransDib trans(&strip, kKey);
  // The last two arguments choose cell 2 of width 40, that is columns 80 to 119, whose red is 80 /
  // 40 * 50 = 100. Both end columns are checked so that a shift into a neighbouring cell would
  // show.
  trans.Draw(&canvas.dc, 0, 0, 40, 2, 2, 40);
  EXPECT_EQ(canvas.At(0, 0), RGB(100, 0, 0));
  EXPECT_EQ(canvas.At(39, 1), RGB(100, 0, 0));
}

TEST(DibPixels, ColourOfAPixel) {
  TDib sixteen(3, 2, 4);
  sixteen.Colors()[5] = RGBQUAD{30, 20, 10, 0};
  sixteen.Colors()[9] = RGBQUAD{3, 2, 1, 0};
  *GetDibPixelAddress(sixteen, 0, 0) = 0x05;  // pixel (1, 0) in the low nibble
  *GetDibPixelAddress(sixteen, 2, 1) = 0x90;
  COLORREF c = 0;
  ASSERT_TRUE(GetDibPixelColor(&sixteen, 1, 0, c));
  EXPECT_EQ(c, RGB(10, 20, 30));
  // An even x takes the high nibble of its byte, so 0x90 gives entry 9.
  ASSERT_TRUE(GetDibPixelColor(&sixteen, 2, 1, c));
  EXPECT_EQ(c, RGB(1, 2, 3));
  const TDib rgb = Picture24(2, 2, [](int x, int y) { return RGB(x, y, 7); });
  ASSERT_TRUE(GetDibPixelColor(&rgb, 1, 0, c));
  EXPECT_EQ(c, RGB(1, 0, 7));
  // With a width of 2, x = 2 is already outside and must be refused, not read from the row's
  // padding.
  EXPECT_FALSE(GetDibPixelColor(&rgb, 2, 0, c));
  EXPECT_FALSE(GetDibPixelColor(nullptr, 0, 0, c));
}

// A packed DIB's rows as bytes, bottom row first.
std::vector<BYTE> Rows(HGLOBAL block) {
  const auto* p = static_cast<const BYTE*>(GlobalLock(block));
  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  // The table is measured by biClrUsed alone. A header that leaves it at 0 to mean a full table
  // would have its colours counted as pixels here.
  const std::size_t start = 40 + 4 * h.biClrUsed;
  // The rows run to the end of the block, so comparing the whole vector also checks that the block
  // is no longer than it needs to be.
  std::vector<BYTE> rows(p + start, p + GlobalSize(block));
  GlobalUnlock(block);
  return rows;
}

TEST(CropPackedDib, CopiesTheRectangle) {
  // 4 bits, 6 x 2: nibbles 1..6 in the bottom row, A..F above.
  TDib four(6, 2, 4);
  const BYTE bits[] = {0x12, 0x34, 0x56, 0, 0xAB, 0xCD, 0xEF, 0};
  std::memcpy(four.Bits(), bits, sizeof bits);
  // y counts from the bottom row, so y = 1 takes the A..F row. In the first case three pixels from
  // x = 1 are 2, 3, 4; the 5 that follows in 0x45 lies beyond the width and is just the rest of
  // the shifted byte.
  struct Case {
    std::int32_t x, y, width, height;
    std::vector<BYTE> expected;
  } cases[] = {{1, 0, 3, 2, {0x23, 0x45, 0, 0, 0xBC, 0xDE, 0, 0}},  // odd x: one nibble over
               {2, 1, 4, 1, {0xCD, 0xEF, 0, 0}}};                  // even x: whole bytes
  for (const Case& c : cases) {
    HGLOBAL crop = CropPackedDib(four.Handle(), c.x, c.y, c.width, c.height);
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(Rows(crop), c.expected) << c.x;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(crop));
    EXPECT_EQ(h->biWidth, c.width);
    EXPECT_EQ(h->biClrUsed, 16u);
    EXPECT_EQ(h->biXPelsPerMeter, 2953);
    GlobalUnlock(crop);
    GlobalFree(crop);
  }

  TDib mono(16, 1, 1);
  mono.Bits()[0] = 0x0F;
  mono.Bits()[1] = 0xF0;
  // The 16 pixels are 0000 1111 1111 0000, so the eight from column 4 are all set. One byte of
  // pixels is padded to a row of 4.
  HGLOBAL monoCrop = CropPackedDib(mono.Handle(), 4, 0, 8, 1);
  EXPECT_EQ(Rows(monoCrop), (std::vector<BYTE>{0xFF, 0, 0, 0}));
  GlobalFree(monoCrop);

  // A short colour table stays short, so that the pixels stand behind it.
  TDib twenty(2, 1, 8);
  // This picture only lends its header. The block below is laid out by hand: 40 bytes of header,
  // 20 * 4 = 80 of colours and one row padded to 4; GHND zeroes what is not written.
  twenty.Info()->biClrUsed = 20;
  HGLOBAL block = GlobalAlloc(GHND, 40 + 80 + 4);
  auto* b = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(b, twenty.Info(), 40);
  b[40 + 80] = 7;
  b[40 + 81] = 9;
  GlobalUnlock(block);
  HGLOBAL crop = CropPackedDib(block, 1, 0, 1, 1);
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(GlobalSize(crop), 40u + 80u + 4u);
  EXPECT_EQ(Rows(crop)[0], 9);
  GlobalFree(crop);
  GlobalFree(block);

  // Columns 4 to 6 are asked of a picture that ends at column 5. The request is refused, not cut
  // down to what exists.
  EXPECT_EQ(CropPackedDib(four.Handle(), 4, 0, 3, 1), nullptr) << "outside";
  EXPECT_EQ(CropPackedDib(nullptr, 0, 0, 1, 1), nullptr);
}

TEST(DibHeaders, ColourCounts) {
  BYTE core[12] = {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 4, 0};
  EXPECT_EQ(DibColorCount(core), 16u);
  // The 12-byte header goes with three-byte colour entries, so 16 colours take 48 bytes; behind
  // the longer header each takes four.
  EXPECT_EQ(PaletteSizeInBytes(core), 48u);
  BITMAPINFOHEADER info;
  info.biBitCount = 8;
  EXPECT_EQ(DibColorCount(reinterpret_cast<const BYTE*>(&info)), 256u);
  EXPECT_EQ(PaletteSizeInBytes(reinterpret_cast<const BYTE*>(&info)), 1024u);
  info.biClrUsed = 20;
  // A count in biClrUsed takes precedence over the 256 that the depth would give.
  EXPECT_EQ(DibColorCount(reinterpret_cast<const BYTE*>(&info)), 20u);
  EXPECT_EQ(HeaderColorCount(&info), 20u);
  info.biClrUsed = 0;
  info.biBitCount = 24;
  EXPECT_EQ(HeaderColorCount(&info), 0u);
  EXPECT_EQ(HeaderColorCount(nullptr), 0u);
  // A PALETTEENTRY starts with red and an RGBQUAD with blue, so the order is reversed, and the
  // flags value 9 must not reach the reserved byte.
  const PALETTEENTRY entries[] = {{1, 2, 3, 9}};
  RGBQUAD quad{};
  PaletteEntriesToRgbQuads(entries, &quad, 1);
  EXPECT_EQ(quad.rgbBlue, 3);
  EXPECT_EQ(quad.rgbRed, 1);
  EXPECT_EQ(quad.rgbReserved, 0);
  EXPECT_EQ(ColorDistanceSquared(3, -4, 0), 25);
}

TEST(BufferedTransparentDrawing, ComposesOverTheBackground) {
  Canvas target(20, 10, RGB(0, 0, 90));
  TBrush stripe(RGB(0, 90, 0));
  target.dc.FillRect(TRect(12, 0, 14, 10), stripe);
  TDib dib = Picture24(2, 1, [](int x, int) { return x == 0 ? kKey : RGB(200, 0, 0); });
  HBITMAP work = nullptr, background = nullptr;
  // The handles carry over from one pass to the next. The uncached pass must leave background
  // null, and the cached one must create it.
  for (bool cached : {false, true}) {
    // The 2 x 1 picture is stretched to 4 x 2 at (1, 1) of a 6 x 4 buffer: columns 1 and 2 hold
    // the key, 3 and 4 the red. The buffer's origin matches (10, 0) of the target, so buffer pixel
    // (2, 1) shows target pixel (12, 1).
    DrawDibTransparentBuffered(&target.dc, TSize(6, 4), TSize(4, 2), TPoint(10, 0), TPoint(1, 1), kKey, cached, true,
                               work, background, &dib);
    ASSERT_NE(work, nullptr);
    const QImage& image = work->Image();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 90)) << cached;   // background at (10, 0)
    EXPECT_EQ(image.pixel(2, 1), qRgb(0, 90, 0)) << cached;   // key: the stripe at (12, 1)
    EXPECT_EQ(image.pixel(4, 2), qRgb(200, 0, 0)) << cached;  // picture
    EXPECT_EQ(cached, background != nullptr);
  }
  // Both bitmaps come back through the reference parameters and are the caller's to delete.
  DeleteObject(work);
  DeleteObject(background);
}

TEST(KeyedDrawing, LeavesOutTheKeyScaledAndClipped) {
  // 2 x 2: the key at the top left, red, green and blue elsewhere.
  const TDib dib = Picture24(2, 2, [](int x, int y) {
    const COLORREF c[2][2] = {{kKey, RGB(200, 0, 0)}, {RGB(0, 200, 0), RGB(0, 0, 200)}};
    return c[y][x];
  });
  Canvas canvas(10, 10, RGB(5, 5, 5));
  // A width and height of -1 draw the picture at its own size; a width of 0, tried further down,
  // is refused.
  ASSERT_EQ(DrawDib24Keyed(&dib, &canvas.dc, 0, 0, -1, -1, kKey, nullptr), 1);
  EXPECT_EQ(canvas.At(0, 0), RGB(5, 5, 5));
  EXPECT_EQ(canvas.At(1, 0), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(0, 1), RGB(0, 200, 0));
  EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 200));

  // Twice the size into (4, 4), clipped to its left half.
  const TRect clip(4, 4, 6, 8);
  ASSERT_EQ(DrawDib24Keyed(&dib, &canvas.dc, 4, 4, 4, 4, kKey, &clip), 1);
  EXPECT_EQ(canvas.At(5, 5), RGB(5, 5, 5));
  EXPECT_EQ(canvas.At(4, 7), RGB(0, 200, 0));
  // Doubled, the blue pixel would cover columns 6 and 7 and rows 6 and 7, but the clip ends before
  // column 6.
  EXPECT_EQ(canvas.At(6, 7), RGB(5, 5, 5)) << "clipped";
  // The clip rectangle is given back afterwards.
  TBrush ink(RGB(1, 1, 1));
  // Pixel (8, 8) is outside the clip rectangle, so a clip left behind would swallow this fill.
  canvas.dc.FillRect(TRect(8, 8, 9, 9), ink);
  EXPECT_EQ(canvas.At(8, 8), RGB(1, 1, 1));

  EXPECT_EQ(DrawDib24Keyed(nullptr, &canvas.dc, 0, 0, 1, 1, kKey, nullptr), 0);
  EXPECT_EQ(DrawDib24Keyed(&dib, &canvas.dc, 0, 0, 0, 1, kKey, nullptr), 0);
  std::unique_ptr<TBitmap> screen(DibToScreenBitmap(&dib, TSize(4, 4)));
  ASSERT_NE(screen, nullptr);
  // At 4 x 4 each source pixel covers 2 x 2, so the last corner comes from the blue pixel (1, 1).
  EXPECT_EQ(screen->Image().pixel(3, 3), qRgb(0, 0, 200));
}

}  // namespace
