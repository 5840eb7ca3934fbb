// Bitmap files through the base library's front door, once the readers of
// the pictures folder are registered.

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>

#include "base/picture_access.h"
#include "pictures/picture_registration.h"
#include "tests/pictures/picture_fixtures.h"
#include "tests/support/bitmap_file.h"
#include "tests/support/temp_dir.h"

using testsupport::BitmapFile;
using testsupport::SamplePicture;
using testsupport::Put32;
using testsupport::TempDir;

namespace {

// Writes the low byte first, as bitmap files store numbers. Both at and at + 1 must lie inside the
// string.
void Put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// The bitmap file of a 2 x 1 picture with a 124-byte header and 5-6-5 bit fields.
std::string BitfieldFileV5() {
  // File header, picture header and one row: two 16-bit pixels fill 4 bytes exactly.
  std::string file(14 + 124 + 4, '\0');
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<std::uint32_t>(file.size()));
  Put32(file, 10, 14 + 124);
  Put32(file, 14, 124);
  Put32(file, 18, 2);
  Put32(file, 22, 1);
  Put16(file, 26, 1);
  Put16(file, 28, 16);
  Put32(file, 30, BI_BITFIELDS);
  // The three masks follow the first 40 bytes of the picture header, at 14 + 40 = 54, and so lie
  // inside the 124-byte header.
  Put32(file, 54, 0xF800);
  Put32(file, 58, 0x07E0);
  Put32(file, 62, 0x001F);
  Put16(file, 138, 0xF800);  // red
  Put16(file, 140, 0x001F);  // blue
  return file;
}

// A null picture gives an empty image. Converting to one format lets images of different depths be
// compared.
QImage ImageOf(const TDib* dib) { return dib ? platform::DibToImage(*dib).convertToFormat(QImage::Format_RGB32) : QImage(); }

struct FrontDoor : ::testing::Test {
  FrontDoor() { RegisterPictureReaders(); }
  // The registration is global, so it is cleared again to keep it from reaching tests outside this
  // fixture.
  ~FrontDoor() override { SetPictureReaders(nullptr, nullptr); }
  // Writes the bytes under the given name and loads them by it; the caller owns the result.
  TDib* Load(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    return LoadPicture(dir.Win(name));
  }
  TempDir dir;
};

TEST_F(FrontDoor, ReadsTheDepthsAndLayouts) {
  const QImage sample = SamplePicture();
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"24 bits", BitmapFile(sample, 24)},
      {"32 bits", BitmapFile(sample, 32)},
      {"8 bits with a gap before the pixels", BitmapFile(sample, 8, 6)},
      {"24 bits top-down", BitmapFile(sample, 24, 0, true)},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TDib> dib(Load("bild.bmp", c.bytes));
    ASSERT_NE(dib, nullptr) << c.what;
    EXPECT_EQ(ImageOf(dib.get()), sample) << c.what;
    // The top-down file too must come out with a positive height, that is, with its rows turned
    // bottom-up.
    EXPECT_GT(dib->Height(), 0) << c.what;
  }
  std::unique_ptr<TDib> fields(Load("Felder.DIB", BitfieldFileV5()));
  ASSERT_NE(fields, nullptr);
  // The long header is cut to 40 bytes while the bit fields stay. Full 5-bit red then reads as
  // 255, not 248.
  EXPECT_EQ(fields->Info()->biSize, 40u);
  EXPECT_EQ(fields->Info()->biCompression, BI_BITFIELDS);
  const QImage two = ImageOf(fields.get());
  EXPECT_EQ(two.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(two.pixel(1, 0), qRgb(0, 0, 255));
}

TEST_F(FrontDoor, RefusesWhatIsNoBitmapOrEndsEarly) {
  const std::string good = BitmapFile(SamplePicture(), 24);
  std::string notBm = good;
  notBm[0] = 'X';
  std::string noWidth = good;
  Put32(noWidth, 18, 0);
  std::string badDepth = good;
  Put16(badDepth, 28, 7);
  std::string hugeHeight = good;
  Put32(hugeHeight, 22, 0x7FFFFFFF);
  std::string hugeTable = BitmapFile(SamplePicture(), 8);
  // Four bytes for each of 0x40000000 colours make 2^32, which wraps to 0 in 32 bits, so a size
  // check done in 32 bits would let this through.
  Put32(hugeTable, 46, 0x40000000);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"not BM", notBm},
               {"cut in the pixels", good.substr(0, good.size() - 1)},
               {"cut in the header", good.substr(0, 30)},
               {"only BM", "BM"},
               {"width 0", noWidth},
               {"7 bits", badDepth},
               {"more rows than bytes", hugeHeight},
               {"a colour table past the end", hugeTable}};
  for (const auto& c : cases) EXPECT_EQ(std::unique_ptr<TDib>(Load("bild.bmp", c.bytes)), nullptr) << c.what;
  // The bytes are those of a good bitmap; only the name differs, and that is enough to be refused.
  EXPECT_EQ(std::unique_ptr<TDib>(Load("bild.gif", good)), nullptr) << "not a bitmap name";
}

TEST_F(FrontDoor, ReadsABitmapInsideAnOpenFile) {
  const std::string picture = BitmapFile(SamplePicture(), 8);
  dir.Write("pack.bin", "PACK-HEADER-" + picture + "--");
  TFile file(dir.Win("pack.bin"), TFile::ReadOnly);
  // The length of "PACK-HEADER-", so the bitmap begins right behind it.
  const std::int64_t start = 12;
  file.Seek(start);
  std::unique_ptr<TDib> dib(new TDib(
      LoadPictureFromOpenFile("C:\\BILDER\\Bild.bmp", file, start, static_cast<std::int64_t>(picture.size()))));
  EXPECT_EQ(ImageOf(dib.get()), SamplePicture());
  // One byte later the data no longer begins with "BM", so there is no picture.
  EXPECT_EQ(LoadPictureFromOpenFile("C:\\BILDER\\Bild.bmp", file, start + 1, 100), nullptr);
}

}  // namespace
