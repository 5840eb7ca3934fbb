/*
 * Decodes the first image of a TIFF file into a bottom-up DIB. ReadHeader loads the whole file
 * into image_ and sets the byte order, then ReadEntries collects the directory's values and
 * refuses layouts the decoder can't handle. ReadPalette and ReadData work from that memory and
 * ignore their file argument. ReadData empties image_ when it ends, so a stored colour map has to
 * be read before it, and another decode needs a new ReadHeader.
 */
#include "pictures/tiff.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/file.h"

namespace {

constexpr std::uint16_t kMagic = 42;
constexpr std::size_t kEntrySize = 12;

enum Tag : std::uint32_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kFillOrder = 266,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kXResolution = 282,
  kYResolution = 283,
  kPlanarConfig = 284,
  kResolutionUnit = 296,
  kPredictor = 317,
  kColourMap = 320,
  kTileWidth = 322,
  kTileLength = 323,
  kExtraSamples = 338,
};

constexpr std::int32_t kNone = 1;
constexpr std::int32_t kLzw = 5;
constexpr std::int32_t kPackBits = 32773;

// Codes below 256 stand for single bytes, 256 and 257 are control codes, and strings are numbered
// from 258. Codes have at most 12 bits, hence 4096 table slots.
constexpr int kLzwClear = 256;
constexpr int kLzwEnd = 257;
constexpr int kLzwFirstFree = 258;
constexpr int kLzwTableSize = 4096;

// Used to tell whether a value fits in its directory entry. Two SHORTs fit in the four bytes; an
// 8-byte type gives 4 / 8 = 0, so its value is taken from the offset.
std::size_t TypeSize(std::uint32_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;  // bytes and text
    case 3: case 8: return 2;
    case 5: case 10: case 12: return 8;
    default: return 4;
  }
}

// Unit 3 is centimetres; anything else with a resolution is taken as inches, so 300 per inch
// becomes 11811 per metre. With neither an inch unit nor a resolution, 2953 (about 75 per inch) is
// assumed.
std::int32_t PixelsPerMetre(double resolution, std::int32_t unit) {
  double ppm;
  if (unit == 3) ppm = resolution * 100;
  else if (unit == 2 || resolution != 0) ppm = resolution * 0.3937007874 * 100;
  else return 2953;
  // The negated test also catches NaN; converting that or an oversized value to an integer would
  // be undefined.
  if (!(ppm >= 0) || ppm > 2147483647.0) return 0;
  return static_cast<std::int32_t>(ppm);
}

}  // namespace

TTIF::TTIF() : prefix_(kLzwTableSize), suffix_(kLzwTableSize), stack_(kLzwTableSize) {
  SetFormat(kTiffFormatName, kTiffExtensions, kTiffCapability);
}

// Reads outside the file image give 0, so callers can pass offsets straight from the file. The
// test subtracts instead of computing p + 2, which could wrap round.
std::uint32_t TTIF::U16(std::size_t p) const {
  if (p > image_.size() || image_.size() - p < 2) return 0;
  const BYTE* b = image_.data() + p;
  return ByteOrder == 1 ? (b[0] | (b[1] << 8)) : ((b[0] << 8) | b[1]);
}

