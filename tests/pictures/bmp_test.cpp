/*
 * Builds small BMP files in memory, loads them through _TDIB and compares the result code, header,
 * colour table and pixel bytes with values worked out by hand. Most cases describe a picture in a
 * BmpSpec, turn it into bytes with BuildBmp and load it by path through LoadBytes. Cases about
 * options, a picture inside a larger file or a reused reader open the file themselves and call
 * LoadFromFile on the handle, which they must also close. The writer cases go the other way: they
 * write a DIB to a file and check its bytes or load it again.
 */
#include "pictures/bmp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/pictures/picture_fixtures.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using picturetest::BmpSpec;
using picturetest::BuildBmp;
using picturetest::GreyTable;
using picturetest::Le16;
using picturetest::Le32;
using testsupport::TempDir;

namespace {

// Loads the bytes through a file of the temporary folder.
int LoadBytes(_TDIB& dib, const std::string& bytes) {
  // The folder object ends with this call, so the tests look at the picture when only the DIB in
  // memory is left.
  TempDir dir;
  dir.Write("bild.bmp", bytes);
  return dib.Load(dir.Win("bild.bmp"));
}

// Copies the pixel rows with their padding. The explicit length keeps zero bytes, which would end
// a plain C string. Call it only after a successful load, as BitsPtr is not checked.
std::string Bits(const _TDIB& dib) {
  return std::string(reinterpret_cast<const char*>(dib.BitsPtr), static_cast<std::size_t>(dib.ImageSize));
}

// The reference points into the DIB block, so it must not be kept past the next load or TakeDib.
const BITMAPINFOHEADER& Header(const _TDIB& dib) { return *dib.DibPtr; }

// A count of 0 stands for the full table of the depth, 256 entries at 8 bits, while 20 means just
// 20. The blocks then take 40 + 1,024 + 4 = 1,068 and 40 + 80 + 4 = 124 bytes.
TEST(BmpReader, ColourTableHasTheCountTheFileGives) {
  struct Case {
    std::uint32_t coloursUsed;
    int expected;
  } cases[] = {{0, 256}, {20, 20}};
  for (const Case& c : cases) {
    BmpSpec s;
    s.width = 2;
    s.bits = 8;
    s.coloursUsed = c.coloursUsed;
    s.extra = GreyTable(c.expected);
    // Two 8-bit pixels fill two bytes; the two zeros pad the row to four.
    s.pixels = std::string("\x13\x05\0\0", 4);
    _TDIB dib;
    ASSERT_EQ(LoadBytes(dib, BuildBmp(s)), kPictureOk) << c.coloursUsed;
    EXPECT_EQ(dib.ColourCount, c.expected);
    EXPECT_EQ(Header(dib).biClrUsed, static_cast<DWORD>(c.expected));
    EXPECT_EQ(dib.ColourTableSize, 4 * c.expected);
    EXPECT_EQ(GlobalSize(dib.DibHandle), static_cast<std::size_t>(40 + 4 * c.expected + 4));
    // The pixels are read from after the table the file really has.
    EXPECT_EQ(Bits(dib), std::string("\x13\x05\0\0", 4));
    // Entry 19 is the last one of the short table, so this index is valid in both cases.
    EXPECT_EQ(dib.ColourTablePtr[19].rgbRed, 19);
  }
}

// The 12-byte header is replaced by one of 40 bytes, and the three-byte colours grow to four with
// a zero at the end. The pixel rows need no change, because both forms pad them to four bytes.
TEST(BmpReader, Os2HeaderBecomesAWindowsDib) {
  BmpSpec s;
  s.headerSize = 12;
  s.width = 3;
  s.height = 2;
  s.bits = 1;
  s.extra = std::string("\x01\x02\x03\xF1\xF2\xF3", 6);  // blue, green, red
  // Each row uses the top three bits of its first byte: 0xA0 is the pixels 1, 0, 1 and 0x40 is 0,
  // 1, 0.
  s.pixels = std::string("\xA0\0\0\0\x40\0\0\0", 8);
  _TDIB dib;
  ASSERT_EQ(LoadBytes(dib, BuildBmp(s)), kPictureOk);
  EXPECT_EQ(dib.HeaderKind, _TDIB::kHeaderOs2);
  EXPECT_EQ(Header(dib).biSize, 40u);
  EXPECT_EQ(Header(dib).biWidth, 3);
  EXPECT_EQ(Header(dib).biClrUsed, 2u);
  // The 12-byte header has no resolution field, so this value comes from the reader and not from
  // the file.
  EXPECT_EQ(Header(dib).biXPelsPerMeter, 2953);
  const RGBQUAD* t = dib.ColourTablePtr;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t), 8), std::string("\x01\x02\x03\0\xF1\xF2\xF3\0", 8));
  EXPECT_EQ(Bits(dib), s.pixels);
}

