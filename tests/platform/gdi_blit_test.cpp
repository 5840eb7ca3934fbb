// Block transfers with raster operations, stretching and DIB output.
#include <QPainter>
#include <QPixmap>
#include <cstring>
#include <gtest/gtest.h>

#include "tests/platform/gdi_fixture.h"

using gditest::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 24-bit DIB whose pixels are given top row first.
TDib Dib24(int width, int height, const std::vector<COLORREF>& topDownPixels) {
  TDib dib(width, height, 24);
  const std::size_t row = DibRowBytes(width, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = topDownPixels[static_cast<std::size_t>(y * width + x)];
      BYTE* p = dib.Bits() + row * static_cast<std::size_t>(height - 1 - y) + 3 * x;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return dib;
}

constexpr COLORREF kA = RGB(255, 0, 0), kB = RGB(0, 255, 0), kC = RGB(0, 0, 255), kD = RGB(255, 255, 0);

std::string Blocks(const Canvas& c, int x0, int y0, int w, int h) {
  std::string out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const COLORREF v = c.At(x, y);
      out += v == kA ? 'A' : v == kB ? 'B' : v == kC ? 'C' : v == kD ? 'D' : v == kWhite ? '.' : '?';
    }
    out += '\n';
  }
  return out;
}

}  // namespace

// Each raster operation on known pixels, through the image bytes (memory
// context) and, for those Qt composes, through a painter on a pixmap.
TEST(GdiBlit, RasterOperationsGiveTheWindowsResult) {
  const std::uint32_t s = RGB(0xF0, 0x3C, 0x99), d = RGB(0xCC, 0x55, 0x0F), p = RGB(0xAA, 0x0F, 0x66);
  auto rgb = [](std::uint32_t v) { return static_cast<COLORREF>(v & 0xFFFFFF); };
  struct Case {
    const char* name;
    DWORD rop;
    COLORREF expected;
    bool composed;  // Qt's composition modes can do it
  };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, rgb(s), true},          {"SRCAND", SRCAND, rgb(s & d), true},
      {"SRCPAINT", SRCPAINT, rgb(s | d), true},    {"SRCINVERT", SRCINVERT, rgb(s ^ d), true},
      {"SRCERASE", SRCERASE, rgb(s & ~d), true},   {"NOTSRCCOPY", NOTSRCCOPY, rgb(~s), true},
      {"NOTSRCERASE", NOTSRCERASE, rgb(~(s | d)), true}, {"MERGEPAINT", MERGEPAINT, rgb(~s | d), true},
      {"DSTINVERT", DSTINVERT, rgb(~d), true},     {"BLACKNESS", BLACKNESS, 0, true},
      {"WHITENESS", WHITENESS, 0xFFFFFF, true},    {"PATCOPY", PATCOPY, rgb(p), true},
      {"PATINVERT", PATINVERT, rgb(p ^ d), true},  {"MERGECOPY", MERGECOPY, rgb(p & s), false},
      {"PATPAINT", PATPAINT, rgb(p | ~s | d), false},
      {"0x00E20746 (DSPDxax)", 0x00E20746, rgb((d & ~s) | (p & s)), false},
  };
  TBrush pattern(p);
  for (const Case& k : cases) {
    Canvas src(4, 4, s);
    Canvas dst(6, 6, d);
    dst.dc.SelectObject(pattern);
    EXPECT_TRUE(dst.dc.BitBlt(1, 1, 3, 3, src.dc, 0, 0, k.rop)) << k.name;
    EXPECT_EQ(dst.At(2, 2), k.expected) << k.name;
    EXPECT_EQ(dst.At(0, 0), d) << k.name;
    EXPECT_EQ(dst.At(4, 4), d) << k.name;

    QPixmap pixmap(6, 6);
    pixmap.fill(QColor::fromRgb(qRgb(GetRValue(d), GetGValue(d), GetBValue(d))));
    bool ok;
    {
      QPainter painter(&pixmap);
      TDC dc(painter);
      dc.SelectObject(pattern);
      ok = dc.BitBlt(1, 1, 3, 3, src.dc, 0, 0, k.rop);
    }
    EXPECT_EQ(ok, k.composed) << k.name;
    if (k.composed) {
      const QRgb v = pixmap.toImage().pixel(2, 2);
      EXPECT_EQ(RGB(qRed(v), qGreen(v), qBlue(v)), k.expected) << k.name << " (composed)";
    }
  }
}

