/*
 * Checks the TIFF reader TTIF against libtiff and against files put together byte by byte. For
 * valid pictures WriteTiff makes the file, TTIF loads it, and its DIB is compared with libtiff's
 * pixels or with values worked out by hand. Layouts the reader refuses, broken headers, bad strips
 * and damaged files are checked mainly by the result code of the load. The files live in a
 * temporary directory and are overwritten from case to case, while each load gets a fresh TTIF.
 */
#include "pictures/tiff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pictures/picture_fixtures.h"
#include "tests/pictures/tiff_fixtures.h"
#include "tests/support/temp_dir.h"

using picturetest::DibToRgb;
using picturetest::Le16;
using picturetest::Le32;
using picturetest::TiffRgb;
using picturetest::TiffSpec;
using picturetest::WriteTiff;
using testsupport::TempDir;

namespace {

// Brings the DIB into the same form as TiffRgb, RGB triples with the top row first, so that the
// two vectors can be compared directly.
std::vector<BYTE> OurRgb(TTIF& tif, int& width, int& height) {
  return DibToRgb(reinterpret_cast<const BYTE*>(tif.DibPtr), static_cast<std::size_t>(tif.DibSize), width, height);
}

// A 16-entry palette with 16-bit components.
std::vector<std::uint16_t> ColourMap(int entries) {
  // Reds, then greens, then blues, as TiffSpec wants them. Entry 5 of 16 is red 20795, green 40595
  // and blue 64250, whose high bytes are 81, 158 and 250. Values above 255 matter: libtiff takes a
  // map without them for an 8-bit one and would not scale it down.
  std::vector<std::uint16_t> map(3 * entries);
  for (int i = 0; i < entries; ++i) {
    map[i] = static_cast<std::uint16_t>((i * 4099 + 300) & 0xFFFF);
    map[entries + i] = static_cast<std::uint16_t>((i * 7919 + 1000) & 0xFFFF);
    map[2 * entries + i] = static_cast<std::uint16_t>(65535 - i * 257);
  }
  return map;
}

TEST(TiffReader, DecodesWhatLibtiffWritesToTheSamePixels) {
  struct Case {
    const char* name;
    int bits, samples, photometric, compression, predictor;
    bool bigEndian;
    int rowsPerStrip;
  };
  // The strip heights mostly do not divide the 29 rows, so the last strip is short: 3 rows per
  // strip give nine full strips and one of 2 rows. 0 leaves the height to libtiff.
  const Case cases[] = {
      {"bilevel none", 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 1, false, 0},
      {"bilevel white-is-zero packbits", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS, 1, true, 2},
      {"grey 4 lzw", 4, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 1, false, 0},
      {"grey 8 none big-endian", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 1, true, 0},
      {"grey 8 white-is-zero lzw", 8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 1, false, 3},
      {"grey 8 lzw predictor", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 2, true, 4},
      {"grey 8 packbits", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 1, false, 1},
      {"palette 4 none", 4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 1, false, 0},
      {"palette 8 lzw big-endian", 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_LZW, 1, true, 5},
      {"rgb none", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, 1, false, 0},
      {"rgb lzw predictor", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 2, false, 3},
      {"rgb lzw predictor big-endian", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 2, true, 0},
      {"rgb packbits big-endian", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, 1, true, 7},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffSpec spec;
    // Wide and long enough for LZW to widen its codes past 9 and 10 bits.
    spec.width = 77;
    // The odd width also leaves unused bits at the row ends: 77 pixels of 4 bits fill 38 bytes and
    // half of the next.
    spec.height = 29;
    spec.bits = c.bits;
    spec.samples = c.samples;
    spec.photometric = c.photometric;
    spec.compression = c.compression;
    spec.predictor = c.predictor;
    spec.bigEndian = c.bigEndian;
    spec.rowsPerStrip = c.rowsPerStrip;
    // The map must have one entry for each value a pixel can take, 16 or 256 here, since libtiff
    // copies that many.
    if (c.photometric == PHOTOMETRIC_PALETTE) spec.colourMap = ColourMap(1 << c.bits);
    const std::string path = (dir.Path() / "bild.tif").string();
    ASSERT_TRUE(WriteTiff(path, spec));
    int rw = 0, rh = 0, w = 0, h = 0;
    const std::vector<std::uint8_t> expected = TiffRgb(path, rw, rh);
    // An empty result means libtiff could not decode its own file; without this stop the
    // comparison would have nothing to compare with.
    ASSERT_FALSE(expected.empty());

    TTIF tif;
    ASSERT_EQ(tif.Load(dir.Win("bild.tif")), kPictureOk);
    // Grey and palette pictures keep the depth of the file in the DIB; three samples of 8 bits
    // become 24.
    EXPECT_EQ(tif.DibPtr->biBitCount, c.samples == 3 ? 24 : c.bits);
    const std::vector<BYTE> got = OurRgb(tif, w, h);
    EXPECT_EQ(w, rw);
    EXPECT_EQ(h, rh);
    // Compared inside EXPECT_TRUE so that a failure does not print the 77 * 29 * 3 = 6699 bytes.
    EXPECT_TRUE(got == expected);
  }
}

TEST(TiffReader, PixelValuesOfTheTypicalPictures) {
  TempDir dir;
  const std::string path = (dir.Path() / "a.tif").string();
  {
    // Grey with white as zero: pixel 0 is white.
    TiffSpec s;
    s.width = 2, s.height = 1, s.photometric = PHOTOMETRIC_MINISWHITE, s.pixels = {0, 255};
    ASSERT_TRUE(WriteTiff(path, s));
    TTIF tif;
    ASSERT_EQ(tif.Load(dir.Win("a.tif")), kPictureOk);
    // Looked up through the colour table, so the test holds whether the reader inverts the pixels
    // or the table.
    const RGBQUAD first = tif.ColourTablePtr[tif.BitsPtr[0]];
    const RGBQUAD second = tif.ColourTablePtr[tif.BitsPtr[1]];
    EXPECT_EQ(first.rgbRed + first.rgbGreen + first.rgbBlue, 3 * 255);
    EXPECT_EQ(second.rgbRed + second.rgbGreen + second.rgbBlue, 0);
  }
  {
    // A 4-bit palette entry is the high byte of each 16-bit component.
    TiffSpec s;
    // The single pixel sits in the high four bits of its byte; the low four are padding.
    s.width = 1, s.height = 1, s.bits = 4, s.photometric = PHOTOMETRIC_PALETTE, s.pixels = {0x50};
    s.colourMap = ColourMap(16);
    ASSERT_TRUE(WriteTiff(path, s));
    TTIF tif;
    ASSERT_EQ(tif.Load(dir.Win("a.tif")), kPictureOk);
    EXPECT_EQ(tif.BitsPtr[0] >> 4, 5);
    EXPECT_EQ(tif.ColourTablePtr[5].rgbRed, s.colourMap[5] >> 8);
    EXPECT_EQ(tif.ColourTablePtr[5].rgbGreen, s.colourMap[16 + 5] >> 8);
    EXPECT_EQ(tif.ColourTablePtr[5].rgbBlue, s.colourMap[32 + 5] >> 8);
  }
  {
    // Horizontal prediction: the second pixel (11, 6, 4) is stored as 1, 1, 1;
    // the DIB holds it blue first.
    TiffSpec s;
    s.width = 2, s.height = 1, s.samples = 3, s.photometric = PHOTOMETRIC_RGB, s.compression = COMPRESSION_LZW;
    // The pixels are given undifferenced; libtiff takes the differences while writing, and the
    // reader has to add them up again.
    s.predictor = 2, s.pixels = {10, 5, 3, 11, 6, 4};
    ASSERT_TRUE(WriteTiff(path, s));
    TTIF tif;
    ASSERT_EQ(tif.Load(dir.Win("a.tif")), kPictureOk);
    EXPECT_EQ(std::vector<BYTE>(tif.BitsPtr, tif.BitsPtr + 6), (std::vector<BYTE>{3, 5, 10, 4, 6, 11}));
  }
}

TEST(TiffReader, ResolutionGivesPixelsPerMetre) {
  struct Case {
    bool bigEndian;
    float x, y;
    int unit;
    LONG ppmX, ppmY;
  };
  // 300 per inch is 300 / 0.0254 = 11811.02 per metre. 72 gives 2834.6 and is expected as 2834, so
  // the fraction is cut off, not rounded; that case also shows that a missing unit counts as
  // inches. Per centimetre the factor is 100, and unequal axes stay apart.
  const Case cases[] = {
      {true, 300, 300, RESUNIT_INCH, 11811, 11811},
      {false, 72, 72, RESUNIT_NONE, 2834, 2834},
      {false, 100, 50, RESUNIT_CENTIMETER, 10000, 5000},
      {false, 0, 0, 0, 2953, 2953},  // no resolution tags
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    TiffSpec s;
    s.bigEndian = c.bigEndian, s.xResolution = c.x, s.yResolution = c.y, s.resolutionUnit = c.unit;
    ASSERT_TRUE(WriteTiff((dir.Path() / "r.tif").string(), s));
    TTIF tif;
    ASSERT_EQ(tif.Load(dir.Win("r.tif")), kPictureOk);
    EXPECT_EQ(tif.DibPtr->biXPelsPerMeter, c.ppmX);
    EXPECT_EQ(tif.DibPtr->biYPelsPerMeter, c.ppmY);
  }
}

TEST(TiffReader, RefusesWhatItDoesNotDecode) {
  struct Case {
    const char* name;
    TiffSpec spec;
    int result;
  };
  // Starts each case from a 20 x 20 grey picture and lets the case change it. 20 is no multiple of
  // 16, so the tiled case has four tiles, three of them partly padding.
  auto spec = [](auto change) {
    TiffSpec s;
    s.width = 20, s.height = 20;
    change(s);
    return s;
  };
  // These are valid files that libtiff itself writes, so its build needs the JPEG and fax codecs.
  // The JPEG strips have 16 rows because libtiff wants a multiple of the 8-row block. An
  // unsuitable grey depth gives kPictureBadIndex, the other layouts kPictureNotSupported.
  const Case cases[] = {
      {"group 4", spec([](TiffSpec& s) { s.bits = 1, s.photometric = PHOTOMETRIC_MINISWHITE, s.compression = COMPRESSION_CCITTFAX4; }), kPictureNotSupported},
      {"jpeg", spec([](TiffSpec& s) { s.samples = 3, s.photometric = PHOTOMETRIC_RGB, s.compression = COMPRESSION_JPEG, s.rowsPerStrip = 16; }), kPictureNotSupported},
      {"tiled", spec([](TiffSpec& s) { s.tiled = true; }), kPictureNotSupported},
      {"planes", spec([](TiffSpec& s) { s.samples = 3, s.photometric = PHOTOMETRIC_RGB, s.planar = PLANARCONFIG_SEPARATE; }), kPictureNotSupported},
      {"alpha", spec([](TiffSpec& s) { s.samples = 3, s.photometric = PHOTOMETRIC_RGB, s.extraSamples = 1; }), kPictureNotSupported},
      {"cmyk", spec([](TiffSpec& s) { s.samples = 4, s.photometric = PHOTOMETRIC_SEPARATED; }), kPictureNotSupported},
      {"16-bit grey", spec([](TiffSpec& s) { s.bits = 16; }), kPictureBadIndex},
      {"2-bit grey", spec([](TiffSpec& s) { s.bits = 2; }), kPictureBadIndex},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteTiff((dir.Path() / "x.tif").string(), c.spec));
    TTIF tif;
    EXPECT_EQ(tif.Load(dir.Win("x.tif")), c.result);
    // A refused picture must leave no DIB behind.
    EXPECT_EQ(tif.DibHandle, nullptr);
  }
}

