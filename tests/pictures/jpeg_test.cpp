/*
 * Checks ReadJpegFile and WriteJpegFromRgb with libjpeg itself as the yardstick. WriteJpeg turns
 * samples from Pattern into a file in a TempDir, DecodeJpeg gives libjpeg's own view of that file,
 * and the DIB from ReadJpegFile is compared with it byte by byte. Further tests read a picture
 * made by ImageMagick, files that must give null, and a picture written by WriteJpegFromRgb.
 */
#include "pictures/jpeg.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dib.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

// A JPEG written by libjpeg itself from rows of `components` samples.
bool WriteJpeg(const std::string& path, int width, int height, J_COLOR_SPACE space, int components,
               const std::vector<unsigned char>& samples) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error handler has to be in place before jpeg_create_compress, which already reports
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  // jpeg_set_defaults derives the file's colour space from in_color_space, so this must be set
  // first.
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // libjpeg wants a non-const row but only reads it when compressing. Rows carry no padding: row
    // 1 of a 3 x 2 RGB picture starts at sample 9.
    JSAMPROW row = const_cast<unsigned char*>(&samples[c.next_scanline * static_cast<std::size_t>(width) * components]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Buffered bytes may reach the disk only here, so a failing fclose counts as a failed write.
  return std::fclose(f) == 0;
}

// The picture as libjpeg decodes it with its defaults, top row first.
std::vector<unsigned char> DecodeJpeg(const std::string& path, int& components) {
  std::vector<unsigned char> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  // The output sizes are settled by jpeg_start_decompress, so they are read after it. If the file
  // can't be opened, components keeps the caller's value.
  components = d.output_components;
  const std::size_t row = static_cast<std::size_t>(d.output_width) * components;
  out.resize(row * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = &out[d.output_scanline * row];
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  return out;
}

// Repeatable samples that differ from pixel to pixel, so swapped rows or channels show up. Sample
// 9 is 261 + 1 = 262, which wraps to 6.
std::vector<unsigned char> Pattern(std::size_t n) {
  std::vector<unsigned char> p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>((i * 29 + i / 7) & 0xFF);
  return p;
}

// Owns the block and frees it at the end of the scope, so pointers from bytes() must not outlive
// it. The tests assert a non-null handle before they call bytes() or header().
struct Dib {
  HGLOBAL handle;
  explicit Dib(HGLOBAL h) : handle(h) {}
  ~Dib() {
    if (handle) GlobalFree(handle);
  }
  const BYTE* bytes() const { return static_cast<const BYTE*>(GlobalLock(handle)); }
  const BITMAPINFOHEADER& header() const { return *reinterpret_cast<const BITMAPINFOHEADER*>(bytes()); }
};

TEST(JpegReader, GreyAndColourPicturesGiveTheirDepthAndRowSize) {
  struct Case {
    int width, height;
    J_COLOR_SPACE space;
    int components;
    WORD bits;
    std::size_t rowBytes;
    DWORD colours;
  };
  const Case cases[] = {
      {100, 50, JCS_GRAYSCALE, 1, 8, 100, 256},
      {3, 2, JCS_RGB, 3, 24, 12, 0},
      {17, 9, JCS_GRAYSCALE, 1, 8, 20, 256},
      {33, 17, JCS_RGB, 3, 24, 100, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string path = (dir.Path() / "bild.jpg").string();
    ASSERT_TRUE(WriteJpeg(path, c.width, c.height, c.space, c.components,
                          Pattern(static_cast<std::size_t>(c.width) * c.height * c.components)));
    int components = 0;
    // JPEG is lossy, so the reader is held to libjpeg's decoded samples and not to Pattern.
    const std::vector<unsigned char> expected = DecodeJpeg(path, components);
    Dib dib(ReadJpegFile(dir.Win("bild.jpg")));
    ASSERT_NE(dib.handle, nullptr);
    const BITMAPINFOHEADER& h = dib.header();
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.width);
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biSizeImage, c.rowBytes * c.height);
    EXPECT_EQ(h.biClrUsed, c.colours);
    EXPECT_EQ(h.biXPelsPerMeter, 2953);
    EXPECT_EQ(h.biYPelsPerMeter, 2953);
    // Header, colour table and padded rows with nothing after them: 40 + 0 + 12 * 2 = 64 bytes for
    // the 3 x 2 colour picture, 40 + 1024 + 5000 = 6064 for the 100 x 50 grey one.
    EXPECT_EQ(GlobalSize(dib.handle), 40 + 4 * c.colours + c.rowBytes * c.height);
    const BYTE* table = dib.bytes() + 40;
    for (DWORD i = 0; i < c.colours; ++i) ASSERT_EQ(table[4 * i] + table[4 * i + 1] + table[4 * i + 2], 3 * i);
    // Rows bottom-up, colour as blue, green, red, padding zero.
    const BYTE* bits = table + 4 * c.colours;
    for (int y = 0; y < c.height; ++y) {
      // Picture row 0 lies last in memory: with 2 rows of 12 bytes it starts at byte 12.
      const BYTE* row = bits + c.rowBytes * (c.height - 1 - y);
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < components; ++k)
          ASSERT_EQ(row[x * components + (components == 3 ? 2 - k : k)],
                    expected[(static_cast<std::size_t>(y) * c.width + x) * components + k])
              << x << "," << y;
      // Rows are filled up to a multiple of 4 bytes: 3 colour pixels take 9, so bytes 9 to 11 are
      // checked here.
      for (std::size_t p = static_cast<std::size_t>(c.width) * components; p < c.rowBytes; ++p) ASSERT_EQ(row[p], 0);
    }
  }
}