TEST(GdiBlit, BitBltHonoursOriginsAndClipOnBothSides) {
  Canvas src(4, 4, kA);
  TBrush b(kB);
  src.dc.FillRect(TRect(0, 2, 2, 4), b);
  src.dc.SetViewportOrg({-2, -2});  // logical (2, 2) is device (0, 0)
  Canvas dst(6, 6);
  dst.dc.SetViewportOrg({1, 1});
  TRegion clip(TRect(0, 0, 3, 6));
  dst.dc.SelectClipRgn(&clip);
  dst.dc.BitBlt(0, 0, 4, 4, src.dc, 2, 2, SRCCOPY);
  // The source's left half, A above B; only destination columns 1 and 2
  // pass the clip.
  EXPECT_EQ(Blocks(dst, 0, 0, 6, 6),
            "......\n"
            ".AA...\n"
            ".AA...\n"
            ".BB...\n"
            ".BB...\n"
            "......\n");
}

TEST(GdiBlit, CopyWithinOneContextOverlapping) {
  Canvas c(6, 1);
  for (int x = 0; x < 6; ++x) c.dc.SetPixel(x, 0, RGB(x, 0, 0));
  c.dc.BitBlt(2, 0, 4, 1, c.dc, 0, 0, SRCCOPY);
  for (int x = 2; x < 6; ++x) EXPECT_EQ(c.At(x, 0), RGB(x - 2, 0, 0));
}

