/*
 * Reads, writes and mirrors Windows and OS/2 bitmaps held as packed DIBs. ReadHeader finds the
 * bitmap, if need be through a chain of bitmap-array entries, and records its position, depth,
 * compression and header kind in the fields; ReadPalette and ReadData rely on those fields and on
 * the block that the base class allocates in between. Run-length data is unpacked by DecodeRle
 * through an RleWriter, so the block holds plain rows whatever the file used. The constructors
 * with arguments need no file and build their block through MakeBlank. FlipVertical and
 * MirrorHorizontal work in place on BitsPtr.
 */
#include "pictures/bmp.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "pictures/read_ahead.h"
#include "platform/file.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr WORD kArraySignature = 0x4142;  // "BA"
constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::int64_t kArrayRestBytes = 12;  // size, next offset, two display sizes
constexpr std::int32_t kCoreHeaderBytes = 12;
constexpr std::int32_t kInfoHeaderBytes = 40;
constexpr std::int32_t kLargestHeader = 124;
constexpr std::int32_t kOs2Header = 64;  // its compression 3 is Huffman, not bit fields
// Run-length data may grow a picture by this much at most before it counts
// as too short for its size (a run of 255 pixels takes two bytes).
constexpr std::int64_t kRleGrowth = 256;
constexpr std::int64_t kRleAlwaysAllowed = 1 << 20;

