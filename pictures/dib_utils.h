#pragma once
// What the picture readers share around their DIBs: row lengths, row
// converters between pixel formats, byte inversion, the pixel address, the
// two 24-bit resamplers and the buffered transparent drawing.

#include <cstddef>
#include <cstdint>

#include "platform/dib.h"
#include "platform/gdi/gdi_types.h"
#include "platform/geometry.h"

class _TDIB;

// ((width × bits + 31) / 32) × 4.
std::size_t DibRowLength(std::int32_t width, int bits);
std::size_t DibRowLength(const _TDIB& dib);
std::size_t DibRowLength(const BITMAPINFOHEADER& header);
// Row length × height.
std::size_t DibImageSize(const BITMAPINFOHEADER& header);
// 1 up to 2 colours, 4 up to 16, 8 up to 256, 16 up to 65,536, else 24.
int BitsForColourCount(std::uint32_t colours);

// Row converters (destination, source, pixel count). 24-bit pixels are
// stored blue, green, red; 4-bit and 1-bit rows put the first pixel in the
// high bits.
void Rgb24ToRgb32(BYTE* dest, const BYTE* source, std::size_t pixels);
void Rgb32ToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels);
void Rgb24ToRgb555(BYTE* dest, const BYTE* source, std::size_t pixels);
void Rgb555ToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels);
void Rgb24ToIndex8(BYTE* dest, const BYTE* source, std::size_t pixels, HPALETTE palette);
void Index8ToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels, HPALETTE palette);
void Index8ToIndex4(BYTE* dest, const BYTE* source, std::size_t pixels);
void Rgb24ToIndex4(BYTE* dest, const BYTE* source, std::size_t pixels, HPALETTE palette);
void Index4ToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels, HPALETTE palette);
void Rgb24ToMono(BYTE* dest, const BYTE* source, std::size_t pixels);
void MonoToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels);

void InvertBytes(BYTE* buffer, std::size_t length);
// Writes an inverted copy of the buffer; the bytes written, up to the first
// short write.
long WriteInverted(int file, const BYTE* buffer, std::size_t length);

// The byte holding pixel (x, y), y counted from the top, in the DIB's
// bottom-up rows; null outside the picture.
BYTE* GetDibPixelAddress(TDib& dib, std::int32_t x, std::int32_t y);
const BYTE* GetDibPixelAddress(const TDib& dib, std::int32_t x, std::int32_t y);

// A 24-bit picture being resampled: the result replaces the source.
struct TPictureHolder {
  HGLOBAL Source = nullptr;  // owned
  HGLOBAL Result = nullptr;  // the last result (the same block as Source afterwards)
  BITMAPINFOHEADER Header;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool Valid = false;

  TPictureHolder() = default;
  // Takes over a 24-bit packed DIB; Valid tells whether it is one.
  explicit TPictureHolder(HGLOBAL packedDib);
  ~TPictureHolder();
  TPictureHolder(const TPictureHolder&) = delete;
  TPictureHolder& operator=(const TPictureHolder&) = delete;
};

// Each output pixel is the area-weighted mean of the source pixels it
// covers. Shrinking needs a size not larger, enlarging one not smaller;
// false for zero sizes, an invalid holder or no memory.
bool ShrinkPicture24(TPictureHolder& holder, std::int32_t width, std::int32_t height);
bool EnlargePicture24(TPictureHolder& holder, std::int32_t width, std::int32_t height);

// Composes the DIB over a piece of the target's background in a work
// bitmap the caller keeps (and deletes) between calls; with
// `cachedBackground` the background is taken once and kept in its own
// cache. With `transparent` the pixels of the key colour let the
// background through. The caller copies the work bitmap where it wants.
void DrawDibTransparentBuffered(HDC target, const TSize& workSize, const TSize& destSize,
                                const TPoint& backgroundPos, const TPoint& destPos, COLORREF key,
                                bool cachedBackground, bool transparent, HBITMAP& workCache,
                                HBITMAP& backgroundCache, TDib* dib);