TEST(GdiStretch, TwoByTwoDibStretchedToFourByFourGivesBlocks) {
  const TDib dib = Dib24(2, 2, {kA, kB, kC, kD});
  Canvas c(6, 6);
  c.dc.SetStretchBltMode(COLORONCOLOR);
  EXPECT_EQ(c.dc.StretchDIBits(TRect(1, 1, 5, 5), TRect(0, 0, 2, 2), dib), 2);
  EXPECT_EQ(Blocks(c, 0, 0, 6, 6),
            "......\n"
            ".AABB.\n"
            ".AABB.\n"
            ".CCDD.\n"
            ".CCDD.\n"
            "......\n");

  // The same through a memory context and StretchBlt, and mirrored.
  Canvas small(2, 2);
  small.dc.SetDIBitsToDevice(TRect(0, 0, 2, 2), TPoint(0, 0), dib);
  Canvas big(4, 4);
  big.dc.StretchBlt(0, 0, 4, 4, small.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(Blocks(big, 0, 0, 4, 4), "AABB\nAABB\nCCDD\nCCDD\n");
  Canvas mirrored(4, 4);
  mirrored.dc.StretchBlt(3, 0, -4, 4, small.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(Blocks(mirrored, 0, 0, 4, 4), "BBAA\nBBAA\nDDCC\nDDCC\n");
}

TEST(GdiStretch, ShrinkingKeepsBlackUnderBlackOnWhiteOnly) {
  Canvas src(4, 1);
  src.dc.SetPixel(1, 0, RGB(0, 0, 0));
  Canvas keep(2, 1);
  keep.dc.StretchBlt(0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);  // BLACKONWHITE is the default
  EXPECT_EQ(keep.At(0, 0), RGB(0, 0, 0));
  Canvas drop(2, 1);
  drop.dc.SetStretchBltMode(COLORONCOLOR);
  drop.dc.StretchBlt(0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(drop.At(0, 0), kWhite);
}

TEST(GdiDib, SourceRowsOfBottomUpDibsCountFromTheBottom) {
  const TDib dib = Dib24(2, 2, {kA, kB, kC, kD});
  Canvas lower(2, 2);
  lower.dc.StretchDIBits(TRect(0, 0, 2, 1), TRect(0, 0, 2, 1), dib);
  EXPECT_EQ(Blocks(lower, 0, 0, 2, 2), "CD\n..\n");
  Canvas upper(2, 2);
  upper.dc.StretchDIBits(TRect(0, 0, 2, 1), TRect(0, 1, 2, 2), dib);
  EXPECT_EQ(Blocks(upper, 0, 0, 2, 2), "AB\n..\n");

  // A top-down DIB counts from the top.
  TDib topDown(dib);
  topDown.Info()->biHeight = -2;
  Canvas td(2, 2);
  td.dc.StretchDIBits(TRect(0, 0, 2, 1), TRect(0, 0, 2, 1), topDown);
  EXPECT_EQ(Blocks(td, 0, 0, 2, 2), "CD\n..\n");  // its first stored row is now the top
}

TEST(GdiDib, SetDIBitsToDeviceDrawsBandsOfScanLines) {
  const TDib dib = Dib24(2, 3, {kA, kB, kC, kD, kA, kC});
  Canvas whole(2, 3);
  EXPECT_EQ(whole.dc.SetDIBitsToDevice(TRect(0, 0, 2, 3), TPoint(0, 0), dib), 3);
  EXPECT_EQ(Blocks(whole, 0, 0, 2, 3), "AB\nCD\nAC\n");

  // Only scan line 1 (the middle row) is in the buffer.
  const BYTE* scan1 = dib.Bits() + DibRowBytes(2, 24);
  Canvas band(2, 3);
  EXPECT_EQ(band.dc.SetDIBitsToDevice(0, 0, 2, 3, 0, 0, 1, 1, scan1, reinterpret_cast<const BITMAPINFO*>(dib.Info()),
                                      DIB_RGB_COLORS),
            1);
  EXPECT_EQ(Blocks(band, 0, 0, 2, 3), "..\nCD\n..\n");

  // With a source origin and a destination offset.
  Canvas part(3, 3);
  part.dc.SetDIBitsToDevice(TRect(1, 1, 2, 3), TPoint(1, 0), dib);
  EXPECT_EQ(Blocks(part, 0, 0, 3, 3), "...\n.D.\n.C.\n");
}

TEST(GdiDib, PaletteColourTablesIndexTheSelectedPalette) {
  TDib dib(2, 1, 8);
  auto* indexes = reinterpret_cast<WORD*>(dib.Colors());
  indexes[0] = 2;
  indexes[1] = 0;
  dib.Bits()[0] = 0;
  dib.Bits()[1] = 1;
  const PALETTEENTRY entries[] = {{0, 0, 255, 0}, {1, 1, 1, 0}, {255, 0, 0, 0}};
  TPalette palette(entries, 3);
  Canvas c(2, 1);
  c.dc.SelectObject(palette);
  c.dc.SetDIBitsToDevice(TRect(0, 0, 2, 1), TPoint(0, 0), dib, DIB_PAL_COLORS);
  EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(1, 0), RGB(0, 0, 255));
}

TEST(GdiDib, BrokenDibsDrawNothing) {
  Canvas c(4, 4);
  TDib dib = Dib24(4, 4, std::vector<COLORREF>(16, kA));
  TDib shortBits(GlobalAlloc(GHND, 40 + 10));  // header claims 4 x 4, only 10 bytes follow
  std::memcpy(shortBits.Info(), dib.Info(), 40);
  EXPECT_EQ(c.dc.StretchDIBits(TRect(0, 0, 4, 4), TRect(0, 0, 4, 4), shortBits), 0);
  TDib badDepth(dib);
  badDepth.Info()->biBitCount = 7;
  EXPECT_EQ(c.dc.SetDIBitsToDevice(TRect(0, 0, 4, 4), TPoint(0, 0), badDepth), 0);
  EXPECT_EQ(c.dc.StretchDIBits(TRect(0, 0, 4, 4), TRect(0, 0, 4, 4), TDib()), 0);
  EXPECT_TRUE(c.InkBounds(kWhite).isEmpty());
}
