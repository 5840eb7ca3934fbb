/*
 * Builds small enhanced and Windows metafiles in memory and checks how TWMF and
 * LoadMetafilePicture size, draw or refuse them. BuildEmf, BuildWmf and Placeable assemble the
 * bytes record by record, and Render writes them to a temporary file, loads it and copies the
 * resulting DIB into a Picture whose pixels At reads. Sizes, counts and offsets inside the files
 * are partly fixed numbers, so a change to a builder has to be carried through to them and to the
 * tests that patch or cut the bytes.
 */
#include "pictures/metafile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "tests/pictures/picture_fixtures.h"
#include "tests/support/temp_dir.h"

using picturetest::Le16;
using picturetest::Le32;
using testsupport::TempDir;

namespace {

std::string Rect32(int l, int t, int r, int b) {
  return Le32(static_cast<std::uint32_t>(l)) + Le32(static_cast<std::uint32_t>(t)) + Le32(static_cast<std::uint32_t>(r)) +
         Le32(static_cast<std::uint32_t>(b));
}

// The size field counts its own 8-byte head as well: a body of 4 bytes gives 12. Bodies here are
// whole multiples of 4 bytes, as the format requires.
std::string Record(std::uint32_t type, const std::string& body) {
  return Le32(type) + Le32(static_cast<std::uint32_t>(8 + body.size())) + body;
}

// The defaults fit together: 1024 pixels on 320 mm are 3.2 pixels per mm, so the 50 x 25 mm frame
// is 160 x 80 pixels, just what box covers. An empty palette means the file has none.
struct EmfSpec {
  TRect frame{0, 0, 5000, 2500};    // 0.01 mm
  TSize device{1024, 768};          // pixels
  TSize millimetres{320, 240};
  TRect box{0, 0, 160, 80};         // the filled rectangle, device pixels
  COLORREF colour = RGB(255, 0, 0);
  std::vector<PALETTEENTRY> palette;
};

// An enhanced metafile: a solid brush, no pen, one rectangle.
std::string BuildEmf(const EmfSpec& s) {
  std::string records = Record(39, Le32(1) + Le32(0) + Le32(s.colour) + Le32(0)) +  // brush 1
                        Record(37, Le32(1)) + Record(37, Le32(0x80000008)) +        // it, and the null pen
                        Record(43, Rect32(s.box.left, s.box.top, s.box.right, s.box.bottom));
  // The entries start 16 bytes into the record, after its head, the count and this offset. The
  // record ends by repeating its own size: 20 + 4 * 2 = 28 for two entries.
  std::string eof = Le32(static_cast<std::uint32_t>(s.palette.size())) + Le32(16);
  for (const PALETTEENTRY& e : s.palette) eof += {static_cast<char>(e.peRed), static_cast<char>(e.peGreen), static_cast<char>(e.peBlue), 0};
  eof += Le32(static_cast<std::uint32_t>(20 + 4 * s.palette.size()));
  records += Record(14, eof);
  // The header states the length of the whole file, so the records are built first. Its own 108
  // bytes are the 8-byte head and a body of 100; without a palette the total is 200. The 6 below
  // counts the records, header included, and the 2 counts the handles, with slot 0 reserved beside
  // brush 1.
  const std::size_t total = 108 + records.size();
  std::string header = Rect32(s.box.left, s.box.top, s.box.right - 1, s.box.bottom - 1) +
                       Rect32(s.frame.left, s.frame.top, s.frame.right, s.frame.bottom) + Le32(0x464D4520) +
                       Le32(0x10000) + Le32(static_cast<std::uint32_t>(total)) + Le32(6) + Le16(2) + Le16(0) + Le32(0) +
                       Le32(0) + Le32(static_cast<std::uint32_t>(s.palette.size())) + Le32(s.device.cx) +
                       Le32(s.device.cy) + Le32(s.millimetres.cx) + Le32(s.millimetres.cy) + Le32(0) + Le32(0) +
                       Le32(0) + Le32(s.millimetres.cx * 1000) + Le32(s.millimetres.cy * 1000);
  return Record(1, header) + records;
}

// Sizes count 16-bit words, including the 3 of the head: two parameters make a record of 5 words.
std::string WmfRecord(std::uint16_t function, const std::vector<std::uint16_t>& params) {
  std::string r = Le32(static_cast<std::uint32_t>(3 + params.size())) + Le16(function);
  for (std::uint16_t p : params) r += Le16(p);
  return r;
}

// A Windows metafile whose window of 1000 x 500 units is filled red.
std::string BuildWmf() {
  // Parameters stand in reverse order, height before width and bottom, right, top, left for the
  // rectangle. The brush is the first object made, so it is selected as 0.
  const std::string records = WmfRecord(0x020B, {0, 0}) + WmfRecord(0x020C, {500, 1000}) +
                              WmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}) + WmfRecord(0x012D, {0}) +
                              WmfRecord(0x041B, {500, 1000, 0, 0}) + WmfRecord(0x0000, {});
  // The header gives the file size in words, (18 + 62) / 2 = 40, and the 7 is the largest record,
  // 3 + 4 words.
  const std::uint32_t words = static_cast<std::uint32_t>((18 + records.size()) / 2);
  return Le16(1) + Le16(9) + Le16(0x300) + Le32(words) + Le16(1) + Le32(7) + Le16(0) + records;
}