// A little-endian file of one directory with the given entries.
std::string HandMadeTiff(const std::vector<std::string>& entries, const std::string& tail = {}) {
  // One string may hold several entries joined together, so the entry count comes from the byte
  // length, 12 bytes each. The entries stay in the caller's order. The tail starts at 8 + 2 + 12 *
  // entries + 4, which callers need for offsets into it.
  std::string all;
  for (const std::string& e : entries) all += e;
  return "II" + Le16(42) + Le32(8) + Le16(static_cast<std::uint16_t>(all.size() / 12)) + all + Le32(0) + tail;
}

// Type 3 is a 16-bit and type 4 a 32-bit number. Writing four bytes suits both, because in a
// little-endian file a short value lies in the first two bytes of the field.
std::string Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
  return Le16(tag) + Le16(type) + Le32(count) + Le32(value);
}

TEST(TiffReader, HeaderErrors) {
  // Width 1, height 1 and 8 bits per sample, the common start of the cases that are to fail on a
  // later tag.
  const std::string pixel = Entry(256, 3, 1, 1) + Entry(257, 3, 1, 1) + Entry(258, 3, 1, 8);
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  };
  // The zeros behind the first three headers make those files longer than the 8-byte header, so
  // they fail for their content and not for their length as "II*" does. Photometric 5 is a kind
  // the reader knows but refuses, while 9 gives kPictureBadIndex.
  const Case cases[] = {
      {"no byte order", "XX" + Le16(42) + Le32(8) + std::string(8, '\0'), kPictureNoImage},
      {"wrong magic", "II" + Le16(43) + Le32(8) + std::string(8, '\0'), kPictureWrongFormat},
      {"no directory", "II" + Le16(42) + Le32(0) + std::string(8, '\0'), kPictureWrongFormat},
      {"too short", "II*", kPictureReadError},
      {"no strips", HandMadeTiff({Entry(256, 3, 1, 1), Entry(257, 3, 1, 1)}), kPictureNotSupported},
      {"photometric 5", HandMadeTiff({Entry(256, 3, 1, 1), Entry(257, 3, 1, 1), Entry(262, 3, 1, 5), Entry(273, 4, 1, 0)}), kPictureNotSupported},
      {"photometric 9", HandMadeTiff({Entry(256, 3, 1, 1), Entry(257, 3, 1, 1), Entry(262, 3, 1, 9), Entry(273, 4, 1, 0)}), kPictureBadIndex},
      {"no width", HandMadeTiff({Entry(257, 3, 1, 1), Entry(273, 4, 1, 0)}), kPictureNoSize},
      // Compression 7 passes the header and fails at the data.
      {"compression 7", HandMadeTiff({pixel, Entry(259, 3, 1, 7), Entry(262, 3, 1, 1), Entry(273, 4, 1, 0)}), kPictureNotSupported},
      {"predictor on 4 bits", HandMadeTiff({Entry(256, 3, 1, 1), Entry(257, 3, 1, 1), Entry(258, 3, 1, 4), Entry(273, 4, 1, 0), Entry(317, 3, 1, 2)}), kPictureNotSupported},
      {"compression 2", HandMadeTiff({pixel, Entry(259, 3, 1, 2), Entry(262, 3, 1, 1), Entry(273, 4, 1, 0)}), kPictureNotSupported},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("h.tif", c.bytes);
    TTIF tif;
    EXPECT_EQ(tif.Load(dir.Win("h.tif")), c.result);
  }
}

