#pragma once
// Drawing DIBs on device contexts: plain and stretched with palette
// handling, aligned into a rectangle with an aspect-preserving fit, with
// one transparent colour (also one cell of a strip), a pixel's colour,
// cutting a rectangle out of a packed DIB, and header and palette helpers.

#include <cstddef>
#include <cstdint>

#include "platform/dib.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/objects.h"
#include "platform/geometry.h"

// The parameter record of DrawDibAligned; the caller owns it.
struct DibDrawParams {
  bool Stretch = false;
  bool OwnPalette = false;
  bool KeepAspect = false;
  std::int32_t HorizontalAlign = 0;  // 0 left, 1 centred, 2 right
  std::int32_t VerticalAlign = 0;    // 0 top, 1 centred, 2 bottom
  TRect Source;                      // DIB pixels
  TRect Dest;                        // logical units; the fitted rectangle afterwards
};

// The halftone palette of the screen, owned.
class TOrthoPal : public TPalette {
 public:
  TOrthoPal();
};

// False only for a null DIB. The source rectangle is in DIB coordinates
// (for a bottom-up DIB, y counts upward from the bottom row).
bool DrawDib(HDC dc, const TDib* dib, const TRect& source, const TRect& dest, bool stretch, bool ownPalette);
// More than 8 bits per pixel × planes.
bool IsTrueColorDC(HDC dc);
// Fits the picture into the record's destination when both stretch and
// keep aspect are set (and writes the fitted rectangle back), then draws.
// False only for a null DIB.
bool DrawDibAligned(HDC dc, const TDib* dib, DibDrawParams& params);
// A new black bitmap of that size for 24-bit drawing (display bitmaps
// hold 32-bit pixels); null for a size that is not allowed. The caller owns it.
HBITMAP CreateDibSection24(HDC dc, std::int32_t width, std::int32_t height);

// A DIB drawn with one transparent colour. The source is borrowed and must
// outlive the object; mask and image (pictures of 16 bits or more) are
// built on the first drawing and kept.
class TTransDib {
 public:
  TTransDib(TDib* source, COLORREF transparent) : Source(source), Transparent(transparent) {}
  ~TTransDib();
  TTransDib(const TTransDib&) = delete;
  TTransDib& operator=(const TTransDib&) = delete;

  void Prepare();
  // Into (left, top, right, bottom); with a cell index other than -1 and a
  // cell width other than 0 only that cell of a strip of cells side by side.
  // The scan lines of the last blit for 16 bits or more, else 0.
  int Draw(HDC dc, int left, int top, int right, int bottom, int cellIndex = -1, int cellWidth = 0);

  TDib* Source = nullptr;
  COLORREF Transparent = 0;
  bool Flag = false;
  TDib* Mask = nullptr;
  TDib* Image = nullptr;
};

void DrawDibTransparent(HDC dc, const TRect& dest, TDib* dib, COLORREF transparent);

// The colour of pixel (x, y), y counted from the top; false for a null DIB
// or a point outside.
bool GetDibPixelColor(const TDib* dib, std::int32_t x, std::int32_t y, COLORREF& colour);

// A new packed DIB of the rectangle (x, y the first column and the first
// row in storage order, row 0 the bottom row); null when the source is
// null, not an uncompressed DIB with a 40-byte header, or the rectangle
// does not lie inside it.
HGLOBAL CropPackedDib(HGLOBAL dib, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// For a 12-byte core header or an info header (told by its first field).
std::size_t PaletteSizeInBytes(const BYTE* header);
std::size_t DibColorCount(const BYTE* header);
// biClrUsed, else 2^bits unless 24 bits; 0 for a null header.
std::size_t HeaderColorCount(const BITMAPINFOHEADER* header);
void PaletteEntriesToRgbQuads(const PALETTEENTRY* entries, RGBQUAD* quads, std::uint16_t count);
constexpr long ColorDistanceSquared(long a, long b, long c) { return a * a + b * b + c * c; }
HPALETTE CreateScreenHalftonePalette();

// A 24-bit DIB drawn with the pixels of the key colour left out, scaled by
// nearest neighbour into (x, y, width, height); a negative width or height
// takes the DIB's own. 0 when nothing is drawn, else 1.
int DrawDib24Keyed(const TDib* dib, HDC dc, int x, int y, int width, int height, COLORREF key, const TRect* clip);
// A new screen-compatible bitmap of the size with the whole DIB stretched
// into it; the caller owns it.
HBITMAP DibToScreenBitmap(const TDib* dib, const TSize& size);