// Puts the 22-byte placeable header before the plain metafile. Its last word is the XOR of the ten
// words before it; a checksumXor other than 0 spoils it. The BYTE casts keep bytes above 0x7F from
// being sign-extended into the sum.
std::string Placeable(std::uint16_t checksumXor) {
  std::string h = Le32(0x9AC6CDD7) + Le16(0) + Le16(0) + Le16(0) + Le16(1000) + Le16(500) + Le16(1000) + Le32(0);
  std::uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= static_cast<std::uint16_t>(static_cast<BYTE>(h[2 * i]) | (static_cast<BYTE>(h[2 * i + 1]) << 8));
  return h + Le16(sum ^ checksumXor) + BuildWmf();
}

struct Picture {
  std::vector<BYTE> rgb;
  int width = 0, height = 0;
  bool ok = false;
};

// ok stays false when no picture was made, so callers assert it before reading pixels. The pixels
// are copied out before the block is freed.
Picture Render(const std::string& bytes, const char* name) {
  TempDir dir;
  dir.Write(name, bytes);
  Picture p;
  HGLOBAL dib = LoadMetafilePicture(dir.Win(name).c_str());
  if (!dib) return p;
  const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
  EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(block)->biBitCount, 24);
  p.rgb = picturetest::DibToRgb(block, GlobalSize(dib), p.width, p.height);
  GlobalUnlock(dib);
  GlobalFree(dib);
  p.ok = true;
  return p;
}

// x and y must lie inside the picture, as nothing is checked here.
COLORREF At(const Picture& p, int x, int y) {
  const BYTE* c = p.rgb.data() + 3 * (static_cast<std::size_t>(y) * p.width + x);
  return RGB(c[0], c[1], c[2]);
}

TEST(Metafile, EnhancedFrameGivesThePictureSize) {
  TempDir dir;
  dir.Write("a.emf", BuildEmf(EmfSpec{}));
  TWMF wmf(dir.Win("a.emf").c_str());
  ASSERT_EQ(wmf.Loaded, 1);
  EXPECT_EQ(wmf.Width, 160);
  EXPECT_EQ(wmf.Height, 80);
  EXPECT_EQ(wmf.GetPalette(), nullptr);

  const Picture p = Render(BuildEmf(EmfSpec{}), "a.emf");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.width, 160);
  EXPECT_EQ(p.height, 80);
  EXPECT_EQ(At(p, 80, 40), RGB(255, 0, 0));
  EXPECT_EQ(At(p, 2, 2), RGB(255, 0, 0));
}

TEST(Metafile, AFrameAwayFromTheOriginIsDrawnShifted) {
  EmfSpec s;
  s.frame = TRect(1000, 1000, 6000, 3500);  // 32 pixels in on both axes
  // The offset is kept, not taken out: the box still starts at pixel 32, so the picture is white
  // above and left of that, and what reaches beyond 160 x 80 is cut off.
  s.box = TRect(32, 32, 192, 112);
  const Picture p = Render(BuildEmf(s), "s.emf");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.width, 160);
  EXPECT_EQ(p.height, 80);
  EXPECT_EQ(At(p, 10, 10), RGB(255, 255, 255));
  EXPECT_EQ(At(p, 20, 60), RGB(255, 255, 255));
  EXPECT_EQ(At(p, 40, 40), RGB(255, 0, 0));
  EXPECT_EQ(At(p, 159, 79), RGB(255, 0, 0));
}

TEST(Metafile, EnhancedPaletteIsKept) {
  EmfSpec s;
  s.palette = {PALETTEENTRY{10, 20, 30, 0}, PALETTEENTRY{40, 50, 60, 0}};
  TempDir dir;
  dir.Write("p.emf", BuildEmf(s));
  TWMF wmf(dir.Win("p.emf").c_str());
  ASSERT_EQ(wmf.Loaded, 1);
  ASSERT_NE(wmf.GetPalette(), nullptr);
  PALETTEENTRY entries[4] = {};
  // Four entries are asked for and two reported, so the palette has exactly the file's size.
  EXPECT_EQ(GetPaletteEntries(wmf.GetPalette(), 0, 4, entries), 2u);
  EXPECT_EQ(entries[1].peGreen, 50);
}

