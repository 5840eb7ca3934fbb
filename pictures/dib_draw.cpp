/*
 * Draws DIBs on device contexts, with or without one see-through colour, and cuts and measures
 * packed DIBs in raw memory. DrawDib and DrawDibAligned choose a palette through PaletteChoice,
 * whose destructor puts the previous one back, and then hand the rectangles to DrawPixels.
 * Transparent drawing goes through TTransDib: from 16 bits up it blits a prepared mask with AND
 * and a prepared image with OR, while palette pictures get the same effect from a colour table
 * rewritten before each of two blits. DrawDib24Keyed works differently: it copies the target into
 * a work bitmap, changes pixels there and draws the result back.
 */
#include "pictures/dib_draw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/system_info.h"
#include "base/window_helpers.h"
#include "pictures/bitmap_base.h"
#include "pictures/dib_utils.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"

namespace {

// BITMAPINFO is the info header with the colour table behind it, so the header's address serves
// for the whole structure.
const BITMAPINFO* InfoOf(const TDib& dib) { return reinterpret_cast<const BITMAPINFO*>(dib.Info()); }

// The palette a drawing selects: none on true-colour devices, the DIB's own
// when asked for and it has a table, else the shared halftone palette.
class PaletteChoice {
 public:
  // A palette made from the DIB is held in made_, because it has to stay alive for as long as the
  // DC has it selected.
  PaletteChoice(HDC dc, const TDib& dib, bool trueColour, bool ownPalette, const TOrthoPal& halftone) : dc_(dc) {
    if (trueColour) return;
    const TPalette* palette = &halftone;
    if (ownPalette && dib.NumColors() > 0) {
      made_ = std::make_unique<TPalette>(dib);
      palette = made_.get();
    }
    // Read before the selection below replaces it; afterwards the DC would report the new palette.
    previous_ = dc->GetCurrentPalette();
    dc->SelectObject(*palette, false);
    dc->RealizePalette();
    selected_ = true;
  }
  // The body runs before made_ is destroyed, so the DC lets go of the palette before it is
  // deleted. On true-colour devices the constructor selected nothing, and nothing is put back.
  ~PaletteChoice() {
    if (!selected_) return;
    if (previous_)
      dc_->SelectObject(*previous_, false);
    else
      dc_->RestorePalette();
  }

