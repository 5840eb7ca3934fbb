/*
 * Checks pixel data byte by byte: row conversion, addressing, mirroring, resampling, palette
 * building and buffered reading. Pictures are filled through their bits, bottom row first and blue
 * first, and are then changed in place or handed on as a memory block to a TPictureHolder. Results
 * in such a block are read 40 bytes in, right behind the header, because 24-bit pictures carry no
 * colour table here. The file tests work in a temporary directory and close each handle they open.
 */
#include "pictures/dib_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pictures/bmp.h"
#include "pictures/octree_palette.h"
#include "pictures/read_ahead.h"
#include "platform/file.h"
#include "platform/gdi/gdi.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<BYTE>;

TEST(RowConverters, ConvertBetweenPixelFormats) {
  // These entries are red first, while the 24-bit rows below are blue first: {0, 0, 250} there is
  // nearly the red of entry 1.
  const PALETTEENTRY entries[] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}, {10, 20, 30, 0}};
  TPalette palette(entries, 4);
  // Five bits become eight by shifting only, so full white 0x7FFF gives 31 * 8 = 248, and the top
  // bit of 0x8000 is ignored. The other way the low three bits are dropped: 0xF8 becomes 31 and
  // 0x07 becomes 0.
  struct Case {
    const char* name;
    // One signature serves the whole table; converters that need no palette are wrapped in lambdas
    // that drop the last argument.
    void (*convert)(BYTE*, const BYTE*, std::size_t, HPALETTE);
    Bytes source;
    std::size_t pixels;
    // A non-zero filling shows what a converter overwrites: an odd last nibble leaves 0x70, not
    // 0x71, while the fourth byte of a 32-bit pixel must keep its 0x77.
    Bytes dest;      // initial destination bytes
    Bytes expected;
  } cases[] = {
      {"555 white and blue", [](BYTE* d, const BYTE* s, std::size_t n, HPALETTE) { Rgb555ToRgb24(d, s, n); },
       {0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x80}, 3, Bytes(9, 0x11), {248, 248, 248, 248, 0, 0, 0, 0, 0}},
      {"to 555", [](BYTE* d, const BYTE* s, std::size_t n, HPALETTE) { Rgb24ToRgb555(d, s, n); },
       {255, 255, 255, 0xF8, 0, 0x07}, 2, Bytes(4, 0x11), {0xFF, 0x7F, 0x1F, 0x00}},
      {"mono threshold", [](BYTE* d, const BYTE* s, std::size_t n, HPALETTE) { Rgb24ToMono(d, s, n); },
       {128, 128, 128, 127, 127, 127, 0, 0, 255}, 3, Bytes(1, 0x11), {0x80}},
      {"mono to 24", [](BYTE* d, const BYTE* s, std::size_t n, HPALETTE) { MonoToRgb24(d, s, n); }, {0x40}, 2,
       Bytes(6, 0x11), {0, 0, 0, 255, 255, 255}},
      {"24 to 32 keeps the fourth byte", [](BYTE* d, const BYTE* s, std::size_t n, HPALETTE) { Rgb24ToRgb32(d, s, n); },
       {1, 2, 3, 4, 5, 6}, 2, Bytes(8, 0x77), {1, 2, 3, 0x77, 4, 5, 6, 0x77}},
      {"32 to 24", [](BYTE* d, const BYTE* s, std::size_t n, HPALETTE) { Rgb32ToRgb24(d, s, n); },
       {1, 2, 3, 4, 5, 6, 7, 8}, 2, Bytes(6, 0), {1, 2, 3, 5, 6, 7}},
      {"8 to 4 clamps at 15", [](BYTE* d, const BYTE* s, std::size_t n, HPALETTE) { Index8ToIndex4(d, s, n); },
       {1, 14, 15, 200, 7}, 5, Bytes(3, 0x11), {0x1E, 0xFF, 0x70}},
      {"24 to 8 nearest", Rgb24ToIndex8, {0, 0, 250, 250, 0, 0, 31, 19, 9}, 3, Bytes(3, 0x11), {1, 2, 3}},
      {"8 to 24", Index8ToRgb24, {3, 1}, 2, Bytes(6, 0), {30, 20, 10, 0, 0, 255}},
      {"24 to 4 nearest", Rgb24ToIndex4, {0, 0, 250, 1, 1, 1, 250, 0, 0}, 3, Bytes(2, 0x11), {0x10, 0x20}},
      {"4 to 24 high nibble first", Index4ToRgb24, {0x21}, 2, Bytes(6, 0), {255, 0, 0, 0, 0, 255}},
  };
  for (Case& c : cases) {
    c.convert(c.dest.data(), c.source.data(), c.pixels, &palette);
    EXPECT_EQ(c.dest, c.expected) << c.name;
  }
}