TEST(BmpReader, BitFieldMasksFollowTheHeader) {
  BmpSpec s;
  s.width = 2;
  s.bits = 16;
  s.compression = BI_BITFIELDS;
  // Red has the top five bits, green the middle six and blue the low five. The three masks take 12
  // bytes, which puts the pixels at 40 + 12 = 52 and the end of the block at 56.
  s.extra = Le32(0xF800) + Le32(0x07E0) + Le32(0x001F);
  s.pixels = Le16(0xF800) + Le16(0x001F);
  _TDIB dib;
  ASSERT_EQ(LoadBytes(dib, BuildBmp(s)), kPictureOk);
  EXPECT_EQ(Header(dib).biCompression, BI_BITFIELDS);
  const BYTE* block = reinterpret_cast<const BYTE*>(dib.DibPtr);
  EXPECT_EQ(dib.Masks, block + 40);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 40), 12), s.extra);
  EXPECT_EQ(dib.BitsPtr, block + 52);
  EXPECT_EQ(Bits(dib), s.pixels);
  EXPECT_EQ(GlobalSize(dib.DibHandle), 56u);
}

// Each picture must come out expanded. In the delta case the absolute run writes 1, 2, 3 and skips
// its pad byte, the line ends, the delta moves one pixel right, and 5 lands in the second pixel of
// the next row. In the odd-start case 5 fills pixel 0, then the run AB puts A in pixel 1 and B in
// pixel 2, giving 5A B0.
TEST(BmpReader, RunLengthPictures) {
  struct Case {
    const char* name;
    std::uint16_t bits;
    std::uint32_t compression;
    std::int32_t width, height;
    std::string data;
    std::string expected;  // the rows bottom-up, padded
  } cases[] = {
      // End of line at the last row and no end mark: rows never reached stay 0.
      {"rle8 without end mark", 8, BI_RLE8, 3, 3, std::string("\x03\x07\0\0\x01\x09\0\0", 8),
       std::string("\x07\x07\x07\0\x09\0\0\0\0\0\0\0", 12)},
      {"rle8 absolute run with pad and delta", 8, BI_RLE8, 4, 2,
       std::string("\0\x03\x01\x02\x03\0\0\0\0\x02\x01\0\x01\x05\0\x01", 16),
       std::string("\x01\x02\x03\0\0\x05\0\0", 8)},
      {"rle8 run past the row end is cut", 8, BI_RLE8, 2, 1, std::string("\x09\x04\0\x01", 4),
       std::string("\x04\x04\0\0", 4)},
      {"rle8 delta past the last row ends", 8, BI_RLE8, 2, 2, std::string("\x01\x06\0\x02\0\x09\x05\x05", 8),
       std::string("\x06\0\0\0\0\0\0\0", 8)},
      // A run starting at an odd pixel puts the high nibble in that pixel.
      {"rle4 run at an odd start", 4, BI_RLE4, 4, 1, std::string("\x01\x50\x02\xAB\0\x01", 6),
       std::string("\x5A\xB0\0\0", 4)},
      {"rle4 absolute run padded to a word", 4, BI_RLE4, 6, 1, std::string("\0\x05\x12\x34\x50\0\x01\x70\0\x01", 10),
       std::string("\x12\x34\x57\0", 4)},
  };
  for (const Case& c : cases) {
    BmpSpec s;
    s.width = c.width;
    s.height = c.height;
    s.bits = c.bits;
    s.compression = c.compression;
    // The table must have the full size of the depth, or the reader would take run data for
    // colours or colours for run data.
    s.extra = GreyTable(c.bits == 8 ? 256 : 16);
    s.pixels = c.data;
    _TDIB dib;
    ASSERT_EQ(LoadBytes(dib, BuildBmp(s)), kPictureOk) << c.name;
    // The header must say BI_RGB once the runs are expanded, or a user of the DIB would decode the
    // plain rows a second time.
    EXPECT_EQ(Header(dib).biCompression, BI_RGB) << c.name;
    EXPECT_EQ(Bits(dib), c.expected) << c.name;
  }
}

