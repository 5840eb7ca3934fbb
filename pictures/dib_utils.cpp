/*
 * Converts runs of pixels between depths, computes DIB row and image sizes, finds pixel addresses
 * and resizes 24-bit pictures. The converters work on the caller's buffers, count pixels and know
 * nothing of row padding; 24-bit pixels are stored blue first. Resizing starts from a
 * TPictureHolder, which takes over a packed DIB and marks it valid after checking it.
 * ShrinkPicture24 and EnlargePicture24 test the wanted size, and Resample24 then replaces the
 * holder's block with the new one.
 */
#include "pictures/dib_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pictures/bmp.h"
#include "platform/file.h"
#include "platform/gdi/gdi.h"
#include "platform/window/messages.h"
#include "platform/window/user.h"

namespace {

COLORREF Bgr(const BYTE* p) { return RGB(p[2], p[1], p[0]); }

// Writes blue, green, red; black without a palette or for an index it does not have.
void PutEntry(BYTE* dest, HPALETTE palette, UINT index) {
  PALETTEENTRY e;
  if (palette && palette->GetPaletteEntries(index, 1, &e) == 1) {
    dest[0] = e.peBlue;
    dest[1] = e.peGreen;
    dest[2] = e.peRed;
  } else {
    dest[0] = dest[1] = dest[2] = 0;
  }
}

// Falls back to index 0 without a palette or when the lookup fails.
BYTE Nearest(HPALETTE palette, const BYTE* bgr) {
  if (!palette) return 0;
  const UINT index = palette->GetNearestPaletteIndex(Bgr(bgr));
  return index == CLR_INVALID ? 0 : static_cast<BYTE>(index);
}

// Packs 4-bit values two to a byte, the first in the high nibble.
template <typename F>
void PackNibbles(BYTE* dest, std::size_t pixels, F value) {
  // With an odd count the last low nibble is 0: the values 1, 2, 3 become 12 30 hex.
  for (std::size_t i = 0; i < pixels; i += 2) {
    const BYTE high = value(i);
    const BYTE low = i + 1 < pixels ? value(i + 1) : 0;
    dest[i / 2] = static_cast<BYTE>((high << 4) | (low & 0x0F));
  }
}

class WaitCursor {
 public:
  // SetCursor returns the cursor it replaces, which the destructor puts back on every way out of
  // the caller.
  WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }

 private:
  HCURSOR previous_;
};

// One axis of an area-weighted resampling: for each output pixel the source
// pixels it covers and how much of each.
struct Span {
  std::int32_t first = 0;
  std::vector<double> weights;
};

// The weights of an output pixel add up to 1. From 3 pixels to 2 the scale is 1.5: output 0 covers
// pixel 0 fully and half of pixel 1, weights 2/3 and 1/3; output 1 mirrors that. From 2 to 4 each
// output lies within one source pixel, so pixels are repeated.
std::vector<Span> Spans(std::int32_t from, std::int32_t to) {
  std::vector<Span> spans(static_cast<std::size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (std::int32_t i = 0; i < to; ++i) {
    const double start = i * scale, end = (i + 1) * scale;
    Span& s = spans[static_cast<std::size_t>(i)];
    s.first = static_cast<std::int32_t>(std::floor(start));
    // The test against from also stops a rounded end from reaching past the last source pixel.
    for (std::int32_t p = s.first; p < from && p < end; ++p) {
      const double covered = std::min<double>(end, p + 1) - std::max<double>(start, p);
      s.weights.push_back(covered / scale);
    }
  }
  return spans;
}

bool Resample24(TPictureHolder& holder, std::int32_t width, std::int32_t height) {
  const std::int32_t oldWidth = holder.Width, oldHeight = holder.Height;
  // The result is made before the holder is touched, so a failure here leaves the old picture
  // intact.
  _TDIB result(width, height, 24);
  if (!result.DibHandle) return false;
  const auto* source = static_cast<const BYTE*>(GlobalLock(holder.Source));
  const BYTE* sourceBits = source + holder.Header.biSize;
  const std::size_t sourceRow = DibRowLength(oldWidth, 24), destRow = DibRowLength(width, 24);
  const std::vector<Span> xs = Spans(oldWidth, width), ys = Spans(oldHeight, height);
  for (std::int32_t y = 0; y < height; ++y) {
    const Span& sy = ys[static_cast<std::size_t>(y)];
    BYTE* out = result.BitsPtr + destRow * static_cast<std::size_t>(y);
    for (std::int32_t x = 0; x < width; ++x) {
      const Span& sx = xs[static_cast<std::size_t>(x)];
      double sum[3] = {0, 0, 0};
      for (std::size_t j = 0; j < sy.weights.size(); ++j) {
        const BYTE* row = sourceBits + sourceRow * static_cast<std::size_t>(sy.first + static_cast<std::int32_t>(j));
        for (std::size_t i = 0; i < sx.weights.size(); ++i) {
          const BYTE* p = row + 3 * static_cast<std::size_t>(sx.first + static_cast<std::int32_t>(i));
          // The shares of column and row multiply to the covered area. Since both sets add up to
          // 1, an evenly coloured area keeps its colour.
          const double w = sx.weights[i] * sy.weights[j];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
        }
      }
      for (int c = 0; c < 3; ++c)
        out[3 * x + c] = static_cast<BYTE>(std::clamp(static_cast<int>(std::lround(sum[c])), 0, 255));
    }
  }
  GlobalUnlock(holder.Source);
  // Freed only now that all rows have been read. Source and Result then name the same new block,
  // which the destructor frees once, through Source.
  GlobalFree(holder.Source);
  holder.Source = holder.Result = result.TakeDib();
  // The header copy must follow the new block, since a further resize reads the picture through
  // it.
  std::memcpy(&holder.Header, GlobalLock(holder.Source), sizeof holder.Header);
  GlobalUnlock(holder.Source);
  holder.Width = width;
  holder.Height = height;
  return true;
}

}  // namespace

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, rounded up to 4 words
// or 16 bytes.
std::size_t DibRowLength(std::int32_t width, int bits) {
  if (width < 0 || bits < 0) return 0;
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
}
std::size_t DibRowLength(const _TDIB& dib) { return DibRowLength(dib.Width, dib.BitsPerPixel); }
std::size_t DibRowLength(const BITMAPINFOHEADER& h) { return DibRowLength(h.biWidth, h.biBitCount); }
// The height is widened before the sign change, as the lowest 32-bit value has no positive
// counterpart.
std::size_t DibImageSize(const BITMAPINFOHEADER& h) {
  return DibRowLength(h) * static_cast<std::size_t>(h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight);
}

