/*
 * Reads, writes, converts and draws pictures held as one packed block: header, colour table, then
 * bits. DibView checks a block and points into it, and NewDib makes a zeroed result block; most
 * conversions read through the first and write through the second. The dithering reducers spread
 * colour errors into their 24-bit source, so the wrappers built on OnCopy hand them a scratch
 * block, and ReduceColors copies for itself when it dithers. Conversions return new blocks for the
 * caller to free, except ConvertToGrey, which changes the block it is given.
 */
#include "pictures/packed_dib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pictures/dib_draw.h"
#include "pictures/picture_loader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/user.h"

namespace {

constexpr WORD kBmpMagic = 19778;  // "BM"

// The wait cursor while a long operation runs.
class WaitCursor {
 public:
  // SetCursor returns the cursor it replaces, which the destructor puts back on whichever return
  // path the function takes.
  WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};
// Colours are grouped into 32 steps each of red, green and blue: 32 * 32 * 32 cells.
constexpr int kCells = 32768;

// A locked view of a packed DIB whose header, table and bits lie inside
// the block.
struct DibView {
  BITMAPINFOHEADER* header = nullptr;
  RGBQUAD* table = nullptr;
  BYTE* bits = nullptr;
  std::size_t colours = 0;
  std::size_t row = 0;

  DibView() = default;
  // A failed check leaves header null, which is what callers must test; colours and row may be set
  // by then. The view does not own the block and must not outlive it. Zero and negative heights
  // are refused, so rows can be addressed upwards from bits.
  explicit DibView(HGLOBAL block) {
    if (!block || GlobalSize(block) < sizeof(BITMAPINFOHEADER)) return;
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (h->biSize != sizeof(BITMAPINFOHEADER) || h->biWidth <= 0 || h->biHeight <= 0) return;
    colours = HeaderColorCount(h);
    row = DibRowBytes(h->biWidth, h->biBitCount);
    // The room for the bits is checked for uncompressed pictures alone, as the size of compressed
    // data does not follow from the width and height.
    const std::size_t need = sizeof *h + colours * 4 + (h->biCompression == BI_RGB ? row * h->biHeight : 0);
    if (colours > 256 || need > GlobalSize(block)) return;
    header = h;
    table = reinterpret_cast<RGBQUAD*>(h + 1);
    bits = reinterpret_cast<BYTE*>(table + colours);
  }
  bool Uncompressed(WORD bitCount) const {
    return header && header->biCompression == BI_RGB && header->biBitCount == bitCount;
  }
  LONG Width() const { return header->biWidth; }
  LONG Height() const { return header->biHeight; }
};

// A new zeroed picture of the size and depth with a table of n entries.
HGLOBAL NewDib(LONG width, LONG height, WORD bits, std::size_t tableEntries, DibView& view) {
  // The block is allocated zeroed, and callers rely on it: unset table entries are black, and the
  // 1-bit and 4-bit writers only need to add bits.
  const std::size_t row = DibRowBytes(width, bits);
  HGLOBAL block = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + tableEntries * 4 + row * height);
  if (!block) return nullptr;
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  h->biSize = sizeof *h;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = bits;
  h->biCompression = BI_RGB;
  h->biSizeImage = static_cast<DWORD>(row * height);
  h->biXPelsPerMeter = h->biYPelsPerMeter = platform::kDibPixelsPerMeter;
  h->biClrUsed = static_cast<DWORD>(tableEntries);
  // The view is made last because DibView checks the header fields set above.
  view = DibView(block);
  return block;
}

// Packs five bits per component: (200, 100, 50) gives 25 * 1024 + 12 * 32 + 6 = 25990.
int Cell(int red, int green, int blue) { return (red / 8) * 1024 + (green / 8) * 32 + blue / 8; }

// Gives the lowest colour of the cell, so 25990 comes back as (200, 96, 48), not as the colour
// that went in.
void CellColour(int cell, int& red, int& green, int& blue) {
  red = (cell >> 10) * 8;
  green = ((cell >> 5) & 31) * 8;
  blue = (cell & 31) * 8;
}