// Numbers are put together from single bytes, low byte first, so neither alignment nor the
// machine's byte order matters: the bytes 42 4D give 0x4D42.
std::uint16_t Get16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const BYTE* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
void Put16(BYTE* p, std::uint32_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* p, std::uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// A short read counts as a failure, just like an error.
bool ReadExactly(int file, void* buffer, std::size_t count) {
  return platform::FileRead(file, buffer, count) == static_cast<long>(count);
}

bool SeekTo(int file, std::int64_t position) {
  return position >= 0 && platform::FileSeek(file, position, platform::kSeekBegin) == position;
}

bool ReadWord(int file, WORD& value) {
  BYTE b[2];
  if (!ReadExactly(file, b, 2)) return false;
  value = Get16(b);
  return true;
}

// Header sizes of the Windows 3.0 and OS/2 2.0 family, and the later
// Windows headers that begin like them.
bool IsInfoHeaderSize(std::int32_t size) {
  if (size >= 16 && size <= 64 && size % 4 == 0) return true;
  return size == 42 || size == 46 || size == 108 || size == kLargestHeader;
}

// Run-length data is accepted only at its own depth and only bottom-up; bit fields make sense only
// where a pixel has 16 or 32 bits.
bool CompressionFits(std::uint32_t compression, std::uint16_t bits, std::int32_t headerSize, bool topDown) {
  switch (compression) {
    case BI_RGB: return true;
    case BI_RLE8: return bits == 8 && !topDown;
    case BI_RLE4: return bits == 4 && !topDown;
    case BI_BITFIELDS: return (bits == 16 || bits == 32) && headerSize != kOs2Header;
    default: return false;
  }
}

// The run-length decoders write into the zero-filled picture and stop at
// its edges, at the end mark or at the end of the data.
class RleWriter {
 public:
  RleWriter(BYTE* bits, std::int32_t width, std::int32_t height, std::int32_t rowBytes)
      : bits_(bits), width_(width), height_(height), rowBytes_(rowBytes) {}

  // Row 0 is the first row in memory, which is the bottom row of the picture.
  bool Done() const { return y_ >= height_; }
  void EndOfLine() {
    x_ = 0;
    ++y_;
  }
  void End() { y_ = height_; }
  // The steps are byte values from 0 to 255, so the position only moves forward and the pixel
  // methods need to check the upper edges alone. Skipped pixels keep the zero of the fresh block.
  void Delta(int dx, int dy) {
    x_ += dx;
    y_ += dy;
  }
  // x_ moves on past the right edge too, so a run that is too long is clipped and does not wrap
  // into the next row.
  void Pixel8(BYTE value) {
    if (x_ < width_ && y_ < height_) bits_[static_cast<std::size_t>(y_) * rowBytes_ + x_] = value;
    ++x_;
  }
  // The left pixel of a pair sits in the high half of the byte: x 0 sets the upper four bits, x 1
  // the lower four, and the other half is kept.
  void Pixel4(BYTE nibble) {
    if (x_ < width_ && y_ < height_) {
      BYTE& b = bits_[static_cast<std::size_t>(y_) * rowBytes_ + x_ / 2];
      b = (x_ & 1) ? static_cast<BYTE>((b & 0xF0) | nibble) : static_cast<BYTE>((b & 0x0F) | (nibble << 4));
    }
    ++x_;
  }

 private:
  BYTE* bits_;
  std::int64_t width_, height_, rowBytes_;
  std::int64_t x_ = 0, y_ = 0;
};

// The data comes in byte pairs. A count above 0 repeats the value; a count of 0 makes the value a
// command: 0 ends the row, 1 ends the picture, 2 moves the position, and 3 or more announces that
// many literal pixels. In 4-bit data the two halves of the value alternate, so the pair 05 3A
// writes 3 A 3 A 3.
void DecodeRle(TReadAhead& in, int file, RleWriter& out, bool fourBits) {
  auto pixel = [&](BYTE value, int i) {
    if (fourBits)
      out.Pixel4(static_cast<BYTE>(i % 2 == 0 ? value >> 4 : value & 0x0F));
    else
      out.Pixel8(value);
  };
  while (!out.Done()) {
    const int count = ReadAheadByte(in, file);
    const int value = ReadAheadByte(in, file);
    // A negative value means there is no further byte. What has been decoded stays and the rest
    // remains zero, so data that breaks off is not an error.
    if (count < 0 || value < 0) return;
    if (count > 0) {
      for (int i = 0; i < count; ++i) pixel(static_cast<BYTE>(value), i);
      continue;
    }
    switch (value) {
      case 0: out.EndOfLine(); break;
      case 1: out.End(); break;
      case 2: {
        const int dx = ReadAheadByte(in, file);
        const int dy = ReadAheadByte(in, file);
        if (dx < 0 || dy < 0) return;
        out.Delta(dx, dy);
        break;
      }
      default: {
        // An absolute run, padded to a 16-bit boundary in the file.
        const int bytes = fourBits ? (value + 1) / 2 : value;
        int b = 0;
        // Two 4-bit pixels share a byte, so a new one is fetched only at even i: 5 pixels take 3
        // bytes, and as 3 is odd one padding byte is skipped after the loop.
        for (int i = 0; i < value; ++i) {
          if (!fourBits || i % 2 == 0) {
            if ((b = ReadAheadByte(in, file)) < 0) return;
          }
          pixel(static_cast<BYTE>(b), i);
        }
        if (bytes % 2 && ReadAheadByte(in, file) < 0) return;
      }
    }
  }
}

}  // namespace

_TDIB::_TDIB() = default;

// A depth that MakeBlank refuses or a size out of range leaves DibHandle null; the caller has to
// check it.
_TDIB::_TDIB(std::int32_t width, std::int32_t height, std::uint16_t bits) {
  Width = width;
  Height = height;
  BitsPerPixel = bits;
  ColourCount = ColourCountForBits(bits);
  MakeBlank();
}

_TDIB::_TDIB(HBITMAP bitmap, HPALETTE /*palette*/) {
  // Display bitmaps hold 32-bit pixels; a palette would matter only for a
  // palette device, and there are none.
  if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return;
  const QImage image = bitmap->Image().convertToFormat(QImage::Format_RGB32);
  Width = image.width();
  Height = image.height();
  BitsPerPixel = 32;
  if (!MakeBlank()) return;
  const std::size_t row = DibRowBytes(Width, BitsPerPixel);
  // The image has its top row first, the DIB its bottom row: at Height 3, image row 0 goes to DIB
  // row 2. Both sides use 4 bytes a pixel, so whole rows can be copied.
  for (int y = 0; y < Height; ++y)
    std::memcpy(BitsPtr + row * static_cast<std::size_t>(Height - 1 - y), image.constScanLine(y), row);
}