 private:
  HDC dc_;
  HPALETTE previous_ = nullptr;
  std::unique_ptr<TPalette> made_;
  bool selected_ = false;
};

// Built on the first call and shared by the later ones, so the reference may be kept.
const TOrthoPal& DrawDibPalette() {
  static const TOrthoPal* palette = new TOrthoPal;  // kept until the program ends
  return *palette;
}

// Without stretching, the source rectangle gives only the starting corner; the extent copied is
// the destination's width and height, one DIB pixel to one device pixel.
void DrawPixels(HDC dc, const TDib& dib, const TRect& source, const TRect& dest, bool stretch) {
  if (stretch) {
    // COLORONCOLOR drops surplus rows and columns when shrinking. The default mode would combine
    // them with AND and darken the picture.
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchDIBits(dest, source, dib, DIB_RGB_COLORS, SRCCOPY);
  } else {
    const std::int32_t height = dib.Height() < 0 ? -dib.Height() : dib.Height();
    // Start scan 0 and the full number of rows offer the whole picture. The count must be
    // positive, while a top-down DIB stores its height as a negative number.
    dc->SetDIBitsToDevice(dest.left, dest.top, dest.Width(), dest.Height(), source.left, source.top, 0,
                          static_cast<UINT>(height), dib.Bits(), InfoOf(dib), DIB_RGB_COLORS);
  }
}

std::size_t RowBytes(const TDib& dib) { return DibRowBytes(dib.Width(), dib.BitsPixel()); }
std::int32_t Rows(const TDib& dib) { return dib.Height() < 0 ? -dib.Height() : dib.Height(); }

// Bytes of one pixel as the transparent pictures compare and write them:
// 4 above 24 bits, 2 for 16 bits (the key in the picture's own 16-bit
// form), else 3.
std::size_t PixelBytes(WORD bits) { return bits > 24 ? 4 : bits == 16 ? 2 : 3; }

// The key colour as the first bytes of a pixel of that depth.
void KeyBytes(const TDib& dib, COLORREF key, BYTE out[4]) {
  const BYTE r = GetRValue(key), g = GetGValue(key), b = GetBValue(key);
  if (dib.BitsPixel() == 16) {
    const BITMAPINFOHEADER& h = *dib.Info();
    // With BI_BITFIELDS the channel masks stand right behind the 40-byte header, red first. A red
    // mask of F800 hex marks the 5-6-5 layout; the size test keeps the read inside the block.
    // Other 16-bit pictures count as 5-5-5.
    const auto* masks = reinterpret_cast<const BYTE*>(dib.Info()) + sizeof(BITMAPINFOHEADER);
    const bool is565 = h.biCompression == BI_BITFIELDS && dib.SizeDib() >= sizeof h + 12 &&
                       (masks[0] | masks[1] << 8) == 0xF800;
    // Magenta (255, 0, 255) becomes F81F hex in 5-6-5 and 7C1F hex in 5-5-5; the low byte is
    // stored first, as in the picture.
    const unsigned v = is565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                             : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    out[0] = static_cast<BYTE>(v);
    out[1] = static_cast<BYTE>(v >> 8);
  } else {
    // DIB pixels are stored blue, green, red, the reverse of a COLORREF's byte order.
    out[0] = b;
    out[1] = g;
    out[2] = r;
  }
  out[3] = 0;
}

// In 32-bit pixels the fourth byte is left out of the comparison, so its value cannot prevent a
// match.
bool MatchesKey(const BYTE* pixel, const BYTE key[4], std::size_t bytes) {
  return std::memcmp(pixel, key, bytes == 4 ? 3 : bytes) == 0;
}

// Calls f with the address of every pixel in storage order, without the padding at the row ends.
// It needs at least 16 bits per pixel, since smaller pixels share a byte and have no address of
// their own.
template <typename F>
void EachPixel(TDib& dib, F f) {
  const std::size_t row = RowBytes(dib), p = PixelBytes(dib.BitsPixel());
  const std::int32_t width = dib.Width(), rows = Rows(dib);
  BYTE* bits = dib.Bits();
  for (std::int32_t y = 0; y < rows; ++y)
    for (std::int32_t x = 0; x < width; ++x) f(bits + row * static_cast<std::size_t>(y) + p * static_cast<std::size_t>(x));
}

// Tells whether the last pixel row still ends inside the block, counted from the header. EachPixel
// and DrawDib24Keyed address pixels without checks of their own and rely on this test having
// passed.
bool PixelsFit(const TDib& dib) {
  if (!dib.IsOK() || !dib.Bits()) return false;
  const std::size_t offset = static_cast<std::size_t>(dib.Bits() - reinterpret_cast<const BYTE*>(dib.Info()));
  return offset + RowBytes(dib) * static_cast<std::size_t>(Rows(dib)) <= dib.SizeDib();
}

}  // namespace

TOrthoPal::TOrthoPal()
    : TPalette(platform::HalftonePaletteEntries().data(),
               static_cast<int>(platform::HalftonePaletteEntries().size())) {}

bool IsTrueColorDC(HDC dc) { return dc && dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES) > 8; }

// A DIB that is not OK draws nothing and still returns true; a null DC gives false just as a null
// DIB does.
bool DrawDib(HDC dc, const TDib* dib, const TRect& source, const TRect& dest, bool stretch, bool ownPalette) {
  if (!dib || !dc) return false;
  if (!dib->IsOK()) return true;
  // A named object, so that the palette stays selected until DrawPixels is done and is put back on
  // return.
  PaletteChoice palette(dc, *dib, IsTrueColorDC(dc), ownPalette, DrawDibPalette());
  DrawPixels(dc, *dib, source, dest, stretch);
  return true;
}

