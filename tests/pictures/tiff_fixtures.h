/*
 * Writes TIFF files through libtiff from a description of their layout and reads them back as
 * plain RGB, so that a test can hold another reader's result against libtiff's. A test fills a
 * TiffSpec, WriteTiff turns it into a file, and TiffRgb decodes that file; the path is all that
 * links the two calls. When the spec brings no pixels, WriteTiff takes a generated pattern
 * instead.
 */
#pragma once
// TIFF files written by libtiff for the picture tests, and their pixels as
// libtiff reads them back.

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace picturetest {

// The defaults describe a little-endian, uncompressed 5 x 3 picture of 8-bit grey, so a test sets
// just what it is about.
struct TiffSpec {
  int width = 5;
  int height = 3;
  int bits = 8;
  int samples = 1;
  int photometric = PHOTOMETRIC_MINISBLACK;
  int compression = COMPRESSION_NONE;
  int predictor = 1;
  bool bigEndian = false;
  int rowsPerStrip = 0;  // 0: libtiff's choice
  bool tiled = false;
  int planar = PLANARCONFIG_CONTIG;
  // Counted on top of samples: RGB with alpha is samples 3 and extraSamples 1. WriteTiff describes
  // one extra sample, as unassociated alpha.
  int extraSamples = 0;
  float xResolution = 0;  // 0: no resolution tags
  float yResolution = 0;
  int resolutionUnit = RESUNIT_INCH;
  std::vector<std::uint16_t> colourMap;  // reds, greens, blues
  // Must hold height rows of the packed row size, extra samples included, because WriteTiff copies
  // from it without a length check. Empty asks for PatternRows.
  std::vector<std::uint8_t> pixels;      // rows top first, byte-packed
};

// Rows of a pattern that differs from pixel to pixel and row to row.
inline std::vector<std::uint8_t> PatternRows(int width, int height, int bits, int samples) {
  // Rows are rounded up to whole bytes: 77 pixels of 1 bit take (77 + 7) / 8 = 10 bytes.
  const std::size_t row = (static_cast<std::size_t>(width) * bits * samples + 7) / 8;
  std::vector<std::uint8_t> p(row * height);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 37 + i / row * 11 + 5) & 0xFF);
  return p;
}

inline bool WriteTiff(const std::string& path, const TiffSpec& s) {
  // In libtiff's mode string the b means big-endian and the l little-endian; b has nothing to do
  // with binary mode.
  TIFF* t = TIFFOpen(path.c_str(), s.bigEndian ? "wb" : "wl");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.samples + s.extraSamples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
  TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, s.planar);
  // The predictor tag belongs to the codec, so it can be set only after the compression.
  if (s.predictor != 1) TIFFSetField(t, TIFFTAG_PREDICTOR, s.predictor);
  if (s.extraSamples) {
    const std::uint16_t kind[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, kind);
  }
  if (s.xResolution > 0) {
    TIFFSetField(t, TIFFTAG_XRESOLUTION, s.xResolution);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, s.yResolution);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, s.resolutionUnit);
  }
  if (!s.colourMap.empty()) {
    // libtiff copies 1 << bits values from each of the three pointers, so the map needs that many
    // reds, greens and blues: 48 values for 4 bits.
    const std::size_t n = s.colourMap.size() / 3;
    TIFFSetField(t, TIFFTAG_COLORMAP, s.colourMap.data(), s.colourMap.data() + n, s.colourMap.data() + 2 * n);
  }
  const int channels = s.samples + s.extraSamples;
  const std::size_t row = (static_cast<std::size_t>(s.width) * s.bits * channels + 7) / 8;
  // A copy, because the spec is const and libtiff's write calls take a non-const buffer.
  std::vector<std::uint8_t> pixels = s.pixels;
  if (pixels.empty()) pixels = PatternRows(s.width, s.height, s.bits, channels);
  bool ok = true;
  if (s.tiled) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    // Tiles are filled pixel by pixel in whole bytes, so a tiled spec needs bits * channels to be
    // a multiple of 8.
    const std::size_t pixelBytes = static_cast<std::size_t>(s.bits * channels / 8);
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(t)));
    for (int ty = 0; ty < s.height; ty += 16)
      for (int tx = 0; tx < s.width; tx += 16) {
        // Tiles at the right and bottom edge keep zeros where the picture ends: at width 20 the
        // second tile has 4 columns of picture and 12 of padding.
        std::fill(tile.begin(), tile.end(), 0);
        for (int y = 0; y < 16 && ty + y < s.height; ++y)
          for (int x = 0; x < 16 && tx + x < s.width; ++x)
            std::memcpy(&tile[(y * 16 + x) * pixelBytes], &pixels[(ty + y) * row + (tx + x) * pixelBytes],
                        pixelBytes);
        ok = ok && TIFFWriteTile(t, tile.data(), tx, ty, 0, 0) >= 0;
      }
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip ? s.rowsPerStrip : TIFFDefaultStripSize(t, 0));
    if (s.planar == PLANARCONFIG_SEPARATE) {
      // One plane per sample: each plane's rows hold that sample of every pixel.
      std::vector<std::uint8_t> plane(static_cast<std::size_t>(s.width));
      for (int c = 0; c < channels; ++c)
        for (int y = 0; y < s.height; ++y) {
          // Picks one byte per sample, so separate planes need 8-bit samples.
          for (int x = 0; x < s.width; ++x) plane[x] = pixels[y * row + x * channels + c];
          ok = ok && TIFFWriteScanline(t, plane.data(), y, static_cast<std::uint16_t>(c)) >= 0;
        }
    } else {
      for (int y = 0; y < s.height; ++y) ok = ok && TIFFWriteScanline(t, &pixels[y * row], y, 0) >= 0;
    }
  }
  TIFFClose(t);
  return ok;
}

// The picture as libtiff reads it: RGB triples, top row first.
inline std::vector<std::uint8_t> TiffRgb(const std::string& path, int& width, int& height) {
  std::vector<std::uint8_t> rgb;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return rgb;
  std::uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
  // libtiff's plain RGBA call puts the bottom row first; the oriented one is asked for the top row
  // first. If decoding fails the result stays empty, though width and height are still set.
  if (TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    for (std::uint32_t p : raster) {
      rgb.push_back(static_cast<std::uint8_t>(TIFFGetR(p)));
      rgb.push_back(static_cast<std::uint8_t>(TIFFGetG(p)));
      rgb.push_back(static_cast<std::uint8_t>(TIFFGetB(p)));
    }
  }
  TIFFClose(t);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return rgb;
}

}  // namespace picturetest