TEST(TiffReader, StripsOutsideTheFileLeaveZeros) {
  // Two rows of 2 grey pixels in two strips: the first inside the file, the
  // second pointing far beyond it; a LZW strip with damaged codes.
  const std::uint32_t stripsAt = 8 + 2 + 8 * 12 + 4;
  // Five entries, with one row per strip (tag 278). The three added below make the eight that
  // stripsAt counts on; another entry would move the tail and break the offsets.
  const std::string base = Entry(256, 3, 1, 2) + Entry(257, 3, 1, 2) + Entry(258, 3, 1, 8) + Entry(262, 3, 1, 1) +
                           Entry(278, 3, 1, 1);
  // stripsAt is 8 + 2 + 96 + 4 = 110. The two strip offsets lie there, the two lengths at 118 and
  // the pixels at 126, which is stripsAt + 16. Two 32-bit values do not fit into an entry, so tags
  // 273 and 279 hold the position of their arrays.
  const std::string plain = HandMadeTiff({base, Entry(259, 3, 1, 1), Entry(273, 4, 2, stripsAt),
                                          Entry(279, 4, 2, stripsAt + 8)},
                                         Le32(stripsAt + 16) + Le32(0x7FFFFFF0) + Le32(2) + Le32(2) + "\x11\x22");
  TempDir dir;
  dir.Write("p.tif", plain);
  TTIF tif;
  // A strip that cannot be read does not fail the load; its row stays zero. Each row of 2 pixels
  // is padded to 4 bytes in the DIB.
  ASSERT_EQ(tif.Load(dir.Win("p.tif")), kPictureOk);
  // Bottom-up: the top image row is the DIB's second row.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(tif.BitsPtr), 8), std::string("\0\0\0\0\x11\x22\0\0", 8));

  // Both strips point at the same three bytes. Their first 9-bit code is 511, which no LZW table
  // holds at the start. Only the result is checked, not the pixels.
  const std::string lzw = HandMadeTiff({base, Entry(259, 3, 1, 5), Entry(273, 4, 2, stripsAt),
                                        Entry(279, 4, 2, stripsAt + 8)},
                                       Le32(stripsAt + 16) + Le32(stripsAt + 16) + Le32(3) + Le32(3) +
                                           std::string("\xFF\xFF\xFF", 3));
  dir.Write("l.tif", lzw);
  TTIF damaged;
  EXPECT_EQ(damaged.Load(dir.Win("l.tif")), kPictureOk);
}