bool DrawDibAligned(HDC dc, const TDib* dib, DibDrawParams& params) {
  if (!dib || !dc) return false;
  static const TOrthoPal* halftone = new TOrthoPal;   // kept until the program ends
  static const TInfoStruct* info = new TInfoStruct;  // the screen as the program started
  if (!dib->IsOK()) return true;
  if (params.KeepAspect && params.Stretch) {
    TRect& d = params.Dest;
    const int width = d.Width(), height = d.Height();
    TRect fitted;
    // When no fitted rectangle comes back, Dest stays as it was and the picture is stretched over
    // all of it.
    if (FitRectKeepAspect(dib->Width(), Rows(*dib), width, height, true, fitted)) {
      const int w = fitted.Width(), h = fitted.Height();
      // The distance from the left or top edge: with room 200 and size 100, alignment 1 gives 50,
      // 2 gives 100 and other values give 0.
      auto offset = [](std::int32_t align, int room, int size) {
        switch (align) {
          case 1: return room / 2 - size / 2;
          case 2: return room - size;
          default: return 0;
        }
      };
      const int dx = offset(params.HorizontalAlign, width, w), dy = offset(params.VerticalAlign, height, h);
      // This overwrites the caller's record. A second call with the same record fits into the
      // already reduced rectangle, so set Dest again to use the full area.
      d = TRect(d.left + dx, d.top + dy, d.left + dx + w, d.top + dy + h);
    }
  }
  // The depth comes from the record kept since the first call, whereas DrawDib asks the DC it
  // draws on.
  PaletteChoice palette(dc, *dib, info->ColorDepth > 8, params.OwnPalette, *halftone);
  DrawPixels(dc, *dib, params.Source, params.Dest, params.Stretch);
  return true;
}

HBITMAP CreateDibSection24(HDC /*dc*/, std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0 || width > kPictureMaxSide || height > kPictureMaxSide) return nullptr;
  return new TBitmap(width, height);
}

TTransDib::~TTransDib() {
  delete Mask;
  delete Image;
}

// Builds two copies of the source. The mask is white at key pixels and black elsewhere; the image
// is black at key pixels and keeps the source colours elsewhere. Once both exist the work is not
// repeated, so later changes to Source or Transparent do not reach them.
void TTransDib::Prepare() {
  // Pictures below 16 bits get neither copy; Draw treats those through their colour table.
  if (!Source || !PixelsFit(*Source) || Source->BitsPixel() < 16 || (Mask && Image)) return;
  delete Mask;
  delete Image;
  Mask = Image = nullptr;
  BYTE key[4];
  KeyBytes(*Source, Transparent, key);
  const std::size_t p = PixelBytes(Source->BitsPixel());
  Mask = new TDib(*Source);
  EachPixel(*Mask, [&](BYTE* pixel) { std::memset(pixel, MatchesKey(pixel, key, p) ? 0xFF : 0, p); });
  // Starting from the mask lets the loop below read from each pixel whether it was a key pixel
  // before overwriting it.
  Image = new TDib(*Mask);
  // The image is a copy of a copy of the source and has the same layout, so one distance leads
  // from an image pixel to its source pixel.
  const std::ptrdiff_t toSource = Source->Bits() - Image->Bits();
  EachPixel(*Image, [&](BYTE* pixel) {
    static constexpr BYTE kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (std::memcmp(pixel, kWhite, p == 4 ? 3 : p) == 0)
      std::memset(pixel, 0, p);
    else
      std::memcpy(pixel, pixel + toSource, p);
  });
}

