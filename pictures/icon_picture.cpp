/*
 * Turns one image of an icon file into a packed 24-bit DIB. The directory yields an entry, and its
 * image either goes to the PNG decoder or is taken apart here as header, colour table, colour rows
 * and AND mask. Sizes and offsets from the file are checked against the bytes present before the
 * drawing loops run, and those loops rely on that. The output is first filled with the face
 * colour, because blending and masking both read what is already there.
 */
#include "pictures/icon_picture.h"

#include <cstring>
#include <string>
#include <vector>

#include "pictures/bitmap_base.h"
#include "pictures/picture_kit.h"
#include "platform/dib.h"
#include "platform/file.h"

namespace {

constexpr std::size_t kFileHeader = 6;
constexpr std::size_t kDirectoryEntry = 16;

std::uint32_t Get16(const BYTE* p) { return p[0] | (p[1] << 8); }
std::uint32_t Get32(const BYTE* p) { return Get16(p) | (Get16(p + 2) << 16); }

bool ReadWhole(const char* path, std::vector<BYTE>& bytes) {
  TFile file(path, TFile::ReadOnly | TFile::ShareDenyWrite);
  if (!file.IsOpen()) return false;
  const std::int64_t length = file.Length();
  if (length <= 0 || length > 64 * 1024 * 1024) return false;
  bytes.resize(static_cast<std::size_t>(length));
  return file.Read(bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
}

// The directory entry of the icon the system takes: the first one of the
// system size with the most colours, else the first entry.
std::size_t ChooseEntry(const std::vector<BYTE>& file, std::size_t count) {
  std::size_t best = 0;
  int bestBits = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* e = &file[kFileHeader + i * kDirectoryEntry];
    // A size byte cannot hold 256, so the directory writes it as 0.
    const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    const int bits = static_cast<int>(Get16(e + 6));
    // The strict comparison keeps the first of equals: 32 by 32 entries of 4, 8 and 8 bits choose
    // the second.
    if (w == kSystemIconSize && h == kSystemIconSize && bits > bestBits) best = i, bestBits = bits;
  }
  return best;
}


}  // namespace