// Picks the smallest of these depths that can number the colours: 16 need 4 bits, 17 already need
// 8.
int BitsForColourCount(std::uint32_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 16) return 4;
  if (colours <= 256) return 8;
  if (colours <= 65536) return 16;
  return 24;
}

// The fourth byte of each destination pixel is not written and keeps its old value.
void Rgb24ToRgb32(BYTE* dest, const BYTE* source, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) std::memcpy(dest + 4 * i, source + 3 * i, 3);
}

void Rgb32ToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) std::memcpy(dest + 3 * i, source + 4 * i, 3);
}

void Rgb24ToRgb555(BYTE* dest, const BYTE* source, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const BYTE* p = source + 3 * i;
    // The low three bits of each channel are dropped. Blue 16, green 128, red 255 become 2, 16 and
    // 31, together 7E02 hex, stored as 02 7E.
    const unsigned v = (p[0] >> 3) | ((p[1] >> 3) << 5) | ((p[2] >> 3) << 10);
    dest[2 * i] = static_cast<BYTE>(v);
    dest[2 * i + 1] = static_cast<BYTE>(v >> 8);
  }
}

// The low three bits come back as 0, so full intensity returns as 248, not 255.
void Rgb555ToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned v = source[2 * i] | (source[2 * i + 1] << 8);
    dest[3 * i] = static_cast<BYTE>((v & 0x1F) << 3);
    dest[3 * i + 1] = static_cast<BYTE>(((v >> 5) & 0x1F) << 3);
    dest[3 * i + 2] = static_cast<BYTE>(((v >> 10) & 0x1F) << 3);
  }
}

void Rgb24ToIndex8(BYTE* dest, const BYTE* source, std::size_t pixels, HPALETTE palette) {
  for (std::size_t i = 0; i < pixels; ++i) dest[i] = Nearest(palette, source + 3 * i);
}

void Index8ToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels, HPALETTE palette) {
  for (std::size_t i = 0; i < pixels; ++i) PutEntry(dest + 3 * i, palette, source[i]);
}

// Indexes above 15 become 15; colours are not compared.
void Index8ToIndex4(BYTE* dest, const BYTE* source, std::size_t pixels) {
  PackNibbles(dest, pixels, [source](std::size_t i) { return static_cast<BYTE>(std::min<BYTE>(source[i], 15)); });
}

// The nearest entry is sought in the whole palette and then capped at 15, so the match holds only
// for entries 0 to 15.
void Rgb24ToIndex4(BYTE* dest, const BYTE* source, std::size_t pixels, HPALETTE palette) {
  PackNibbles(dest, pixels, [source, palette](std::size_t i) {
    return static_cast<BYTE>(std::min<BYTE>(Nearest(palette, source + 3 * i), 15));
  });
}