int TTransDib::Draw(HDC dc, int left, int top, int right, int bottom, int cellIndex, int cellWidth) {
  Prepare();
  if (!Source || !dc || !Source->IsOK()) return 0;
  dc->SetStretchBltMode(COLORONCOLOR);
  TRect source(0, 0, Source->Width(), Rows(*Source));
  // Cell 2 of width 16 covers columns 32 to 48, the right edge excluded. The index is not checked
  // against the picture's width.
  if (cellIndex != -1 && cellWidth != 0) source = TRect(cellIndex * cellWidth, 0, (cellIndex + 1) * cellWidth, Rows(*Source));
  const TRect dest(left, top, right, bottom);
  if (Source->BitsPixel() >= 16) {
    int lines = 0;
    // The mask has to go first: AND keeps the target under key pixels and blackens the rest, and
    // OR then puts the colours onto that black. In the reverse order the mask would wipe out
    // nothing but the wrong background mix.
    if (Mask) lines = dc->StretchDIBits(dest, source, *Mask, DIB_RGB_COLORS, SRCAND);
    if (Image) lines = dc->StretchDIBits(dest, source, *Image, DIB_RGB_COLORS, SRCPAINT);
    return lines;
  }
  // Palette pictures: the colour table is rewritten around two blits.
  RGBQUAD* table = Source->Colors();
  const std::size_t count = Source->NumColors();
  if (!table) return 0;
  // The table belongs to the borrowed source and is changed in place, so its entries are kept here
  // to be put back at the end.
  const std::vector<RGBQUAD> saved(table, table + count);
  const RGBQUAD white{0xFF, 0xFF, 0xFF, 0}, black{0, 0, 0, 0};
  // The top byte of the key is masked off, because RGB() leaves it 0 and flag bits there would
  // prevent a match.
  auto isKey = [this](const RGBQUAD& q) {
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue) == (Transparent & 0xFFFFFF);
  };
  auto isWhite = [](const RGBQUAD& q) { return q.rgbRed == 0xFF && q.rgbGreen == 0xFF && q.rgbBlue == 0xFF; };
  // First pass, the table as a mask. With magenta as key, a table of magenta and red becomes white
  // and black; several entries of the key colour all turn transparent.
  for (std::size_t i = 0; i < count; ++i) table[i] = isKey(saved[i]) ? white : black;
  dc->StretchDIBits(dest, source, *Source, DIB_RGB_COLORS, SRCAND);
  // Second pass, the table as the image: entries that are white now were the key and become black,
  // the others get their own colour back. In the example the table is now black and red.
  for (std::size_t i = 0; i < count; ++i) table[i] = isWhite(table[i]) ? black : saved[i];
  dc->StretchDIBits(dest, source, *Source, DIB_RGB_COLORS, SRCPAINT);
  // Without this the caller's picture would keep black in place of its key colour.
  std::copy(saved.begin(), saved.end(), table);
  return 0;
}

// Mask and image are built anew on each call; a caller that draws the same picture often can keep
// a TTransDib and reuse them.
void DrawDibTransparent(HDC dc, const TRect& dest, TDib* dib, COLORREF transparent) {
  TTransDib once(dib, transparent);
  once.Draw(dc, dest.left, dest.top, dest.right, dest.bottom);
}

bool GetDibPixelColor(const TDib* dib, std::int32_t x, std::int32_t y, COLORREF& colour) {
  if (!dib) return false;
  const BYTE* p = GetDibPixelAddress(*dib, x, y);
  if (!p) return false;
  const WORD bits = dib->BitsPixel();
  const std::size_t count = dib->NumColors();
  // Above 8 bits the pixel holds the colour itself, even when the DIB also has a table. At 8 bits
  // or less without a table there is no colour to report.
  if (bits > 8 || count == 0) {
    if (bits == 16) {
      BYTE rgb[3];
      // The helper writes blue, green, red, hence the reversed order in the next line.
      Rgb555ToRgb24(rgb, p, 1);
      colour = RGB(rgb[2], rgb[1], rgb[0]);
    } else if (bits >= 24) {
      colour = RGB(p[2], p[1], p[0]);
    } else {
      return false;
    }
    return true;
  }
  // The pixel's index within its byte, first pixel in the high bits.
  const int per = 8 / bits;
  // With 4 bits, pixel 5 is the second in its byte: 8 - 4 * 2 gives shift 0, the low nibble. With
  // 1 bit, pixel 0 gives shift 7, the top bit.
  const int shift = 8 - bits * (x % per + 1);
  const std::size_t index = (*p >> shift) & ((1u << bits) - 1);
  // An index beyond the table reads as black instead of reaching past the last entry.
  const RGBQUAD q = index < count ? dib->Colors()[index] : RGBQUAD{};
  colour = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  return true;
}