HGLOBAL LoadIconPicture(const char* path) {
  std::vector<BYTE> file;
  if (!path || !ReadWhole(path, file) || file.size() < kFileHeader + kDirectoryEntry) return nullptr;
  if (Get16(&file[0]) != 0 || Get16(&file[2]) != 1) return nullptr;
  const std::size_t count = Get16(&file[4]);
  if (count == 0 || file.size() < kFileHeader + count * kDirectoryEntry) return nullptr;
  const BYTE* entry = &file[kFileHeader + ChooseEntry(file, count) * kDirectoryEntry];
  const std::size_t bytes = Get32(entry + 8), offset = Get32(entry + 12);
  // Subtracting an offset already known to lie inside the file avoids a sum that could overflow.
  // The 40-byte minimum covers the PNG test and the header copy below.
  if (offset >= file.size() || bytes > file.size() - offset || bytes < 40) return nullptr;
  const BYTE* image = &file[offset];
  if (std::memcmp(image, "\x89PNG", 4) == 0) {
    const BYTE face[3] = {kIconFaceRed, kIconFaceGreen, kIconFaceBlue};
    return KitDecodePngBytes(image, bytes, face);
  }

  BITMAPINFOHEADER h;
  // Copied out because the offset in the file need not be aligned for the structure.
  std::memcpy(&h, image, sizeof h);
  const LONG width = h.biWidth, height = h.biHeight / 2;  // colour bits, then the AND mask
  const WORD bits = h.biBitCount;
  if (h.biSize < 40 || h.biSize > bytes || width <= 0 || height <= 0 || width > 256 || height > 256 ||
      h.biCompression != BI_RGB || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    return nullptr;
  const std::size_t colours = bits <= 8 ? (h.biClrUsed && h.biClrUsed < (1u << bits) ? h.biClrUsed : 1u << bits) : 0;
  const std::size_t xorRow = DibRowBytes(width, bits), andRow = DibRowBytes(width, 1);
  // A 32 by 32 icon of 4 bits with a 40-byte header has its table at 40, colour rows at 40 + 64 =
  // 104 and mask at 104 + 16 * 32 = 616, and needs 616 + 4 * 32 = 744 bytes.
  const std::size_t tableAt = h.biSize, xorAt = tableAt + 4 * colours, andAt = xorAt + xorRow * height;
  if (andAt + andRow * height > bytes) return nullptr;
  const BYTE* table = image + tableAt;
  const BYTE* xorBits = image + xorAt;
  const BYTE* andBits = image + andAt;

  // A monochrome icon's picture is its mask bitmap's size: both masks, twice the height.
  const LONG pictureHeight = bits == 1 ? 2 * height : height;
  const std::size_t row = DibRowBytes(width, 24);
  HGLOBAL block = GlobalAlloc(GHND, 40 + row * pictureHeight);
  if (!block) return nullptr;
  auto* out = static_cast<BYTE*>(GlobalLock(block));
  BITMAPINFOHEADER o;
  o.biWidth = width;
  o.biHeight = pictureHeight;
  o.biBitCount = 24;
  o.biSizeImage = static_cast<DWORD>(row * pictureHeight);
  o.biXPelsPerMeter = o.biYPelsPerMeter = platform::kDibPixelsPerMeter;
  std::memcpy(out, &o, sizeof o);
  BYTE* pixels = out + 40;
  for (LONG y = 0; y < pictureHeight; ++y)
    for (LONG x = 0; x < width; ++x) {
      BYTE* p = pixels + row * y + 3 * x;
      p[0] = kIconFaceBlue, p[1] = kIconFaceGreen, p[2] = kIconFaceRed;
    }

  bool anyAlpha = false;
  // Alpha counts only if some pixel has it; otherwise a 32-bit icon with all alpha bytes zero
  // would vanish, so it falls back to the mask. Rows of 32-bit pixels have no padding, hence the
  // single index.
  if (bits == 32)
    for (LONG i = 0; i < width * height && !anyAlpha; ++i) anyAlpha = xorBits[4 * i + 3] != 0;
  // Both the icon and the picture are bottom-up; the icon fills the top rows.
  const LONG top = pictureHeight - height;
  for (LONG y = 0; y < height; ++y) {
    const BYTE* xorLine = xorBits + xorRow * y;
    const BYTE* andLine = andBits + andRow * y;
    BYTE* line = pixels + row * (top + y);
    for (LONG x = 0; x < width; ++x) {
      BYTE c[3];
      int alpha = -1;
      if (bits <= 8) {
        const int per = 8 / bits;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 5 reads byte 2 with shift 8
        // - 4 * 2 = 0, the low half.
        const std::size_t index = (xorLine[x / per] >> (8 - bits * (x % per + 1))) & ((1 << bits) - 1);
        // A shortened table may not cover the index; entry 0 then stands in, which keeps the read
        // inside the table.
        const BYTE* q = index < colours ? table + 4 * index : table;
        c[0] = q[0], c[1] = q[1], c[2] = q[2];
      } else {
        const BYTE* q = xorLine + (bits / 8) * x;
        c[0] = q[0], c[1] = q[1], c[2] = q[2];
        if (anyAlpha) alpha = q[3];
      }
      BYTE* p = line + 3 * x;
      if (alpha >= 0) {
        // Adding 127 rounds to nearest: colour 255 at alpha 128 over 192 gives 57151 / 255 = 224.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<BYTE>((c[k] * alpha + p[k] * (255 - alpha) + 127) / 255);
      } else {
        // Screen = (screen AND mask) XOR colour.
        const bool keep = (andLine[x / 8] >> (7 - x % 8)) & 1;
        // A set mask bit with black leaves the face colour, and with white inverts it: 192 becomes
        // 63. A clear bit gives the plain colour.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<BYTE>((keep ? p[k] : 0) ^ c[k]);
      }
    }
  }
  GlobalUnlock(block);
  return block;
}