// Needs Width, Height, BitsPerPixel and ColourCount to be set. An earlier block is freed, and the
// new one is all zero, colour table included, so an indexed picture has only black entries until
// the caller fills them.
bool _TDIB::MakeBlank() {
  switch (BitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (ComputeSizes() != kPictureOk) return false;
  return AllocateDib() == kPictureOk;
}

int _TDIB::ReadHeader(int file, std::string_view options) {
  // Options are compared as whole words, so "invb" does not switch on "inv" as well.
  InvertColours = HasOption(options, "inv");
  InvertPixelBytes = HasOption(options, "invb");
  BmHeaderPos = 0;
  IsWindows3 = 0;
  Compression = 0;
  ColoursUsed = 0;
  DataPos = 0;
  HeaderKind = 0;
  TopDown = 0;
  HasMasks = 0;
  // An object may read several pictures; nothing of the last one stays.
  Width = Height = 0;
  BitsPerPixel = 0;
  ColourCount = 0;
  FileSize = 0;
  XPelsPerMeter = YPelsPerMeter = 0;
  ImportantColours = 0;

  if (!SeekTo(file, FileOffset)) return kPictureWrongFormat;
  WORD signature = 0;
  if (!ReadWord(file, signature)) return kPictureWrongFormat;

  if (signature == kArraySignature) {
    std::int32_t index = 0;
    // Without the option index stays 0 and the first entry of the array is used.
    OptionNumber(options, "index=", index);
    // Position of the current entry's signature, two bytes back from where the reading stands.
    std::int64_t here = platform::FileSeek(file, 0, platform::kSeekCurrent) - 2;
    for (std::int32_t i = 0; i < index; ++i) {
      BYTE sizes[8];
      if (!ReadExactly(file, sizes, sizeof sizes)) return kPictureReadError;
      const std::uint32_t next = Get32(sizes + 4);
      // The chain only runs forward, so that a damaged file cannot loop.
      if (next == 0 || FileOffset + next <= here) return kPictureBadIndex;
      // Offsets in the file count from the start of the picture, so FileOffset is added for one
      // that is embedded in a larger file.
      here = FileOffset + next;
      if (!SeekTo(file, here) || !ReadWord(file, signature)) return kPictureReadError;
      if (signature != kArraySignature) return kPictureWrongFormat;
    }
    // With the signature already read, 12 more bytes complete the 14-byte array header, and the
    // signature of the bitmap itself follows.
    if (platform::FileSeek(file, kArrayRestBytes, platform::kSeekCurrent) < 0 || !ReadWord(file, signature))
      return kPictureReadError;
  }
  if (signature != kBitmapFileType) return kPictureWrongFormat;

  const std::int64_t bmAt = platform::FileSeek(file, 0, platform::kSeekCurrent) - 2;
  if (bmAt < 0 || bmAt > std::numeric_limits<std::int32_t>::max()) return kPictureReadError;
  BmHeaderPos = static_cast<std::int32_t>(bmAt);
  // Covers the 12 bytes left of the file header and the first 4 of the next header, which give its
  // size. The pixel offset, at byte 10 of the file header, is therefore at head + 8.
  BYTE head[16];
  if (!ReadExactly(file, head, sizeof head)) return kPictureReadError;
  FileSize = static_cast<std::int32_t>(Get32(head));
  const std::int64_t dataPos = FileOffset + Get32(head + 8);
  if (dataPos > std::numeric_limits<std::int32_t>::max()) return kPictureReadError;
  DataPos = static_cast<std::int32_t>(dataPos);
  const std::uint32_t headerSize = Get32(head + 12);
  if (headerSize > static_cast<std::uint32_t>(kLargestHeader)) return kPictureWrongFormat;
  HeaderSize = static_cast<std::int32_t>(headerSize);

  // The size field has been read already, so the rest goes to h + 4 and the offsets below equal
  // those in the header itself.
  BYTE h[kLargestHeader] = {};
  if (HeaderSize < 4 || !ReadExactly(file, h + 4, static_cast<std::size_t>(HeaderSize - 4))) return kPictureReadError;

  if (HeaderSize == kCoreHeaderBytes) {
    // This short header has unsigned 16-bit sides, so there is no negative height and no top-down
    // form.
    Width = Get16(h + 4);
    Height = Get16(h + 6);
    const WORD planes = Get16(h + 8);
    BitsPerPixel = Get16(h + 10);
    if (Width == 0 || Height == 0) return kPictureNoSize;
    if (planes != 1) return kPictureBadPlanes;
    if (BitsPerPixel != 1 && BitsPerPixel != 4 && BitsPerPixel != 8 && BitsPerPixel != 24) return kPictureBadDepth;
    ColourCount = ColourCountForBits(BitsPerPixel);
    HeaderKind = kHeaderOs2;
  } else if (IsInfoHeaderSize(HeaderSize)) {
    Width = static_cast<std::int32_t>(Get32(h + 4));
    std::int32_t height = static_cast<std::int32_t>(Get32(h + 8));
    const WORD planes = Get16(h + 12);
    BitsPerPixel = Get16(h + 14);
    // Each later field is taken only if the header is long enough to hold it; otherwise it keeps
    // the 0 set above, which for Compression is BI_RGB.
    if (HeaderSize > 16) Compression = Get32(h + 16);
    if (HeaderSize > 24) XPelsPerMeter = static_cast<std::int32_t>(Get32(h + 24));
    if (HeaderSize > 28) YPelsPerMeter = static_cast<std::int32_t>(Get32(h + 28));
    // Without the field a picture of more than 8 bits has no colour table.
    ColoursUsed = HeaderSize > 32 ? Get32(h + 32) : 0;
    if (HeaderSize > 36) ImportantColours = static_cast<std::int32_t>(Get32(h + 36));
    // A count of 0 stands for the full table, at 8 bits 1 << 8 = 256 entries.
    if (ColoursUsed == 0 && BitsPerPixel < 16) ColoursUsed = std::uint32_t{1} << std::min<WORD>(BitsPerPixel, 15);
    // A negative height marks rows stored from the top down. The smallest 32-bit number has no
    // positive counterpart, so it is not negated and fails the size check below.
    if (height < 0 && height != std::numeric_limits<std::int32_t>::min()) {
      TopDown = 1;
      height = -height;
    }
    Height = height;
    if (Width <= 0 || Height <= 0) return kPictureNoSize;
    if (planes != 1) return kPictureBadPlanes;
    if (BitsPerPixel != 1 && BitsPerPixel != 4 && BitsPerPixel != 8 && BitsPerPixel != 16 && BitsPerPixel != 24 &&
        BitsPerPixel != 32)
      return kPictureBadDepth;
    if (!CompressionFits(Compression, BitsPerPixel, HeaderSize, TopDown)) return kPictureBadCompression;
    // At 4 bytes an entry, this keeps the table's byte size within 32 bits.
    if (ColoursUsed > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max() / 4))
      return kPictureReadError;
    ColourCount = static_cast<std::int32_t>(ColoursUsed);
    IsWindows3 = HeaderSize == kInfoHeaderBytes;
    HeaderKind = kHeaderWindows3;
    HasMasks = Compression == BI_BITFIELDS;
    // Fits both layouts: the masks follow a 40-byte header directly, and in the 108 and 124-byte
    // headers they are fields at offset 40.
    MaskPosition = BmHeaderPos + kFileHeaderBytes + kInfoHeaderBytes;
  } else {
    return kPictureWrongFormat;
  }

  // The base class computes the sizes again after this step; they are needed here already for the
  // comparison with the file.
  int result = ComputeSizes();
  if (result != kPictureOk) return result;
  // The file must hold what the sizes promise before any memory is taken.
  const std::int64_t paletteAt = BmHeaderPos + kFileHeaderBytes + HeaderSize;
  // OS/2 entries take 3 bytes in the file but 4 in the DIB, so ColourTableSize would ask for too
  // much: 256 entries are 768 bytes here, not 1024.
  const std::int64_t entryBytes = HeaderKind == kHeaderOs2 ? 3 : 4;
  if (BitsPerPixel <= 8 && ColourCount * entryBytes > BytesAvailable(file, paletteAt)) return kPictureReadError;
  if (BitsPerPixel > 8 && ColourTableSize > BytesAvailable(file, paletteAt)) return kPictureReadError;
  const std::int64_t pixelBytes = BytesAvailable(file, DataPos);
  if (Compression == BI_RLE8 || Compression == BI_RLE4) {
    // Packed data may be far shorter than the image, so only the growth is limited: 10000 bytes
    // allow an image of 2560000 bytes, and an image of up to 1048576 bytes passes whatever the
    // data length.
    if (ImageSize > std::max(pixelBytes * kRleGrowth, kRleAlwaysAllowed)) return kPictureReadError;
  } else if (ImageSize > pixelBytes) {
    return kPictureReadError;
  }
  return kPictureOk;
}