// Two bitmaps in an OS/2 bitmap array: a 1 x 1 red one and a 1 x 1 blue one.
std::string BitmapArray() {
  // Pixels start 14 + 12 = 26 bytes after the bitmap's own header. Because offsets count from the
  // start of the whole file, the caller passes where the bitmap will lie. The last zero pads the
  // three colour bytes to a four-byte row.
  auto bitmap = [](std::uint32_t at, const std::string& bgr) {
    // File header and a 12-byte core header; offsets count from the file's start.
    return "BM" + Le32(0) + Le32(0) + Le32(at + 26) + Le32(12) + Le16(1) + Le16(1) + Le16(1) + Le16(24) + bgr + '\0';
  };
  // Each array header: "BA", size, next offset, two display sizes (14 bytes).
  const std::string first = "BA" + Le32(44) + Le32(44) + Le16(0) + Le16(0) + bitmap(14, std::string("\0\0\xFF", 3));
  // The first element is 14 + 26 + 4 = 44 bytes long, so this one starts at 44, its bitmap at 58
  // and its pixel at 84. A next offset of 0 ends the chain.
  const std::string second = "BA" + Le32(44) + Le32(0) + Le16(0) + Le16(0) + bitmap(58, std::string("\xFF\0\0", 3));
  return first + second;
}

// The index counts from 0 and its keyword ignores case. An index past the end is an error, but one
// that is no number falls back to the first bitmap.
TEST(BmpReader, BitmapArrayPicksTheBitmapByIndex) {
  TempDir dir;
  dir.Write("array.bmp", BitmapArray());
  // All cases share this handle, so each load must find the start of the array again, wherever the
  // last one left the file position.
  const int file = platform::FileOpen(dir.Win("array.bmp"), platform::kOpenRead);
  ASSERT_GE(file, 0);
  struct Case {
    const char* options;
    int result;
    const char* bgr;
  } cases[] = {{"", kPictureOk, "\0\0\xFF"}, {"index=1", kPictureOk, "\xFF\0\0"}, {"INDEX=0", kPictureOk, "\0\0\xFF"},
               {"index=2", kPictureBadIndex, nullptr}, {"index=x", kPictureOk, "\0\0\xFF"}};
  for (const Case& c : cases) {
    _TDIB dib;
    ASSERT_EQ(dib.LoadFromFile(file, c.options), c.result) << c.options;
    // The length 3 is given on both sides because the expected colours contain zero bytes.
    if (c.bgr) EXPECT_EQ(std::string(reinterpret_cast<const char*>(dib.BitsPtr), 3), std::string(c.bgr, 3)) << c.options;
    else EXPECT_EQ(dib.DibHandle, nullptr);
  }
  // Load takes no options, so an array must also be readable when no index is named.
  _TDIB byPath;
  EXPECT_EQ(byPath.Load(dir.Win("array.bmp")), kPictureOk);
  platform::FileClose(file);
}