TEST(DibHelpers, RowLengthsAndDepths) {
  // Rows are rounded up to whole groups of 4 bytes: 3 * 24 bits are 9 bytes, hence 12, and 33
  // single bits need 5 bytes, hence 8.
  EXPECT_EQ(DibRowLength(3, 24), 12u);
  EXPECT_EQ(DibRowLength(33, 1), 8u);
  EXPECT_EQ(DibRowLength(5, 4), 4u);
  // The pairs sit on both sides of each limit. Three colours go straight to 4 bits, and a count of
  // 0 still gets 1 bit.
  const std::pair<std::uint32_t, int> depths[] = {{0, 1}, {2, 1}, {3, 4}, {16, 4}, {17, 8}, {256, 8},
                                                  {257, 16}, {65536, 16}, {65537, 24}};
  for (const auto& [colours, bits] : depths) EXPECT_EQ(BitsForColourCount(colours), bits) << colours;
}

TEST(DibHelpers, PixelAddressCountsRowsFromTheTop) {
  TDib dib(10, 10, 8);
  const BYTE* bits = dib.Bits();
  // Ten 8-bit pixels take a row of 12 bytes, and the top row is stored last, behind nine others.
  EXPECT_EQ(GetDibPixelAddress(dib, 0, 0), bits + 12 * 9);
  EXPECT_EQ(GetDibPixelAddress(dib, 9, 9), bits + 9);
  // Column 10 would fall into the row's two padding bytes, so the check has to be against the
  // width and not the row length.
  EXPECT_EQ(GetDibPixelAddress(dib, 10, 0), nullptr);
  EXPECT_EQ(GetDibPixelAddress(dib, 0, 10), nullptr);
  EXPECT_EQ(GetDibPixelAddress(dib, -1, 0), nullptr);
  TDib four(5, 2, 4);
  // The top row starts at byte 4, and pixel 3 shares byte 3 / 2 = 1 with pixel 2. Picking the
  // nibble is left to the caller.
  EXPECT_EQ(GetDibPixelAddress(four, 3, 0), four.Bits() + 4 + 1);
}

TEST(DibHelpers, InvertedWriting) {
  testsupport::TempDir dir;
  std::vector<BYTE> data(2500);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7);
  const int file = platform::FileOpen(dir.Win("inv.bin"), platform::kOpenWrite | platform::kOpenCreate);
  EXPECT_EQ(WriteInverted(file, data.data(), data.size()), 2500);
  platform::FileClose(file);
  const std::string written = testsupport::ReadFileBytes(dir.Path() / "inv.bin");
  ASSERT_EQ(written.size(), data.size());
  // The buffer is inverted only now, after the write. Had WriteInverted left it inverted, this
  // would turn it back and the comparison would fail.
  InvertBytes(data.data(), data.size());
  EXPECT_EQ(written, std::string(data.begin(), data.end()));
  const int readOnly = platform::FileOpen(dir.Win("inv.bin"), platform::kOpenRead);
  // The handle is open for reading only, so nothing can be written and the count is 0.
  EXPECT_EQ(WriteInverted(readOnly, data.data(), data.size()), 0);
  platform::FileClose(readOnly);
}

TEST(DibTransforms, FlipAndMirror) {
  _TDIB mono(10, 2, 1);
  mono.BitsPtr[0] = 0xC0;  // bottom row: pixels 0 and 1
  mono.BitsPtr[1] = 0x40;  // and pixel 9
  mono.BitsPtr[4] = 0x80;  // top row: pixel 0
  // Ten pixels leave six unused bits in the second byte, so reversing the bytes and their bits is
  // not enough: pixel x has to land on 9 - x.
  ASSERT_EQ(mono.MirrorHorizontal(), kPictureOk);
  EXPECT_EQ(mono.BitsPtr[0], 0x80);  // pixel 0 (was 9)
  EXPECT_EQ(mono.BitsPtr[1], 0xC0);  // pixels 8 and 9 (were 1 and 0)
  EXPECT_EQ(mono.BitsPtr[5], 0x40);
  ASSERT_EQ(mono.FlipVertical(), kPictureOk);
  EXPECT_EQ(mono.BitsPtr[1], 0x40);
  EXPECT_EQ(mono.BitsPtr[5], 0xC0);

  _TDIB four(3, 1, 4);
  four.BitsPtr[0] = 0x12;
  four.BitsPtr[1] = 0x30;
  four.MirrorHorizontal();
  // Pixels 1, 2, 3 become 3, 2, 1, and the unused nibble stays at the end of the row.
  EXPECT_EQ(four.BitsPtr[0], 0x32);
  EXPECT_EQ(four.BitsPtr[1], 0x10);

  _TDIB rgb(2, 3, 24);
  const BYTE row0[] = {1, 2, 3, 4, 5, 6};
  std::memcpy(rgb.BitsPtr, row0, 6);
  rgb.MirrorHorizontal();
  // Whole pixels change places; the blue, green, red order inside each is kept.
  EXPECT_EQ(Bytes(rgb.BitsPtr, rgb.BitsPtr + 6), (Bytes{4, 5, 6, 1, 2, 3}));
  rgb.FlipVertical();
  // Two pixels take a row of 8 bytes, so the bottom row of three moves to byte 16 and the middle
  // one stays.
  EXPECT_EQ(Bytes(rgb.BitsPtr + 16, rgb.BitsPtr + 22), (Bytes{4, 5, 6, 1, 2, 3}));
  EXPECT_EQ(Bytes(rgb.BitsPtr, rgb.BitsPtr + 6), Bytes(6, 0));
}