HGLOBAL CropPackedDib(HGLOBAL block, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  if (!block || GlobalSize(block) < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto* source = static_cast<const BYTE*>(GlobalLock(block));
  BITMAPINFOHEADER h;
  std::memcpy(&h, source, sizeof h);
  const WORD bits = h.biBitCount;
  const std::size_t blockSize = GlobalSize(block);
  // The source is locked from here on, so every refusal below leaves through this helper to undo
  // the lock.
  auto fail = [block]() -> HGLOBAL {
    GlobalUnlock(block);
    return nullptr;
  };
  if (h.biSize != sizeof h || h.biCompression != BI_RGB || h.biHeight <= 0 || h.biWidth <= 0) return fail();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail();
  // The limits are written as subtractions because x + width could overflow. An x beyond the width
  // makes the right side negative and is refused too.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || width > h.biWidth - x || height > h.biHeight - y) return fail();
  // As many table entries as the source says it has, so that the table and
  // biClrUsed agree; none above 8 bits.
  const std::size_t colours = bits <= 8 ? std::min<std::size_t>(HeaderColorCount(&h), std::size_t{1} << bits) : 0;
  const std::size_t sourceRow = DibRowBytes(h.biWidth, bits), row = DibRowBytes(width, bits);
  // The source's table is skipped at its full stated length, even if fewer entries are copied: an
  // 8-bit DIB that claims 300 colours has 1200 table bytes, of which the result takes 256 entries.
  const std::size_t sourceTable = HeaderColorCount(&h) * 4;
  // The table is tested first, so that the subtraction in the second test cannot wrap below zero.
  if (sourceTable > blockSize - sizeof h ||
      sourceRow * static_cast<std::size_t>(h.biHeight) > blockSize - sizeof h - sourceTable)
    return fail();
  // GHND clears the block, so row padding that the loop does not write is 0.
  HGLOBAL result = GlobalAlloc(GHND, sizeof h + 4 * colours + row * static_cast<std::size_t>(height));
  if (!result) return fail();
  auto* out = static_cast<BYTE*>(GlobalLock(result));
  BITMAPINFOHEADER o;
  o.biWidth = width;
  o.biHeight = height;
  o.biBitCount = bits;
  o.biSizeImage = static_cast<DWORD>(row * static_cast<std::size_t>(height));
  o.biXPelsPerMeter = o.biYPelsPerMeter = platform::kDibPixelsPerMeter;
  o.biClrUsed = static_cast<DWORD>(colours);
  std::memcpy(out, &o, sizeof o);
  std::memcpy(out + sizeof o, source + sizeof h, 4 * colours);
  const BYTE* sourceBits = source + sizeof h + sourceTable;
  BYTE* bitsOut = out + sizeof o + 4 * colours;
  for (std::int32_t r = 0; r < height; ++r) {
    const BYTE* in = sourceBits + sourceRow * static_cast<std::size_t>(y + r);
    BYTE* line = bitsOut + row * static_cast<std::size_t>(r);
    switch (bits) {
      // The first wanted pixel may lie inside a byte, so two neighbouring bytes are joined and
      // shifted. For x = 10, first is 1 and shift is 2: the output byte takes the low six bits of
      // byte 1 and the top two of byte 2.
      case 1: {
        const int shift = x % 8;
        const std::size_t first = static_cast<std::size_t>(x / 8);
        for (std::size_t i = 0; i < static_cast<std::size_t>(width + 7) / 8; ++i) {
          const unsigned hi = in[first + i];
          // The row's last byte has no neighbour; 0 stands in so that the next row is not read.
          const unsigned lo = first + i + 1 < sourceRow ? in[first + i + 1] : 0;
          line[i] = static_cast<BYTE>(((hi << 8 | lo) << shift) >> 8);
        }
        break;
      }
      case 4:
        // An even column starts on a byte boundary and can be copied as it is.
        if (x % 2 == 0) {
          std::memcpy(line, in + x / 2, static_cast<std::size_t>(width + 1) / 2);
        } else {
          // From an odd column each output byte joins the low nibble of one byte to the high
          // nibble of the next: AB CD hex gives BC.
          for (std::size_t i = 0; i < static_cast<std::size_t>(width + 1) / 2; ++i) {
            const std::size_t at = static_cast<std::size_t>(x / 2) + i;
            const BYTE next = at + 1 < sourceRow ? in[at + 1] : 0;
            line[i] = static_cast<BYTE>((in[at] << 4) | (next >> 4));
          }
        }
        break;
      default:
        std::memcpy(line, in + static_cast<std::size_t>(x) * (bits / 8), static_cast<std::size_t>(width) * (bits / 8));
    }
  }
  // Bits of pixels beyond the width in the last byte stay as copied; they are padding.
  GlobalUnlock(result);
  // The source block is unlocked but not freed; it stays with the caller, who also gets the new
  // block.
  GlobalUnlock(block);
  return result;
}

std::size_t DibColorCount(const BYTE* header) {
  if (!header) return 0;
  // Put together byte by byte, so the header may stand at any address.
  const DWORD size = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<DWORD>(header[3]) << 24);
  // 12 is the size of the core header, whose bit count is a 16-bit field at offset 10.
  if (size == 12) {
    const WORD bits = static_cast<WORD>(header[10] | (header[11] << 8));
    return static_cast<std::size_t>(TBitmap_Base::ColourCountForBits(bits));
  }
  BITMAPINFOHEADER h;
  std::memcpy(&h, header, sizeof h);
  if (h.biClrUsed) return h.biClrUsed;
  return static_cast<std::size_t>(TBitmap_Base::ColourCountForBits(h.biBitCount));
}