TEST(BmpReader, HeaderErrorsGiveTheirCodeAndNoDib) {
  // The change runs after the defaults are set and before the bytes are built, so each case
  // differs from the same small 24-bit picture only in what it names.
  auto spec = [](auto change) {
    BmpSpec s;
    s.width = 1;
    s.bits = 24;
    // One pixel of three bytes padded to four is a single row. Two rows need eight bytes, which is
    // why a height of 2 counts as cut short. The table of 0x3FFFFFFF colours would take
    // 4,294,967,292 bytes, so close to the 32-bit limit that adding the 40-byte header would wrap
    // around.
    s.pixels = std::string(4, '\x55');
    change(s);
    return BuildBmp(s);
  };
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  } cases[] = {
      {"planes 2", spec([](BmpSpec& s) { s.planes = 2; }), kPictureBadPlanes},
      {"bits 2", spec([](BmpSpec& s) { s.bits = 2; }), kPictureBadDepth},
      {"compression 4", spec([](BmpSpec& s) { s.compression = 4; }), kPictureBadCompression},
      {"rle8 on 24 bits", spec([](BmpSpec& s) { s.compression = BI_RLE8; }), kPictureBadCompression},
      {"width 0", spec([](BmpSpec& s) { s.width = 0; }), kPictureNoSize},
      {"os/2 height 0", spec([](BmpSpec& s) { s.headerSize = 12, s.height = 0; }), kPictureNoSize},
      {"os/2 16 bits", spec([](BmpSpec& s) { s.headerSize = 12, s.bits = 16; }), kPictureBadDepth},
      {"side above 32768", spec([](BmpSpec& s) { s.width = 40000; }), kPictureNoSize},
      // Sizes the few bytes of the file cannot hold take no memory.
      {"pixels beyond the file", spec([](BmpSpec& s) { s.width = 20000, s.height = 20000; }), kPictureReadError},
      {"colour table beyond the file", spec([](BmpSpec& s) { s.bits = 8, s.coloursUsed = 0x3FFFFFFF; }),
       kPictureReadError},
      {"pixels cut short", spec([](BmpSpec& s) { s.height = 2; }), kPictureReadError},
      {"unknown header size", spec([](BmpSpec& s) { s.headerSize = 100; }), kPictureWrongFormat},
      {"no BM", "XX" + std::string(60, '\0'), kPictureWrongFormat},
      {"empty file", "", kPictureWrongFormat},
      {"header cut short", BuildBmp(BmpSpec{}).substr(0, 30), kPictureReadError},
  };
  for (const Case& c : cases) {
    _TDIB dib;
    EXPECT_EQ(LoadBytes(dib, c.bytes), c.result) << c.name;
    // A failed load must leave no block behind, whether the error lies in the header or shows only
    // when the pixels are read.
    EXPECT_EQ(dib.DibHandle, nullptr) << c.name;
  }
  _TDIB missing;
  EXPECT_EQ(missing.Load("C:\\gibt\\es\\nicht.bmp"), kPictureCannotOpen);
  // A negative handle, the sign of a failed open, gives the same code as a path that does not
  // exist.
  EXPECT_EQ(missing.LoadFromFile(-1, ""), kPictureCannotOpen);
}

// The option inv turns the colours of the table round and leaves the pixels alone; invb turns the
// pixel bits round and leaves the table alone.
TEST(BmpReader, OptionsAndTopDownRows) {
  BmpSpec s;
  s.width = 8;
  s.height = 2;
  s.bits = 1;
  s.extra = std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  s.pixels = std::string("\x0F\0\0\0\xF0\0\0\0", 8);
  TempDir dir;
  dir.Write("a.bmp", BuildBmp(s));
  const int file = platform::FileOpen(dir.Win("a.bmp"), platform::kOpenRead);
  _TDIB inv, invb, both;
  ASSERT_EQ(inv.LoadFromFile(file, "inv"), kPictureOk);
  EXPECT_EQ(inv.ColourTablePtr[0].rgbRed, 255);
  EXPECT_EQ(Bits(inv), s.pixels);
  ASSERT_EQ(invb.LoadFromFile(file, "invb"), kPictureOk);
  // The name invb begins with inv, so options must be compared as whole words; a search for part
  // of the text would change the table here too.
  EXPECT_EQ(invb.ColourTablePtr[0].rgbRed, 0) << "invb is not inv";
  // Every byte is turned round, the padding included: 0F 00 00 00 becomes F0 FF FF FF.
  EXPECT_EQ(Bits(invb), std::string("\xF0\xFF\xFF\xFF\x0F\xFF\xFF\xFF", 8));
  // Blanks, tabs and commas around the names are skipped, and both options take effect together.
  ASSERT_EQ(both.LoadFromFile(file, " inv,\tinvb "), kPictureOk);
  EXPECT_EQ(both.ColourTablePtr[0].rgbRed, 255);
  platform::FileClose(file);

  // A top-down file (negative height) gives the usual bottom-up DIB.
  s.height = -2;
  _TDIB top;
  ASSERT_EQ(LoadBytes(top, BuildBmp(s)), kPictureOk);
  EXPECT_EQ(Header(top).biHeight, 2);
  // In a top-down file the first stored row, 0F, is the top one. A bottom-up DIB keeps the top row
  // last, so the two rows change places.
  EXPECT_EQ(Bits(top), std::string("\xF0\0\0\0\x0F\0\0\0", 8));
}

