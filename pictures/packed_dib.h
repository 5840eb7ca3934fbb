#pragma once
// Operations on packed DIBs in movable global memory: palettes, BMP files,
// depth expansion, grey conversion and the reduction of 24-bit pictures to
// 256, 16 or 2 colours with error diffusion. A returned block is the
// caller's to free, unless the operation works in place.

#include <cstdint>

#include "platform/dib.h"
#include "platform/gdi/gdi_types.h"
#include "platform/global_memory.h"

// Address of the bits behind the header and its colour table; null when
// the 40 header bytes cannot be read.
BYTE* FindDibBits(BITMAPINFOHEADER* header);
WORD DibBitCount(HGLOBAL dib);
LONG DibWidth(HGLOBAL dib);
LONG DibHeight(HGLOBAL dib);

// The colour table as a palette; without one, for 24 bits, 8 x 8 x 4 levels
// of red, green and blue. Null for anything else.
HPALETTE CreateDibPalette(HGLOBAL dib);
HPALETTE CopyPalette(HPALETTE palette);

bool IsBmpFile(const char* path);
HGLOBAL ReadDibFile(const char* path);
bool WriteDibFile(const char* path, HGLOBAL dib);

HGLOBAL MakeGreyDib(HGLOBAL dib);
// mode 0 brightest channel, 1 mean, 2 weighted; in place.
HGLOBAL ConvertToGrey(HGLOBAL dib, int mode, double red, double green, double blue, bool invert);

HGLOBAL Expand1To4(HGLOBAL dib);
HGLOBAL Expand4To8(HGLOBAL dib);
HGLOBAL Expand8To24(HGLOBAL dib);
HGLOBAL Expand1To8(HGLOBAL dib);
HGLOBAL Expand1To24(HGLOBAL dib);
HGLOBAL Expand4To24(HGLOBAL dib);

// Error diffusion changes the input's pixels.
HGLOBAL DitherTo2Colors(HGLOBAL dib24);
HGLOBAL DitherTo16Colors(HGLOBAL dib24);
HGLOBAL Reduce24To2Colors(HGLOBAL dib);
HGLOBAL Reduce8To2Colors(HGLOBAL dib);
HGLOBAL Reduce4To2Colors(HGLOBAL dib);
HGLOBAL Reduce24To16Colors(HGLOBAL dib);
HGLOBAL Reduce8To16Colors(HGLOBAL dib);
HGLOBAL ReduceTo256(HGLOBAL dib, bool grey);

constexpr int kReduceDither = 0x1;
constexpr int kReduceMedianCut = 0x2;
// An 8-bit picture with 2^bits colours learnt from the 24-bit source.
HGLOBAL ReduceColors(HGLOBAL dib24, int bits, int options);

// An uncompressed copy of an RLE8 or RLE4 picture; runs that would leave
// the picture are cut at its edge.
HGLOBAL ExpandRleDib(HGLOBAL dib);

// A screen-compatible bitmap of the picture (the caller owns it).
HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE palette);
// A packed DIB of the bitmap; bits 0 takes the bitmap's own (32). Indexed
// depths take the palette's nearest entries (the default palette when null).
HGLOBAL BitmapToDib(HBITMAP bitmap, HPALETTE palette, int bits, DWORD compression);
// The whole picture stretched into the rectangle.
bool StretchDibToDC(HDC dc, HGLOBAL dib, HPALETTE palette, int x, int y, int width, int height);
