// DIBs to QImage and back, for every bit depth.
#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

#include "platform/dib.h"

using platform::DibFromImage;
using platform::DibToImage;

namespace {

struct Depth {
  WORD bits;
  DWORD compression;
  bool topDown;
  QImage::Format format;
};

// A DIB of the depth with pseudo-random pixels and, up to 8 bits, a full
// colour table of distinct colours. Padding bytes stay zero.
TDib RandomDib(const Depth& depth, int width, int height) {
  const std::size_t table = depth.bits <= 8 ? (std::size_t{1} << depth.bits) : 0;
  const std::size_t row = DibRowBytes(width, depth.bits);
  const bool fields = depth.compression == BI_BITFIELDS;
  TDib dib(GlobalAlloc(GHND, 40 + (fields ? 12 : 0) + table * 4 + row * height));
  BITMAPINFOHEADER* h = dib.Info();
  *h = BITMAPINFOHEADER();
  h->biWidth = width;
  h->biHeight = depth.topDown ? -height : height;
  h->biBitCount = depth.bits;
  h->biCompression = depth.compression;
  if (fields) {
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(reinterpret_cast<BYTE*>(h) + 40, masks, sizeof masks);
  }
  std::mt19937 random(depth.bits * 31 + depth.compression + (depth.topDown ? 7 : 0));
  for (std::size_t i = 0; i < table; ++i)
    dib.Colors()[i] = {static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 13 + 1), 0};
  const std::size_t used = (static_cast<std::size_t>(width) * depth.bits + 7) / 8;
  for (int y = 0; y < height; ++y) {
    BYTE* line = dib.Bits() + row * y;
    for (std::size_t i = 0; i < used; ++i) line[i] = static_cast<BYTE>(random());
    const int spare = static_cast<int>(used * 8 - static_cast<std::size_t>(width) * depth.bits);
    if (spare) line[used - 1] &= static_cast<BYTE>(0xFF << spare);
    if (depth.bits == 16 && depth.compression == BI_RGB)
      for (int x = 0; x < width; ++x) line[2 * x + 1] &= 0x7F;  // the unused top bit of 5-5-5
    if (depth.bits == 32)
      for (int x = 0; x < width; ++x) line[4 * x + 3] = 0;
  }
  return dib;
}

std::vector<BYTE> PixelBytes(const TDib& dib) {
  const std::size_t row = DibRowBytes(dib.Width(), dib.BitsPixel());
  const int height = dib.Height() < 0 ? -dib.Height() : dib.Height();
  return std::vector<BYTE>(dib.Bits(), dib.Bits() + row * height);
}

}  // namespace

TEST(DibImage, RoundTripsThroughQImageAtEveryDepth) {
  const Depth depths[] = {
      {1, BI_RGB, false, QImage::Format_Mono},        {4, BI_RGB, false, QImage::Format_Indexed8},
      {8, BI_RGB, false, QImage::Format_Indexed8},    {16, BI_RGB, false, QImage::Format_RGB555},
      {16, BI_BITFIELDS, false, QImage::Format_RGB16}, {24, BI_RGB, false, QImage::Format_BGR888},
      {32, BI_RGB, false, QImage::Format_RGB32},      {8, BI_RGB, true, QImage::Format_Indexed8},
      {24, BI_RGB, true, QImage::Format_BGR888},
  };
  for (const Depth& d : depths) {
    SCOPED_TRACE(testing::Message() << d.bits << " bits, compression " << d.compression << (d.topDown ? ", top-down" : ""));
    const TDib dib = RandomDib(d, 13, 5);
    const QImage image = DibToImage(dib);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), d.format);
    EXPECT_EQ(image.size(), QSize(13, 5));
    const TDib back = DibFromImage(image, d.bits, d.topDown);
    ASSERT_TRUE(back.IsOK());
    EXPECT_EQ(back.Info()->biHeight, dib.Info()->biHeight);
    EXPECT_EQ(back.Info()->biCompression, d.compression);
    EXPECT_EQ(PixelBytes(back), PixelBytes(dib));
    ASSERT_EQ(back.NumColors(), dib.NumColors());
    EXPECT_EQ(std::memcmp(back.Colors(), dib.Colors(), dib.NumColors() * sizeof(RGBQUAD)), 0);
  }
}

TEST(DibImage, RowsComeOutTopDownWithTheColoursOfTheTable) {
  // 2 x 2, 4 bits, bottom-up: stored row 0 (the bottom) holds indexes 1 2.
  TDib dib(2, 2, 4);
  dib.Colors()[1] = {0, 0, 255, 0};    // red
  dib.Colors()[2] = {0, 255, 0, 0};    // green
  dib.Colors()[3] = {255, 0, 0, 0};    // blue
  dib.Bits()[0] = 0x12;
  dib.Bits()[4] = 0x33;
  const QImage image = DibToImage(dib);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
}