// Takes the rows without padding and spreads them over the padded rows of the picture: at width 2
// they lie 6 bytes apart in the vector and 8 in the picture.
HGLOBAL Picture24(std::int32_t width, std::int32_t height, const std::vector<BYTE>& bgrRowsBottomUp) {
  _TDIB dib(width, height, 24);
  const std::size_t row = DibRowLength(width, 24);
  for (std::int32_t y = 0; y < height; ++y)
    std::memcpy(dib.BitsPtr + row * y, bgrRowsBottomUp.data() + 3 * width * y, 3 * static_cast<std::size_t>(width));
  // TakeDib gives the block away, so it outlives the local picture.
  return dib.TakeDib();
}

TEST(Resamplers, AreaWeightedMeans) {
  // 2 x 2 of grey levels 0, 100, 200, 255 shrinks to their mean.
  TPictureHolder shrink(Picture24(2, 2, {0, 0, 0, 100, 100, 100, 200, 200, 200, 255, 255, 255}));
  ASSERT_TRUE(shrink.Valid);
  ASSERT_TRUE(ShrinkPicture24(shrink, 1, 1));
  EXPECT_EQ(shrink.Width, 1);
  const BYTE* bits = static_cast<const BYTE*>(GlobalLock(shrink.Source)) + 40;
  EXPECT_EQ(bits[0], 139);  // 138.75 rounded
  GlobalUnlock(shrink.Source);

  // 3 x 1 to 2 x 1: the middle pixel splits half and half.
  TPictureHolder third(Picture24(3, 1, {0, 0, 0, 90, 90, 90, 30, 30, 30}));
  ASSERT_TRUE(ShrinkPicture24(third, 2, 1));
  bits = static_cast<const BYTE*>(GlobalLock(third.Source)) + 40;
  EXPECT_EQ(bits[0], 30);  // (0 + 0.5 × 90) / 1.5
  EXPECT_EQ(bits[3], 50);  // (0.5 × 90 + 30) / 1.5
  GlobalUnlock(third.Source);

  TPictureHolder enlarge(Picture24(1, 1, {10, 20, 30}));
  ASSERT_TRUE(EnlargePicture24(enlarge, 3, 2));
  EXPECT_EQ(enlarge.Header.biWidth, 3);
  bits = static_cast<const BYTE*>(GlobalLock(enlarge.Source)) + 40;
  // Three pixels take a row of 12 bytes, so this is the second row, filled from the single source
  // pixel.
  EXPECT_EQ(Bytes(bits + 12, bits + 21), (Bytes{10, 20, 30, 10, 20, 30, 10, 20, 30}));
  GlobalUnlock(enlarge.Source);

  EXPECT_FALSE(ShrinkPicture24(enlarge, 4, 2)) << "larger";
  EXPECT_FALSE(EnlargePicture24(enlarge, 2, 2)) << "smaller";
  EXPECT_FALSE(ShrinkPicture24(enlarge, 0, 1));
  TPictureHolder eight(_TDIB(2, 2, 8).TakeDib());
  // An 8-bit block leaves the holder invalid, and the resampler refuses such a holder.
  EXPECT_FALSE(eight.Valid);
  EXPECT_FALSE(ShrinkPicture24(eight, 1, 1));
}

std::vector<PALETTEENTRY> Entries(HPALETTE palette) {
  // A null palette gives an empty list.
  std::vector<PALETTEENTRY> e(palette ? palette->GetNumEntries() : 0);
  if (palette) palette->GetPaletteEntries(0, static_cast<UINT>(e.size()), e.data());
  return e;
}

