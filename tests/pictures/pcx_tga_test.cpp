/*
 * Checks the PCX and Targa readers against files built byte by byte in memory. A header from the
 * format fixtures is joined to hand-made pixel data, written to a temporary directory, loaded, and
 * the resulting DIB rows, colour table and result code are compared. Expected rows are given from
 * the top, while the DIB keeps them bottom up, so Row turns the order round. The error tables
 * change one good header per case, and a failed load must leave no DIB. A last test damages small
 * GIF, PCX and Targa files in bulk and accepts only the listed result codes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pictures/gif.h"
#include "pictures/pcx.h"
#include "pictures/tga.h"
#include "platform/file.h"
#include "tests/pictures/format_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace picturetest;
using testsupport::TempDir;

namespace {

// The directory lives only as long as this call, so whatever a test inspects afterwards has to be
// held by the picture itself.
int LoadBytes(TBitmap_Base& picture, const std::string& bytes, const char* name) {
  TempDir dir;
  dir.Write(name, bytes);
  return picture.Load(dir.Win(name));
}

// The DIB row y (from the top) as bytes.
std::string Row(const TBitmap_Base& p, int y) {
  // The row length includes the padding to four bytes, so expected rows either spell out the
  // padding or are compared through substr. With height 2, row 0 from the top is the second one in
  // storage.
  const std::size_t row = DibRowBytes(p.Width, p.BitsPerPixel);
  return std::string(reinterpret_cast<const char*>(p.BitsPtr) + row * static_cast<std::size_t>(p.Height - 1 - y),
                     DibRowBytes(p.Width, p.BitsPerPixel) < row ? 0 : row);
}

// PCX run of n (up to 63) copies of a byte.
std::string PcxRun(int n, BYTE value) { return {static_cast<char>(0xC0 | n), static_cast<char>(value)}; }

// The marker byte and 256 colours of three bytes make 769 bytes. The three parts run differently,
// entry 10 being 10, 245, 5, so swapped colours or a shifted table would show.
std::string Palette256() {
  std::string p = "\x0C";
  for (int i = 0; i < 256; ++i) p += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};
  return p;
}

// ---- PCX ----

TEST(PcxReader, EightBitPictureTakesThePaletteAfterTheMarker) {
  PcxSpec s;
  s.xmax = 639;
  s.ymax = 479;
  s.bytesPerLine = 640;
  std::string data;
  for (int y = 0; y < 480; ++y) {
    // A run count has six bits and ends at 63, so a line of 640 bytes takes ten full runs and one
    // of 10.
    for (int k = 0; k < 10; ++k) data += PcxRun(63, static_cast<BYTE>(y % 256));
    data += PcxRun(10, 0xC5);  // a literal byte with both top bits set must be a run
  }
  TPCX pcx;
  ASSERT_EQ(LoadBytes(pcx, PcxHeader(s) + data + Palette256(), "a.pcx"), kPictureOk);
  EXPECT_EQ(pcx.Width, 640);
  EXPECT_EQ(pcx.Height, 480);
  EXPECT_EQ(pcx.BitsPerPixel, 8);
  EXPECT_EQ(pcx.ColourCount, 256);
  EXPECT_EQ(static_cast<BYTE>(Row(pcx, 7)[0]), 7);
  EXPECT_EQ(static_cast<BYTE>(Row(pcx, 300)[639]), 0xC5);
  const RGBQUAD e = pcx.ColourTablePtr[10];
  EXPECT_EQ(e.rgbRed, 10);
  EXPECT_EQ(e.rgbGreen, 245);
  EXPECT_EQ(e.rgbBlue, 5);

  std::string noMarker = Palette256();
  // The marker is what identifies the palette; with another byte in its place the load fails,
  // although all pixels are there.
  noMarker[0] = 0;
  TPCX without;
  EXPECT_EQ(LoadBytes(without, PcxHeader(s) + data + noMarker, "b.pcx"), kPictureBadCompression);
  EXPECT_EQ(without.DibHandle, nullptr);
}

TEST(PcxReader, PlanesMakeTheColourIndex) {
  // 1 bit, 4 planes, 10 pixels: pixel 0 only in plane 2, pixel 9 in every plane.
  PcxSpec s;
  s.bits = 1;
  s.planes = 4;
  s.xmax = 9;
  s.ymax = 0;
  s.bytesPerLine = 2;
  // With 16 colours the palette sits in the header, so no block follows the pixels. Entry 4 is 64,
  // 0, 251.
  for (int i = 0; i < 16; ++i) s.palette16 += {static_cast<char>(i * 16), 0, static_cast<char>(255 - i)};
  const std::string planes = std::string("\x00\x40", 2) + std::string("\x00\x40", 2) + std::string("\x80\x40", 2) +
                             std::string("\x00\x40", 2);
  TPCX pcx;
  ASSERT_EQ(LoadBytes(pcx, PcxHeader(s) + planes, "p.pcx"), kPictureOk);
  EXPECT_EQ(pcx.BitsPerPixel, 4);
  EXPECT_EQ(pcx.ColourCount, 16);
  const std::string row = Row(pcx, 0);
  // Plane k supplies bit k of the index, so a bit in plane 2 alone means index 4. Two pixels share
  // a byte, and the first takes the high half.
  EXPECT_EQ(static_cast<BYTE>(row[0]), 0x40);  // index 4, then 0
  // Pixel 9 is bit 0x40 in the second byte of each plane. All four planes have it set, giving 15
  // in the low half of byte 4.
  EXPECT_EQ(static_cast<BYTE>(row[4]), 0x0F);  // pixel 9: index 15
  EXPECT_EQ(pcx.ColourTablePtr[4].rgbRed, 64);
  EXPECT_EQ(pcx.ColourTablePtr[4].rgbBlue, 251);
}

TEST(PcxReader, DepthsAndTheirLayout) {
  struct Case {
    const char* what;
    BYTE bits, planes;
    std::uint16_t bytesPerLine;
    std::string data;
    int depth;
    std::string firstRow;
  } cases[] = {
      {"1 bit: black and white", 1, 1, 2, std::string("\xA5\x0F\x00\x00", 4), 1, std::string("\xA5\x0F\x00\x00", 4)},
      {"4 bits in one plane", 4, 1, 2, std::string("\x12\x30\x45\x60", 4), 4, std::string("\x12\x30\x00\x00", 4)},
      {"24 bits: red, green and blue planes", 8, 3, 3, "\x01\x02\x03" "\x11\x12\x13" "\x21\x22\x23" + std::string(9, 'x'),
       24, "\x21\x11\x01\x22\x12\x02\x23\x13\x03" + std::string(3, '\0')},
      {"line longer than the row: the rest dropped", 8, 1, 6, "\x01\x02\x03\x04\x05\x06" + std::string(6, '\0'), 8,
       std::string("\x01\x02\x03\x04", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PcxSpec s;
    s.bits = c.bits;
    s.planes = c.planes;
    s.xmin = 5;
    // The width is xmax - xmin + 1, and with xmin at 5 a reader that ignored xmin would fail. The
    // cases come to 12, 3, 3 and 4 pixels.
    s.xmax = c.bits == 1 ? 16 : c.bits == 4 ? 7 : c.planes == 3 ? 7 : 8;
    s.ymax = 1;
    s.bytesPerLine = c.bytesPerLine;
    std::string bytes = PcxHeader(s) + c.data;
    // Only the 8-bit case needs the block of 256 colours after the pixels.
    if (c.depth == 8) bytes += Palette256();
    TPCX pcx;
    ASSERT_EQ(LoadBytes(pcx, bytes, "d.pcx"), kPictureOk);
    EXPECT_EQ(pcx.BitsPerPixel, c.depth);
    // The expected row is four-byte aligned whatever bytesPerLine says. In the 24-bit case the
    // first pixel gathers the first byte of each plane, turned round to blue 0x21, green 0x11, red
    // 0x01.
    EXPECT_EQ(Row(pcx, 0), c.firstRow);
    if (c.depth == 1) {
      EXPECT_EQ(pcx.ColourTablePtr[0].rgbRed, 0);
      EXPECT_EQ(pcx.ColourTablePtr[1].rgbGreen, 255);
    }
  }
}

TEST(PcxReader, RunsGoOnIntoTheNextLineUnlessCut) {
  // 8 bytes a line, two lines; a run of 10 starts 4 bytes before the end.
  PcxSpec s;
  s.xmax = 7;
  s.ymax = 1;
  s.bytesPerLine = 8;
  // Four literal bytes and four of the run complete the first line. The other six run bytes either
  // open the second line, before 5 and 6, or are dropped, so that 5 and 6 come first.
  const std::string bytes = PcxHeader(s) + "\x01\x02\x03\x04" + PcxRun(10, 9) + "\x05\x06" + Palette256();
  TempDir dir;
  dir.Write("r.pcx", bytes);
  struct Case {
    const char* options;
    std::string second;
  } cases[] = {
      {"", std::string(6, '\x09') + "\x05\x06"},
      // The rest of the line comes from the bytes that follow.
      {"trunc", "\x05\x06"},
      {"TRUNC,x", "\x05\x06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // The file is opened here, not through Load, because the options are passed to LoadFromFile.
    // The caller keeps the handle and closes it.
    const int file = platform::FileOpen(dir.Win("r.pcx"), platform::kOpenRead);
    ASSERT_GE(file, 0);
    TPCX pcx;
    EXPECT_EQ(pcx.LoadFromFile(file, c.options), kPictureOk);
    platform::FileClose(file);
    EXPECT_EQ(Row(pcx, 0), std::string("\x01\x02\x03\x04\x09\x09\x09\x09", 8));
    // Without "trunc" what the cut run leaves open the end of the file fills.
    EXPECT_EQ(Row(pcx, 1).substr(0, c.second.size()), c.second);
  }
}

TEST(PcxReader, AStoredLengthFindsThePaletteInsideAContainer) {
  PcxSpec s;
  s.xmax = 1;
  s.ymax = 0;
  s.bytesPerLine = 2;
  const std::string pcx = PcxHeader(s) + "\x07\x08" + Palette256();
  TempDir dir;
  // The 800 trailing bytes equal the palette marker and outnumber the 769 bytes of a palette
  // block. A reader counting back from the real end of the file would therefore find a marker and
  // take a table full of 12s.
  dir.Write("c.bin", "vorne" + pcx + std::string(800, '\x0C'));
  const int file = platform::FileOpen(dir.Win("c.bin"), platform::kOpenRead);
  ASSERT_GE(file, 0);
  TPCX reader;
  // The picture starts after the five letters, and both values are needed: the offset for the
  // header, and offset plus length for the place where the palette ends.
  reader.FileOffset = 5;
  reader.StoredLength = static_cast<std::int64_t>(pcx.size());
  EXPECT_EQ(reader.LoadFromFile(file, {}), kPictureOk);
  EXPECT_EQ(reader.ColourTablePtr[200].rgbRed, 200);
  platform::FileClose(file);
}

TEST(PcxReader, BadHeadersAndCutFiles) {
  PcxSpec good;
  good.xmax = 3;
  good.ymax = 2;
  good.bytesPerLine = 4;
  const std::string data = std::string(12, '\x01') + Palette256();
  // Each case gets a fresh copy of the good header with its own change, so no case affects another
  // and the result code can be traced to that change.
  auto with = [&](auto change) {
    PcxSpec s = good;
    change(s);
    return PcxHeader(s) + data;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      {"empty file", "", kPictureWrongFormat},
      {"manufacturer not 10", with([](PcxSpec& s) { s.manufacturer = 11; }), kPictureWrongFormat},
      {"header cut short", PcxHeader(good).substr(0, 40), kPictureReadError},
      {"version 4", with([](PcxSpec& s) { s.version = 4; }), kPictureBadPlanes},
      {"version 6", with([](PcxSpec& s) { s.version = 6; }), kPictureBadPlanes},
      {"version 0", with([](PcxSpec& s) { s.version = 0; }), kPictureOk},
      {"encoding 0", with([](PcxSpec& s) { s.encoding = 0; }), kPictureBadDepth},
      {"2 bits", with([](PcxSpec& s) { s.bits = 2; }), kPictureBadLayout},
      {"8 bits, 2 planes", with([](PcxSpec& s) { s.planes = 2; }), kPictureBadLayout},
      {"xmax below xmin", with([](PcxSpec& s) { s.xmin = 5; }), kPictureNoSize},
      {"ymax below ymin", with([](PcxSpec& s) { s.ymin = 3; }), kPictureNoSize},
      {"palette cut off", PcxHeader(good) + data.substr(0, 500), kPictureBadCompression},
      {"far more rows than the file holds", with([](PcxSpec& s) { s.xmax = s.ymax = 30000, s.bytesPerLine = 30000; }),
       kPictureReadError},
      {"bytes per line shorter than the row", with([](PcxSpec& s) { s.bytesPerLine = 1; }), kPictureOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPCX pcx;
    // The reader is new for each case, so a null handle after a failure is not just left over from
    // an earlier round.
    EXPECT_EQ(LoadBytes(pcx, c.bytes, "x.pcx"), c.result);
    if (c.result != kPictureOk) {
      EXPECT_EQ(pcx.DibHandle, nullptr);
    }
  }
}

TEST(PcxReader, ACutOffFileFillsItsRowsWithTheEndOfFileRun) {
  // 24 bits: the cut leaves the rest of the planes as 0xFF.
  PcxSpec s;
  s.bits = 8;
  s.planes = 3;
  s.xmax = 9;
  s.ymax = 4;
  s.bytesPerLine = 10;
  // The data end inside the first line: red is complete, green stops after 4 of its 10 bytes and
  // blue has none.
  const std::string bytes = PcxHeader(s) + PcxRun(10, 0x10) + PcxRun(4, 0x20);
  TPCX pcx;
  ASSERT_EQ(LoadBytes(pcx, bytes, "t.pcx"), kPictureOk);
  const std::string top = Row(pcx, 0);
  EXPECT_EQ(top.substr(0, 3), "\xFF\x20\x10");   // blue from the end, green 0x20, red 0x10
  // Offset 15 is pixel 5, the second one beyond the end of the green bytes; only its red part
  // comes from the file.
  EXPECT_EQ(top.substr(15, 3), "\xFF\xFF\x10");  // green ran out after 4 pixels
  EXPECT_EQ(Row(pcx, 4).substr(0, 30), std::string(30, '\xFF'));
}

// ---- Targa ----

TEST(TgaReader, TrueColourDepthsAndOrigins) {
  // 2 x 2 pixels: file rows A then B.
  struct Case {
    const char* what;
    // Descriptor bit 0x20 means that the first file row is the top one. Without it the first file
    // row is the bottom one, so the expected rows change places.
    BYTE type, depth, descriptor;
    std::string data;
    std::string top, bottom;  // DIB rows, 24-bit blue, green, red
  } cases[] = {
      {"24 bits, bottom-left", 2, 24, 0, "\x01\x02\x03\x04\x05\x06" "\x11\x12\x13\x14\x15\x16",
       "\x11\x12\x13\x14\x15\x16", "\x01\x02\x03\x04\x05\x06"},
      {"24 bits, top-left", 2, 24, 0x20, "\x01\x02\x03\x04\x05\x06" "\x11\x12\x13\x14\x15\x16",
       "\x01\x02\x03\x04\x05\x06", "\x11\x12\x13\x14\x15\x16"},
      {"32 bits drop the fourth byte", 2, 32, 0x28, std::string("\x01\x02\x03\xFF\x04\x05\x06\x80" "\x11\x12\x13\x00\x14\x15\x16\x01", 16),
       "\x01\x02\x03\x04\x05\x06", "\x11\x12\x13\x14\x15\x16"},
      {"16 bits: 5-5-5, each part times 8", 2, 16, 0x20, std::string("\xFF\x7F\x1F\x00\x00\x7C\xE0\x83", 8),
       std::string("\xF8\xF8\xF8\xF8\x00\x00", 6), std::string("\x00\x00\xF8\x00\xF8\x00", 6)},
      {"run-length 16 bits, top-left", 10, 16, 0x20, std::string("\x81\xFF\x7F\x01\x00\x7C\xE0\x83", 8),
       "\xF8\xF8\xF8\xF8\xF8\xF8", std::string("\x00\x00\xF8\x00\xF8\x00", 6)},
      {"run-length 24 bits across the row end", 10, 24, 0x20, std::string("\x82\x01\x02\x03\x00\x11\x12\x13", 8),
       "\x01\x02\x03\x01\x02\x03", "\x01\x02\x03\x11\x12\x13"},
      {"run-length 32 bits, bottom-left", 10, 32, 0, "\x83\x01\x02\x03\x04", "\x01\x02\x03\x01\x02\x03",
       "\x01\x02\x03\x01\x02\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TgaSpec t;
    t.type = c.type;
    t.depth = c.depth;
    t.descriptor = c.descriptor;
    t.width = 2;
    t.height = 2;
    // Three identification bytes stand between header and pixels; if they were not skipped, "abc"
    // would show up as the first pixel.
    t.idLength = 3;
    TTGA tga;
    ASSERT_EQ(LoadBytes(tga, TgaHeader(t) + "abc" + c.data, "t.tga"), kPictureOk);
    // Source depths of 16, 24 and 32 bits all end up as 24-bit DIBs without a colour table.
    EXPECT_EQ(tga.BitsPerPixel, 24);
    EXPECT_EQ(tga.ColourCount, 0);
    // Two pixels are 6 bytes, and substr leaves out the two padding bytes. For 16 bits, the bytes
    // FF 7F form 0x7FFF, three parts of 31, and 31 * 8 = 0xF8; E0 83 is pure green, its top bit
    // having no effect.
    EXPECT_EQ(Row(tga, 0).substr(0, 6), c.top);
    EXPECT_EQ(Row(tga, 1).substr(0, 6), c.bottom);
  }
}

TEST(TgaReader, ColourMappedAndGreyPictures) {
  struct Case {
    const char* what;
    BYTE type, descriptor;
    std::string data;
    std::string top;
  } cases[] = {
      {"type 1", 1, 0, "\x05\x06\x07\x08", "\x07\x08"},
      {"type 9 with top-left origin fills from the top", 9, 0x20, "\x01\x05\x06\x81\x07", "\x05\x06"},
      {"type 3 grey", 3, 0x20, "\x10\x20\x30\x40", "\x10\x20"},
      {"type 11 grey, run-length", 11, 0, "\x83\x44", "\x44\x44"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TgaSpec t;
    t.type = c.type;
    t.depth = 8;
    t.descriptor = c.descriptor;
    t.width = 2;
    t.height = 2;
    std::string map;
    if (c.type == 1 || c.type == 9) {
      // Entries 250 to 259: those past 255 are read past, not stored.
      t.mapType = 1;
      t.firstIndex = 250;
      t.mapLength = 10;
      t.entrySize = 24;
      // Map entries are stored blue, green, red. All 30 bytes have to be consumed, even those of
      // the entries that are not kept, or the pixels would start in the wrong place.
      for (int i = 0; i < 10; ++i) map += {static_cast<char>(i), static_cast<char>(10 + i), static_cast<char>(20 + i)};
    }
    TTGA tga;
    ASSERT_EQ(LoadBytes(tga, TgaHeader(t) + map + c.data, "m.tga"), kPictureOk);
    EXPECT_EQ(tga.BitsPerPixel, 8);
    EXPECT_EQ(tga.ColourCount, 256);
    EXPECT_EQ(Row(tga, 0).substr(0, 2), c.top);
    if (c.type == 1 || c.type == 9) {
      // Entries below firstIndex stay 0. Index 252 is the third entry of the map, i = 2, hence 2,
      // 12, 22.
      EXPECT_EQ(tga.ColourTablePtr[249].rgbBlue, 0);
      EXPECT_EQ(tga.ColourTablePtr[252].rgbBlue, 2);
      EXPECT_EQ(tga.ColourTablePtr[252].rgbGreen, 12);
      EXPECT_EQ(tga.ColourTablePtr[252].rgbRed, 22);
    } else {
      // Grey pictures carry no map; their table is a ramp in which entry i has level i.
      EXPECT_EQ(tga.ColourTablePtr[77].rgbGreen, 77);
    }
  }
}

TEST(TgaReader, BadHeadersAndCutFiles) {
  TgaSpec good;
  good.width = 4;
  good.height = 3;
  // 4 x 3 pixels of three bytes are exactly 36, so cutting a single byte already makes the picture
  // incomplete.
  const std::string pixels(36, '\x01');
  // Unlike its PCX counterpart this takes the data as well, because several cases need a good
  // header with other bytes behind it.
  auto with = [&](auto change, const std::string& data) {
    TgaSpec t = good;
    change(t);
    return TgaHeader(t) + data;
  };
  auto same = [](TgaSpec&) {};
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      {"good", with(same, pixels), kPictureOk},
      {"empty file", "", kPictureReadError},
      {"header cut short", TgaHeader(good).substr(0, 10), kPictureReadError},
      {"type 1 with 16-bit map entries", with([](TgaSpec& t) { t.type = 1, t.depth = 8, t.entrySize = 16; }, pixels),
       kPictureBadLayout},
      {"type 1 with depth 16", with([](TgaSpec& t) { t.type = 1, t.depth = 16, t.entrySize = 24; }, pixels),
       kPictureBadPlanes},
      {"type 2 with depth 8", with([](TgaSpec& t) { t.depth = 8; }, pixels), kPictureBadPlanes},
      {"type 3 with depth 24", with([](TgaSpec& t) { t.type = 3; }, pixels), kPictureBadPlanes},
      {"type 32", with([](TgaSpec& t) { t.type = 32; }, pixels), kPictureBadDepth},
      {"type 0", with([](TgaSpec& t) { t.type = 0; }, pixels), kPictureBadDepth},
      {"width 0", with([](TgaSpec& t) { t.width = 0; }, pixels), kPictureNoSize},
      {"height 0", with([](TgaSpec& t) { t.height = 0; }, pixels), kPictureNoSize},
      {"raw pixels cut off", with(same, pixels.substr(0, 35)), kPictureReadError},
      {"identification past the end", with([](TgaSpec& t) { t.idLength = 200; }, pixels), kPictureReadError},
      {"colour map past the end",
       with([](TgaSpec& t) { t.type = 1, t.depth = 8, t.entrySize = 24, t.mapType = 1, t.mapLength = 256; },
            std::string(100, '\0')),
       kPictureReadError},
      {"huge picture in a small file", with([](TgaSpec& t) { t.width = t.height = 30000; }, pixels),
       kPictureReadError},
      {"run-length data cut in a packet", with([](TgaSpec& t) { t.type = 10; }, "\x8B\x01\x02"), kPictureReadError},
      {"run-length data end early", with([](TgaSpec& t) { t.type = 10; }, "\x85\x01\x02\x03\x81\x01\x02\x03"),
       kPictureReadError},
      {"run-length packets past the last row", with([](TgaSpec& t) { t.type = 10; }, "\xFF\x01\x02\x03"),
       kPictureOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTGA tga;
    // Three run-length cases mark the limits for 12 pixels: 0x8B announces 12 copies but has two
    // of the three colour bytes, 0x85 and 0x81 yield only 6 + 2 = 8 pixels, and 0xFF yields 128,
    // of which the surplus is dropped without an error.
    EXPECT_EQ(LoadBytes(tga, c.bytes, "x.tga"), c.result);
    if (c.result != kPictureOk) {
      EXPECT_EQ(tga.DibHandle, nullptr);
    }
  }
}

}  // namespace

namespace {

// Every byte of small good files set to other values, and every cut of
// them: a known result code each time, never a crash.
TEST(DamagedPictures, CorruptedAndCutFilesGiveKnownCodes) {
  PcxSpec pcx;
  pcx.bits = 1;
  pcx.planes = 4;
  pcx.xmax = 12;
  pcx.ymax = 2;
  // Two bytes for each of four planes and three rows need 24 bytes. The data expand to 5 + 3 + 20
  // = 28, so the undamaged file already has a run reaching past the picture.
  pcx.bytesPerLine = 2;
  TgaSpec mapped;
  mapped.type = 9;
  mapped.depth = 8;
  mapped.mapType = 1;
  // Three map entries of three bytes are the nine bytes placed after the header. The packets then
  // give 2 + 1 + 4 = 7 pixels for a picture of 6, so the last run overhangs.
  mapped.mapLength = 3;
  mapped.entrySize = 24;
  mapped.width = 3;
  mapped.height = 2;
  TgaSpec rle;
  rle.type = 10;
  rle.depth = 16;
  rle.width = 3;
  rle.height = 2;
  rle.descriptor = 0x20;
  GifImage image;
  image.width = 3;
  image.height = 2;
  image.interlaced = true;
  image.indices = {1, 2, 3, 3, 2, 1};
  image.before = GraphicControl(1, 5, 2);
  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
  } cases[] = {
      {"GIF", BuildGif(4, 3, Greys(4), {image}), "d.gif"},
      {"PCX of four planes", PcxHeader(pcx) + PcxRun(5, 0x81) + "\x01\x02\x03" + PcxRun(20, 0xF0), "d.pcx"},
      {"Targa, mapped and run-length", TgaHeader(mapped) + std::string(9, '\x05') + "\x81\x01\x00\x02\x83\x01", "d.tga"},
      {"Targa, 16 bits run-length", TgaHeader(rle) + "\x82\x12\x34\x02\x01\x02\x03\x04\x05\x06", "e.tga"},
  };
  // A result code that a reader newly returns has to be added here, or the test will report it as
  // unknown.
  const int known[] = {kPictureOk, kPictureNoMemory, kPictureWrongFormat, kPictureNoSize, kPictureReadError,
                       kPictureBadPlanes, kPictureBadDepth, kPictureBadLayout, kPictureBadCompression,
                       kPictureBadIndex, kPictureDamagedData, kPictureOutsideScreen, kPictureNoImage};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> variants;
    // The cuts run from the empty file to one byte short of the whole. With three altered values
    // for each byte, a file of N bytes gives 4 * N variants.
    for (std::size_t n = 0; n < c.bytes.size(); ++n) variants.push_back(c.bytes.substr(0, n));
    for (std::size_t at = 0; at < c.bytes.size(); ++at)
      for (BYTE value : {BYTE{0}, BYTE{0xFF}, static_cast<BYTE>(c.bytes[at] ^ 0x55)}) {
        std::string v = c.bytes;
        v[at] = static_cast<char>(value);
        variants.push_back(v);
      }
    for (const std::string& v : variants) {
      dir.Write(c.name, v);
      std::unique_ptr<TBitmap_Base> reader;
      // Index 2 of a name such as "d.gif" is the first letter of the extension, so names in the
      // table must keep one letter before the dot.
      if (c.name[2] == 'g') reader = std::make_unique<TGIF>();
      else if (c.name[2] == 'p') reader = std::make_unique<TPCX>();
      else reader = std::make_unique<TTGA>();
      const int result = reader->Load(dir.Win(c.name));
      EXPECT_NE(std::find(std::begin(known), std::end(known), result), std::end(known)) << result;
      // A DIB must exist exactly when the load reports success: no leftovers after an error and no
      // success without a picture.
      EXPECT_EQ(result == kPictureOk, reader->DibHandle != nullptr);
    }
  }
}

}  // namespace
