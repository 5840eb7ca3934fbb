// The built program shows a page whose background is a bitmap file: the
// picture comes through the base library's front door from the bitmap
// reader the program registers at start-up.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "pictures/bmp.h"
#include "platform/file.h"
#include "tests/pictures/background_book.h"
#include "tests/support/program_run.h"
#include "tests/support/record_io.h"
#include "tests/support/temp_dir.h"

namespace {

// A 4 x 4 run-length bitmap of one colour, so that only the program's own
// reader (not a plain copy of the pixel bytes) can show it.
void WriteRedRleBitmap(const testsupport::TempDir& dir, const std::string& name) {
  using testsupport::Le16;
  using testsupport::Le32;
  std::string table(1024, '\0');
  table[4 + 2] = static_cast<char>(200);  // entry 1: red 200
  std::string rle;
  for (int row = 0; row < 4; ++row) rle += std::string("\x04\x01\0\0", 4);
  rle += std::string("\0\x01", 2);
  const std::string header = Le32(40) + Le32(4) + Le32(4) + Le16(1) + Le16(8) + Le32(BI_RLE8) +
                             Le32(static_cast<std::uint32_t>(rle.size())) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  const std::uint32_t off = 14 + 40 + 1024;
  dir.Write(name, "BM" + Le32(off + static_cast<std::uint32_t>(rle.size())) + Le32(0) + Le32(off) + header + table + rle);
}

TEST(ProgramPictures, APageBackgroundBitmapIsReadAndShown) {
  testsupport::TempDir dir;
  WriteRedRleBitmap(dir, "rot.bmp");
  ASSERT_TRUE(picturetest::WriteBackgroundBook(dir.Win("buch.zrt"), dir.Win("rot.bmp")));
  const QImage image = testsupport::ProgramScreenshot(dir.Path() / "buch.zrt", dir.Path() / "shot.png");
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(200, 0, 0));
}

}  // namespace