std::uint32_t TTIF::U32(std::size_t p) const {
  if (p > image_.size() || image_.size() - p < 4) return 0;
  const BYTE* b = image_.data() + p;
  if (ByteOrder == 1)
    return b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

// The type matters in "MM" files: a SHORT stands in the first two bytes of its four-byte field, so
// a 5 read as 32 bits would come out as 0x00050000.
std::uint32_t TTIF::Value(std::size_t p, std::int32_t type) const {
  return type == kFieldShort ? U16(p) : U32(p);
}

double TTIF::Rational(std::size_t p) const {
  const std::uint32_t denominator = U32(p + 4);
  return denominator ? static_cast<double>(U32(p)) / denominator : 0.0;
}

int TTIF::ReadHeader(int file, std::string_view) {
  image_.clear();
  const std::int64_t size = BytesAvailable(file, FileOffset);
  if (size < 8) return kPictureReadError;
  if (static_cast<std::uint64_t>(size) > image_.max_size()) return kPictureNoMemory;
  try {
    image_.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return kPictureNoMemory;
  }
  if (platform::FileSeek(file, FileOffset, platform::kSeekBegin) != FileOffset ||
      platform::FileRead(file, image_.data(), image_.size()) != static_cast<long>(image_.size())) {
    image_.clear();
    return kPictureReadError;
  }

  // U16 and U32 depend on ByteOrder, so it must be settled before the first number is read.
  if (image_[0] == 'I' && image_[1] == 'I') ByteOrder = 1;
  else if (image_[0] == 'M' && image_[1] == 'M') ByteOrder = 0;
  else return kPictureNoImage;
  const std::uint32_t directory = U32(4);
  if (U16(2) != kMagic || directory == 0) return kPictureWrongFormat;

  // Entries may be absent, so each field starts from its default. This also clears what an earlier
  // picture left in the object.
  ImageWidth = ImageLength = 0;
  BitsPerSample = SamplesPerPixel = Compression = 1;
  Photometric = 0;
  RowsPerStrip = kOneStrip;
  StripOffsetsPos = StripByteCountsPos = -1;
  StripOffsetCount = StripByteCountCount = 0;
  StripOffsetsType = StripByteCountsType = kFieldLong;
  XResolution = YResolution = 0;
  ResolutionUnit = 2;
  ColourMapPos = -1;
  FillOrder = PlanarConfig = 1;
  ExtraSamples = 0;
  Predictor = 1;
  TileWidth = TileLength = 0;
  GreyPalette = 0;
  return ReadEntries(directory);
}

int TTIF::ReadEntries(std::uint32_t directory) {
  const std::uint32_t count = U16(directory);
  for (std::uint32_t i = 0; i < count; ++i) {
    // A two-byte count precedes the 12-byte entries: tag, type, value count, then the value or its
    // offset. With the directory at 8, the entries start at 10, 22, 34 and so on.
    const std::size_t entry = directory + 2 + std::size_t{i} * kEntrySize;
    // In a cut-off directory the entries read so far still count; the checks after the loop decide
    // whether they suffice.
    if (entry + kEntrySize > image_.size()) break;
    const std::uint32_t tag = U16(entry);
    const std::int32_t type = static_cast<std::int32_t>(U16(entry + 2));
    const std::uint32_t n = U32(entry + 4);
    const std::size_t field = entry + 8;
    const std::uint32_t offset = U32(field);
    const auto asInt = [&] { return static_cast<std::int32_t>(Value(field, type)); };
    // Values of up to four bytes stand in the entry itself.
    const bool inline_ = n <= 4 / TypeSize(type);
    switch (tag) {
      case kImageWidth: ImageWidth = asInt(); break;
      case kImageLength: ImageLength = asInt(); break;
      case kRowsPerStrip: RowsPerStrip = asInt(); break;
      case kTileWidth: TileWidth = asInt(); break;
      case kTileLength: TileLength = asInt(); break;
      case kBitsPerSample:
        if (n == 1) {
          BitsPerSample = static_cast<std::int32_t>(U16(field));
        } else {
          // RGB has three SHORTs, 6 bytes, so they stand at the offset. Unless the values examined
          // are all 8, the depth becomes 0, which the photometric checks below refuse.
          const std::size_t at = inline_ ? field : offset;
          bool all8 = n > 0;
          for (std::uint32_t k = 0; k < n && k < 16 && all8; ++k) all8 = U16(at + 2 * k) == 8;
          BitsPerSample = all8 ? 8 : 0;
        }
        break;
      case kCompression: Compression = static_cast<std::int32_t>(U16(field)); break;
      case kPhotometric: Photometric = static_cast<std::int32_t>(U16(field)); break;
      case kFillOrder: FillOrder = static_cast<std::int32_t>(U16(field)); break;
      case kSamplesPerPixel: SamplesPerPixel = static_cast<std::int32_t>(U16(field)); break;
      case kPlanarConfig: PlanarConfig = static_cast<std::int32_t>(U16(field)); break;
      case kResolutionUnit: ResolutionUnit = static_cast<std::int32_t>(U16(field)); break;
      case kPredictor: Predictor = static_cast<std::int32_t>(U16(field)); break;
      case kExtraSamples: ExtraSamples = static_cast<std::int32_t>(U16(field)); break;
      case kStripOffsets:
        StripOffsetCount = static_cast<std::int32_t>(std::min<std::uint32_t>(n, INT32_MAX));
        StripOffsetsType = type;
        StripOffsetsPos = static_cast<std::int32_t>(inline_ ? field : offset);
        break;
      case kStripByteCounts:
        StripByteCountCount = static_cast<std::int32_t>(std::min<std::uint32_t>(n, INT32_MAX));
        StripByteCountsType = type;
        StripByteCountsPos = static_cast<std::int32_t>(inline_ ? field : offset);
        break;
      case kXResolution: XResolution = Rational(offset); break;
      case kYResolution: YResolution = Rational(offset); break;
      case kColourMap: ColourMapPos = static_cast<std::int32_t>(offset); break;
      default: break;
    }
  }

  // What passes here is one plane of untiled strips without extra samples. Compression values not
  // listed here are checked in DecodeStrips, so an unknown one fails only when the pixels are
  // read.
  if (Compression == 3 || Compression == 4 || Compression == 6 || FillOrder != 1 || PlanarConfig != 1 ||
      ExtraSamples != 0 || (Predictor != 1 && BitsPerSample != 8) || (Predictor != 1 && Predictor != 2) ||
      TileWidth != 0 || TileLength != 0 || StripOffsetCount == 0)
    return kPictureNotSupported;

  switch (Photometric) {
    case 0:
    case 1:
      if (SamplesPerPixel != 1 || (BitsPerSample != 1 && BitsPerSample != 4 && BitsPerSample != 8))
        return kPictureBadIndex;
      BitsPerPixel = static_cast<std::uint16_t>(BitsPerSample);
      GreyPalette = 1;
      break;
    case 2:
      if (SamplesPerPixel != 3 || BitsPerSample != 8) return kPictureBadIndex;
      BitsPerPixel = 24;
      break;
    case 3:
      if (SamplesPerPixel != 1 || (BitsPerSample != 4 && BitsPerSample != 8)) return kPictureBadIndex;
      BitsPerPixel = static_cast<std::uint16_t>(BitsPerSample);
      break;
    case 4: case 5: case 6: case 8: return kPictureNotSupported;
    default: return kPictureBadIndex;
  }

  Width = ImageWidth;
  Height = ImageLength;
  ColourCount = ColourCountForBits(BitsPerPixel);
  XPelsPerMeter = PixelsPerMetre(XResolution, ResolutionUnit);
  YPelsPerMeter = PixelsPerMetre(YResolution, ResolutionUnit);
  return kPictureOk;
}

int TTIF::ReadPalette(int, RGBQUAD* table) {
  const int entries = 1 << BitsPerPixel;
  if (GreyPalette) {
    // The step spreads the indices over 0 to 255: 15 * 17 = 255 for 4 bits. Photometric 0 puts
    // white at index 0, so there index 3 becomes 17 * (15 - 3) = 204.
    const int step = BitsPerPixel == 8 ? 1 : BitsPerPixel == 4 ? 17 : 255;
    for (int i = 0; i < entries; ++i) {
      const BYTE v = static_cast<BYTE>(step * (Photometric == 1 ? i : entries - 1 - i));
      table[i] = RGBQUAD{v, v, v, 0};
    }
    return kPictureOk;
  }
  // Palette pictures: all reds, then all greens, then all blues, 16 bits each.
  if (ColourMapPos < 0) return kPictureOk;
  const std::size_t map = static_cast<std::size_t>(ColourMapPos);
  for (int i = 0; i < entries; ++i) {
    // The high byte of each 16-bit value is kept. With 256 entries the greens start 512 bytes into
    // the map and the blues 1024.
    table[i].rgbRed = static_cast<BYTE>(U16(map + 2 * i) >> 8);
    table[i].rgbGreen = static_cast<BYTE>(U16(map + 2 * (entries + i)) >> 8);
    table[i].rgbBlue = static_cast<BYTE>(U16(map + 2 * (2 * entries + i)) >> 8);
    table[i].rgbReserved = 0;
  }
  return kPictureOk;
}

int TTIF::ReadData(int, BYTE* bits) {
  int result;
  try {
    result = DecodeStrips(bits);
  } catch (const std::bad_alloc&) {
    result = kPictureNoMemory;
  }
  // clear() alone would keep the allocation, so shrink_to_fit() asks for the memory back.
  image_.clear();
  image_.shrink_to_fit();
  return result;
}

int TTIF::DecodeStrips(BYTE* bits) {
  if (Compression != kNone && Compression != kLzw && Compression != kPackBits) return kPictureNotSupported;
  const std::size_t width = static_cast<std::size_t>(Width);
  const std::size_t dibRow = DibRowBytes(Width, BitsPerPixel);
  std::size_t sourceRow;
  // Rows in a strip are padded only to whole bytes, while DIB rows are padded to four. Ten pixels
  // take 2, 5, 10 or 30 bytes at 1, 4, 8 or 24 bits; the last needs a 32-byte DIB row.
  switch (BitsPerPixel) {
    case 1: sourceRow = (width + 7) / 8; break;
    case 4: sourceRow = (width + 1) / 2; break;
    case 8: sourceRow = width; break;
    default: sourceRow = width * 3; break;
  }
  const std::int64_t length = Height;
  std::int64_t rows = RowsPerStrip;
  if (rows <= 0 || rows > length) rows = length;  // all ones (or nonsense): one strip
  // Rounded up for a shorter last strip: 100 rows in strips of 16 make 7 strips, the last with 4
  // rows.
  const std::int64_t strips = (length + rows - 1) / rows;
  std::vector<BYTE> buffer;
  if (Compression != kNone) buffer.resize(static_cast<std::size_t>(rows + 1) * dibRow);

  for (std::int64_t s = 0; s < strips && s < StripOffsetCount; ++s) {
    const std::size_t width16 = StripOffsetsType == kFieldShort ? 2 : 4;
    const std::size_t offset =
        Value(static_cast<std::size_t>(StripOffsetsPos) + static_cast<std::size_t>(s) * width16, StripOffsetsType);
    std::size_t count = 0;
    // Only compressed strips use the byte count; without one they decode to zeros. Uncompressed
    // strips are limited by the end of the file image instead.
    if (s < StripByteCountCount) {
      const std::size_t w = StripByteCountsType == kFieldShort ? 2 : 4;
      count = Value(static_cast<std::size_t>(StripByteCountsPos) + static_cast<std::size_t>(s) * w,
                    StripByteCountsType);
    }
    // A strip outside the file is skipped and its DIB rows stay as they were; the rest are still
    // decoded. The subtraction below also relies on this test.
    if (offset >= image_.size()) continue;
    const BYTE* data = image_.data() + offset;
    const std::size_t inImage = image_.size() - offset;
    std::size_t available;
    if (Compression == kNone) {
      available = inImage;
    } else {
      // The buffer is shared by all strips, so without clearing, a short strip would show rows of
      // the one before.
      std::fill(buffer.begin(), buffer.end(), 0);
      const std::size_t size = std::min(count, inImage);
      if (Compression == kLzw) Lzw(data, size, buffer.data(), buffer.size());
      else PackBits(data, size, buffer.data(), buffer.size());
      // A damaged strip leaves zeros after what was decoded.
      data = buffer.data();
      available = buffer.size();
    }

    for (std::int64_t r = 0; r < rows; ++r) {
      const std::int64_t imageRow = s * rows + r;
      if (imageRow >= length) break;
      const std::size_t from = static_cast<std::size_t>(r) * sourceRow;
      if (from >= available) break;
      const std::size_t take = std::min(sourceRow, available - from);
      // The file runs from the top down and the DIB from the bottom up: of 100 rows, image row 0
      // goes to DIB row 99.
      BYTE* line = bits + static_cast<std::size_t>(length - 1 - imageRow) * dibRow;
      const BYTE* src = data + from;
      if (BitsPerPixel == 24) {
        const std::size_t pixels = take / 3;
        for (std::size_t x = 0; x < pixels; ++x) {
          line[3 * x] = src[3 * x + 2];
          line[3 * x + 1] = src[3 * x + 1];
          line[3 * x + 2] = src[3 * x];
        }
        // The samples are differences from the pixel to the left, modulo 256: 10, 5, 250 becomes
        // 10, 15, 9. The loop must run left to right, since each sum needs its finished neighbour.
        if (Predictor == 2)
          for (std::size_t x = 1; x < pixels; ++x)
            for (int c = 0; c < 3; ++c) line[3 * x + c] = static_cast<BYTE>(line[3 * x + c] + line[3 * x - 3 + c]);
      } else {
        std::memcpy(line, src, take);
        if (Predictor == 2 && BitsPerPixel == 8)
          for (std::size_t x = 1; x < take; ++x) line[x] = static_cast<BYTE>(line[x] + line[x - 1]);
      }
    }
  }
  return kPictureOk;
}

std::size_t TTIF::Lzw(const BYTE* data, std::size_t size, BYTE* out, std::size_t capacity) {
  std::size_t written = 0;
  std::uint32_t bitBuffer = 0;
  int bitCount = 0;
  std::size_t in = 0;
  int width = 9;
  int next = kLzwFirstFree;
  int previous = -1;
  BYTE first = 0;
  for (;;) {
    while (bitCount < width) {
      if (in >= size) return written;
      // Codes are packed from the high bit down. Used bits stay above bitCount until they are
      // shifted out, and the mask below removes them from the code.
      bitBuffer = (bitBuffer << 8) | data[in++];
      bitCount += 8;
    }
    const int code = static_cast<int>((bitBuffer >> (bitCount - width)) & ((1u << width) - 1));
    bitCount -= width;
    if (code == kLzwEnd) return written;
    if (code == kLzwClear) {
      width = 9;
      next = kLzwFirstFree;
      previous = -1;
      continue;
    }
    // The first code after a clear must be a plain byte. It adds no table entry because there is
    // no previous string to extend.
    if (previous < 0) {
      if (code > 255) return written;
      if (written >= capacity) return written;
      out[written++] = static_cast<BYTE>(code);
      previous = code;
      first = static_cast<BYTE>(code);
      continue;
    }
    // Only codes up to next can be resolved; a higher one means damaged data, so decoding stops
    // and keeps what was written.
    if (code > next) return written;
    // The string of the code, pushed in reverse; for code == next it is the
    // previous string plus that string's first byte.
    std::size_t depth = 0;
    int c = code;
    // After a clear, the codes 65 and 258 hit this case: 258 isn't in the table yet, so it becomes
    // string 65 plus its first byte 65, and two bytes of 65 are written.
    if (code == next) {
      stack_[depth++] = first;
      c = previous;
    }
    while (c > 255 && depth < stack_.size()) {
      stack_[depth++] = suffix_[c];
      c = prefix_[c];
    }
    if (depth >= stack_.size()) return written;
    stack_[depth++] = static_cast<BYTE>(c);
    first = static_cast<BYTE>(c);
    while (depth > 0) {
      if (written >= capacity) return written;
      out[written++] = stack_[--depth];
    }
    // A full table stays usable for decoding but gains no strings until the next clear code.
    if (next < kLzwTableSize) {
      prefix_[next] = static_cast<std::uint16_t>(previous);
      suffix_[next] = first;
      ++next;
    }
    // TIFF widens its codes one entry early: once entry 510 is stored, next is 511 and the
    // following code is read with 10 bits. Waiting for 512 would put the reader out of step.
    if (next >= (1 << width) - 1 && width < 12) ++width;
    previous = code;
  }
}

// A control byte below 128 copies that many bytes plus one; above 128 it repeats the next byte 257
// - n times, so 254, 170 gives three bytes of 170. 128 does nothing. Both kinds are cut to the
// space left in out, and copies also to the input left.
std::size_t TTIF::PackBits(const BYTE* data, std::size_t size, BYTE* out, std::size_t capacity) {
  std::size_t in = 0, written = 0;
  while (in < size && written < capacity) {
    const int n = data[in++];
    if (n < 128) {
      const std::size_t copy = std::min({static_cast<std::size_t>(n) + 1, size - in, capacity - written});
      std::memcpy(out + written, data + in, copy);
      in += static_cast<std::size_t>(n) + 1;
      written += copy;
    } else if (n > 128) {
      if (in >= size) break;
      const std::size_t repeat = std::min(static_cast<std::size_t>(257 - n), capacity - written);
      std::memset(out + written, data[in++], repeat);
      written += repeat;
    }
  }
  return written;
}
