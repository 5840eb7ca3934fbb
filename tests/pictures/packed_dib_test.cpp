// Packed-DIB palettes, files, expansion, grey and colour reduction.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pictures/packed_dib.h"
#include "platform/gdi/gdi.h"
#include "tests/support/record_io.h"
#include "tests/support/temp_dir.h"

using namespace testsupport;

namespace {

// For indexed pixels only r is used and holds the index. The defaulted comparison is what
// EXPECT_EQ needs.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A packed DIB of the depth with the pixels given top row first as
// indexes (up to 8 bits) or colours (24 bits).
HGLOBAL MakeDib(int width, int height, int bits, const std::vector<Rgb>& table, const std::vector<Rgb>& pixels) {
  const std::size_t row = DibRowBytes(width, static_cast<WORD>(bits));
  // GHND clears the block, and the code below relies on it: header fields not set stay 0, which
  // makes the compression BI_RGB, row padding is 0, and 1-bit pixels of index 0 need no write.
  HGLOBAL block = GlobalAlloc(GHND, 40 + table.size() * 4 + row * height);
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bits);
  h->biClrUsed = static_cast<DWORD>(table.size());
  auto* q = reinterpret_cast<RGBQUAD*>(h + 1);
  for (std::size_t i = 0; i < table.size(); ++i) q[i] = RGBQUAD{BYTE(table[i].b), BYTE(table[i].g), BYTE(table[i].r), 0};
  BYTE* data = reinterpret_cast<BYTE*>(q + table.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Storage begins with the bottom row while the pixel list begins with the top one. In a 3 x
      // 2 picture, storage row 0 takes pixels 3 to 5 of the list.
      const Rgb& p = pixels[(height - 1 - y) * width + x];
      BYTE* line = data + y * row;
      // Only depths 24, 8 and 1 store pixels. At another depth, such as the 16 used in the palette
      // test, the pixel area stays zero.
      if (bits == 24) {
        line[x * 3] = BYTE(p.b);
        line[x * 3 + 1] = BYTE(p.g);
        line[x * 3 + 2] = BYTE(p.r);
      } else if (bits == 8) {
        line[x] = BYTE(p.r);
      } else if (bits == 1 && p.r) {
        // The leftmost pixel is the highest bit, so x = 2 sets 0x80 >> 2 = 0x20.
        line[x / 8] |= BYTE(0x80 >> (x % 8));
      }
    }
  // The caller owns the handle; the tests wrap it in a Block.
  return block;
}

BITMAPINFOHEADER* Header(HGLOBAL dib) { return static_cast<BITMAPINFOHEADER*>(GlobalLock(dib)); }
Rgb TableEntry(HGLOBAL dib, int i) {
  // The table is looked for directly behind a 40-byte header, so this works only for DIBs with
  // that header size. No check is made that i lies inside the table.
  const RGBQUAD q = reinterpret_cast<RGBQUAD*>(Header(dib) + 1)[i];
  return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}
BYTE* Bits(HGLOBAL dib) { return FindDibBits(Header(dib)); }
Rgb Pixel24(HGLOBAL dib, int x, int y) {  // y counted in storage order
  // Row 0 is the bottom row of the picture. Colours are stored blue first, which is why the bytes
  // are picked in reverse.
  const BYTE* p = Bits(dib) + y * DibRowBytes(DibWidth(dib), 24) + x * 3;
  return {p[2], p[1], p[0]};
}

// Frees the handle when the test ends, including an early end by an ASSERT. A handle may belong to
// one Block only, since each destructor frees what it holds; null is accepted, as a failed call
// returns it.
struct Block {
  HGLOBAL h;
  explicit Block(HGLOBAL block) : h(block) {}
  ~Block() {
    if (h) GlobalFree(h);
  }
};