TEST(TiffReader, ReadsAPictureInsideAnOpenFile) {
  TempDir dir;
  TiffSpec s;
  s.width = 9, s.height = 4, s.compression = COMPRESSION_LZW;
  ASSERT_TRUE(WriteTiff((dir.Path() / "in.tif").string(), s));
  const std::string tiff = testsupport::ReadFileBytes(dir.Path() / "in.tif");
  // The picture starts at byte 10 and more bytes follow it. The offsets inside a TIFF count from
  // its own start, so the reader has to add FileOffset to each.
  dir.Write("box.bin", "0123456789" + tiff + "trailing bytes");
  const int file = platform::FileOpen(dir.Win("box.bin"), platform::kOpenRead | platform::kOpenBinary);
  ASSERT_GE(file, 0);
  TTIF tif;
  // Place and length have to be set before LoadFromFile, which gets nothing but the open handle to
  // find the picture.
  tif.FileOffset = 10;
  tif.StoredLength = static_cast<std::int64_t>(tiff.size());
  EXPECT_EQ(tif.LoadFromFile(file, {}), kPictureOk);
  // The test opened the handle and closes it. The pixels are compared afterwards, so the loaded
  // picture must not depend on the open file.
  platform::FileClose(file);
  int w = 0, h = 0, rw = 0, rh = 0;
  EXPECT_TRUE(OurRgb(tif, w, h) == TiffRgb((dir.Path() / "in.tif").string(), rw, rh));
}

}  // namespace

