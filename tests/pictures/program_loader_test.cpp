// The built program shows page backgrounds of every kind the hub reads
// through the readers it registers at start-up.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "book/background.h"
#include "book/book_options.h"
#include "pictures/photo_cd.h"
#include "tests/pictures/tiff_fixtures.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kProgram = std::string(ZAV_TEST_BIN_DIR) + "/zavrun32";

// A Photo CD image pack of Base/16 only, luma 100 without chroma: grey 136.
std::string GreyImagePack() {
  const TPcdBaseImage& b = kPcdBaseImages[0];
  std::string pack(static_cast<std::size_t>(b.Offset + b.Width * b.Height * 3 / 2), '\0');
  pack.replace(kPcdSignatureOffset, 7, "PCD_IPI");
  for (int pair = 0; pair < b.Height / 2; ++pair) {
    const std::size_t at = static_cast<std::size_t>(b.Offset + pair * b.Width * 3);
    pack.replace(at, 2 * b.Width, std::string(2 * b.Width, 100));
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
  for (const char* name : {"bild.jpg", "bild.png"}) {
    const std::string command =
        "convert -size 8x8 xc:'rgb(0,90,200)' -quality 100 '" + (dir.Path() / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  dir.Write("bild.pcd", GreyImagePack());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testsupport::BookBuilder book;
    TBookStructOptions& o = book.Options();
    o.WindowPlacement.Rect = TRect(0, 0, 200, 150);
    o.Flags1 |= kOptRuntimeBook;
    const std::string picture = dir.Win(c.file);
    book.Page(1, [picture](TBookWriter& w) {
      TBackground b;
      b.Kind = TBackground::kStretched;
      b.Flags |= TBackground::kLinkedPicture;
      b.PictureFile = picture;
      w.Objects().PageBackground = b;
    });
    ASSERT_TRUE(book.Write(dir.Win("buch.zrt")));
    const std::string shot = (dir.Path() / "shot.png").string();
    std::remove(shot.c_str());
    const std::string command = "ZAV_SCREENSHOT='" + shot + "' QT_QPA_PLATFORM=offscreen timeout 60 '" + kProgram +
                                "' '" + (dir.Path() / "buch.zrt").string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull()) << "no screenshot";
    const QRgb got = image.pixel(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(qRed(got), qRed(c.colour), 3);
    EXPECT_NEAR(qGreen(got), qGreen(c.colour), 3);
    EXPECT_NEAR(qBlue(got), qBlue(c.colour), 3);
  }
}

}  // namespace