TEST(DibImage, ImagesBecomeDibsOfEachDepth) {
  QImage image(5, 3, QImage::Format_RGB32);
  const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.setPixel(x, y, colours[(x + y) % 4]);
  for (const WORD bits : {4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    const TDib dib = DibFromImage(image, bits);
    ASSERT_TRUE(dib.IsOK());
    EXPECT_EQ(dib.BitsPixel(), bits);
    EXPECT_EQ(dib.Info()->biXPelsPerMeter, platform::kDibPixelsPerMeter);
    EXPECT_EQ(dib.Info()->biSizeImage, DibRowBytes(5, bits) * 3);
    const QImage back = DibToImage(dib).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
  }
  // One bit keeps black and white and turns the colours to one of them.
  const QImage mono = DibToImage(DibFromImage(image, 1)).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(mono.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(mono.pixel(1, 0), qRgb(255, 255, 255));
  // Depth 0 takes the image's own.
  EXPECT_EQ(DibFromImage(image).BitsPixel(), 32);
  EXPECT_EQ(DibFromImage(image.convertToFormat(QImage::Format_BGR888)).BitsPixel(), 24);
  EXPECT_FALSE(DibFromImage(QImage()).IsOK());
  EXPECT_FALSE(DibFromImage(image, 7).IsOK());
}

TEST(DibImage, RunLengthEncodedDibsAreExpanded) {
  // 4 x 3, 8 bits: a run, an absolute run, a delta and the end.
  const BYTE rle[] = {
      4, 1, 0, 0,              // bottom row: 1 1 1 1
      0, 3, 2, 3, 2, 0, 0, 0,  // next row: 2 3 2, padded; end of line
      0, 2, 1, 0,              // move one right, same row: nothing
      0, 1,                    // end of picture
  };
  TDib dib(GlobalAlloc(GHND, 40 + 4 * 4 + sizeof rle));
  BITMAPINFOHEADER* h = dib.Info();
  *h = BITMAPINFOHEADER();
  h->biWidth = 4;
  h->biHeight = 3;
  h->biBitCount = 8;
  h->biCompression = BI_RLE8;
  h->biClrUsed = 4;
  for (int i = 0; i < 4; ++i) dib.Colors()[i] = {static_cast<BYTE>(i * 60), 0, 0, 0};
  std::memcpy(dib.Bits(), rle, sizeof rle);
  const QImage image = DibToImage(dib);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelIndex(0, 2), 1);
  EXPECT_EQ(image.pixelIndex(3, 2), 1);
  EXPECT_EQ(image.pixelIndex(0, 1), 2);
  EXPECT_EQ(image.pixelIndex(1, 1), 3);
  EXPECT_EQ(image.pixelIndex(2, 1), 2);
  EXPECT_EQ(image.pixelIndex(3, 1), 0);
  EXPECT_EQ(image.pixelIndex(0, 0), 0);

  // RLE4: nibbles alternate, high first.
  const BYTE rle4[] = {5, 0x12, 0, 1};
  h->biBitCount = 4;
  h->biCompression = BI_RLE4;
  std::memcpy(dib.Bits(), rle4, sizeof rle4);
  const QImage four = DibToImage(*dib.Info(), dib.Colors(), 4, dib.Bits(), sizeof rle4);
  EXPECT_EQ(four.pixelIndex(0, 2), 1);
  EXPECT_EQ(four.pixelIndex(1, 2), 2);
  EXPECT_EQ(four.pixelIndex(3, 2), 2);

  // Runs that leave the picture or a stream cut short stay inside it.
  const BYTE wild[] = {255, 1, 0, 2, 200, 200, 4, 2, 0, 9, 1};
  std::memcpy(dib.Bits(), wild, sizeof wild);
  h->biBitCount = 8;
  h->biCompression = BI_RLE8;
  EXPECT_FALSE(DibToImage(*dib.Info(), dib.Colors(), 4, dib.Bits(), sizeof wild).isNull());
}

TEST(DibImage, HeadersThatDoNotDescribeTheBitsGiveNoImage) {
  TDib dib(4, 4, 24);
  const std::size_t size = DibRowBytes(4, 24) * 4;
  EXPECT_FALSE(DibToImage(*dib.Info(), nullptr, 0, dib.Bits(), size).isNull());
  EXPECT_TRUE(DibToImage(*dib.Info(), nullptr, 0, dib.Bits(), size - 1).isNull());
  BITMAPINFOHEADER h = *dib.Info();
  h.biWidth = 0;
  EXPECT_TRUE(DibToImage(h, nullptr, 0, dib.Bits(), size).isNull());
  h = *dib.Info();
  h.biWidth = 1 << 20;
  h.biHeight = 1 << 20;
  EXPECT_TRUE(DibToImage(h, nullptr, 0, dib.Bits(), SIZE_MAX).isNull());
  h = *dib.Info();
  h.biCompression = BI_RLE8;  // run-length encoding needs 8 bits
  EXPECT_TRUE(DibToImage(h, nullptr, 0, dib.Bits(), size).isNull());
  EXPECT_TRUE(DibToImage(TDib()).isNull());
}