void Index4ToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels, HPALETTE palette) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const BYTE b = source[i / 2];
    PutEntry(dest + 3 * i, palette, i % 2 == 0 ? b >> 4 : b & 0x0F);
  }
}

void Rgb24ToMono(BYTE* dest, const BYTE* source, std::size_t pixels) {
  // Needed because the loop only sets bits and never clears one.
  std::memset(dest, 0, (pixels + 7) / 8);
  for (std::size_t i = 0; i < pixels; ++i) {
    const BYTE* p = source + 3 * i;
    // The weights add up to 256, so the limit 32768 is a brightness of 128: grey 128 turns white,
    // 127 black.
    if (77 * p[2] + 151 * p[1] + 28 * p[0] >= 32768) dest[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
  }
}

void MonoToRgb24(BYTE* dest, const BYTE* source, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const BYTE v = (source[i / 8] & (0x80 >> (i % 8))) ? 255 : 0;
    dest[3 * i] = dest[3 * i + 1] = dest[3 * i + 2] = v;
  }
}

void InvertBytes(BYTE* buffer, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<BYTE>(~buffer[i]);
}

// Inverts through a small buffer so that the caller's data stays unchanged; 1500 bytes go out as
// 1024 and 476. A short or failed write ends the loop, and the result counts the bytes written
// until then.
long WriteInverted(int file, const BYTE* buffer, std::size_t length) {
  BYTE chunk[1024];
  long written = 0;
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(sizeof chunk, length - done);
    for (std::size_t i = 0; i < n; ++i) chunk[i] = static_cast<BYTE>(~buffer[done + i]);
    const long got = platform::FileWrite(file, chunk, n);
    if (got > 0) written += got;
    if (got != static_cast<long>(n)) break;
    done += n;
  }
  return written;
}

const BYTE* GetDibPixelAddress(const TDib& dib, std::int32_t x, std::int32_t y) {
  if (!dib.IsOK()) return nullptr;
  const BITMAPINFOHEADER& h = *dib.Info();
  // A top-down DIB has a negative height and therefore always ends here with null.
  if (x < 0 || y < 0 || x >= h.biWidth || y >= h.biHeight) return nullptr;
  // Gives the byte that holds the pixel: with 4 bits, x = 5 is in byte 2. Since y counts from the
  // top and storage from the bottom, y = 0 in a picture 10 high is stored row 9.
  const std::size_t offset = static_cast<std::size_t>(x) * h.biBitCount / 8 +
                             DibRowLength(h) * static_cast<std::size_t>(h.biHeight - 1 - y);
  const BYTE* bits = dib.Bits();
  const auto* start = reinterpret_cast<const BYTE*>(dib.Info());
  // A block shorter than its header claims gives null instead of an address past its end.
  if (!bits || static_cast<std::size_t>(bits - start) + offset >= dib.SizeDib()) return nullptr;
  return bits + offset;
}

BYTE* GetDibPixelAddress(TDib& dib, std::int32_t x, std::int32_t y) {
  return const_cast<BYTE*>(GetDibPixelAddress(static_cast<const TDib&>(dib), x, y));
}

// The holder owns the block from here on, even when Valid stays false.
TPictureHolder::TPictureHolder(HGLOBAL packedDib) : Source(packedDib) {
  if (!Source || GlobalSize(Source) < sizeof Header) return;
  std::memcpy(&Header, GlobalLock(Source), sizeof Header);
  GlobalUnlock(Source);
  Width = Header.biWidth;
  Height = Header.biHeight;
  // The subtraction cannot wrap, because blocks smaller than the header have returned above.
  Valid = Header.biSize == sizeof Header && Header.biBitCount == 24 && Header.biCompression == BI_RGB &&
          Width > 0 && Height > 0 && DibImageSize(Header) <= GlobalSize(Source) - sizeof Header;
}

TPictureHolder::~TPictureHolder() {
  if (Source) GlobalFree(Source);
}

// Neither side may grow, though one may stay equal. Shrinking one side while enlarging the other
// is refused here and in EnlargePicture24.
bool ShrinkPicture24(TPictureHolder& holder, std::int32_t width, std::int32_t height) {
  if (!holder.Valid || width <= 0 || height <= 0 || width > holder.Width || height > holder.Height) return false;
  WaitCursor wait;
  return Resample24(holder, width, height);
}

bool EnlargePicture24(TPictureHolder& holder, std::int32_t width, std::int32_t height) {
  if (!holder.Valid || width <= 0 || height <= 0 || width < holder.Width || height < holder.Height ||
      width > kPictureMaxSide || height > kPictureMaxSide)
    return false;
  WaitCursor wait;
  return Resample24(holder, width, height);
}
