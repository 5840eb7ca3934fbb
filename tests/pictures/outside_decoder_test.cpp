// GIF, PCX and Targa files written by ImageMagick decode to the pixels that
// ImageMagick reads back from them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pictures/gif.h"
#include "pictures/pcx.h"
#include "pictures/tga.h"
#include "tests/pictures/format_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace picturetest;
using testsupport::TempDir;

namespace {

// The whole DIB block goes to DibToRgb, with its length taken from the handle, so the picture must
// have loaded before this is called. Width and height are results, and the returned bytes have the
// layout OutsidePixels delivers, which is what lets the two be compared directly.
std::vector<BYTE> OurPixels(const TBitmap_Base& p, int& width, int& height) {
  return DibToRgb(reinterpret_cast<const BYTE*>(p.DibPtr), GlobalSize(p.DibHandle), width, height);
}

// Anything that is not "gif" or "pcx" gets the Targa reader, so a further format in the case table
// needs its own branch here.
std::unique_ptr<TBitmap_Base> ReaderFor(const std::string& ext) {
  if (ext == "gif") return std::make_unique<TGIF>();
  if (ext == "pcx") return std::make_unique<TPCX>();
  return std::make_unique<TTGA>();
}

TEST(OutsideDecoder, FilesWrittenByConvertDecodeAlike) {
  struct Case {
    const char* ext;
    const char* options;  // what convert is told between the source and the file
  } cases[] = {
      {"gif", "-colors 2"},
      {"gif", "-colors 8"},
      {"gif", "-colors 16 +dither"},
      {"gif", "-colors 256"},
      {"gif", "-interlace GIF -colors 64"},
      {"pcx", ""},
      {"pcx", "-colors 200"},
      {"pcx", "-colors 16 -type Palette"},
      {"pcx", "-monochrome"},
      {"tga", ""},
      {"tga", "-compress RLE"},
      {"tga", "-type Palette"},
      {"tga", "-type Palette -compress RLE"},
      {"tga", "-colorspace Gray"},
      {"tga", "-colorspace Gray -compress RLE"},
      {"tga", "-alpha set -channel A -evaluate set 50% +channel"},
      {"tga", "-alpha set -channel A -evaluate set 50% +channel -compress RLE"},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    // The two sizes differ in how rows are padded: 70 pixels of 24 bits take 210 bytes and are
    // stored as 212, 71 take 213 and are stored as 216. At one bit a pixel neither width ends on a
    // whole byte.
    for (const char* size : {"70x46", "71x45"}) {
      SCOPED_TRACE(std::string(c.ext) + " " + c.options + " " + size);
      const std::string name = "f" + std::to_string(n++) + "." + c.ext;
      const std::string path = (dir.Path() / name).string();
      // The "!" forces the exact size whatever the proportions, and the format prefix before the
      // path decides what is written.
      ASSERT_TRUE(RunCommand(std::string("/usr/bin/convert rose: -resize ") + size + "! " + c.options + " '" + c.ext + ":" +
                      path + "'"));
      std::unique_ptr<TBitmap_Base> reader = ReaderFor(c.ext);
      // A failed load ends the test here, because the pixel comparison below needs a DIB.
      ASSERT_EQ(reader->Load(dir.Win(name)), kPictureOk);
      int width = 0, height = 0, refWidth = 0, refHeight = 0;
      std::vector<BYTE> reference;
      // ImageMagick keeps a Targa's origin as an orientation, which
      // -auto-orient applies.
      ASSERT_TRUE(OutsidePixels(std::string(c.ext) + ":" + path, refWidth, refHeight, reference,
                                std::string(c.ext) == "tga" ? "-auto-orient" : ""));
      const std::vector<BYTE> ours = OurPixels(*reader, width, height);
      EXPECT_EQ(width, refWidth);
      EXPECT_EQ(height, refHeight);
      EXPECT_TRUE(ours == reference) << "pixels differ";
    }
  }
}

TEST(OutsideDecoder, TargaOfBothOriginsAsImageMagickSeesThem) {
  // 3 x 2 pixels, top-left and bottom-left, raw and run-length.
  const std::string raw = "\x01\x02\x03\x04\x05\x06\x07\x08\x09" "\x11\x12\x13\x14\x15\x16\x17\x18\x19";
  // The first packet repeats a pixel twice, the second repeats another three times and the third
  // once: 2 + 3 + 1 = 6 pixels. With rows of 3, the second packet runs over the row end.
  const std::string rle = "\x81\x01\x02\x03\x82\x21\x22\x23\x80\x31\x32\x33";
  struct Case {
    BYTE type, descriptor;
    std::string data;
  } cases[] = {{2, 0, raw}, {2, 0x20, raw}, {10, 0, rle}, {10, 0x20, rle}};
  TempDir dir;
  for (const Case& c : cases) {
    // Type and descriptor are folded into one number for the failure message; type 10 with
    // descriptor 0x20 shows as 1032.
    SCOPED_TRACE(c.type * 100 + c.descriptor);
    TgaSpec t;
    t.type = c.type;
    t.descriptor = c.descriptor;
    t.width = 3;
    t.height = 2;
    dir.Write("o.tga", TgaHeader(t) + c.data);
    TTGA tga;
    ASSERT_EQ(tga.Load(dir.Win("o.tga")), kPictureOk);
    int width = 0, height = 0;
    std::vector<BYTE> reference;
    ASSERT_TRUE(OutsidePixels("tga:" + (dir.Path() / "o.tga").string(), width, height, reference, "-auto-orient"));
    EXPECT_TRUE(OurPixels(tga, width, height) == reference);
  }
}

TEST(OutsideDecoder, AnimatedGifFramesAndDelays) {
  TempDir dir;
  const std::string path = (dir.Path() / "anim.gif").string();
  // Three frames: full size, a smaller one placed at (10, 5), a negative.
  ASSERT_TRUE(RunCommand("/usr/bin/convert -delay 7 rose: -delay 25 \\( rose: -resize 30x20! -repage +10+5 \\) "
                  "-delay 100 \\( rose: -negate \\) -loop 3 '" + path + "'"));
  TGIF gif;
  // In this mode successive Load calls on the same object step through the frames, so the reader
  // has to outlive the loop.
  gif.SequentialMode = 1;
  // The convert option counts hundredths of a second while Delay is in milliseconds, hence 7
  // becomes 70.
  const int delays[3] = {70, 250, 1000};
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(gif.Load(dir.Win("anim.gif")), kPictureOk);
    EXPECT_EQ(gif.Delay, delays[frame]);
    int refWidth = 0, refHeight = 0, width = 0, height = 0;
    std::vector<BYTE> reference;
    ASSERT_TRUE(OutsidePixels("gif:" + path + "[" + std::to_string(frame) + "]", refWidth, refHeight, reference));
    const std::vector<BYTE> canvas = OurPixels(gif, width, height);
    EXPECT_EQ(width, 70);
    // These sizes must hold before the cut below, whose ranges are computed from them.
    ASSERT_EQ(gif.ImageWidth, refWidth);
    ASSERT_EQ(gif.ImageHeight, refHeight);
    // The image's part of the canvas.
    std::vector<BYTE> ours;
    // Each row of the frame is cut out of the 70-pixel canvas. For the frame at (10, 5), row 5
    // starts at byte 3 * (5 * 70 + 10) = 1080 and ends at 1170, which is 30 pixels.
    for (int y = gif.ImageTop; y < gif.ImageTop + gif.ImageHeight; ++y)
      ours.insert(ours.end(), canvas.begin() + 3 * (y * width + gif.ImageLeft),
                  canvas.begin() + 3 * (y * width + gif.ImageLeft + gif.ImageWidth));
    EXPECT_TRUE(ours == reference) << "pixels differ";
  }
  // The last frame is full size again, so the offset of 10 from the frame before must not linger.
  EXPECT_EQ(gif.ImageLeft, 0);
  // The block holds the stored value; ImageMagick stores "-loop 3" as 2.
  EXPECT_EQ(gif.LoopCount, 2);
  // One more load after the last frame reports that there is no further image rather than starting
  // over.
  EXPECT_EQ(gif.Load(dir.Win("anim.gif")), kPictureNoImage);
}

}  // namespace
