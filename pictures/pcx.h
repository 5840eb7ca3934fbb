#pragma once
// ZSoft PCX files of 1, 4, 8 and 24 bits, run-length decoded through the
// read-ahead reader. No writer.

#include <cstdint>

#include "pictures/bitmap_base.h"

constexpr const char* kPcxFormatName = "ZSoft PCX";
constexpr const char* kPcxExtensions = "PCX";
constexpr std::int32_t kPcxCapability = 255;

class TPCX : public TBitmap_Base {
 public:
  TPCX();

  // Option "trunc": a run that overhangs a scan line is cut there instead
  // of going on in the next line.
  int ReadHeader(int file, std::string_view options) override;
  int ReadPalette(int file, RGBQUAD* colourTable) override;
  int ReadData(int file, BYTE* bits) override;
  int Write(int file, HGLOBAL dib) override;

  std::int32_t RunCut = 0;
  BYTE Version = 0;
  BYTE Planes = 0;
  std::uint16_t BytesPerLine = 0;

 private:
  BYTE bitsPerPlane_ = 0;
  BYTE headerPalette_[48] = {};
};
