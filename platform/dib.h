#pragma once
// Device-independent bitmaps as the file formats store them: a packed DIB is
// a BITMAPINFOHEADER, the colour table and the pixel rows bottom-up, each row
// padded to a multiple of 4 bytes, in one global memory block.

#include <cstddef>
#include <cstdint>

#include "platform/global_memory.h"
#include "platform/win_types.h"

class QImage;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // positive: bottom-up rows
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

// A header with its colour table, as the DIB drawing functions take it.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr WORD kBitmapFileType = 0x4D42;  // "BM"

// Bytes of one pixel row padded to 4.
constexpr std::size_t DibRowBytes(LONG width, WORD bitCount) {
  return ((static_cast<std::size_t>(width < 0 ? -width : width) * bitCount + 31) / 32) * 4;
}

// Colour-table entries of a header: biClrUsed when set, else 2^bits for up to 8 bits.
std::size_t DibColorCount(const BITMAPINFOHEADER& h);

// The window class library's DIB object: owns a packed DIB block.
class TDib {
 public:
  TDib() = default;
  // Takes over the block (frees it when destroyed).
  explicit TDib(HGLOBAL packedDib);
  // A new zeroed DIB of that size and depth with a zeroed colour table.
  TDib(LONG width, LONG height, WORD bitCount);
  ~TDib();
  TDib(const TDib& other);
  TDib& operator=(const TDib& other);
  TDib(TDib&& other) noexcept;
  TDib& operator=(TDib&& other) noexcept;

  bool IsOK() const { return block_ != nullptr && GlobalSize(block_) >= sizeof(BITMAPINFOHEADER); }
  HGLOBAL Handle() const { return block_; }
  // Gives up ownership of the block.
  HGLOBAL Release();

  const BITMAPINFOHEADER* Info() const;
  BITMAPINFOHEADER* Info();
  LONG Width() const { return IsOK() ? Info()->biWidth : 0; }
  LONG Height() const { return IsOK() ? Info()->biHeight : 0; }
  WORD BitsPixel() const { return IsOK() ? Info()->biBitCount : 0; }
  std::size_t NumColors() const { return IsOK() ? DibColorCount(*Info()) : 0; }
  const RGBQUAD* Colors() const;
  RGBQUAD* Colors();
  const BYTE* Bits() const;
  BYTE* Bits();
  // Size of the whole packed DIB in bytes.
  std::size_t SizeDib() const { return GlobalSize(block_); }

 private:
  HGLOBAL block_ = nullptr;
};

namespace platform {

// Pixels per metre of the headers the system makes (75 pixels per inch).
constexpr LONG kDibPixelsPerMeter = 2953;

// The picture of a DIB as a QImage, rows top-down whatever the DIB's order:
// 1 bit becomes Format_Mono and 4 and 8 bits Format_Indexed8, all three
// with the colour table; 16 bits Format_RGB555 (or RGB16 for 5-6-5 bit
// fields), 24 bits Format_BGR888, 32 bits Format_RGB32; run-length encoded
// 4- and 8-bit DIBs are expanded. A null image when the header is not one
// of these or the pixel bytes run past bitsSize.
QImage DibToImage(const BITMAPINFOHEADER& header, const RGBQUAD* colours, std::size_t colourCount, const BYTE* bits,
                  std::size_t bitsSize);
QImage DibToImage(const TDib& dib);

// A packed DIB of the image at the bit depth (1, 4, 8, 16, 24 or 32; 0
// takes the depth that fits the image's format). An indexed image keeps its
// colour table and indexes when they fit; other images are reduced to the
// colours of the depth (1 bit black and white, 4 bits the 16 standard
// colours, 8 bits a table of the image's own colours). 16 bits is 5-5-5,
// or 5-6-5 bit fields for a Format_RGB16 image. Bottom-up rows unless
// topDown (negative height). An empty TDib for a null image.
TDib DibFromImage(const QImage& image, WORD bitCount = 0, bool topDown = false);

}  // namespace platform
