/*
 * Reads a Targa picture into a bottom-up DIB of 8 or 24 bits per pixel. ReadHeader parses the
 * 18-byte header, picks the output depth and rejects sizes the file can't hold; ReadPalette then
 * fills the colour table and ReadData decodes the pixels row by row through StoreRow. Both use the
 * fields ReadHeader sets, so it has to run first. The picture may start at FileOffset inside a
 * larger file, so positions are counted from there.
 */
#include "pictures/tga.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/dib_utils.h"
#include "pictures/picture_stream.h"
#include "platform/file.h"

namespace {

constexpr int kHeaderBytes = 18;
constexpr BYTE kTopLeftOrigin = 0x20;
constexpr int kLongestPacket = 128;

std::uint16_t Le16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool IsRunLength(BYTE type) { return type == 9 || type == 10 || type == 11; }

}  // namespace

TTGA::TTGA() { SetFormat(kTgaFormatName, kTgaExtensions, kTgaCapability); }

int TTGA::Write(int, HGLOBAL) { return 0; }

std::int64_t TTGA::MapBytes() const {
  if (MapType == 0) return 0;
  // A 15-bit entry still takes two bytes in the file. With 256 entries of 24 bits the map is 24 *
  // 256 / 8 = 768 bytes.
  const int entry = MapEntrySize == 15 ? 16 : MapEntrySize;
  return static_cast<std::int64_t>(entry) * MapLength / 8;
}

int TTGA::ReadHeader(int file, std::string_view) {
  BYTE h[kHeaderBytes];
  if (platform::FileSeek(file, FileOffset, platform::kSeekBegin) != FileOffset ||
      platform::FileRead(file, h, sizeof h) != kHeaderBytes)
    return kPictureReadError;
  IdLength = h[0];
  MapType = h[1];
  ImageType = h[2];
  FirstMapIndex = Le16(h + 3);
  MapLength = Le16(h + 5);
  MapEntrySize = h[7];
  Width = Le16(h + 12);
  Height = Le16(h + 14);
  PixelDepth = h[16];
  Descriptor = h[17];
  switch (ImageType) {
    case 1:
    case 9:
      if (PixelDepth != 8) return kPictureBadPlanes;
      if (MapEntrySize != 24) return kPictureBadLayout;
      break;
    case 2:
    case 10:
      if (PixelDepth != 16 && PixelDepth != 24 && PixelDepth != 32) return kPictureBadPlanes;
      break;
    case 3:
    case 11:
      if (PixelDepth != 8) return kPictureBadPlanes;
      break;
    default: return kPictureBadDepth;
  }
  if (Width == 0 || Height == 0) return kPictureNoSize;
  // StoreRow converts 16- and 32-bit pixels to 24 bits, so the DIB has just two possible depths.
  BitsPerPixel = PixelDepth == 8 ? 8 : 24;
  ColourCount = ColourCountForBits(BitsPerPixel);
  // The sizes the header gives must fit the file before anything is
  // allocated: the identification field, the colour map and the pixels (a
  // packet holds at most 128 pixels).
  const std::int64_t pixelBytes = PixelDepth / 8;
  const std::int64_t pixels = static_cast<std::int64_t>(Width) * Height;
  const std::int64_t dataAt = FileOffset + kHeaderBytes + IdLength + MapBytes();
  const std::int64_t available = BytesAvailable(file, dataAt);
  if (BytesAvailable(file, FileOffset + kHeaderBytes) < IdLength + MapBytes()) return kPictureReadError;
  // The smallest run-length encoding has full packets: 300 pixels of 3 bytes need (300 + 127) /
  // 128 = 3 packets of 1 + 3 bytes, so at least 12 bytes. A raw picture needs its exact size.
  const std::int64_t least = IsRunLength(ImageType) ? (pixels + kLongestPacket - 1) / kLongestPacket * (1 + pixelBytes)
                                                     : pixels * pixelBytes;
  if (available < least) return kPictureReadError;
  return kPictureOk;
}

