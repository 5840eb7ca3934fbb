#pragma once
// BMP and DIB files: the reader (Windows 3.0 and OS/2 1.x headers, OS/2
// bitmap arrays, RLE4 and RLE8), the writer and DIBs made from a bitmap.

#include <cstdint>

#include "pictures/bitmap_base.h"
#include "platform/gdi/gdi_types.h"

constexpr const char* kBmpFormatName = "OS/2 1.x, 2.0, Windows 3.0 Bitmap";
constexpr const char* kBmpExtensions = "BMP DIB RLE RL4 RL8";
constexpr std::int32_t kBmpCapability = 255;

class _TDIB : public TBitmap_Base {
 public:
  static constexpr std::uint16_t kHeaderOs2 = 1;
  static constexpr std::uint16_t kHeaderWindows3 = 2;

  _TDIB();
  // A blank zero-filled picture of that size and depth; DibHandle stays
  // null when the size is not allowed or no memory is left.
  _TDIB(std::int32_t width, std::int32_t height, std::uint16_t bits);
  // A picture of a device-dependent bitmap (not selected into a DC), its
  // colours taken through the palette when one is given.
  _TDIB(HBITMAP bitmap, HPALETTE palette);

  // Options: "inv" swaps the two colours of a 1-bit picture, "invb"
  // inverts every pixel byte, "index=n" picks bitmap n of a bitmap array.
  int ReadHeader(int file, std::string_view options) override;
  int ReadPalette(int file, RGBQUAD* colourTable) override;
  int ReadData(int file, BYTE* bits) override;
  // A BMP file of the packed DIB: a 14-byte file header, then the block.
  int Write(int file, HGLOBAL dib) override;

  // Exchanges the top and bottom rows; 1 without memory for a row.
  int FlipVertical();
  // Reverses the pixels of every row of a 1-, 4-, 8- or 24-bit picture.
  int MirrorHorizontal();

  std::int32_t BmHeaderPos = 0;  // where the 'BM' file header stands
  std::int32_t IsWindows3 = 0;   // the file's header has 40 bytes
  std::uint32_t Compression = 0;
  std::uint32_t ColoursUsed = 0;
  std::int32_t DataPos = 0;  // file offset + bfOffBits
  std::int32_t InvertColours = 0;
  std::int32_t InvertPixelBytes = 0;
  std::uint16_t HeaderKind = 0;  // kHeaderOs2, kHeaderWindows3
  std::int32_t TopDown = 0;      // rows stored top row first (negative height)

 private:
  bool MakeBlank();
};
