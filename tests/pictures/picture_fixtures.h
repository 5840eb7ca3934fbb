#pragma once
// Bitmap files built byte by byte for the picture tests, and the pixels of
// a packed DIB as plain RGB for comparing with an outside decoder.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dib.h"
#include "tests/support/record_io.h"

namespace picturetest {

using testsupport::Le16;
using testsupport::Le32;

// A BMP file: file header, a Windows info header of `headerSize` bytes
// (40 unless told), `extra` (masks or palette as stored) and the pixels.
struct BmpSpec {
  std::int32_t headerSize = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t coloursUsed = 0;
  std::string extra;   // stored between the header and the pixels
  std::string pixels;
};

inline std::string BuildBmp(const BmpSpec& s) {
  std::string header;
  if (s.headerSize == 12) {
    header = Le32(12) + Le16(static_cast<std::uint16_t>(s.width)) + Le16(static_cast<std::uint16_t>(s.height)) +
             Le16(s.planes) + Le16(s.bits);
  } else {
    header = Le32(static_cast<std::uint32_t>(s.headerSize)) + Le32(static_cast<std::uint32_t>(s.width)) +
             Le32(static_cast<std::uint32_t>(s.height)) + Le16(s.planes) + Le16(s.bits) + Le32(s.compression) +
             Le32(static_cast<std::uint32_t>(s.pixels.size())) + Le32(2835) + Le32(2835) + Le32(s.coloursUsed) +
             Le32(0);
    header.resize(static_cast<std::size_t>(s.headerSize), '\0');
  }
  const std::uint32_t offBits = static_cast<std::uint32_t>(14 + header.size() + s.extra.size());
  return "BM" + Le32(offBits + static_cast<std::uint32_t>(s.pixels.size())) + Le32(0) + Le32(offBits) + header +
         s.extra + s.pixels;
}

// Colour-table entries blue, green, red, 0 with the given grey levels.
inline std::string GreyTable(int count) {
  std::string t;
  for (int i = 0; i < count; ++i) t += std::string(3, static_cast<char>(i)) + '\0';
  return t;
}

inline std::uint32_t Get32(const BYTE* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// A component picked by a bit-field mask, scaled to 0..255.
inline int MaskComponent(std::uint32_t value, std::uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!(mask & (1u << shift))) ++shift;
  const std::uint32_t max = mask >> shift;
  const std::uint32_t v = (value & mask) >> shift;
  return static_cast<int>((v * 255 + max / 2) / max);
}

// The picture of a packed DIB (40-byte header, uncompressed) as RGB
// triples, top row first; empty when the header is not one of these.
inline std::vector<BYTE> DibToRgb(const BYTE* dib, std::size_t size, int& width, int& height) {
  std::vector<BYTE> rgb;
  if (size < 40) return rgb;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, 40);
  width = h.biWidth;
  height = h.biHeight;
  if (h.biSize != 40 || width <= 0 || height <= 0) return rgb;
  const BYTE* masks = dib + 40;
  std::size_t tableAt = 40 + (h.biCompression == BI_BITFIELDS ? 12 : 0);
  std::size_t colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
  const BYTE* table = dib + tableAt;
  const BYTE* bits = table + 4 * colours;
  const std::size_t row = DibRowBytes(width, h.biBitCount);
  if (static_cast<std::size_t>(bits - dib) + row * height > size) return rgb;
  std::uint32_t rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
  if (h.biBitCount == 32) rm = 0xFF0000, gm = 0xFF00, bm = 0xFF;
  if (h.biCompression == BI_BITFIELDS) rm = Get32(masks), gm = Get32(masks + 4), bm = Get32(masks + 8);
  for (int y = 0; y < height; ++y) {
    const BYTE* line = bits + row * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      int r = 0, g = 0, b = 0;
      if (h.biBitCount <= 8) {
        const int per = 8 / h.biBitCount;
        const int shift = 8 - h.biBitCount * (x % per + 1);
        const std::size_t index = (line[x / per] >> shift) & ((1 << h.biBitCount) - 1);
        if (index < colours) b = table[4 * index], g = table[4 * index + 1], r = table[4 * index + 2];
      } else if (h.biBitCount == 24) {
        b = line[3 * x], g = line[3 * x + 1], r = line[3 * x + 2];
      } else {
        const std::uint32_t v = h.biBitCount == 16 ? (line[2 * x] | (line[2 * x + 1] << 8)) : Get32(line + 4 * x);
        r = MaskComponent(v, rm), g = MaskComponent(v, gm), b = MaskComponent(v, bm);
      }
      rgb.push_back(static_cast<BYTE>(r));
      rgb.push_back(static_cast<BYTE>(g));
      rgb.push_back(static_cast<BYTE>(b));
    }
  }
  return rgb;
}

}  // namespace picturetest