TEST(BmpReader, ReadsAPictureInsideAnOpenFile) {
  BmpSpec s;
  s.width = 1;
  s.pixels = std::string("\x01\x02\x03\0", 4);
  const std::string picture = BuildBmp(s);
  TempDir dir;
  // The bytes before and after the picture would break the header or lengthen the data if the
  // reader strayed outside its part.
  dir.Write("container.dat", std::string(100, 'x') + picture + std::string(50, 'y'));
  const int file = platform::FileOpen(dir.Win("container.dat"), platform::kOpenRead);
  _TDIB dib;
  dib.FileOffset = 100;
  dib.StoredLength = static_cast<std::int64_t>(picture.size());
  ASSERT_EQ(dib.LoadFromFile(file, ""), kPictureOk);
  // The offset must survive the load, since the second load below relies on it to find the picture
  // again.
  EXPECT_EQ(dib.FileOffset, 100);
  EXPECT_EQ(Bits(dib), s.pixels);
  // The stored length bounds the picture: one byte short is too short.
  dib.StoredLength -= 1;
  // Fifty more bytes follow in the file, so the read itself could succeed; only the check against
  // StoredLength can make this fail.
  EXPECT_EQ(dib.LoadFromFile(file, ""), kPictureReadError);
  platform::FileClose(file);
}

// Loads a picture with a stored resolution and then one whose header has none. A value left over
// from the first would show as 2835 in place of 2953.
TEST(BmpReader, AReaderUsedAgainKeepsNothingOfTheLastPicture) {
  BmpSpec windows;
  windows.width = 2;
  windows.pixels = std::string(8, '\x11');  // stored with 2835 pixels per metre
  BmpSpec os2;
  os2.headerSize = 12;
  os2.pixels = std::string(4, '\x22');
  TempDir dir;
  dir.Write("a.bmp", BuildBmp(windows));
  dir.Write("b.bmp", BuildBmp(os2));
  const int a = platform::FileOpen(dir.Win("a.bmp"), platform::kOpenRead);
  const int b = platform::FileOpen(dir.Win("b.bmp"), platform::kOpenRead);
  _TDIB dib;  // an open file is read without a reset
  ASSERT_EQ(dib.LoadFromFile(a, ""), kPictureOk);
  EXPECT_EQ(Header(dib).biXPelsPerMeter, 2835);
  ASSERT_EQ(dib.LoadFromFile(b, ""), kPictureOk);
  platform::FileClose(a);
  platform::FileClose(b);
  EXPECT_EQ(Header(dib).biXPelsPerMeter, 2953);
  EXPECT_EQ(Header(dib).biWidth, 1);
  EXPECT_EQ(Bits(dib), os2.pixels);
}