int TTGA::ReadPalette(int file, RGBQUAD* colourTable) {
  if (ImageType == 3 || ImageType == 11) {
    for (int i = 0; i < 256; ++i) colourTable[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    return kPictureOk;
  }
  if (ImageType != 1 && ImageType != 9) return kPictureOk;
  // The caller's table must have room for 256 entries. It is blackened first because the map may
  // cover just part of the range that pixels can index.
  std::fill(colourTable, colourTable + 256, RGBQUAD{0, 0, 0, 0});
  const std::int64_t at = FileOffset + kHeaderBytes + IdLength;
  TPictureStream stream;
  if (!stream.Seek(file, at, StoredLength >= 0 ? FileOffset + StoredLength : -1)) return kPictureReadError;
  for (int i = 0; i < MapLength; ++i) {
    BYTE bgr[3];
    if (!stream.ReadAll(bgr, sizeof bgr)) return kPictureReadError;
    const int index = FirstMapIndex + i;
    // Entries past 255 are read but dropped, as the table ends there and an 8-bit pixel can't
    // refer to them: FirstMapIndex 250 with 10 entries fills 250 to 255.
    if (index < 256) colourTable[index] = RGBQUAD{bgr[0], bgr[1], bgr[2], 0};
  }
  return kPictureOk;
}

void TTGA::StoreRow(BYTE* bits, std::int32_t fileRow, const BYTE* pixels) const {
  const std::size_t dibRow = DibRowBytes(Width, BitsPerPixel);
  // DIB row 0 is the bottom line. With the top-left bit set the picture is flipped, so file row 0
  // of 100 goes to DIB row 99; otherwise rows keep their order.
  const std::int32_t y = (Descriptor & kTopLeftOrigin) ? Height - 1 - fileRow : fileRow;
  BYTE* row = bits + dibRow * static_cast<std::size_t>(y);
  const std::size_t w = static_cast<std::size_t>(Width);
  switch (PixelDepth) {
    case 8: std::memcpy(row, pixels, w); break;
    case 16: Rgb555ToRgb24(row, pixels, w); break;
    case 24: std::memcpy(row, pixels, 3 * w); break;
    default: Rgb32ToRgb24(row, pixels, w); break;
  }
}

int TTGA::ReadData(int file, BYTE* bits) {
  const std::size_t pixelBytes = PixelDepth / 8;
  const std::size_t rowBytes = pixelBytes * static_cast<std::size_t>(Width);
  std::vector<BYTE> row;
  try {
    row.assign(rowBytes, 0);
  } catch (const std::bad_alloc&) {
    return kPictureNoMemory;
  }
  TPictureStream stream;
  const std::int64_t at = FileOffset + kHeaderBytes + IdLength + MapBytes();
  if (!stream.Seek(file, at, StoredLength >= 0 ? FileOffset + StoredLength : -1)) return kPictureReadError;

  if (!IsRunLength(ImageType)) {
    for (std::int32_t r = 0; r < Height; ++r) {
      if (!stream.ReadAll(row.data(), rowBytes)) return kPictureReadError;
      StoreRow(bits, r, row.data());
    }
    return kPictureOk;
  }
  // Packets run on across row ends; pixels past the last row are dropped.
  std::int32_t r = 0;
  std::size_t x = 0;  // bytes of the current row filled
  BYTE pixel[4];
  auto put = [&](const BYTE* p) {
    std::memcpy(row.data() + x, p, pixelBytes);
    x += pixelBytes;
    // A row is a whole number of pixels, so x meets rowBytes exactly and the copy above can't
    // overrun the buffer.
    if (x == rowBytes) {
      StoreRow(bits, r++, row.data());
      x = 0;
    }
  };
  while (r < Height) {
    const int header = stream.Byte();
    if (header < 0) return kPictureReadError;
    // The low seven bits hold the count less one: 0x82 repeats the next pixel 3 times, 0x02 is
    // followed by 3 separate pixels.
    const int count = (header & 0x7F) + 1;
    if (header & 0x80) {
      if (!stream.ReadAll(pixel, pixelBytes)) return kPictureReadError;
      for (int i = 0; i < count && r < Height; ++i) put(pixel);
    } else {
      for (int i = 0; i < count && r < Height; ++i) {
        if (!stream.ReadAll(pixel, pixelBytes)) return kPictureReadError;
        put(pixel);
      }
    }
  }
  return kPictureOk;
}
