/*
 * Turns a PCX picture into DIB rows. ReadHeader must run first: it checks the layout and leaves
 * the size, depth, plane count and header palette in members that ReadPalette and ReadData rely
 * on. ReadData pulls each plane row through one TScanLines object, whose run state passes from row
 * to row, and writes the rows bottom-up as a DIB wants them.
 */
#include "pictures/pcx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/picture_stream.h"
#include "platform/file.h"

namespace {

constexpr int kHeaderBytes = 128;
constexpr int kHeaderRead = 70;
constexpr int kPaletteMarker = 12;
constexpr int kPaletteBytes = 768;
constexpr int kLongestRun = 63;

std::uint16_t Le16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Decodes scan lines one after the other; a run may go on into the next
// line. The end of the file reads as 0xFF bytes, so a cut-off file fills
// its remaining rows instead of failing.
class TScanLines {
 public:
  TScanLines(TPictureStream& stream, bool cutRuns) : stream_(stream), cutRuns_(cutRuns) {}

  // Fills exactly `length` bytes. Two top bits set mark a run: 0xC5 0x07 gives five bytes of 7.
  // With three bytes left, three are written and two wait in carry_ for the next call, unless runs
  // are cut. A plain value of 0xC0 or more therefore has to be stored as a run of one. A run of
  // zero writes nothing, yet the loop still ends, since the end of the file reads as runs of 63.
  void Decode(BYTE* line, std::size_t length) {
    std::size_t i = 0;
    if (cutRuns_) carry_ = 0;
    while (carry_ > 0 && i < length) line[i++] = carryValue_, --carry_;
    while (i < length) {
      const int c = Next();
      if ((c & 0xC0) == 0xC0) {
        const int count = c & 0x3F;
        const BYTE value = static_cast<BYTE>(Next());
        const std::size_t put = std::min<std::size_t>(static_cast<std::size_t>(count), length - i);
        std::memset(line + i, value, put);
        i += put;
        if (!cutRuns_) {
          carry_ = count - static_cast<int>(put);
          carryValue_ = value;
        }
      } else {
        line[i++] = static_cast<BYTE>(c);
      }
    }
  }

 private:
  int Next() { return stream_.Byte() & 0xFF; }  // -1 becomes 0xFF

  TPictureStream& stream_;
  bool cutRuns_;
  int carry_ = 0;
  BYTE carryValue_ = 0;
};

}  // namespace

TPCX::TPCX() { SetFormat(kPcxFormatName, kPcxExtensions, kPcxCapability); }

int TPCX::Write(int, HGLOBAL) { return 0; }

int TPCX::ReadHeader(int file, std::string_view options) {
  RunCut = HasOption(options, "trunc") ? 1 : 0;
  BYTE h[kHeaderRead];
  if (platform::FileSeek(file, FileOffset, platform::kSeekBegin) != FileOffset) return kPictureReadError;
  const long got = platform::FileRead(file, h, sizeof h);
  // An empty file or a wrong first byte means another format; a right first byte with too few
  // bytes behind it is a read error.
  if (got < 1 || h[0] != 10) return kPictureWrongFormat;
  if (got < kHeaderRead) return kPictureReadError;
  Version = h[1];
  if (Version == 4 || Version > 5) return kPictureBadPlanes;
  if (h[2] != 1) return kPictureBadDepth;
  bitsPerPlane_ = h[3];
  Planes = h[65];
  if (bitsPerPlane_ == 1 && Planes == 1) BitsPerPixel = 1;
  else if ((bitsPerPlane_ == 1 && Planes == 4) || (bitsPerPlane_ == 4 && Planes == 1)) BitsPerPixel = 4;
  else if (bitsPerPlane_ == 8 && Planes == 1) BitsPerPixel = 8;
  else if (bitsPerPlane_ == 8 && Planes == 3) BitsPerPixel = 24;
  else return kPictureBadLayout;
  // The header stores the first and last column, both inside the picture: 0 and 319 give 320.
  Width = static_cast<std::int32_t>(Le16(h + 8)) - Le16(h + 4) + 1;
  Height = static_cast<std::int32_t>(Le16(h + 10)) - Le16(h + 6) + 1;
  if (Width <= 0 || Height <= 0) return kPictureNoSize;
  BytesPerLine = Le16(h + 66);
  std::memcpy(headerPalette_, h + 16, sizeof headerPalette_);
  ColourCount = ColourCountForBits(BitsPerPixel);
  // A run gives at most 63 bytes from two, so a file far too short for the
  // rows its header announces is damaged rather than cut off.
  const std::int64_t data = static_cast<std::int64_t>(Height) * Planes * BytesPerLine;
  // With 200 rows of 100 bytes in one plane, data is 20000, so 316 available bytes pass (318 * 63
  // = 20034) and 315 do not.
  if (data > (BytesAvailable(file, FileOffset + kHeaderBytes) + 2) * kLongestRun) return kPictureReadError;
  return kPictureOk;
}