TEST(JpegReader, ImageMagickPictureDecodesToItsColours) {
  TempDir dir;
  // Left half red, right half blue, 16 pixels each, top row first.
  const std::string cmd = "convert -size 16x16 xc:red -size 16x16 xc:blue +append -quality 95 '" +
                          (dir.Path() / "im.jpg").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Dib dib(ReadJpegFile(dir.Win("im.jpg")));
  ASSERT_NE(dib.handle, nullptr);
  ASSERT_EQ(dib.header().biBitCount, 24);
  const BYTE* bits = dib.bytes() + 40;
  const std::size_t row = 96;
  // Columns 4 and 28 lie well inside their halves, away from the seam at 16 where compression may
  // blend the colours. All rows are alike, so the bottom-up order doesn't matter.
  const BYTE* left = bits + 8 * row + 4 * 3;
  const BYTE* right = bits + 8 * row + 28 * 3;
  EXPECT_LT(left[0], 16);  // blue
  EXPECT_GT(left[2], 240);  // red
  EXPECT_GT(right[0], 240);
  EXPECT_LT(right[2], 16);
}

TEST(JpegReader, GivesNullForWhatItCannotRead) {
  TempDir dir;
  ASSERT_TRUE(WriteJpeg((dir.Path() / "cmyk.jpg").string(), 8, 8, JCS_CMYK, 4, Pattern(8 * 8 * 4)));
  EXPECT_EQ(ReadJpegFile(dir.Win("cmyk.jpg")), nullptr);
  dir.Write("text.jpg", "Dies ist kein Bild.");
  EXPECT_EQ(ReadJpegFile(dir.Win("text.jpg")), nullptr);
  EXPECT_EQ(ReadJpegFile(dir.Win("fehlt.jpg")), nullptr);
  // A file cut inside its header.
  ASSERT_TRUE(WriteJpeg((dir.Path() / "full.jpg").string(), 8, 8, JCS_GRAYSCALE, 1, Pattern(64)));
  // Unlike text.jpg, these 40 bytes begin as a real JPEG does, so the reader has to fail later,
  // while reading the header.
  dir.Write("cut.jpg", testsupport::ReadFileBytes(dir.Path() / "full.jpg").substr(0, 40));
  EXPECT_EQ(ReadJpegFile(dir.Win("cut.jpg")), nullptr);
}

TEST(JpegWriter, WritesWhatTheReaderReadsBack) {
  TempDir dir;
  // Red, green, blue and white, one for each 8 x 8 quarter. The loop picks by (x / 8) + 2 * (y /
  // 8): x = 9, y = 3 gives 1, green.
  const std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  std::vector<unsigned char> big;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) big.insert(big.end(), &rgb[3 * ((x / 8) + 2 * (y / 8))], &rgb[3 * ((x / 8) + 2 * (y / 8))] + 3);
  ASSERT_TRUE(WriteJpegFromRgb(dir.Win("w.jpg"), 16, 16, big.data(), 100));
  Dib dib(ReadJpegFile(dir.Win("w.jpg")));
  ASSERT_NE(dib.handle, nullptr);
  const BYTE* bits = dib.bytes() + 40;
  // Top-left block red: the DIB's top row is its last.
  const BYTE* topLeft = bits + 48 * 15 + 3 * 2;
  EXPECT_GT(topLeft[2], 230);
  EXPECT_LT(topLeft[1], 30);
  EXPECT_FALSE(WriteJpegFromRgb(dir.Win("kein\\ordner\\w.jpg"), 16, 16, big.data(), 90));
}

}  // namespace
