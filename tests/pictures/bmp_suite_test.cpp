// The BMP Suite's files against an outside decoder (ImageMagick's convert;
// netpbm's bmptopnm ignores the bit-field masks of a 40-byte header).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/bmp.h"
#include "platform/paths.h"
#include "tests/pictures/format_fixtures.h"
#include "tests/pictures/picture_fixtures.h"

namespace fs = std::filesystem;

namespace {

// A set environment variable wins even when its folder does not exist, and the last path is
// returned without a look at the disk. A wrong folder therefore shows up only later, as an empty
// list from SuiteFiles.
fs::path SuiteFolder() {
  if (const char* env = std::getenv("ZAV_BMPSUITE")) return env;
  const fs::path nextToSource = fs::path(ZAV_SOURCE_DIR) / ".." / "shared" / "testdata" / "bmpsuite";
  if (fs::exists(nextToSource)) return nextToSource;
  return "/work/shared/testdata/bmpsuite";
}

// A missing folder gives an empty list, so each caller must check that it got files at all.
// Subfolders are not searched and the extension must be lower case. The sort is needed because a
// directory iterator promises no order.
std::vector<fs::path> SuiteFiles(const char* part) {
  std::vector<fs::path> files;
  const fs::path folder = SuiteFolder() / part;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".bmp") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(BmpSuite, GoodFilesDecodeAsTheOutsideDecoderSees) {
  const std::vector<fs::path> files = SuiteFiles("g");
  ASSERT_FALSE(files.empty()) << "BMP Suite missing under " << SuiteFolder();
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    _TDIB dib;
    ASSERT_EQ(dib.Load(platform::ToWindowsPath(file.string())), kPictureOk);
    int width = 0, height = 0, refWidth = 0, refHeight = 0;
    std::vector<BYTE> reference;
    // The "bmp:" prefix makes convert read the file as a BMP whatever its name or content
    // suggests.
    ASSERT_TRUE(picturetest::OutsidePixels("bmp:" + file.string(), refWidth, refHeight, reference)) << "convert failed";
    const std::vector<BYTE> ours =
        picturetest::DibToRgb(reinterpret_cast<const BYTE*>(dib.DibPtr), GlobalSize(dib.DibHandle), width, height);
    ASSERT_EQ(width, refWidth);
    ASSERT_EQ(height, refHeight);
    ASSERT_EQ(ours.size(), reference.size());
    int worst = 0;
    // The array size stands for "no bad byte yet"; dividing the index by 3, the bytes of one RGB
    // pixel, gives the pixel for the message.
    std::size_t firstBad = ours.size();
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const int d = std::abs(ours[i] - reference[i]);
      if (d > worst) worst = d;
      if (d > 1 && firstBad == ours.size()) firstBad = i;
    }
    // Components of fewer than 8 bits may be scaled up with other rounding.
    EXPECT_LE(worst, 1) << "first difference at pixel " << firstBad / 3;
  }
}

TEST(BmpSuite, OtherFilesGiveAPictureOrAnErrorCode) {
  const int codes[] = {kPictureNoMemory,  kPictureWrongFormat,  kPictureNoSize,         kPictureReadError,
                       kPictureBadPlanes, kPictureBadDepth,     kPictureBadCompression, kPictureBadIndex};
  int files = 0;
  for (const char* part : {"q", "b", "x"}) {
    for (const fs::path& file : SuiteFiles(part)) {
      ++files;
      SCOPED_TRACE(file.string());
      _TDIB dib;
      const int result = dib.Load(platform::ToWindowsPath(file.string()));
      if (result == kPictureOk) {
        ASSERT_NE(dib.DibHandle, nullptr);
        const BITMAPINFOHEADER& h = *dib.DibPtr;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_GT(h.biWidth, 0);
        EXPECT_GT(h.biHeight, 0);
        // The sum works only if biClrUsed holds the real table length, never 0 for "full". At 8
        // bits, 10 x 2 pixels with 256 colours give 40 + 1,024 + 2 x 12 = 1,088 bytes.
        const std::size_t expected = 40 + (h.biCompression == BI_BITFIELDS ? 12 : 0) + 4 * h.biClrUsed +
                                     DibRowBytes(h.biWidth, h.biBitCount) * static_cast<std::size_t>(h.biHeight);
        EXPECT_EQ(GlobalSize(dib.DibHandle), expected);
      } else {
        EXPECT_NE(std::find(std::begin(codes), std::end(codes), result), std::end(codes)) << result;
        EXPECT_EQ(dib.DibHandle, nullptr);
      }
    }
  }
  // Without this check a missing suite would pass, since the loops would have nothing to run on.
  EXPECT_GT(files, 0);
}

}  // namespace