TEST(DibPalette, LevelsFor24BitsAndTheTableOtherwise) {
  Block rgb(MakeDib(1, 1, 24, {}, {{0, 0, 0}}));
  HPALETTE palette = CreateDibPalette(rgb.h);
  ASSERT_NE(palette, nullptr);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetPaletteEntries(palette, 0, 256, e), 256u);
  // The index is split into bits: the low three are red in steps of 32, the next three green in
  // steps of 32, the top two blue in steps of 64. So 255 is 7, 7 and 3, giving 224, 224, 192.
  const std::pair<int, Rgb> expected[] = {
      {0, {0, 0, 0}}, {7, {224, 0, 0}}, {8, {0, 32, 0}}, {64, {0, 0, 64}}, {255, {224, 224, 192}}};
  for (const auto& [i, c] : expected) EXPECT_EQ((Rgb{e[i].peRed, e[i].peGreen, e[i].peBlue}), c) << i;
  HPALETTE copy = CopyPalette(palette);
  // With no buffer and a count of 0 the call returns the number of entries.
  EXPECT_EQ(GetPaletteEntries(copy, 0, 0, nullptr), 256u);
  DeleteObject(copy);
  DeleteObject(palette);

  // The palette has as many entries as biClrUsed says, here two, and not the 256 that the depth
  // would allow.
  Block indexed(MakeDib(1, 1, 8, {{1, 2, 3}, {4, 5, 6}}, {{1, 0, 0}}));
  palette = CreateDibPalette(indexed.h);
  ASSERT_EQ(GetPaletteEntries(palette, 0, 256, e), 2u);
  EXPECT_EQ((Rgb{e[1].peRed, e[1].peGreen, e[1].peBlue}), (Rgb{4, 5, 6}));
  DeleteObject(palette);

  // There is neither a table nor a level palette for 16 bits, so no palette is made, and a null
  // DIB gives none either.
  Block sixteen(MakeDib(1, 1, 16, {}, {{0, 0, 0}}));
  EXPECT_EQ(CreateDibPalette(sixteen.h), nullptr);
  EXPECT_EQ(CreateDibPalette(nullptr), nullptr);
}

TEST(DibFiles, CoreHeaderIsWidenedAndWrittenFilesReadBack) {
  TempDir dir;
  // A 2 x 1 one-bit OS/2 picture: pixels white, black.
  const std::string core = std::string("BM") + Le32(14 + 12 + 6 + 4) + Le32(0) + Le32(14 + 12 + 6) + Le32(12) +
                           Le16(2) + Le16(1) + Le16(1) + Le16(1) + std::string("\x00\x00\x00\xFF\xFF\xFF", 6) +
                           std::string("\x80\x00\x00\x00", 4);
  // The file is 14 + 12 + 6 + 4 = 36 bytes with the pixels at offset 32. Its two table entries
  // take three bytes each and have to become four-byte RGBQUADs behind a 40-byte header.
  const auto path = dir.Write("os2.bmp", core);
  EXPECT_TRUE(IsBmpFile(path.c_str()));
  Block dib(ReadDibFile(path.c_str()));
  ASSERT_NE(dib.h, nullptr);
  EXPECT_EQ(Header(dib.h)->biSize, 40u);
  EXPECT_EQ(Header(dib.h)->biClrUsed, 2u);
  EXPECT_EQ(TableEntry(dib.h, 1), (Rgb{255, 255, 255}));
  // The leftmost pixel has index 1, white, and the other index 0, so only the top bit is set.
  EXPECT_EQ(Bits(dib.h)[0], 0x80);

  const auto copy = dir.Path() / "copy.bmp";
  ASSERT_TRUE(WriteDibFile(copy.c_str(), dib.h));
  Block back(ReadDibFile(copy.c_str()));
  ASSERT_NE(back.h, nullptr);
  // Equal sizes are required first, so that memcmp stays inside both blocks.
  ASSERT_EQ(GlobalSize(back.h), GlobalSize(dib.h));
  EXPECT_EQ(std::memcmp(GlobalLock(back.h), GlobalLock(dib.h), GlobalSize(dib.h)), 0);

  // The text starts with the letters "BM", so the signature alone must not be enough to pass.
  EXPECT_FALSE(IsBmpFile(dir.Write("text.bmp", "BMnot a picture at all").c_str()));
  EXPECT_EQ(ReadDibFile((dir.Path() / "missing.bmp").c_str()), nullptr);
}