// Table entries take 3 bytes behind a core header and 4 behind the others: 256 colours need 768 or
// 1024 bytes.
std::size_t PaletteSizeInBytes(const BYTE* header) {
  if (!header) return 0;
  return DibColorCount(header) * (header[0] == 12 && header[1] == 0 && header[2] == 0 && header[3] == 0 ? 3 : 4);
}

// A stated biClrUsed is returned unchecked and may exceed what the depth can index; CropPackedDib
// limits it for the table it writes. Depths of 32 and above yield 0 like 24, unless biClrUsed is
// set.
std::size_t HeaderColorCount(const BITMAPINFOHEADER* header) {
  if (!header) return 0;
  if (header->biClrUsed) return header->biClrUsed;
  if (header->biBitCount == 24 || header->biBitCount > 31) return 0;
  return std::size_t{1} << header->biBitCount;
}

// Red and blue change places between the two structures, and the palette entry's flags are dropped
// for a 0.
void PaletteEntriesToRgbQuads(const PALETTEENTRY* entries, RGBQUAD* quads, std::uint16_t count) {
  for (std::uint16_t i = 0; i < count; ++i) quads[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
}

HPALETTE CreateScreenHalftonePalette() {
  TScreenDC screen;
  return CreateHalftonePalette(&screen);
}

int DrawDib24Keyed(const TDib* dib, HDC dc, int x, int y, int width, int height, COLORREF key, const TRect* clip) {
  if (!dib || !dib->IsOK() || !dc || width == 0 || height == 0 || dib->BitsPixel() != 24 || !PixelsFit(*dib)) return 0;
  const std::int32_t dibWidth = dib->Width(), dibHeight = Rows(*dib);
  if (width < 0) width = dibWidth;
  if (height < 0) height = dibHeight;
  TRect saved;
  if (clip) {
    dc->GetClipBox(saved);
    dc->IntersectClipRect(*clip);
  }
  TRect box;
  dc->GetClipBox(box);
  // The part of the target rectangle inside the clip box; pixels outside it are neither fetched
  // nor computed.
  const TRect area(std::max(x, box.left), std::max(y, box.top), std::min(x + width, box.right),
                   std::min(y + height, box.bottom));
  if (area.Width() > 0 && area.Height() > 0) {
    TBitmap section(area.Width(), area.Height());
    TMemoryDC work(section);
    // The work bitmap starts with what the target shows, so a pixel skipped below keeps its
    // background.
    work.BitBlt(0, 0, area.Width(), area.Height(), *dc, area.left, area.top, SRCCOPY);
    QImage& pixels = section.Image();
    const std::size_t row = RowBytes(*dib);
    const BYTE* bits = dib->Bits();
    for (int ay = 0; ay < area.Height(); ++ay) {
      // The row's lower edge, measured from the target's top, picks the source row.
      const std::int64_t down = static_cast<std::int64_t>(area.top + ay - y + 1) * dibHeight;
      const std::int64_t fromBottom = std::max<std::int64_t>(0, dibHeight - (down + height - 1) / height);
      auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(ay));
      for (int ax = 0; ax < area.Width(); ++ax) {
        // For a DIB 100 wide drawn 200 wide, the sixth target column gives 5 * 100 / 200 = 2. The
        // product is formed in 64 bits so that large sizes do not overflow.
        const std::int64_t column = static_cast<std::int64_t>(area.left + ax - x) * dibWidth / width;
        if (column < 0 || column >= dibWidth || fromBottom >= dibHeight) continue;
        const BYTE* p = bits + row * static_cast<std::size_t>(fromBottom) + 3 * static_cast<std::size_t>(column);
        if (RGB(p[2], p[1], p[0]) == (key & 0xFFFFFF)) continue;
        line[ax] = qRgb(p[2], p[1], p[0]);
      }
    }
    work.RestoreBitmap();
    dc->DrawImage(area.left, area.top, pixels, SRCCOPY);
  }
  if (clip) {
    TRegion back(saved);
    dc->ExtSelectClipRgn(&back, RGN_OR);
  }
  // Also returned when the clip box leaves nothing visible; 0 stands for refused arguments.
  return 1;
}

