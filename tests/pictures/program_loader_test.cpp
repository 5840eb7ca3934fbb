// The built program shows page backgrounds of every kind the hub reads
// through the readers it registers at start-up.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "pictures/photo_cd.h"
#include "tests/pictures/background_book.h"
#include "tests/pictures/tiff_fixtures.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

// A Photo CD image pack of Base/16 only, luma 100 without chroma: grey 136.
std::string GreyImagePack() {
  // The pack ends right after the Base/16 picture: one luma byte per pixel plus half as many
  // chroma bytes, hence Width * Height * 3 / 2 past Offset.
  const TPcdBaseImage& b = kPcdBaseImages[0];
  std::string pack(static_cast<std::size_t>(b.Offset + b.Width * b.Height * 3 / 2), '\0');
  pack.replace(kPcdSignatureOffset, 7, "PCD_IPI");
  // Two luma rows share one row of each chroma plane at half width, so a pair takes 2 * Width +
  // Width / 2 + Width / 2 = 3 * Width bytes.
  for (int pair = 0; pair < b.Height / 2; ++pair) {
    const std::size_t at = static_cast<std::size_t>(b.Offset + pair * b.Width * 3);
    pack.replace(at, 2 * b.Width, std::string(2 * b.Width, 100));
    // 156 and 137 are the chroma bytes that add no colour; other values would tint the grey the
    // test expects.
    pack.replace(at + 2 * b.Width, b.Width / 2, std::string(b.Width / 2, static_cast<char>(156)));
    pack.replace(at + 2 * b.Width + b.Width / 2, b.Width / 2, std::string(b.Width / 2, static_cast<char>(137)));
  }
  return pack;
}

TEST(ProgramLoader, PageBackgroundsOfEveryKindAreShown) {
  struct Case {
    const char* file;
    QRgb colour;
  };
  // The three channels of the blue differ, so a reader that swaps red and blue fails.
  const Case cases[] = {
      {"bild.tif", qRgb(0, 90, 200)},
      {"bild.jpg", qRgb(0, 90, 200)},
      {"bild.png", qRgb(0, 90, 200)},
      {"bild.pcd", qRgb(136, 136, 136)},
  };
  testsupport::TempDir dir;
  picturetest::TiffSpec tiff;
  tiff.width = tiff.height = 8, tiff.samples = 3, tiff.photometric = PHOTOMETRIC_RGB;
  tiff.compression = COMPRESSION_LZW, tiff.predictor = 2;
  for (int i = 0; i < 64; ++i) tiff.pixels.insert(tiff.pixels.end(), {0, 90, 200});
  ASSERT_TRUE(picturetest::WriteTiff((dir.Path() / "bild.tif").string(), tiff));
  // The JPEG and PNG come from ImageMagick's convert, run through the shell, so the test needs
  // that tool installed.
  for (const char* name : {"bild.jpg", "bild.png"}) {
    const std::string command =
        "convert -size 8x8 xc:'rgb(0,90,200)' -quality 100 '" + (dir.Path() / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  dir.Write("bild.pcd", GreyImagePack());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(picturetest::WriteBackgroundBook(dir.Win("buch.zrt"), dir.Win(c.file)));
    const QImage image = testsupport::ProgramScreenshot(dir.Path() / "buch.zrt", dir.Path() / "shot.png");
    ASSERT_FALSE(image.isNull()) << "no screenshot";
    const QRgb got = image.pixel(image.width() / 2, image.height() / 2);
    // JPEG is lossy, so each channel may be off by up to 3.
    EXPECT_NEAR(qRed(got), qRed(c.colour), 3);
    EXPECT_NEAR(qGreen(got), qGreen(c.colour), 3);
    EXPECT_NEAR(qBlue(got), qBlue(c.colour), 3);
  }
}

}  // namespace