TEST(BmpReader, LoadKeepsTheFormatNamesAndTakeDibHandsTheBlockOver) {
  _TDIB dib;
  // The names are set before the load, which must clear the old picture without clearing them.
  dib.SetFormat(kBmpFormatName, kBmpExtensions, kBmpCapability);
  BmpSpec s;
  s.pixels = std::string(4, '\0');
  ASSERT_EQ(LoadBytes(dib, BuildBmp(s)), kPictureOk);
  EXPECT_STREQ(dib.FormatName, "OS/2 1.x, 2.0, Windows 3.0 Bitmap");
  EXPECT_STREQ(dib.Extensions, "BMP DIB RLE RL4 RL8");
  // The block passes to the caller, who must free it with GlobalFree. The reader's handle is null
  // afterwards, so the block has one owner.
  HGLOBAL block = dib.TakeDib();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(dib.DibHandle, nullptr);
  EXPECT_EQ(GlobalSize(block), 44u);
  GlobalFree(block);
}

TEST(BmpWriter, WritesTheFileHeaderAndTheDib) {
  _TDIB picture(32, 254, 1);  // 40 + 8 + 4 x 254 = 1,064 bytes
  ASSERT_NE(picture.DibHandle, nullptr);
  ASSERT_EQ(GlobalSize(picture.DibHandle), 1064u);
  picture.BitsPtr[0] = 0x80;
  TempDir dir;
  const int out = platform::FileOpen(dir.Win("out.bmp"), platform::kOpenWrite | platform::kOpenCreate);
  ASSERT_EQ(picture.Write(out, picture.DibHandle), kPictureOk);
  platform::FileClose(out);
  const std::string file = testsupport::ReadFileBytes(dir.Path() / "out.bmp");
  ASSERT_EQ(file.size(), 14u + 1064u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(picturetest::Get32(reinterpret_cast<const BYTE*>(file.data() + 2)), 1104u);
  // The pixels start after the 14-byte file header, the 40-byte DIB header and two colours of four
  // bytes: 14 + 40 + 8 = 62.
  EXPECT_EQ(picturetest::Get32(reinterpret_cast<const BYTE*>(file.data() + 10)), 62u);
  // Everything after the file header is the block byte for byte.
  EXPECT_EQ(file.substr(14), std::string(reinterpret_cast<const char*>(picture.DibPtr), 1064));

  EXPECT_EQ(picture.Write(out, nullptr), kPictureNoDib);
  const int readOnly = platform::FileOpen(dir.Win("out.bmp"), platform::kOpenRead);
  // The handle is valid but cannot be written to, so the failure must come back as a code from the
  // write itself.
  EXPECT_EQ(picture.Write(readOnly, picture.DibHandle), kPictureWriteShort);
  platform::FileClose(readOnly);
}

TEST(BmpWriter, WrittenFilesReadBackTheSame) {
  // A short colour table and bit-field masks move the pixels; the file
  // header must point at them.
  BmpSpec shortTable;
  // With 20 colours the pixels start at 14 + 40 + 80 = 134, where a full table would put them at
  // 1,078. With masks they start at 14 + 40 + 12 = 66.
  shortTable.width = 3;
  shortTable.bits = 8;
  shortTable.coloursUsed = 20;
  shortTable.extra = GreyTable(20);
  shortTable.pixels = std::string("\x01\x13\x07\0", 4);
  BmpSpec masks;
  masks.width = 2;
  masks.bits = 16;
  masks.compression = BI_BITFIELDS;
  masks.extra = Le32(0xF800) + Le32(0x07E0) + Le32(0x001F);
  masks.pixels = Le16(0xF81F) + Le16(0x07E0);
  for (const BmpSpec& s : {shortTable, masks}) {
    _TDIB first, second;
    ASSERT_EQ(LoadBytes(first, BuildBmp(s)), kPictureOk);
    TempDir dir;
    const int out = platform::FileOpen(dir.Win("copy.bmp"), platform::kOpenWrite | platform::kOpenCreate);
    ASSERT_EQ(first.Write(out, first.DibHandle), kPictureOk);
    platform::FileClose(out);
    ASSERT_EQ(second.Load(dir.Win("copy.bmp")), kPictureOk) << s.bits;
    // The whole blocks are compared, so a change in the header, the table or the masks fails the
    // test as much as one in the pixels.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.DibPtr), GlobalSize(second.DibHandle)),
              std::string(reinterpret_cast<const char*>(first.DibPtr), GlobalSize(first.DibHandle)))
        << s.bits;
  }
}

}  // namespace