TEST(DibExpansion, OneBitToTwentyFourThroughTheChain) {
  Block mono(MakeDib(3, 1, 1, {{10, 20, 30}, {200, 100, 50}}, {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}}));
  Block rgb(Expand1To24(mono.h));
  ASSERT_NE(rgb.h, nullptr);
  EXPECT_EQ(DibBitCount(rgb.h), 24);
  EXPECT_EQ(Pixel24(rgb.h, 0, 0), (Rgb{200, 100, 50}));
  EXPECT_EQ(Pixel24(rgb.h, 1, 0), (Rgb{10, 20, 30}));
  EXPECT_EQ(Pixel24(rgb.h, 2, 0), (Rgb{200, 100, 50}));
  // An expansion takes only its own source depth and returns null for a 1-bit DIB offered as
  // 4-bit.
  EXPECT_EQ(Expand4To8(mono.h), nullptr);
}

TEST(DibGrey, WeightsModesAndInversion) {
  Block white(MakeDib(1, 1, 24, {}, {{255, 255, 255}}));
  // The conversion works in place and returns the handle it was given, so the result must not go
  // into a second Block. White weighs in at 255 * (0.3 + 0.59 + 0.11) = 255 and is inverted to 0.
  EXPECT_EQ(ConvertToGrey(white.h, 2, 0.3, 0.59, 0.11, true), white.h);
  EXPECT_EQ(Pixel24(white.h, 0, 0), (Rgb{0, 0, 0}));

  Block colour(MakeDib(1, 1, 24, {}, {{90, 30, 200}}));
  EXPECT_EQ(ConvertToGrey(colour.h, 7, 0, 0, 0, false), colour.h);  // unknown mode: unchanged
  EXPECT_EQ(Pixel24(colour.h, 0, 0), (Rgb{90, 30, 200}));
  // The weights are all 0 and the result is still 106, so this mode does not use them.
  ConvertToGrey(colour.h, 1, 0, 0, 0, false);
  EXPECT_EQ(Pixel24(colour.h, 0, 0), (Rgb{106, 106, 106}));  // 30 + 10 + 66

  Block grey(MakeGreyDib(white.h));  // now black
  ASSERT_NE(grey.h, nullptr);
  EXPECT_EQ(DibBitCount(grey.h), 8);
  // Entry i of the table is grey level i, so a pixel's index is its brightness and white is stored
  // as 255.
  EXPECT_EQ(TableEntry(grey.h, 200), (Rgb{200, 200, 200}));
  Block pale(MakeDib(1, 1, 24, {}, {{255, 255, 255}}));
  Block paleGrey(MakeGreyDib(pale.h));
  EXPECT_EQ(Bits(paleGrey.h)[0], 255);
}

TEST(DibDither, TwoColoursByBrightnessWithTheErrorCarried) {
  Block dib(MakeDib(4, 1, 24, {}, {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}, {0, 0, 0}}));
  Block mono(DitherTo2Colors(dib.h));
  ASSERT_NE(mono.h, nullptr);
  EXPECT_EQ(DibBitCount(mono.h), 1);
  EXPECT_EQ(TableEntry(mono.h, 1), (Rgb{255, 255, 255}));
  // Four pixels fill only the high half of the byte, hence the mask; 1010 is 0xA0. Grey 128 is
  // white, and the error it passes on is negative, which keeps the next black pixel black.
  EXPECT_EQ(Bits(mono.h)[0] & 0xF0, 0xA0);  // white, black, white, black

  // 100 grey is black; 3/8 of its error makes the next 137, which is white.
  Block carried(MakeDib(2, 1, 24, {}, {{100, 100, 100}, {100, 100, 100}}));
  Block out(Reduce24To2Colors(carried.h));
  // Only the second pixel's bit is set, as 100 + 37.5 lies above the middle.
  EXPECT_EQ(Bits(out.h)[0] & 0xC0, 0x40);
  EXPECT_EQ(Pixel24(carried.h, 1, 0), (Rgb{100, 100, 100}));  // worked on a copy
}

