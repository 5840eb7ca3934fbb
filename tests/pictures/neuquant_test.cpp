// Colour reduction by the learning net.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "pictures/neuquant.h"

namespace {

struct Rgb {
  int r, g, b;
};

// A 24-bit packed DIB whose pixel (x, y) in storage order is colour(x, y).
template <class F>
HGLOBAL Picture24(int width, int height, F colour) {
  const std::size_t row = DibRowBytes(width, 24);
  // GHND clears the block, so fields not set below, biCompression among them, are 0, and so is the
  // row padding.
  HGLOBAL block = GlobalAlloc(GHND, 40 + row * height);
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = 24;
  // A 24-bit DIB has no colour table here, so the pixels follow the header directly.
  BYTE* bits = reinterpret_cast<BYTE*>(h + 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      BYTE* p = bits + y * row + x * 3;
      p[0] = BYTE(c.b);
      p[1] = BYTE(c.g);
      p[2] = BYTE(c.r);
    }
  return block;
}

// Frees the block when it goes out of scope. It serves for the source as well as the result, but
// Entry and Index suit just the 8-bit result.
struct Result {
  HGLOBAL block;
  ~Result() {
    if (block) GlobalFree(block);
  }
  const BITMAPINFOHEADER* Header() const { return static_cast<const BITMAPINFOHEADER*>(GlobalLock(block)); }
  RGBQUAD Entry(int i) const { return reinterpret_cast<const RGBQUAD*>(Header() + 1)[i]; }
  int Index(int x, int y) const {
    // The table takes its full 256 * 4 = 1024 bytes however few colours were asked for.
    const BYTE* bits = reinterpret_cast<const BYTE*>(Header() + 1) + 1024;
    return bits[y * DibRowBytes(Header()->biWidth, 8) + x];
  }
};

void ExpectNear(const RGBQUAD& q, Rgb c, int tolerance, const char* what) {
  EXPECT_LE(std::abs(q.rgbRed - c.r), tolerance) << what;
  EXPECT_LE(std::abs(q.rgbGreen - c.g), tolerance) << what;
  EXPECT_LE(std::abs(q.rgbBlue - c.b), tolerance) << what;
}

TEST(NeuQuant, OneColourPictureMapsToOneEntryOfThatColour) {
  for (const auto& [w, h] : {std::pair{64, 48}, std::pair{3, 2}}) {  // the small one has under 100 samples
    Result source{Picture24(w, h, [](int, int) { return Rgb{200, 120, 40}; })};
    Result out{ReduceColorsNeuQuant(source.block, 16, 8, 1)};
    ASSERT_NE(out.block, nullptr);
    EXPECT_EQ(out.Header()->biBitCount, 8);
    EXPECT_EQ(out.Header()->biClrUsed, 256u);
    const int index = out.Index(0, 0);
    // The net may put the colour at any index, so the test takes that of the first pixel and wants
    // the same everywhere.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(out.Index(x, y), index);
    ExpectNear(out.Entry(index), {200, 120, 40}, 3, "the learnt colour");
    // With 16 colours the entries in use are 0 to 15; samples from 16 and 255 must have stayed
    // zero.
    EXPECT_EQ(out.Entry(16).rgbRed + out.Entry(255).rgbBlue, 0);
  }
}

TEST(NeuQuant, TwoColourHalvesKeepTheirColours) {
  Result source{Picture24(40, 40, [](int x, int) { return x < 20 ? Rgb{250, 10, 10} : Rgb{10, 10, 250}; })};
  Result out{ReduceColorsNeuQuant(source.block, 8, 8, 1)};
  ASSERT_NE(out.block, nullptr);
  // Opposite corners stand for the halves: column 0 is below 20, column 39 is not.
  ExpectNear(out.Entry(out.Index(0, 0)), {250, 10, 10}, 8, "left");
  ExpectNear(out.Entry(out.Index(39, 39)), {10, 10, 250}, 8, "right");
}

TEST(NeuQuant, RefusesWhatItCannotReduce) {
  Result source{Picture24(4, 4, [](int, int) { return Rgb{1, 2, 3}; })};
  // The same picture is reduced with 8 as third argument in the tests above; 9 is refused.
  EXPECT_EQ(ReduceColorsNeuQuant(source.block, 16, 9, 1), nullptr);
  EXPECT_EQ(ReduceColorsNeuQuant(nullptr, 16, 8, 1), nullptr);
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(source.block));
  h->biCompression = BI_RLE8;
  EXPECT_EQ(ReduceColorsNeuQuant(source.block, 16, 8, 1), nullptr);
  // Set back so that the bit count alone is the reason for the next null.
  h->biCompression = BI_RGB;
  h->biBitCount = 8;
  EXPECT_EQ(ReduceColorsNeuQuant(source.block, 16, 8, 1), nullptr);
}

}  // namespace