int _TDIB::ReadPalette(int file, RGBQUAD* colourTable) {
  if (BitsPerPixel > 8 || ColourCount == 0) return kPictureOk;
  const std::size_t count = static_cast<std::size_t>(ColourCount);
  if (HeaderKind == kHeaderOs2) {
    std::vector<BYTE> entries(count * 3);
    if (!SeekTo(file, BmHeaderPos + kFileHeaderBytes + kCoreHeaderBytes) ||
        !ReadExactly(file, entries.data(), entries.size()))
      return kPictureReadError;
    for (std::size_t i = 0; i < count; ++i)
      colourTable[i] = RGBQUAD{entries[i * 3], entries[i * 3 + 1], entries[i * 3 + 2], 0};
  } else {
    // HeaderSize, not 40, since the table starts only after the whole header.
    if (!SeekTo(file, BmHeaderPos + kFileHeaderBytes + HeaderSize) ||
        !ReadExactly(file, colourTable, count * sizeof(RGBQUAD)))
      return kPictureReadError;
  }
  // Swapping the two entries inverts a 1-bit picture without touching its pixels.
  if (InvertColours && BitsPerPixel == 1 && count >= 2) std::swap(colourTable[0], colourTable[1]);
  return kPictureOk;
}

int _TDIB::ReadData(int file, BYTE* bits) {
  if (!SeekTo(file, DataPos)) return kPictureReadError;
  const std::size_t imageBytes = static_cast<std::size_t>(ImageSize);
  const std::int32_t rowBytes = static_cast<std::int32_t>(DibRowBytes(Width, BitsPerPixel));
  if (Compression == BI_RGB || Compression == BI_BITFIELDS) {
    if (!ReadExactly(file, bits, imageBytes)) return kPictureReadError;
    if (TopDown) FlipVertical();
  } else {
    TReadAhead in;
    in.Reset(BytesAvailable(file, DataPos));
    RleWriter out(bits, Width, Height, rowBytes);
    DecodeRle(in, file, out, Compression == BI_RLE4);
  }
  // Inverts the stored bytes, row padding included. The colour table stays, so an 8-bit pixel with
  // index 3 now uses entry 252.
  if (InvertPixelBytes)
    for (std::size_t i = 0; i < imageBytes; ++i) bits[i] = static_cast<BYTE>(~bits[i]);
  return kPictureOk;
}