TEST(DibDither, SixteenColoursTakeTheStandardTable) {
  Block dib(MakeDib(2, 1, 24, {}, {{255, 0, 0}, {0, 0, 128}}));
  Block out(DitherTo16Colors(dib.h));
  ASSERT_NE(out.h, nullptr);
  EXPECT_EQ(DibBitCount(out.h), 4);
  // Two pixels share the byte: index 12, red, in the high half and index 1, dark blue, in the low
  // half.
  EXPECT_EQ(Bits(out.h)[0], 0xC1);
  EXPECT_EQ(TableEntry(out.h, 12), (Rgb{255, 0, 0}));
}

TEST(ColourReduction, PopularityAndMedianCut) {
  std::vector<Rgb> pixels(100, Rgb{255, 0, 0});
  // Column 3 is blue in all ten rows, which leaves 90 red and 10 blue pixels. Since the rows are
  // alike, their storage order does not affect the checks.
  for (int i = 0; i < 10; ++i) pixels[i * 10 + 3] = Rgb{0, 0, 255};
  Block dib(MakeDib(10, 10, 24, {}, pixels));

  // The second argument is an exponent: 0 asks for one colour, 1 for two, and 9 is refused further
  // down.
  Block popular(ReduceColors(dib.h, 1, 0));
  ASSERT_NE(popular.h, nullptr);
  EXPECT_EQ(DibBitCount(popular.h), 8);
  EXPECT_EQ(Header(popular.h)->biClrUsed, 256u);
  // Colours are counted in cells of 5 bits a part, so 255 becomes 31 * 8 = 248. The most frequent
  // colour comes first; unused entries stay black though biClrUsed is 256.
  EXPECT_EQ(TableEntry(popular.h, 0), (Rgb{248, 0, 0}));
  EXPECT_EQ(TableEntry(popular.h, 1), (Rgb{0, 0, 248}));
  EXPECT_EQ(TableEntry(popular.h, 2), (Rgb{0, 0, 0}));
  const BYTE* bits = Bits(popular.h);
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[3], 1);

  // One colour by median cut is the mean of the cells: 27.9 and 3.1 cells.
  Block mean(ReduceColors(dib.h, 0, kReduceMedianCut));
  // Red averages 31 * 0.9 = 27.9 cells, cut to 27 * 8 = 216, and blue 31 * 0.1 = 3.1 cells, cut to
  // 3 * 8 = 24.
  EXPECT_EQ(TableEntry(mean.h, 0), (Rgb{216, 0, 24}));
  Block two(ReduceColors(dib.h, 1, kReduceMedianCut));
  // Median cut does not order its table by frequency: here the rarer blue comes first, so the blue
  // pixel in column 3 gets index 0.
  EXPECT_EQ(TableEntry(two.h, 0), (Rgb{0, 0, 248}));
  EXPECT_EQ(TableEntry(two.h, 1), (Rgb{248, 0, 0}));
  EXPECT_EQ(Bits(two.h)[3], 0);

  Block indexed(MakeDib(1, 1, 8, {{0, 0, 0}}, {{0, 0, 0}}));
  EXPECT_EQ(ReduceColors(dib.h, 9, 0), nullptr);
  // Reduction starts from 24 bits only; an indexed source is refused with null by both functions.
  EXPECT_EQ(ReduceColors(indexed.h, 4, 0), nullptr);
  EXPECT_EQ(ReduceTo256(indexed.h, false), nullptr);
  Block full(ReduceTo256(dib.h, false));
  EXPECT_EQ(DibBitCount(full.h), 8);
}