int TPCX::ReadPalette(int file, RGBQUAD* colourTable) {
  if (BitsPerPixel == 1) {
    colourTable[0] = RGBQUAD{0, 0, 0, 0};
    colourTable[1] = RGBQUAD{255, 255, 255, 0};
  } else if (BitsPerPixel == 4) {
    for (int i = 0; i < 16; ++i)
      colourTable[i] = RGBQUAD{headerPalette_[3 * i + 2], headerPalette_[3 * i + 1], headerPalette_[3 * i], 0};
  } else if (BitsPerPixel == 8) {
    const std::int64_t end = FileOffset + kHeaderBytes + BytesAvailable(file, FileOffset + kHeaderBytes);
    // The 256-colour table is the last 769 bytes: the marker, then red, green and blue for each
    // entry.
    const std::int64_t marker = end - kPaletteBytes - 1;
    if (marker < FileOffset + kHeaderBytes) return kPictureBadCompression;
    BYTE p[kPaletteBytes + 1];
    if (platform::FileSeek(file, marker, platform::kSeekBegin) != marker ||
        platform::FileRead(file, p, sizeof p) != static_cast<long>(sizeof p) || p[0] != kPaletteMarker)
      return kPictureBadCompression;
    for (int i = 0; i < 256; ++i) colourTable[i] = RGBQUAD{p[1 + 3 * i + 2], p[1 + 3 * i + 1], p[1 + 3 * i], 0};
  }
  return kPictureOk;
}

int TPCX::ReadData(int file, BYTE* bits) {
  const std::size_t dibRow = DibRowBytes(Width, BitsPerPixel);
  const std::size_t w = static_cast<std::size_t>(Width);
  // Room for a whole plane row even when the header's line is shorter.
  const std::size_t planeNeed = bitsPerPlane_ == 1 ? (w + 7) / 8 : bitsPerPlane_ == 4 ? (w + 1) / 2 : w;
  std::vector<BYTE> line;
  try {
    // Decode writes BytesPerLine bytes, but the loops below read up to planeNeed; whatever the
    // file's line does not cover stays zero from the fill before each Decode.
    line.assign(std::max<std::size_t>(BytesPerLine, std::max(planeNeed, dibRow)), 0);
  } catch (const std::bad_alloc&) {
    return kPictureNoMemory;
  }
  TPictureStream stream;
  const std::int64_t start = FileOffset + kHeaderBytes;
  if (!stream.Seek(file, start, StoredLength >= 0 ? FileOffset + StoredLength : -1)) return kPictureReadError;
  TScanLines lines(stream, RunCut != 0);
  for (std::int32_t y = 0; y < Height; ++y) {
    BYTE* row = bits + dibRow * static_cast<std::size_t>(Height - 1 - y);
    if (Planes == 1) {
      std::fill(line.begin(), line.end(), 0);
      lines.Decode(line.data(), BytesPerLine);
      // The smaller length drops the file's extra padding and keeps the copy inside the DIB row.
      std::memcpy(row, line.data(), std::min<std::size_t>(BytesPerLine, dibRow));
    } else if (BitsPerPixel == 4) {
      // The planes are ORed in one after the other, so the row has to start at zero.
      std::memset(row, 0, dibRow);
      for (int plane = 0; plane < 4; ++plane) {
        std::fill(line.begin(), line.end(), 0);
        lines.Decode(line.data(), BytesPerLine);
        // The leftmost pixel is the top bit, and even pixels take the high half of a byte. Pixel 9
        // in plane 2 is bit 6 of line[1] and adds 4 to the low half of row[4].
        for (std::size_t x = 0; x < w; ++x)
          if ((line[x / 8] >> (7 - x % 8)) & 1) row[x / 2] |= static_cast<BYTE>((1 << plane) << ((x & 1) ? 0 : 4));
      }
    } else {
      for (int plane = 0; plane < 3; ++plane) {
        std::fill(line.begin(), line.end(), 0);
        lines.Decode(line.data(), BytesPerLine);
        // Planes come as red, green, blue, while a DIB pixel is blue, green, red: plane 0 goes to
        // byte 2.
        for (std::size_t x = 0; x < w; ++x) row[3 * x + 2 - plane] = line[x];
      }
    }
  }
  return kPictureOk;
}
