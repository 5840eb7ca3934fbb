#pragma once
// Truevision Targa files: colour-mapped, true-colour and grey pictures, raw
// or run-length encoded, either origin. No writer.

#include <cstdint>

#include "pictures/bitmap_base.h"

constexpr const char* kTgaFormatName = "Truevision Targa";
constexpr const char* kTgaExtensions = "TGA VST AFI";
constexpr std::int32_t kTgaCapability = 204;

class TTGA : public TBitmap_Base {
 public:
  TTGA();

  int ReadHeader(int file, std::string_view options) override;
  int ReadPalette(int file, RGBQUAD* colourTable) override;
  int ReadData(int file, BYTE* bits) override;
  int Write(int file, HGLOBAL dib) override;

  BYTE ImageType = 0;
  BYTE IdLength = 0;
  std::uint16_t FirstMapIndex = 0;
  std::uint16_t MapLength = 0;
  BYTE MapEntrySize = 0;
  BYTE MapType = 0;
  BYTE Descriptor = 0;
  BYTE PixelDepth = 0;

 private:
  std::int64_t MapBytes() const;
  // Puts one decoded row of file pixels into its DIB row.
  void StoreRow(BYTE* bits, std::int32_t fileRow, const BYTE* pixels) const;
};