// An RLE picture of the given codes behind a header with the table.
HGLOBAL RleDib(int width, int height, int bits, const std::vector<Rgb>& table, const std::string& codes) {
  HGLOBAL block = GlobalAlloc(GHND, 40 + table.size() * 4 + codes.size());
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bits);
  h->biCompression = bits == 8 ? BI_RLE8 : BI_RLE4;
  // The length of run-length data does not follow from width and height, so it is recorded here.
  h->biSizeImage = static_cast<DWORD>(codes.size());
  h->biClrUsed = static_cast<DWORD>(table.size());
  auto* q = reinterpret_cast<RGBQUAD*>(h + 1);
  for (std::size_t i = 0; i < table.size(); ++i) q[i] = RGBQUAD{BYTE(table[i].b), BYTE(table[i].g), BYTE(table[i].r), 0};
  std::memcpy(q + table.size(), codes.data(), codes.size());
  return block;
}

TEST(DibRunLength, RunsDeltasAndAbsoluteRunsStayInsideThePicture) {
  const std::vector<Rgb> table{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  // Row 0: a run of 3 ones, then the absolute run 2, 3, 2 (padded) of which
  // only the first pixel fits; the line ends. Row 1: a delta of one pixel,
  // a run of 9 twos that overhangs the 4-pixel row, a delta far outside,
  // a run there, and the end.
  const std::string codes("\x03\x01" "\x00\x03\x02\x03\x02\x00" "\x00\x00"
                          "\x00\x02\x01\x00" "\x09\x02" "\x00\x02\x7F\x7F" "\x05\x01" "\x00\x01",
                          24);
  // The length of 24 is given to the string because the codes contain zero bytes, which would
  // otherwise end it early.
  Block rle(RleDib(4, 3, 8, table, codes));
  Block flat(ExpandRleDib(rle.h));
  ASSERT_NE(flat.h, nullptr);
  EXPECT_EQ(Header(flat.h)->biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(Header(flat.h)->biSizeImage, 12u);
  EXPECT_EQ(Header(flat.h)->biClrUsed, 4u);
  const BYTE* bits = Bits(flat.h);
  // Row 0 is 1 1 1 2. In row 1 the delta leaves pixel 0 untouched and the long run fills the other
  // three without wrapping. Row 2 stays zero, as the run after the far delta is dropped.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bits), 12),
            std::string("\x01\x01\x01\x02\x00\x02\x02\x02\x00\x00\x00\x00", 12));

  // RLE4: a run alternates the nibbles, high first.
  Block rle4(RleDib(5, 1, 4, table, std::string("\x05\x12\x00\x01", 4)));
  Block flat4(ExpandRleDib(rle4.h));
  ASSERT_NE(flat4.h, nullptr);
  // Five pixels of the pair 1, 2 come out as 1 2 1 2 1; the unused low half of the third byte
  // stays 0.
  EXPECT_EQ(Bits(flat4.h)[0], 0x12);
  EXPECT_EQ(Bits(flat4.h)[1], 0x12);
  EXPECT_EQ(Bits(flat4.h)[2], 0x10);

  Block plain(MakeDib(1, 1, 8, table, {{1, 0, 0}}));
  // A DIB that is not run-length coded gives null, not a copy.
  EXPECT_EQ(ExpandRleDib(plain.h), nullptr);
}

TEST(DibBitmaps, ThereAndBackKeepsThePixels) {
  Block dib(MakeDib(3, 2, 24, {}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}}));
  HBITMAP bitmap = DibToBitmap(dib.h, nullptr);
  ASSERT_NE(bitmap, nullptr);
  Block back(BitmapToDib(bitmap, nullptr, 24, BI_RGB));
  ASSERT_NE(back.h, nullptr);
  ASSERT_EQ(GlobalSize(back.h), GlobalSize(dib.h));
  // Three 24-bit pixels are 9 bytes padded to 12, so 24 bytes are compared, padding included.
  EXPECT_EQ(std::memcmp(Bits(back.h), Bits(dib.h), 2 * DibRowBytes(3, 24)), 0);
  Block mono(BitmapToDib(bitmap, nullptr, 1, BI_RGB));
  ASSERT_NE(mono.h, nullptr);
  EXPECT_EQ(DibBitCount(mono.h), 1);
  // Compressed output is not offered and yields null.
  EXPECT_EQ(BitmapToDib(bitmap, nullptr, 8, BI_RLE8), nullptr);
  DeleteObject(bitmap);
}

}  // namespace