int _TDIB::Write(int file, HGLOBAL dib) {
  // The header is copied out of the block next, so the block must hold at least that much.
  if (!dib || GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return kPictureNoDib;
  const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
  const std::size_t size = GlobalSize(dib);
  BITMAPINFOHEADER info;
  std::memcpy(&info, block, sizeof info);
  // The pixels stand after the header, the masks and the colour table the
  // DIB really holds; the size field follows the stored DIB convention.
  std::size_t offBits = kFileHeaderBytes + info.biSize + DibColorCount(info) * sizeof(RGBQUAD);
  // With a 40-byte header the masks lie outside biSize and have to be added; longer headers count
  // them in. With 256 table entries and no masks the pixels start at 14 + 40 + 1024 = 1078.
  if (info.biCompression == BI_BITFIELDS && info.biSize == sizeof(BITMAPINFOHEADER)) offBits += 12;
  BYTE head[kFileHeaderBytes] = {};
  Put16(head, kBitmapFileType);
  Put32(head + 2, static_cast<std::uint32_t>(size + 40));
  Put32(head + 10, static_cast<std::uint32_t>(offBits));
  // A packed DIB has the same layout as the file after its first 14 bytes, so the block goes out
  // in one piece.
  const bool written = platform::FileWrite(file, head, sizeof head) == static_cast<long>(sizeof head) &&
                       platform::FileWrite(file, block, size) == static_cast<long>(size);
  GlobalUnlock(dib);
  return written ? kPictureOk : kPictureWriteShort;
}

int _TDIB::FlipVertical() {
  if (!BitsPtr || Height < 2) return kPictureOk;
  const std::size_t row = DibRowBytes(Width, BitsPerPixel);
  std::vector<BYTE> buffer;
  // Turns a failed allocation into a result code; the picture is still untouched at this point.
  try {
    buffer.resize(row);
  } catch (const std::bad_alloc&) {
    return kPictureNoMemory;
  }
  // The rows are swapped in pairs from the outside in. With 5 rows these are 0 and 4, then 1 and
  // 3; row 2 stays where it is.
  for (std::int32_t top = 0, bottom = Height - 1; top < bottom; ++top, --bottom) {
    BYTE* a = BitsPtr + row * static_cast<std::size_t>(top);
    BYTE* b = BitsPtr + row * static_cast<std::size_t>(bottom);
    std::memcpy(buffer.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, buffer.data(), row);
  }
  return kPictureOk;
}

int _TDIB::MirrorHorizontal() {
  if (!BitsPtr || (BitsPerPixel != 1 && BitsPerPixel != 4 && BitsPerPixel != 8 && BitsPerPixel != 24))
    return kPictureOk;
  const std::size_t row = DibRowBytes(Width, BitsPerPixel);
  std::vector<BYTE> buffer;
  try {
    buffer.resize(row);
  } catch (const std::bad_alloc&) {
    return kPictureNoMemory;
  }
  const std::size_t w = static_cast<std::size_t>(Width);
  for (std::int32_t y = 0; y < Height; ++y) {
    BYTE* line = BitsPtr + row * static_cast<std::size_t>(y);
    // The pixels are taken from a copy, because the left half of the line is overwritten before
    // the right half needs it. The loop covers Width pixels only, so padding stays at the end of
    // the row.
    std::memcpy(buffer.data(), line, row);
    const BYTE* in = buffer.data();
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t from = w - 1 - x;
      switch (BitsPerPixel) {
        case 24: std::memcpy(line + 3 * x, in + 3 * from, 3); break;
        case 8: line[x] = in[from]; break;
        case 4: {
          // An even source pixel is in the high half of its byte: at width 5, x 0 takes pixel 4,
          // the high half of byte 2.
          const BYTE v = (from & 1) ? in[from / 2] & 0x0F : in[from / 2] >> 4;
          BYTE& b = line[x / 2];
          b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | v) : static_cast<BYTE>((b & 0x0F) | (v << 4));
          break;
        }
        default: {
          // The leftmost pixel of a byte is its top bit: at width 10, x 0 takes pixel 9, which is
          // bit 0x40 of byte 1, and puts it into bit 0x80 of byte 0.
          const bool set = in[from / 8] & (0x80 >> (from % 8));
          const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
          line[x / 8] = set ? static_cast<BYTE>(line[x / 8] | bit) : static_cast<BYTE>(line[x / 8] & ~bit);
        }
      }
    }
  }
  return kPictureOk;
}
