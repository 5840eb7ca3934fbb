#pragma once
// TIFF files, first image only: strips of one plane; bilevel, grey, palette
// and 8-bit RGB pictures; uncompressed, LZW or PackBits, horizontal
// prediction for 8-bit samples. Files outside that subset are refused with
// kPictureNotSupported or kPictureBadIndex (the hub then tries the TIFF
// kit). There is no writer.

#include <cstdint>
#include <vector>

#include "pictures/bitmap_base.h"

constexpr const char* kTiffFormatName = "Tagged Image File Format";
constexpr const char* kTiffExtensions = "TIF";
constexpr std::int32_t kTiffCapability = 119;

class TTIF : public TBitmap_Base {
 public:
  static constexpr std::int32_t kFieldShort = 3;
  static constexpr std::int32_t kFieldLong = 4;
  static constexpr std::int32_t kOneStrip = -1;  // rows per strip of all ones

  TTIF();

  // Reads the picture into memory and parses its first directory.
  int ReadHeader(int file, std::string_view options) override;
  int ReadPalette(int file, RGBQUAD* colourTable) override;
  // Decodes the strips; the file image is freed afterwards in every case.
  int ReadData(int file, BYTE* bits) override;
  int Write(int, HGLOBAL) override { return 0; }

  std::int32_t ImageWidth = 0;
  std::int32_t ImageLength = 0;
  std::int32_t BitsPerSample = 1;
  std::int32_t SamplesPerPixel = 1;
  std::int32_t Compression = 1;
  std::int32_t Photometric = 0;
  std::int32_t RowsPerStrip = kOneStrip;
  std::int32_t StripOffsetsPos = -1;
  std::int32_t StripByteCountsPos = -1;
  std::int32_t StripOffsetCount = 0;
  std::int32_t StripByteCountCount = 0;
  std::int32_t StripOffsetsType = kFieldLong;
  std::int32_t StripByteCountsType = kFieldLong;
  double XResolution = 0;
  double YResolution = 0;
  std::int32_t ResolutionUnit = 2;
  std::int32_t ColourMapPos = -1;
  std::int32_t FillOrder = 1;
  std::int32_t PlanarConfig = 1;
  std::int32_t ExtraSamples = 0;
  std::int32_t Predictor = 1;
  std::int32_t TileWidth = 0;
  std::int32_t TileLength = 0;
  BYTE GreyPalette = 0;
  std::int32_t ByteOrder = 1;  // 1 for "II"

 private:
  std::uint32_t U16(std::size_t position) const;
  std::uint32_t U32(std::size_t position) const;
  // The value of an entry of that type at a position (SHORT 16-bit, else 32-bit).
  std::uint32_t Value(std::size_t position, std::int32_t type) const;
  double Rational(std::size_t position) const;
  int ReadEntries(std::uint32_t directory);
  int DecodeStrips(BYTE* bits);
  // The decoded bytes of a compressed strip into out; the bytes written.
  std::size_t Lzw(const BYTE* data, std::size_t size, BYTE* out, std::size_t capacity);
  static std::size_t PackBits(const BYTE* data, std::size_t size, BYTE* out, std::size_t capacity);

  std::vector<BYTE> image_;  // the picture's bytes as stored
  // LZW tables: prefix codes, suffix bytes, and the string stack.
  std::vector<std::uint16_t> prefix_;
  std::vector<BYTE> suffix_;
  std::vector<BYTE> stack_;
};