namespace {

TEST(TiffReader, CutAndDamagedFilesGiveAKnownResult) {
  TempDir dir;
  TiffSpec s;
  // Seven rows at 3 per strip give strips of 3, 3 and 1 rows. LZW, predictor and resolution
  // together bring more of the reader's paths into reach of the damage.
  s.width = 13, s.height = 7, s.samples = 3, s.photometric = PHOTOMETRIC_RGB, s.compression = COMPRESSION_LZW;
  s.predictor = 2, s.rowsPerStrip = 3, s.xResolution = 96, s.yResolution = 96;
  ASSERT_TRUE(WriteTiff((dir.Path() / "ganz.tif").string(), s));
  const std::string whole = testsupport::ReadFileBytes(dir.Path() / "ganz.tif");
  // Damage may still leave a readable picture, so no particular result is asked for, just one of
  // the reader's codes and no crash.
  const auto known = [](int r) {
    return r == kPictureOk || r == kPictureNoMemory || r == kPictureNotSupported || r == kPictureWrongFormat ||
           r == kPictureNoSize || r == kPictureReadError || r == kPictureBadIndex || r == kPictureNoImage;
  };
  // Starts with the empty file and ends one byte short of the whole.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    dir.Write("cut.tif", whole.substr(0, cut));
    TTIF tif;
    const int r = tif.Load(dir.Win("cut.tif"));
    ASSERT_TRUE(known(r)) << cut << ": " << r;
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    // A fresh copy each time, so exactly one byte is wrong. The XOR with a non-zero value is sure
    // to change it: the leading I, 0x49, becomes 0xEC.
    std::string damaged = whole;
    damaged[at] = static_cast<char>(damaged[at] ^ 0xA5);
    dir.Write("bad.tif", damaged);
    TTIF tif;
    const int r = tif.Load(dir.Win("bad.tif"));
    ASSERT_TRUE(known(r)) << at << ": " << r;
  }
}

}  // namespace