TEST(OctreePalette, KeepsTheColoursOrMergesTheClosest) {
  // Red, a nearly-red and blue: three leaves, or two once the reds merge.
  TDib dib(4, 1, 24);
  const BYTE pixels[] = {0, 0, 255, 0, 0, 255, 0, 0, 253, 255, 0, 0};
  std::memcpy(dib.Bits(), pixels, sizeof pixels);
  std::unique_ptr<TPalette> three(BuildOctreePalette(dib, 16, 8));
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->GetNumEntries(), 3u);
  // With room for two, one pair has to merge. 255 and 253 share their upper six bits, so the reds
  // part only deep in the tree, while blue branches off at the top.
  std::unique_ptr<TPalette> two(BuildOctreePalette(dib, 2, 8));
  ASSERT_NE(two, nullptr);
  const std::vector<PALETTEENTRY> e = Entries(two.get());
  ASSERT_EQ(e.size(), 2u);
  // The order of the entries is not relied on; red is found by its value.
  const bool redFirst = e[0].peRed > 200;
  const PALETTEENTRY red = redFirst ? e[0] : e[1], blue = redFirst ? e[1] : e[0];
  EXPECT_EQ(red.peRed, 254);  // (255 + 255 + 253) / 3
  EXPECT_EQ(red.peBlue, 0);
  EXPECT_EQ(blue.peBlue, 255);

  // 16-bit pixels go through their 5-5-5 components.
  TDib sixteen(2, 1, 16);
  // The words are stored low byte first: 0x7C00 is full red and 0x001F full blue, each 31 * 8 =
  // 248. The sums below hold in whichever order the entries come.
  const BYTE words[] = {0x00, 0x7C, 0x1F, 0x00};
  std::memcpy(sixteen.Bits(), words, sizeof words);
  std::unique_ptr<TPalette> fromWords(BuildOctreePalette(sixteen, 16, 8));
  ASSERT_NE(fromWords, nullptr);
  const std::vector<PALETTEENTRY> w = Entries(fromWords.get());
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].peRed + w[1].peRed, 248);
  EXPECT_EQ(w[0].peBlue + w[1].peBlue, 248);

  // A channel has 8 bits, one for each level, so a depth of 9 is refused.
  EXPECT_EQ(BuildOctreePalette(dib, 16, 9), nullptr);
  EXPECT_EQ(BuildOctreePalette(TDib(2, 2, 8), 16, 8), nullptr);
}

}  // namespace

namespace {

TEST(ReadAhead, GivesTheBytesInOrderUpToTheEndOrTheLimit) {
  testsupport::TempDir dir;
  std::string bytes(20000, '\0');
  // The period 251 does not divide 16,384, so a block read twice or skipped at the refill would
  // break the sequence.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  dir.Write("data.bin", bytes);
  const int file = platform::FileOpen(dir.Win("data.bin"), platform::kOpenRead);
  TReadAhead reader;
  std::size_t count = 0;
  bool inOrder = true;
  // Bytes must come back as 0 to 250 and not as signed values, since anything below zero ends the
  // loop.
  for (int b; (b = ReadAheadByte(reader, file)) >= 0; ++count)
    inOrder = inOrder && b == static_cast<int>(count % 251);
  EXPECT_EQ(count, bytes.size());  // across the refill at 16,384
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(ReadAheadByte(reader, file), -1);

  platform::FileSeek(file, 100, platform::kSeekBegin);
  // The seek moves the file, and Reset makes the reader start afresh there with a limit of 3: it
  // reports the end after byte 102 although the file goes on.
  reader.Reset(3);
  EXPECT_EQ(ReadAheadByte(reader, file), 100);
  EXPECT_EQ(ReadAheadByte(reader, file), 101);
  EXPECT_EQ(ReadAheadByte(reader, file), 102);
  EXPECT_EQ(ReadAheadByte(reader, file), -1);
  platform::FileClose(file);
}

TEST(DibTransforms, PictureOfADeviceBitmap) {
  TBitmap bitmap(3, 2);
  bitmap.Image().setPixel(0, 0, qRgb(10, 20, 30));  // top left
  bitmap.Image().setPixel(2, 1, qRgb(40, 50, 60));  // bottom right
  _TDIB dib(&bitmap, nullptr);
  ASSERT_NE(dib.DibHandle, nullptr);
  EXPECT_EQ(dib.DibPtr->biWidth, 3);
  EXPECT_EQ(dib.DibPtr->biHeight, 2);
  EXPECT_EQ(dib.DibPtr->biBitCount, 32);
  // Bottom-up rows of blue, green, red and a fourth byte.
  EXPECT_EQ(Bytes(dib.BitsPtr + 8, dib.BitsPtr + 11), (Bytes{60, 50, 40}));
  // Three 32-bit pixels take 12 bytes, so the top row begins at byte 12 and its first pixel is the
  // top left one.
  EXPECT_EQ(Bytes(dib.BitsPtr + 12, dib.BitsPtr + 15), (Bytes{30, 20, 10}));
  // The cast selects the constructor that takes a bitmap; a null bitmap yields a picture without a
  // handle.
  _TDIB none(static_cast<HBITMAP>(nullptr), nullptr);
  EXPECT_EQ(none.DibHandle, nullptr);
}

}  // namespace