int Nearest(const RGBQUAD* table, int count, int red, int green, int blue) {
  int best = 0;
  // -1 means that no entry has been measured yet. On equal distances the lower index wins, and an
  // empty table gives 0.
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const long d = ColorDistanceSquared(red - table[i].rgbRed, green - table[i].rgbGreen, blue - table[i].rgbBlue);
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

BYTE Clamp(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

// Spreads the error of pixel (x, y) of a 24-bit picture: 3/8 right, 3/8 to
// the next stored row, 1/4 diagonally.
void Diffuse(DibView& src, LONG x, LONG y, int errBlue, int errGreen, int errRed) {
  // Same order as the bytes of a pixel, so one index serves both. An error of 80 adds 30 to the
  // right, 30 to the next row and 20 diagonally.
  const int errors[3] = {errBlue, errGreen, errRed};
  auto add = [&](LONG px, LONG py, int num, int den) {
    // This writes into the source picture, so callers must pass one they may spoil. Clamping keeps
    // a bright or dark byte from wrapping round.
    BYTE* p = src.bits + py * src.row + px * 3;
    for (int c = 0; c < 3; ++c) p[c] = Clamp(p[c] + errors[c] * num / den);
  };
  // At the last column or row the shares that would fall outside are dropped, not handed to other
  // pixels.
  const bool right = x + 1 < src.Width(), next = y + 1 < src.Height();
  if (right) add(x + 1, y, 3, 8);
  if (next) add(x, y + 1, 3, 8);
  if (right && next) add(x + 1, y + 1, 1, 4);
}

// Median cut over a box of histogram cells.
struct MedianCutter {
  const std::vector<std::int32_t>& counts;
  RGBQUAD* table;
  int capacity;
  int filled = 0;

  std::int32_t At(int r, int g, int b) const { return counts[r * 1024 + g * 32 + b]; }

  void Add(int red, int green, int blue) {
    // Guards the table, which belongs to the caller and has room for capacity entries.
    if (filled >= capacity) return;
    table[filled].rgbRed = Clamp(red);
    table[filled].rgbGreen = Clamp(green);
    table[filled].rgbBlue = Clamp(blue);
    ++filled;
  }

  std::int64_t Count(const int lo[3], const int hi[3]) const {
    std::int64_t n = 0;
    for (int r = lo[0]; r <= hi[0]; ++r)
      for (int g = lo[1]; g <= hi[1]; ++g)
        for (int b = lo[2]; b <= hi[2]; ++b) n += At(r, g, b);
    return n;
  }

  // Splits the box along its longest side near the median pixel and shares the colours equally
  // between the halves, until a box may have one colour or is a single cell. pixels must equal
  // Count(lo, hi), because it serves as the divisor of the average and to derive the second half's
  // count. Starting with 256 colours, at most eight splits lie above any box.
  void Cut(const int lo[3], const int hi[3], int colours, std::int64_t pixels) {
    if (pixels <= 0) return;
    if (lo[0] == hi[0] && lo[1] == hi[1] && lo[2] == hi[2]) {
      // A single cell cannot be split further, so it takes one entry however many colours it was
      // allotted.
      if (At(lo[0], lo[1], lo[2])) Add(lo[0] * 8, lo[1] * 8, lo[2] * 8);
      return;
    }
    if (colours <= 1 || pixels == 1) {
      std::int64_t sum[3] = {0, 0, 0};
      for (int r = lo[0]; r <= hi[0]; ++r)
        for (int g = lo[1]; g <= hi[1]; ++g)
          for (int b = lo[2]; b <= hi[2]; ++b) {
            const std::int64_t n = At(r, g, b);
            sum[0] += n * r;
            sum[1] += n * g;
            sum[2] += n * b;
          }
      // The sums are of cell numbers weighted by pixels, so the average is multiplied by 8 to
      // become a colour.
      Add(static_cast<int>(sum[0] / pixels) * 8, static_cast<int>(sum[1] / pixels) * 8,
          static_cast<int>(sum[2] / pixels) * 8);
      return;
    }
    const int extent[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    int axis = 0;
    if (extent[2] > extent[1] && extent[2] > extent[0]) axis = 2;
    else if (extent[1] > extent[0]) axis = 1;
    std::int64_t running = 0;
    int end = lo[axis];
    for (int s = lo[axis]; s <= hi[axis]; ++s) {
      int sliceLo[3] = {lo[0], lo[1], lo[2]}, sliceHi[3] = {hi[0], hi[1], hi[2]};
      sliceLo[axis] = sliceHi[axis] = s;
      running += Count(sliceLo, sliceHi);
      end = s;
      if (running >= pixels / 2) break;
    }
    // Without this the second box would be empty when the median falls in the last slice. The
    // chosen side is at least two slices long here, so end stays within the box.
    if (end == hi[axis]) end = hi[axis] - 1;  // the second box keeps the last slice
    int firstHi[3] = {hi[0], hi[1], hi[2]}, secondLo[3] = {lo[0], lo[1], lo[2]};
    firstHi[axis] = end;
    secondLo[axis] = end + 1;
    const std::int64_t first = Count(lo, firstHi);
    Cut(lo, firstHi, colours / 2, first);
    // If the first box holds no pixels, its call returns at once and its share of the colours
    // stays unused.
    Cut(secondLo, hi, colours / 2, pixels - first);
  }
};

}  // namespace

BYTE* FindDibBits(BITMAPINFOHEADER* header) {
  if (!header) return nullptr;
  // Uses the size stored in the header, so a header longer than 40 bytes is skipped whole. Nothing
  // here checks that the result lies inside the block.
  return reinterpret_cast<BYTE*>(header) + header->biSize + HeaderColorCount(header) * 4;
}

WORD DibBitCount(HGLOBAL dib) {
  // Zero also answers for a null or short block, so ReduceTo256 turns such a block away by its
  // test of the bit count.
  if (!dib || GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return 0;
  return static_cast<BITMAPINFOHEADER*>(GlobalLock(dib))->biBitCount;
}

LONG DibWidth(HGLOBAL dib) {
  if (!dib || GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return 0;
  return static_cast<BITMAPINFOHEADER*>(GlobalLock(dib))->biWidth;
}

LONG DibHeight(HGLOBAL dib) {
  if (!dib || GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return 0;
  // The sign is kept, so a top-down picture gives a negative height.
  return static_cast<BITMAPINFOHEADER*>(GlobalLock(dib))->biHeight;
}

HPALETTE CreateDibPalette(HGLOBAL dib) {
  DibView v(dib);
  if (!v.header) return nullptr;
  std::size_t count = v.colours;
  // Without a colour table, a 24-bit picture gets a made-up palette and other depths get none.
  if (!count && v.header->biBitCount != 24) return nullptr;
  if (!count) count = 256;
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* log = new (buffer.data()) LOGPALETTE;
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<WORD>(count);
  PALETTEENTRY* entries = log->palPalEntry;
  for (std::size_t i = 0; i < count; ++i) {
    if (v.colours) {
      entries[i].peRed = v.table[i].rgbRed;
      entries[i].peGreen = v.table[i].rgbGreen;
      entries[i].peBlue = v.table[i].rgbBlue;
    } else {
      // Builds 8 reds by 8 greens by 4 blues, red changing fastest: entry 77 has steps 5, 1 and 1,
      // giving (160, 32, 64).
      entries[i].peRed = static_cast<BYTE>((i % 8) * 32);
      entries[i].peGreen = static_cast<BYTE>(((i / 8) % 8) * 32);
      entries[i].peBlue = static_cast<BYTE>((i / 64) * 64);
    }
    entries[i].peFlags = 0;
  }
  return CreatePalette(log);
}

HPALETTE CopyPalette(HPALETTE palette) {
  if (!palette) return nullptr;
  // Asking with no buffer returns the number of entries, which sizes the structure for the second
  // call.
  const UINT count = GetPaletteEntries(palette, 0, 0, nullptr);
  if (!count) return nullptr;
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* log = new (buffer.data()) LOGPALETTE;
  log->palNumEntries = static_cast<WORD>(count);
  GetPaletteEntries(palette, 0, count, log->palPalEntry);
  return CreatePalette(log);
}

// ---- BMP files ----

namespace {

// A short read counts as failure, while reading 0 bytes succeeds, which a picture without a colour
// table needs.
bool ReadAll(std::FILE* f, void* data, std::size_t n) { return std::fread(data, 1, n, f) == n; }

// Puts the bytes together by value, so the result does not depend on the machine's byte order. The
// top byte is widened to unsigned first, because its high bit would not fit a signed int.
std::uint32_t Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

}  // namespace

bool IsBmpFile(const char* path) {
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  // 18 bytes cover the 14-byte file header and the size field that opens the info header. The size
  // tells the two accepted kinds apart, 40 or 12 bytes; the rest of the file is not looked at.
  BYTE head[18];
  const bool ok = ReadAll(f, head, sizeof head);
  std::fclose(f);
  if (!ok || (head[0] | head[1] << 8) != kBmpMagic) return false;
  const std::uint32_t size = Le32(head + 14);
  return size == 40 || size == 12;
}

HGLOBAL ReadDibFile(const char* path) {
  const WaitCursor wait;
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return nullptr;
  HGLOBAL block = nullptr;
  // Shared exit for failures after the file is open: it frees the block if there is one and closes
  // the file.
  auto fail = [&]() -> HGLOBAL {
    if (block) GlobalFree(block);
    std::fclose(f);
    return nullptr;
  };
  BYTE fileHeader[14];
  BYTE raw[40];
  // Only 12 bytes of the info header are read at first, since that is the whole of the short kind.
  // The long kind needs 28 more to reach 40.
  if (!ReadAll(f, fileHeader, 14) || (fileHeader[0] | fileHeader[1] << 8) != kBmpMagic || !ReadAll(f, raw, 12))
    return fail();
  const std::uint32_t offset = Le32(fileHeader + 10);
  BITMAPINFOHEADER h;
  const bool core = Le32(raw) == 12;
  if (core) {
    // The short header holds 16-bit sizes, and both are widened into the long form so that the
    // code below handles one kind.
    h.biWidth = raw[4] | raw[5] << 8;
    h.biHeight = raw[6] | raw[7] << 8;
    h.biPlanes = static_cast<WORD>(raw[8] | raw[9] << 8);
    h.biBitCount = static_cast<WORD>(raw[10] | raw[11] << 8);
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = h.biYPelsPerMeter = platform::kDibPixelsPerMeter;
  } else {
    if (Le32(raw) != 40 || !ReadAll(f, raw + 12, 28)) return fail();
    std::memcpy(&h, raw, 40);
  }
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biBitCount == 0 || h.biBitCount > 32) return fail();
  const std::size_t row = DibRowBytes(h.biWidth, h.biBitCount);
  // The stored size is kept only for compressed data. For uncompressed pictures it must equal row
  // times height, and any other value is replaced before it sizes the block and the read.
  if (h.biSizeImage == 0 || (h.biCompression == BI_RGB && h.biSizeImage != row * h.biHeight))
    h.biSizeImage = static_cast<DWORD>(row * h.biHeight);
  if (h.biClrUsed == 0) h.biClrUsed = static_cast<DWORD>(HeaderColorCount(&h));
  const std::size_t colours = HeaderColorCount(&h);
  if (colours > 256) return fail();
  block = GlobalAlloc(GHND, sizeof h + colours * 4 + h.biSizeImage);
  if (!block) return fail();
  auto* out = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(out, &h, sizeof h);
  auto* table = reinterpret_cast<RGBQUAD*>(out + sizeof h);
  if (core) {
    // The short kind stores three bytes per colour, so entries are read aside and widened to four.
    std::vector<BYTE> entries(colours * 3);
    if (!ReadAll(f, entries.data(), entries.size())) return fail();
    for (std::size_t i = 0; i < colours; ++i) {
      table[i].rgbBlue = entries[i * 3];
      table[i].rgbGreen = entries[i * 3 + 1];
      table[i].rgbRed = entries[i * 3 + 2];
    }
  } else if (!ReadAll(f, table, colours * 4)) {
    return fail();
  }
  // The bits need not follow the table directly, so the read moves to the offset in the file
  // header. An offset of 0 means reading on from the end of the table.
  if (offset && std::fseek(f, offset, SEEK_SET) != 0) return fail();
  if (!ReadAll(f, out + sizeof h + colours * 4, h.biSizeImage)) return fail();
  std::fclose(f);
  return block;
}

bool WriteDibFile(const char* path, HGLOBAL dib) {
  if (!path || !dib || GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return false;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const std::size_t size = GlobalSize(dib);
  const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  const std::uint32_t fileSize = static_cast<std::uint32_t>(size + 14);
  // 14 bytes of file header and 40 of info header come before the table, so a picture with 256
  // colours has its bits at 54 + 1024 = 1078.
  const std::uint32_t bitsOffset = static_cast<std::uint32_t>(54 + 4 * HeaderColorCount(h));
  BYTE head[14] = {'B', 'M'};
  for (int i = 0; i < 4; ++i) {
    head[2 + i] = static_cast<BYTE>(fileSize >> (8 * i));
    head[10 + i] = static_cast<BYTE>(bitsOffset >> (8 * i));
  }
  bool ok = std::fwrite(head, 1, 14, f) == 14 && std::fwrite(h, 1, size, f) == size;
  // Buffered data may not reach the disk until the file is closed, so a failing close makes the
  // result false too. It stands first in the condition so that the file is closed even after a
  // failed write.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

// ---- grey ----

HGLOBAL MakeGreyDib(HGLOBAL dib) {
  const WaitCursor wait;
  DibView src(dib);
  if (!src.header || src.header->biCompression != BI_RGB) return nullptr;
  if (src.header->biBitCount == 24) {
    DibView out;
    HGLOBAL block = NewDib(src.Width(), src.Height(), 8, 256, out);
    if (!block) return nullptr;
    // Entry i is grey i, so a pixel's grey value can be stored directly as its index.
    for (int i = 0; i < 256; ++i) out.table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    for (LONG y = 0; y < src.Height(); ++y)
      for (LONG x = 0; x < src.Width(); ++x) {
        const BYTE* p = src.bits + y * src.row + x * 3;
        // The weights add up to 256, so white stays 255 after the shift. Pure red gives 255 * 77 /
        // 256, cut to 76.
        out.bits[y * out.row + x] = static_cast<BYTE>((p[2] * 77 + p[1] * 151 + p[0] * 28) >> 8);
      }
    return block;
  }
  HGLOBAL copy = CopyGlobalBlock(dib);
  // A picture with a table needs no change to its pixels: recolouring the table of a copy is
  // enough.
  DibView out(copy);
  if (!out.header) {
    if (copy) GlobalFree(copy);
    return nullptr;
  }
  for (std::size_t i = 0; i < out.colours; ++i) {
    RGBQUAD& q = out.table[i];
    const BYTE grey = static_cast<BYTE>((q.rgbRed * 77 + q.rgbGreen * 151 + q.rgbBlue * 28) >> 8);
    q.rgbRed = q.rgbGreen = q.rgbBlue = grey;
  }
  return copy;
}

// Works in place and returns the same handle, so the caller must not free the result and the
// argument separately. An unknown mode beeps and leaves the picture as it was.
HGLOBAL ConvertToGrey(HGLOBAL dib, int mode, double red, double green, double blue, bool invert) {
  DibView v(dib);
  if (!v.header || v.header->biCompression != BI_RGB) return nullptr;
  if (mode < 0 || mode > 2) {
    MessageBeep(0);
    return dib;
  }
  auto grey = [&](BYTE& b, BYTE& g, BYTE& r) {
    int value;
    if (mode == 0) value = std::max({r, g, b});
    else if (mode == 1) value = r / 3 + g / 3 + b / 3;
    else value = std::min(255, static_cast<int>(r * red + g * green + b * blue));
    if (invert) value = 255 - value;
    b = g = r = static_cast<BYTE>(value);
  };
  if (v.colours) {
    // The lambda takes references in blue, green, red order, which suits table entries and stored
    // pixels alike.
    for (std::size_t i = 0; i < v.colours; ++i) grey(v.table[i].rgbBlue, v.table[i].rgbGreen, v.table[i].rgbRed);
  } else if (v.header->biBitCount == 24) {
    for (LONG y = 0; y < v.Height(); ++y)
      for (LONG x = 0; x < v.Width(); ++x) {
        BYTE* p = v.bits + y * v.row + x * 3;
        grey(p[0], p[1], p[2]);
      }
  }
  return dib;
}

// ---- expansion ----

HGLOBAL Expand1To4(HGLOBAL dib) {
  DibView src(dib);
  if (!src.Uncompressed(1)) return nullptr;
  DibView out;
  HGLOBAL block = NewDib(src.Width(), src.Height(), 4, 16, out);
  if (!block) return nullptr;
  out.header->biClrImportant = static_cast<DWORD>(src.colours);
  out.header->biXPelsPerMeter = src.header->biXPelsPerMeter;
  out.header->biYPelsPerMeter = src.header->biYPelsPerMeter;
  // The source table may claim more than 16 entries, but the new one has room for 16.
  std::copy_n(src.table, std::min<std::size_t>(src.colours, 16), out.table);
  for (LONG y = 0; y < src.Height(); ++y)
    for (LONG x = 0; x < src.Width(); ++x) {
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
      const int bit = (src.bits[y * src.row + x / 8] >> (7 - x % 8)) & 1;
      BYTE& o = out.bits[y * out.row + x / 2];
      // Even columns fill the high half of the byte and odd ones the low half, each keeping the
      // other half.
      o = static_cast<BYTE>(x % 2 ? (o & 0xF0) | bit : (o & 0x0F) | bit << 4);
    }
  return block;
}

HGLOBAL Expand4To8(HGLOBAL dib) {
  DibView src(dib);
  if (!src.Uncompressed(4)) return nullptr;
  DibView out;
  HGLOBAL block = NewDib(src.Width(), src.Height(), 8, 256, out);
  if (!block) return nullptr;
  out.header->biClrImportant = static_cast<DWORD>(src.colours);
  out.header->biXPelsPerMeter = src.header->biXPelsPerMeter;
  out.header->biYPelsPerMeter = src.header->biYPelsPerMeter;
  // DibView refuses tables of more than 256 entries, so the copy fits the new table.
  std::copy_n(src.table, src.colours, out.table);
  for (LONG y = 0; y < src.Height(); ++y)
    for (LONG x = 0; x < src.Width(); ++x) {
      const BYTE b = src.bits[y * src.row + x / 2];
      // Even columns come from the high half: x = 5 is the low half of byte 2.
      out.bits[y * out.row + x] = static_cast<BYTE>(x % 2 ? b & 0x0F : b >> 4);
    }
  return block;
}

HGLOBAL Expand8To24(HGLOBAL dib) {
  DibView src(dib);
  if (!src.Uncompressed(8)) return nullptr;
  DibView out;
  HGLOBAL block = NewDib(src.Width(), src.Height(), 24, 0, out);
  if (!block) return nullptr;
  out.header->biXPelsPerMeter = src.header->biXPelsPerMeter;
  out.header->biYPelsPerMeter = src.header->biYPelsPerMeter;
  for (LONG y = 0; y < src.Height(); ++y)
    for (LONG x = 0; x < src.Width(); ++x) {
      const BYTE index = src.bits[y * src.row + x];
      // An index past the end of a short table becomes black instead of reading beyond it.
      const RGBQUAD q = index < src.colours ? src.table[index] : RGBQUAD{};
      BYTE* p = out.bits + y * out.row + x * 3;
      p[0] = q.rgbBlue;
      p[1] = q.rgbGreen;
      p[2] = q.rgbRed;
    }
  return block;
}

namespace {

HGLOBAL Chain(HGLOBAL dib, HGLOBAL (*first)(HGLOBAL), HGLOBAL (*second)(HGLOBAL)) {
  HGLOBAL middle = first(dib);
  if (!middle) return nullptr;
  HGLOBAL result = second(middle);
  // The middle picture is freed whether or not the second step worked, and a null from either step
  // reaches the caller.
  GlobalFree(middle);
  return result;
}

}  // namespace

HGLOBAL Expand1To8(HGLOBAL dib) { return Chain(dib, Expand1To4, Expand4To8); }
HGLOBAL Expand4To24(HGLOBAL dib) { return Chain(dib, Expand4To8, Expand8To24); }
// Expand1To8 is a chain itself, so the picture passes through 4 and 8 bits on the way to 24.
HGLOBAL Expand1To24(HGLOBAL dib) { return Chain(dib, Expand1To8, Expand8To24); }

// ---- reduction ----

HGLOBAL DitherTo2Colors(HGLOBAL dib24) {
  const WaitCursor wait;
  DibView src(dib24);
  if (!src.Uncompressed(24)) return nullptr;
  DibView out;
  HGLOBAL block = NewDib(src.Width(), src.Height(), 1, 2, out);
  if (!block) return nullptr;
  out.header->biClrImportant = 2;
  out.header->biXPelsPerMeter = src.header->biXPelsPerMeter;
  out.header->biYPelsPerMeter = src.header->biYPelsPerMeter;
  // Entry 0 is black already, because the new block is zeroed.
  out.table[1] = RGBQUAD{255, 255, 255, 0};
  for (LONG y = 0; y < src.Height(); ++y)
    for (LONG x = 0; x < src.Width(); ++x) {
      const BYTE* p = src.bits + y * src.row + x * 3;
      // 32768 is 128 * 256, so grey 128 becomes white and grey 127 black. The pixel read here
      // already carries the errors of earlier neighbours.
      const bool white = p[2] * 77 + p[1] * 151 + p[0] * 28 >= 32768;
      const int level = white ? 255 : 0;
      if (white) out.bits[y * out.row + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      // A pixel of grey 100 turns black and leaves an error of 100: 37 goes right, 37 to the next
      // row and 25 diagonally.
      Diffuse(src, x, y, p[0] - level, p[1] - level, p[2] - level);
    }
  return block;
}

HGLOBAL DitherTo16Colors(HGLOBAL dib24) {
  static const BYTE kStandard[16][3] = {{0, 0, 0},       {0, 0, 128},     {0, 128, 0},   {0, 128, 128},
                                        {128, 0, 0},     {128, 0, 128},   {128, 128, 0}, {128, 128, 128},
                                        {192, 192, 192}, {0, 0, 255},     {0, 255, 0},   {0, 255, 255},
                                        {255, 0, 0},     {255, 0, 255},   {255, 255, 0}, {255, 255, 255}};
  const WaitCursor wait;
  DibView src(dib24);
  if (!src.Uncompressed(24)) return nullptr;
  DibView out;
  HGLOBAL block = NewDib(src.Width(), src.Height(), 4, 16, out);
  if (!block) return nullptr;
  out.header->biClrImportant = 16;
  out.header->biXPelsPerMeter = src.header->biXPelsPerMeter;
  out.header->biYPelsPerMeter = src.header->biYPelsPerMeter;
  for (int i = 0; i < 16; ++i) out.table[i] = RGBQUAD{kStandard[i][2], kStandard[i][1], kStandard[i][0], 0};
  // The nearest entry is worked out once per colour cell, so a pixel needs one lookup instead of a
  // search through 16 entries.
  std::vector<BYTE> cells(kCells);
  for (int c = 0; c < kCells; ++c) {
    int r, g, b;
    CellColour(c, r, g, b);
    cells[c] = static_cast<BYTE>(Nearest(out.table, 16, r, g, b));
  }
  for (LONG y = 0; y < src.Height(); ++y)
    for (LONG x = 0; x < src.Width(); ++x) {
      const BYTE* p = src.bits + y * src.row + x * 3;
      const BYTE index = cells[Cell(p[2], p[1], p[0])];
      BYTE& o = out.bits[y * out.row + x / 2];
      o = static_cast<BYTE>(x % 2 ? (o & 0xF0) | index : (o & 0x0F) | index << 4);
      const RGBQUAD& q = out.table[index];
      // The error is taken from the pixel's own colour, not the cell's, so the rounding of the
      // cell lookup is spread as well.
      Diffuse(src, x, y, p[0] - q.rgbBlue, p[1] - q.rgbGreen, p[2] - q.rgbRed);
    }
  return block;
}

namespace {

HGLOBAL OnCopy(HGLOBAL dib, HGLOBAL (*convert)(HGLOBAL), HGLOBAL (*reduce)(HGLOBAL)) {
  // The reducer spoils its source, so it gets a private block: a converted picture if a converter
  // is given, else a plain copy. The caller's picture stays unchanged.
  HGLOBAL work = convert ? convert(dib) : CopyGlobalBlock(dib);
  if (!work) return nullptr;
  HGLOBAL result = reduce(work);
  GlobalFree(work);
  return result;
}

}  // namespace

HGLOBAL Reduce24To2Colors(HGLOBAL dib) { return OnCopy(dib, nullptr, DitherTo2Colors); }
HGLOBAL Reduce8To2Colors(HGLOBAL dib) { return OnCopy(dib, Expand8To24, DitherTo2Colors); }
HGLOBAL Reduce4To2Colors(HGLOBAL dib) { return OnCopy(dib, Expand4To24, DitherTo2Colors); }
HGLOBAL Reduce24To16Colors(HGLOBAL dib) { return OnCopy(dib, nullptr, DitherTo16Colors); }
HGLOBAL Reduce8To16Colors(HGLOBAL dib) { return OnCopy(dib, Expand8To24, DitherTo16Colors); }

HGLOBAL ReduceTo256(HGLOBAL dib, bool grey) {
  if (DibBitCount(dib) != 24) return nullptr;
  return grey ? MakeGreyDib(dib) : ReduceColors(dib, 8, kReduceDither | kReduceMedianCut);
}

// Counts the pixels per colour cell, chooses up to 2 to the power of bits colours from the counts,
// then maps pixels to entries. The result has 8 bits per pixel and a table of 256 entries whatever
// bits is.
HGLOBAL ReduceColors(HGLOBAL dib24, int bits, int options) {
  const WaitCursor wait;
  if (bits < 0 || bits > 8) return nullptr;
  DibView check(dib24);
  if (!check.Uncompressed(24)) return nullptr;
  const bool dither = options & kReduceDither;
  // Without dithering the caller's block is only read, so no copy is made and work must not be
  // freed.
  HGLOBAL work = dither ? CopyGlobalBlock(dib24) : dib24;
  if (!work) return nullptr;
  DibView src(work);
  const LONG width = src.Width(), height = src.Height();
  std::vector<std::int32_t> counts(kCells, 0);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      const BYTE* p = src.bits + y * src.row + x * 3;
      ++counts[Cell(p[2], p[1], p[0])];
    }
  DibView out;
  HGLOBAL block = NewDib(width, height, 8, 256, out);
  if (!block) {
    if (dither) GlobalFree(work);
    return nullptr;
  }
  out.header->biSizeImage = static_cast<DWORD>(((width + 3) & ~3) * height);
  const int entries = 1 << bits;
  if (options & kReduceMedianCut) {
    MedianCutter cutter{counts, out.table, entries};
    const int lo[3] = {0, 0, 0}, hi[3] = {31, 31, 31};
    // The box covers the whole colour cube, and width * height equals the sum of the counts, as
    // Cut requires. Entries it leaves unfilled stay black and still take part in Nearest.
    cutter.Cut(lo, hi, entries, std::int64_t(width) * height);
  } else {
    // A copy is used up here because the mapping below still needs the true counts to tell which
    // cells are empty.
    std::vector<std::int32_t> popularity = counts;
    for (int e = 0; e < entries; ++e) {
      const int cell = static_cast<int>(std::max_element(popularity.begin(), popularity.end()) - popularity.begin());
      int r, g, b;
      CellColour(cell, r, g, b);
      out.table[e] = RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0};
      popularity[cell] = 1;
    }
  }
  for (int c = 0; c < kCells; ++c) {
    // Spread errors can move a pixel into a cell that was empty when counted, so dithering needs
    // every cell mapped. Otherwise the empty ones are skipped.
    if (!dither && counts[c] == 0) continue;
    int r, g, b;
    CellColour(c, r, g, b);
    // From here on the array holds table indices, not pixel counts.
    counts[c] = Nearest(out.table, entries, r, g, b);
  }
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      const BYTE* p = src.bits + y * src.row + x * 3;
      const int index = counts[Cell(p[2], p[1], p[0])];
      out.bits[y * out.row + x] = static_cast<BYTE>(index);
      if (dither) {
        const RGBQUAD& q = out.table[index];
        Diffuse(src, x, y, p[0] - q.rgbBlue, p[1] - q.rgbGreen, p[2] - q.rgbRed);
      }
    }
  if (dither) GlobalFree(work);
  return block;
}

// ---- run-length pictures ----

HGLOBAL ExpandRleDib(HGLOBAL dib) {
  const WaitCursor wait;
  if (!dib || GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  if (h->biSize != 40 || h->biCompression == BI_RGB || h->biWidth <= 0 || h->biHeight <= 0) return nullptr;
  const bool rle8 = h->biBitCount == 8;
  const std::size_t colours = HeaderColorCount(h);
  const std::size_t start = sizeof *h + colours * 4;
  if (colours > 256 || start > GlobalSize(dib)) return nullptr;
  const BYTE* in = reinterpret_cast<const BYTE*>(h) + start;
  const std::size_t inSize = GlobalSize(dib) - start;
  DibView out;
  HGLOBAL block = NewDib(h->biWidth, h->biHeight, h->biBitCount, colours, out);
  if (!block) return nullptr;
  out.header->biXPelsPerMeter = h->biXPelsPerMeter;
  out.header->biYPelsPerMeter = h->biYPelsPerMeter;
  std::copy_n(reinterpret_cast<const RGBQUAD*>(h + 1), colours, out.table);
  const LONG width = h->biWidth, height = h->biHeight;
  auto put = [&](LONG x, LONG y, BYTE value) {
    // Runs and jumps may lead outside the picture, and such pixels are dropped.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    BYTE* row = out.bits + y * out.row;
    if (rle8) row[x] = value;
    else row[x / 2] = static_cast<BYTE>(x % 2 ? (row[x / 2] & 0xF0) | (value & 0x0F)
                                               : (row[x / 2] & 0x0F) | (value << 4));
  };
  std::size_t i = 0;
  LONG x = 0, y = 0;
  // The data comes in byte pairs, and decoding also ends when the rows are full. Pixels that the
  // data skips keep index 0 from the zeroed block.
  while (i + 1 < inSize && y < height) {
    const BYTE n = in[i], value = in[i + 1];
    i += 2;
    // A run repeats one value; in 4-bit data it alternates the two halves, so a count of 5 with
    // 0x12 gives 1, 2, 1, 2, 1.
    if (n > 0) {
      for (int k = 0; k < n; ++k)
        put(x++, y, rle8 ? value : static_cast<BYTE>(k % 2 ? value & 0x0F : value >> 4));
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      // A jump is followed by two more bytes, the steps right and to later stored rows.
      if (i + 1 >= inSize) break;
      x += in[i];
      y += in[i + 1];
      i += 2;
    } else {
      // Values of 3 and up announce that many literal pixels. In 4-bit data 5 pixels take 3 bytes.
      const std::size_t bytes = rle8 ? value : (value + 1) / 2;
      if (i + bytes > inSize) break;
      for (int k = 0; k < value; ++k) {
        const BYTE b = rle8 ? in[i + k] : in[i + k / 2];
        put(x++, y, rle8 ? b : static_cast<BYTE>(k % 2 ? b & 0x0F : b >> 4));
      }
      // Literal data is padded to an even length, so 3 bytes move the position by 4.
      i += (bytes + 1) & ~std::size_t(1);
    }
  }
  return block;
}

// ---- device-dependent bitmaps ----

HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE) {
  DibView v(dib);
  if (!v.header) return nullptr;
  HGLOBAL copy = CopyGlobalBlock(dib);
  if (!copy) return nullptr;
  const TDib picture(copy);
  return new TBitmap(picture);
}

HGLOBAL BitmapToDib(HBITMAP bitmap, HPALETTE palette, int bits, DWORD compression) {
  if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return nullptr;
  if (bits == 0) bits = 32;
  if (compression != BI_RGB) return nullptr;  // the size of a compressed picture is unknown here
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
  if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  std::vector<PALETTEENTRY> entries;
  if (bits <= 8) {
    // The table gets no more entries than the depth can index, so 4 bits take the first 16 of a
    // larger palette.
    entries.resize(std::min<std::size_t>(GetPaletteEntries(palette, 0, 0, nullptr), std::size_t{1} << bits));
    if (entries.empty()) return nullptr;
    GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data());
  }
  const QImage& image = bitmap->Image();
  const LONG width = image.width(), height = image.height();
  DibView out;
  HGLOBAL block = NewDib(width, height, static_cast<WORD>(bits), entries.size(), out);
  if (!block) return nullptr;
  for (std::size_t i = 0; i < entries.size(); ++i)
    out.table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  for (LONG y = 0; y < height; ++y) {
    // The image stores its top line first and the block its bottom line first, so rows are read in
    // reverse. The cast needs an image of 32 bits per pixel.
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(height - 1 - y));
    BYTE* row = out.bits + y * out.row;
    for (LONG x = 0; x < width; ++x) {
      const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
      if (bits == 24 || bits == 32) {
        BYTE* p = row + x * (bits / 8);
        p[0] = BYTE(b);
        p[1] = BYTE(g);
        p[2] = BYTE(r);
        continue;
      }
      const int index = Nearest(out.table, static_cast<int>(entries.size()), r, g, b);
      if (bits == 8) row[x] = BYTE(index);
      else if (bits == 4) row[x / 2] |= static_cast<BYTE>(x % 2 ? index : index << 4);
      else if (index) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return block;
}

bool StretchDibToDC(HDC dc, HGLOBAL dib, HPALETTE palette, int x, int y, int width, int height) {
  if (!dc || !dib) return false;
  HGLOBAL copy = CopyGlobalBlock(dib);
  if (!copy) return false;
  const TDib picture(copy);
  // The picture is checked before the device context is touched, so this exit has nothing to
  // restore.
  if (!picture.IsOK()) return false;
  HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
  if (palette) dc->RealizePalette();
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  // The height may be negative for a top-down picture, so its absolute value sets the source
  // rectangle.
  dc->StretchDIBits(TRect(x, y, x + width, y + height), TRect(0, 0, picture.Width(), std::abs(picture.Height())),
                    picture);
  // Mode and palette are put back, so the caller's device context is left as it was found. The
  // result of the drawing call itself is not reported.
  dc->SetStretchBltMode(oldMode);
  if (palette) SelectPalette(dc, old, FALSE);
  return true;
}