// Without a usable DIB the caller still receives a bitmap, just with nothing drawn into it; null
// means a size that is not positive.
HBITMAP DibToScreenBitmap(const TDib* dib, const TSize& size) {
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  auto* bitmap = new TBitmap(size.cx, size.cy);
  if (dib && dib->IsOK()) {
    TMemoryDC dc(*bitmap);
    DrawDib(&dc, dib, TRect(0, 0, dib->Width(), Rows(*dib)), TRect(0, 0, size.cx, size.cy), true, true);
    dc.RestoreBitmap();
  }
  return bitmap;
}

// Composes background and DIB in workCache and leaves the target's pixels alone; showing the
// result is up to the caller. Both caches are created when null and handed back through the
// references. They are reused without a size check, so a caller that changes workSize has to
// replace them.
void DrawDibTransparentBuffered(HDC target, const TSize& workSize, const TSize& destSize,
                                const TPoint& backgroundPos, const TPoint& destPos, COLORREF key,
                                bool cachedBackground, bool transparent, HBITMAP& workCache,
                                HBITMAP& backgroundCache, TDib* dib) {
  if (!dib || !target) return;
  TMemoryDC memory(*target);
  if (!workCache) workCache = CreateCompatibleBitmap(target, workSize.cx, workSize.cy);
  if (!workCache) return;
  // Declared after the memory DC and therefore destroyed before it, while there is still a DC to
  // restore the palette on.
  PaletteChoice palette(&memory, *dib, IsTrueColorDC(target), true, DrawDibPalette());
  target->SetStretchBltMode(COLORONCOLOR);
  memory.SetStretchBltMode(COLORONCOLOR);
  memory.SelectObject(*workCache);
  if (!cachedBackground) {
    memory.BitBlt(0, 0, workSize.cx, workSize.cy, *target, backgroundPos.x, backgroundPos.y, SRCCOPY);
  } else {
    if (!backgroundCache) {
      // The target is copied once, and later calls start from this copy, so a picture shown on the
      // target in the meantime does not get into the background. A changed background is seen only
      // after the caller empties the cache.
      backgroundCache = CreateCompatibleBitmap(target, workSize.cx, workSize.cy);
      if (backgroundCache) {
        TMemoryDC background(*backgroundCache);
        background.BitBlt(0, 0, workSize.cx, workSize.cy, *target, backgroundPos.x, backgroundPos.y, SRCCOPY);
        background.RestoreBitmap();
      }
    }
    if (backgroundCache) {
      TMemoryDC background(*backgroundCache);
      memory.BitBlt(0, 0, workSize.cx, workSize.cy, background, 0, 0, SRCCOPY);
      background.RestoreBitmap();
    }
  }
  const TRect dest(destPos.x, destPos.y, destPos.x + destSize.cx, destPos.y + destSize.cy);
  if (!transparent) {
    memory.StretchDIBits(dest, TRect(0, 0, dib->Width(), Rows(*dib)), *dib, DIB_RGB_COLORS, SRCCOPY);
  } else {
    TTransDib once(dib, key);
    once.Draw(&memory, dest.left, dest.top, dest.right, dest.bottom);
  }
  // GDI allows a bitmap in one DC at a time, so it is released here for the caller to select.
  memory.RestoreBitmap();
}