TEST(Metafile, PlaceableMetafileTakesItsSizeFromTheHeader) {
  TScreenDC screen;
  // One inch wide and half an inch high, on the screen's resolution.
  const int width = static_cast<int>((2540LL * screen.GetDeviceCaps(HORZRES) + screen.GetDeviceCaps(HORZSIZE) * 50) /
                                     (screen.GetDeviceCaps(HORZSIZE) * 100));
  // A wrong checksum must not keep the file from loading.
  for (std::uint16_t wrongChecksum : {0, 0x1234}) {
    SCOPED_TRACE(wrongChecksum);
    TempDir dir;
    dir.Write("p.wmf", Placeable(wrongChecksum));
    TWMF wmf(dir.Win("p.wmf").c_str());
    ASSERT_EQ(wmf.Loaded, 1);
    EXPECT_EQ(wmf.Width, width);
    EXPECT_NEAR(wmf.Height, width / 2, 1);
    const Picture p = Render(Placeable(wrongChecksum), "p.wmf");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(At(p, p.width / 2, p.height / 2), RGB(255, 0, 0));
  }
}

TEST(Metafile, PlainWindowsMetafileFillsTheScreenPage) {
  TScreenDC screen;
  const std::string wmf = BuildWmf();
  TempDir dir;
  dir.Write("w.wmf", wmf);
  TWMF loader(dir.Win("w.wmf").c_str());
  ASSERT_EQ(loader.Loaded, 1);
  EXPECT_EQ(loader.Width, screen.GetDeviceCaps(HORZRES));
  EXPECT_EQ(loader.Height, screen.GetDeviceCaps(VERTRES));
  const Picture p = Render(wmf, "w.wmf");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(At(p, p.width / 2, p.height / 2), RGB(255, 0, 0));
}

TEST(Metafile, FilesThatAreNoMetafileDoNotLoad) {
  const std::string emf = BuildEmf(EmfSpec{});
  std::string noDevice = emf;
  // Byte 80 is the width in millimetres: 8 bytes of record head and 72 of the header body come
  // before it.
  noDevice.replace(80, 4, Le32(0));  // millimetres 0
  EmfSpec huge;
  // 20,000,000 mm at 3.2 pixels per mm would be 64,000,000 pixels across.
  huge.frame = TRect(0, 0, 2000000000, 2500);
  std::string badPlaceable = Placeable(0);
  badPlaceable.replace(14, 2, Le16(0));  // 0 units per inch
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"text", "Dies ist kein Bild."},
      {"enhanced header cut short", emf.substr(0, 60)},
      {"enhanced metafile without device size", noDevice},
      {"placeable header alone", Placeable(0).substr(0, 22)},
      {"placeable with no units per inch", badPlaceable},
      {"Windows header cut short", BuildWmf().substr(0, 10)},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("x.wmf", c.bytes);
    TWMF wmf;
    EXPECT_FALSE(wmf.Open(dir.Win("x.wmf").c_str()));
    EXPECT_EQ(wmf.Loaded, 0);
    EXPECT_EQ(LoadMetafilePicture(dir.Win("x.wmf").c_str()), nullptr);
    TMemoryDC dc;
    EXPECT_FALSE(wmf.Play(&dc, TRect(0, 0, 10, 10)));
  }
  // It opens, but no bitmap of that size is made.
  dir.Write("h.emf", BuildEmf(huge));
  EXPECT_EQ(LoadMetafilePicture(dir.Win("h.emf").c_str()), nullptr);
  TWMF none;
  EXPECT_FALSE(none.Open(nullptr));
  EXPECT_FALSE(none.Open(dir.Win("fehlt.emf").c_str()));
}

TEST(Metafile, CutOffRecordsStillGiveAPictureOrNone) {
  // Whatever the libraries make of damaged records, nothing crashes.
  const std::string emf = BuildEmf(EmfSpec{});
  const std::string wmf = Placeable(0);
  TempDir dir;
  // The first cuts, at 100 and 107 bytes, fall inside the 108-byte header, the later ones in the
  // records.
  for (std::size_t n = 100; n < emf.size(); n += 7) {
    std::string cut = emf.substr(0, n);
    dir.Write("c.emf", cut);
    HGLOBAL dib = LoadMetafilePicture(dir.Win("c.emf").c_str());
    if (dib) GlobalFree(dib);
  }
  // 22 + 18 = 40 bytes are both headers, so the cuts start where the records do.
  for (std::size_t n = 40; n < wmf.size(); n += 3) {
    dir.Write("c.wmf", wmf.substr(0, n));
    HGLOBAL dib = LoadMetafilePicture(dir.Win("c.wmf").c_str());
    if (dib) GlobalFree(dib);
  }
}

}  // namespace
