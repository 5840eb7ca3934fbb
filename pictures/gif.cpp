/*
 * Reads and writes GIF pictures as palette DIBs of 1, 4 or 8 bits. Reading goes from ReadHeader,
 * which notes where the blocks begin, to ReadData, which walks extensions and images until the
 * wanted frame; ReadImage decodes each image and draws it into the caller's bits. Writing is a
 * sequence the caller drives: header, then control block and image for each frame, an optional
 * comment, and the trailer. The writer methods look colours up in the table of the last DIB they
 * were given. Decoder and encoder share the prefix and suffix tables, and each starts them anew
 * for every image.
 */
#include "pictures/gif.h"

#include <algorithm>
#include <cstring>

#include "platform/file.h"

namespace {

constexpr int kEndOfStrings = 4096;  // previous code: none
// Quick slots for each prefix in the encoder. Further children are still entered in the tables,
// but are found by the slower scan in EncodeLzw.
constexpr int kChildSlots = 12;
// Codes have at most 12 bits, so 4096 lies just above the largest possible code, 4095, and cannot
// be mistaken for an entry.
constexpr std::uint16_t kNoChild = 4096;

std::uint16_t Le16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void PutLe16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// The number of bits needed to hold n, 0 for 0: 4 gives 3, 7 gives 3 and 8 gives 4. The coders use
// it to turn a code value into a code width.
int BitLength(int n) {
  int bits = 0;
  while (n) ++bits, n >>= 1;
  return bits;
}

// log2 of a table size of 2 to 256, -1 for other sizes.
int TableLog(std::uint32_t size) {
  for (int b = 1; b <= 8; ++b)
    if (size == (1u << b)) return b;
  return -1;
}

// The mask keeps the offset within 256 entries of three bytes, whatever index the file supplies.
COLORREF TableColour(const BYTE* table, int index) {
  const BYTE* p = table + 3 * (index & 0xFF);
  return RGB(p[0], p[1], p[2]);
}

// The pixel indices of a DIB's rows, top row first.
bool DibIndices(const BYTE* dib, std::vector<BYTE>& out, std::int32_t& width, std::int32_t& height, int& bits) {
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  width = h.biWidth;
  height = h.biHeight;
  bits = h.biBitCount;
  // Sizes above 65535 do not fit the 16-bit fields of a GIF. The positive height also means the
  // rows are bottom-up, which the row flip below relies on.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || (bits != 1 && bits != 4 && bits != 8))
    return false;
  // A zero colour count in the header means the full table for the depth, so 4 bits give 16
  // entries of four bytes before the pixels.
  const std::uint32_t colours = h.biClrUsed ? h.biClrUsed : (1u << bits);
  const BYTE* pixels = dib + h.biSize + 4 * colours;
  const std::size_t row = DibRowBytes(width, bits);
  out.resize(static_cast<std::size_t>(width) * height);
  for (std::int32_t y = 0; y < height; ++y) {
    const BYTE* line = pixels + row * static_cast<std::size_t>(height - 1 - y);
    for (std::int32_t x = 0; x < width; ++x) {
      const int per = 8 / bits;
      // The first pixel sits in the high bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0; at 1
      // bit, x = 0 shifts by 7.
      const int shift = 8 - bits * (x % per + 1);
      out[static_cast<std::size_t>(y) * width + x] = static_cast<BYTE>((line[x / per] >> shift) & ((1 << bits) - 1));
    }
  }
  return true;
}

// Image rows in the order an interlaced image stores them.
std::vector<std::int32_t> RowOrder(std::int32_t height, bool interlaced) {
  std::vector<std::int32_t> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (std::int32_t r = 0; r < height; ++r) order.push_back(r);
    return order;
  }
  // Four passes cover every row once. For a height of 10 the order is 0, 8, then 4, then 2, 6,
  // then 1, 3, 5, 7, 9. Low images simply get nothing from some passes.
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (std::int32_t r = kStart[pass]; r < height; r += kStep[pass]) order.push_back(r);
  return order;
}

}  // namespace

// The code tables and the decoder's stack get their full size once, so the coding loops can index
// them by any code below kMaxCodes without growing them.
TGIF::TGIF()
    : prefix_(kMaxCodes), suffix_(kMaxCodes), stack_(kMaxCodes) {
  SetFormat(kGifFormatName, kGifExtensions, kGifCapability);
}

// Writes nothing and returns 0. GIF output goes through the separate writer methods further down,
// called one after another.
int TGIF::Write(int, HGLOBAL) { return 0; }

// ---- reader ----

int TGIF::ReadHeader(int file, std::string_view) {
  // Without a stored length the end is -1, meaning no known limit; otherwise reading is bounded by
  // the picture's own stretch of the file.
  end_ = StoredLength >= 0 ? FileOffset + StoredLength : -1;
  if (!stream_.Seek(file, FileOffset, end_)) return kPictureReadError;
  BYTE head[13];
  const std::size_t got = stream_.Read(head, sizeof head);
  // Fewer than six bytes cannot hold the signature and count as a wrong format, while a proper
  // signature with a cut header counts as a read error.
  if (got < 6 || std::memcmp(head, "GIF", 3) != 0 ||
      (std::memcmp(head + 3, "87a", 3) != 0 && std::memcmp(head + 3, "89a", 3) != 0))
    return kPictureWrongFormat;
  if (got < sizeof head) return kPictureReadError;
  const BYTE packed = head[10];
  // The size field sets the depth even when no global table follows. Its value 2 means 3 bits or 8
  // entries, and the DIB then takes 4 bits per pixel, the next depth it can have.
  GlobalTableBits = (packed & 7) + 1;
  BitsPerPixel = GlobalTableBits == 1 ? 1 : GlobalTableBits <= 4 ? 4 : 8;
  HasGlobalTable = 0;
  GlobalTableEntries = 0;
  HasLocalTable = 0;
  BackgroundColour = RGB(255, 255, 255);
  // Clearing the table first leaves entries beyond those stored black, so later lookups with a
  // high index still give a defined colour.
  std::memset(GlobalTable, 0, sizeof GlobalTable);
  if (packed & 0x80) {
    const std::size_t entries = std::size_t{1} << GlobalTableBits;
    if (!stream_.ReadAll(GlobalTable, 3 * entries)) return kPictureReadError;
    HasGlobalTable = 1;
    GlobalTableEntries = static_cast<std::uint16_t>(entries);
    BackgroundColour = TableColour(GlobalTable, head[11]);
  }
  Width = Le16(head + 6);
  Height = Le16(head + 8);
  ColourCount = ColourCountForBits(BitsPerPixel);
  FirstBlockPos = stream_.Position();
  return kPictureOk;
}

// Uses the local table of the last image read, if it had one, else the global table. The file
// argument is not needed because both tables are already in memory, which lets ReadImage call this
// with -1.
int TGIF::ReadPalette(int, RGBQUAD* colourTable) {
  const BYTE* table = HasLocalTable ? LocalTable : GlobalTable;
  int entries = HasLocalTable ? LocalTableEntries : GlobalTableEntries;
  if (entries == 0 || entries > ColourCount) entries = ColourCount;
  for (int i = 0; i < entries; ++i) {
    colourTable[i].rgbRed = table[3 * i];
    colourTable[i].rgbGreen = table[3 * i + 1];
    colourTable[i].rgbBlue = table[3 * i + 2];
    colourTable[i].rgbReserved = 0;
  }
  if (Transparent) TransparentColour = TableColour(table, TransparentIndex);
  return kPictureOk;
}

// Draws images into the given bits until the wanted frame is reached, so a later frame lies on top
// of those before it. Sequential mode continues from the position after the last delivered frame
// instead of starting again at the first block, and the caller must then keep the bits between
// calls to build on the earlier frames.
int TGIF::ReadData(int file, BYTE* bits) {
  bits_ = bits;
  std::int64_t start = FirstBlockPos;
  if (SequentialMode && ResumePosition >= 0) {
    start = ResumePosition;
  } else {
    FrameCurrent = -1;  // counting starts again at the first image
  }
  if (!stream_.Seek(file, start, end_)) return kPictureReadError;
  bool trailer = false;
  bool found = false;
  for (;;) {
    const int c = stream_.Byte();
    if (c < 0) return kPictureReadError;
    // Zero bytes between blocks are tolerated as padding.
    if (c == 0) continue;
    if (c == '!') {
      const int result = ReadExtension();
      if (result != kPictureOk) return result;
    } else if (c == ',') {
      const int result = ReadImage();
      if (result != kPictureOk) return result;
      // Counting starts at -1, so the first image becomes frame 0 and matches a wanted frame of 0.
      ++FrameCurrent;
      if (FrameCurrent == FrameWanted) {
        if (SequentialMode) {
          // The next call looks for the following frame and resumes just behind this image's data.
          // Both values must move together, or the count and the file position would disagree.
          ++FrameWanted;
          ResumePosition = stream_.Position();
        }
        found = true;
        break;
      }
    } else if (c == ';') {
      trailer = true;
      break;
    } else {
      return kPictureBadDepth;
    }
  }
  if (SequentialMode) return trailer ? kPictureNoImage : kPictureOk;
  return found ? kPictureOk : kPictureNoImage;
}

// Reads the sub-blocks through to the zero terminator, including those of labels it does not use,
// so that the stream stands at the next block afterwards.
int TGIF::ReadExtension() {
  const int label = stream_.Byte();
  if (label < 0) return kPictureReadError;
  // The next byte is the size of the first sub-block, so its data begin one byte further on.
  // PatchTransparency later needs that place for the flags byte.
  const std::int64_t dataPos = stream_.Position() + 1;
  bool netscape = false;
  for (int block = 0;; ++block) {
    const int size = stream_.Byte();
    if (size < 0) return kPictureReadError;
    if (size == 0) break;
    BYTE data[255];
    if (!stream_.ReadAll(data, static_cast<std::size_t>(size))) return kPictureReadError;
    if (label == 0xF9 && block == 0 && size >= 4) {
      Transparent = data[0] & 1;
      UserInput = (data[0] >> 1) & 1;
      Disposal = (data[0] >> 2) & 7;
      // The file counts hundredths of a second; Delay is in milliseconds, so a stored 12 becomes
      // 120.
      Delay = Le16(data + 1) * 10;
      TransparentIndex = data[3];
      graphicControlPos_ = dataPos;
    } else if (label == 0xFF && block == 0) {
      // The loop count is taken from the second sub-block only if the first one carried exactly
      // this eleven-byte identifier.
      netscape = size == 11 && std::memcmp(data, "NETSCAPE2.0", 11) == 0;
    } else if (label == 0xFF && block == 1 && netscape && size >= 3) {
      LoopCount = Le16(data + 1);
    } else if (label == 0xFE) {
      Comment.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    }
  }
  return kPictureOk;
}

// Decodes into a separate index buffer first and copies to the DIB only after success, so a
// damaged image leaves the bits untouched. The left edge is rounded down to a whole byte: at 4
// bits a left of 5 becomes 4, at 1 bit 13 becomes 8, and at 8 bits it stays.
int TGIF::ReadImage() {
  BYTE d[9];
  if (!stream_.ReadAll(d, sizeof d)) return kPictureReadError;
  RawLeft = Le16(d);
  RawTop = Le16(d + 2);
  const std::int32_t width = Le16(d + 4);
  const std::int32_t height = Le16(d + 6);
  const BYTE packed = d[8];
  Interlaced = (packed & 0x40) ? 1 : 0;
  if (packed & 0x80) {
    const int entries = 1 << ((packed & 7) + 1);
    // A local table larger than the DIB's depth can index is refused, since the depth was fixed by
    // the header.
    if (entries > (1 << BitsPerPixel)) return kPictureBadIndex;
    std::memset(LocalTable, 0, sizeof LocalTable);
    if (!stream_.ReadAll(LocalTable, 3 * static_cast<std::size_t>(entries))) return kPictureReadError;
    HasLocalTable = 1;
    LocalTableEntries = static_cast<std::uint16_t>(entries);
  } else {
    HasLocalTable = 0;
    LocalTableEntries = 0;
    if (!HasGlobalTable) return kPictureBadIndex;
  }

  // Whole bytes of the DIB row. An image that overhangs the screen is cut;
  // one that starts off it is refused before its data are decoded.
  const std::int32_t left = ((RawLeft * BitsPerPixel) & ~7) / BitsPerPixel;
  const std::int32_t top = RawTop;
  std::int32_t keepHeight = height, keepWidth = width;
  if (top + height > Height) {
    if (top >= Height) return kPictureOutsideScreen;
    keepHeight = Height - top;
  }
  if (left + width > Width) {
    if (left >= Width) return kPictureOutsideScreen;
    keepWidth = Width - left;
  }

  std::vector<BYTE> pixels;
  std::vector<std::int32_t> rowOf;
  try {
    // The buffer holds just the visible part, but the row order needs the image's full height: the
    // data contain the cut rows too, and the decoder must step through them.
    pixels.assign(static_cast<std::size_t>(keepWidth) * keepHeight, 0);
    rowOf = RowOrder(height, Interlaced);
  } catch (const std::bad_alloc&) {
    return kPictureNoMemory;
  }
  Target target;
  target.width = width;
  target.height = height;
  target.keepWidth = keepWidth;
  target.keepHeight = keepHeight;
  target.rowOf = rowOf.data();
  target.pixels = pixels.data();
  const int decoded = DecodeLzw(target);
  if (decoded != kPictureOk) return decoded;

  ImageLeft = left;
  ImageTop = top;
  ImageWidth = keepWidth;
  ImageHeight = keepHeight;
  const std::size_t row = DibRowBytes(Width, BitsPerPixel);
  const int mask = (1 << BitsPerPixel) - 1;
  for (std::int32_t y = 0; y < keepHeight; ++y) {
    // DIB rows run bottom-up, so image row 0 at top 0 lands in the last row of the bits.
    BYTE* line = bits_ + row * static_cast<std::size_t>(Height - top - 1 - y);
    const BYTE* source = pixels.data() + static_cast<std::size_t>(y) * keepWidth;
    for (std::int32_t x = 0; x < keepWidth; ++x) {
      const int index = source[x] & mask;
      const std::int32_t px = left + x;
      switch (BitsPerPixel) {
        case 8: line[px] = static_cast<BYTE>(index); break;
        // An image may end in the middle of a byte, so the neighbouring pixel's half is kept.
        // Pixel 4 goes into the high half of byte 2, pixel 5 into its low half.
        case 4:
          if (px & 1) line[px / 2] = static_cast<BYTE>((line[px / 2] & 0xF0) | index);
          else line[px / 2] = static_cast<BYTE>((line[px / 2] & 0x0F) | (index << 4));
          break;
        default: {
          const BYTE bit = static_cast<BYTE>(0x80 >> (px & 7));
          if (index) line[px / 8] |= bit;
          else line[px / 8] &= static_cast<BYTE>(~bit);
        }
      }
    }
  }
  return ReadPalette(-1, ColourTablePtr);
}

// Reads the code size and all sub-blocks of one image. Success needs exactly width × height
// pixels: too few, too many or an impossible code all count as damage. After damage or the end
// code the remaining blocks are still read up to the terminator, which leaves the stream behind
// the image.
int TGIF::DecodeLzw(Target& target) {
  const int minimumCodeSize = stream_.Byte();
  if (minimumCodeSize < 0) return kPictureReadError;
  bool damaged = minimumCodeSize < 2 || minimumCodeSize > 8;
  // Clamped so that the table setup stays in range even for a bad size; such data are already
  // marked damaged and are not decoded.
  const int clear = 1 << std::min(std::max(minimumCodeSize, 2), 8);
  const int endCode = clear + 1;
  int codeSize = BitLength(clear);  // minimum + 1
  int next = clear + 2;
  int previous = kEndOfStrings;
  BYTE first = 0;
  const std::int64_t total = static_cast<std::int64_t>(target.width) * target.height;

  auto emit = [&](BYTE index) {
    // A pixel beyond the image's total is refused. Pixels in the cut columns or rows count as
    // written but are not stored, which keeps the position in step with the data.
    if (target.written >= total) return false;
    const std::int64_t p = target.written++;
    const std::int32_t x = static_cast<std::int32_t>(p % target.width);
    const std::int32_t y = target.rowOf[p / target.width];
    if (x < target.keepWidth && y < target.keepHeight)
      target.pixels[static_cast<std::size_t>(y) * target.keepWidth + x] = index;
    return true;
  };

  BYTE block[256];
  int blockSize = 0, blockAt = 0;
  std::uint32_t bitBuffer = 0;
  int bitCount = 0;
  bool ended = false;   // end code met: the rest is skipped
  bool terminator = false;
  while (!terminator) {
    if (blockAt >= blockSize) {
      const int size = stream_.Byte();
      if (size < 0) return kPictureReadError;
      if (size == 0) {
        terminator = true;
        break;
      }
      if (!stream_.ReadAll(block, static_cast<std::size_t>(size))) return kPictureReadError;
      blockSize = size;
      blockAt = 0;
    }
    if (ended || damaged) {
      blockAt = blockSize;  // read, not decoded
      continue;
    }
    // Codes are packed from the low bits up and may cross bytes and sub-blocks, so leftover bits
    // stay in the buffer. At most 11 are left over before a byte is added, well within 32 bits.
    bitBuffer |= static_cast<std::uint32_t>(block[blockAt++]) << bitCount;
    bitCount += 8;
    while (!ended && !damaged && bitCount >= codeSize) {
      const int code = static_cast<int>(bitBuffer & ((1u << codeSize) - 1));
      bitBuffer >>= codeSize;
      bitCount -= codeSize;
      if (code == endCode) {
        ended = true;
      } else if (code == clear) {
        codeSize = BitLength(clear);
        next = clear + 2;
        previous = kEndOfStrings;
      } else if (previous == kEndOfStrings) {
        // The first code after a clear has no predecessor and must be a plain pixel index; it adds
        // no table entry.
        if (code >= clear) {
          damaged = true;
        } else {
          first = static_cast<BYTE>(code);
          previous = code;
          if (!emit(first)) damaged = true;
        }
      } else if (code > next || (code == next && next >= kMaxCodes)) {
        damaged = true;
      } else {
        // The string walks its prefix chain onto the stack; a chain longer
        // than the table is a cycle and ends the image.
        int sp = 0;
        int c = code;
        // The code being defined right now may already be used: it stands for the previous string
        // plus that string's first index. With clear code 4, the codes 4, 1, 6 give 1, then 1 1,
        // and entry 6 becomes (1, 1).
        if (code == next) {
          stack_[sp++] = first;
          c = previous;
        }
        while (c > endCode && sp < kMaxCodes) {
          stack_[sp++] = suffix_[static_cast<std::size_t>(c)];
          c = static_cast<int>(prefix_[static_cast<std::size_t>(c)]);
        }
        // The chain must end at a plain index, not at the clear or end code. Refusing a full stack
        // also leaves room for the push below.
        if (c >= clear || sp >= kMaxCodes) {
          damaged = true;
          break;
        }
        first = static_cast<BYTE>(c);
        stack_[sp++] = first;
        while (sp > 0)
          if (!emit(stack_[static_cast<std::size_t>(--sp)])) {
            damaged = true;
            break;
          }
        if (next < kMaxCodes) {
          prefix_[static_cast<std::size_t>(next)] = static_cast<std::uint32_t>(previous);
          suffix_[static_cast<std::size_t>(next)] = first;
          ++next;
          // The width grows as soon as the next entry needs it: after entry 7, next is 8 and codes
          // take 4 bits. At 12 bits it stays, and once the table is full no entries are added
          // until a clear code.
          if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
        }
        previous = code;
      }
    }
  }
  if (damaged || target.written != total) return kPictureDamagedData;
  return kPictureOk;
}

// ---- writer ----

void TGIF::RememberColours(const BYTE* dib) {
  // Clearing first means that a missing DIB or one above 8 bits leaves no colours, and ColourIndex
  // then finds nothing.
  dibColours_.clear();
  if (!dib) return;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  if (h.biBitCount > 8) return;
  const std::uint32_t colours = h.biClrUsed ? std::min<std::uint32_t>(h.biClrUsed, 256) : (1u << h.biBitCount);
  const BYTE* table = dib + h.biSize;
  for (std::uint32_t i = 0; i < colours; ++i)
    dibColours_.push_back(RGB(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
}

// The first match wins when the table holds a colour twice. The mask drops the high byte, which is
// zero in the remembered colours.
int TGIF::ColourIndex(COLORREF colour) const {
  for (std::size_t i = 0; i < dibColours_.size(); ++i)
    if (dibColours_[i] == (colour & 0xFFFFFF)) return static_cast<int>(i);
  return -1;
}

bool TGIF::Put(int file, const void* data, std::size_t count) {
  return platform::FileWrite(file, data, count) == static_cast<long>(count);
}

// The table size must be a power of two from 2 to 256; other sizes fail before anything is
// written. With 4 bits and 8 known entries the table gets 8 colours and the size field 2. Entries
// the DIB lacks are written as black, and a background colour it lacks becomes index 0.
bool TGIF::WriteHeader(int file, std::int32_t width, std::int32_t height, int bits, HGLOBAL dib) {
  std::uint32_t size = bits >= 1 && bits <= 8 ? 1u << bits : 0;
  if (GlobalTableEntries != 0 && GlobalTableEntries <= size) size = GlobalTableEntries;
  const int log = TableLog(size);
  if (log < 0) return false;
  const BYTE* block = dib ? static_cast<const BYTE*>(GlobalLock(dib)) : nullptr;
  RememberColours(block);
  if (dib) GlobalUnlock(dib);
  const int background = std::max(0, ColourIndex(BackgroundColour));
  std::string out = "GIF89a";
  PutLe16(out, static_cast<std::uint32_t>(width));
  PutLe16(out, static_cast<std::uint32_t>(height));
  out += static_cast<char>((HasGlobalTable ? 0x80 : 0) | (log - 1));
  out += static_cast<char>(background);
  out += '\0';
  if (HasGlobalTable) {
    for (std::uint32_t i = 0; i < size; ++i) {
      const COLORREF c = i < dibColours_.size() ? dibColours_[i] : 0;
      out += static_cast<char>(GetRValue(c));
      out += static_cast<char>(GetGValue(c));
      out += static_cast<char>(GetBValue(c));
    }
  }
  return Put(file, out.data(), out.size());
}

// Takes over the frame's values into the object, then writes its control block, preceded by the
// looping block the first time. It belongs directly before the frame's WriteImage.
bool TGIF::WriteFrameControl(int file, const TGifFrameInfo& frame, HGLOBAL dib) {
  TransparentColour = frame.TransparentColour;
  ImageWidth = frame.ImageWidth;
  ImageHeight = frame.ImageHeight;
  ImageLeft = frame.Left;
  ImageTop = frame.Top;
  RawLeft = frame.RawLeft;
  RawTop = frame.RawTop;
  Delay = frame.Delay;
  Interlaced = frame.Interlaced;
  Transparent = frame.Transparent;
  Disposal = frame.Disposal;
  UserInput = frame.UserInput;
  HasLocalTable = frame.HasLocalTable;
  LocalTableEntries = frame.LocalTableEntries;
  TransparentIndex = frame.TransparentIndex;
  const BYTE* block = dib ? static_cast<const BYTE*>(GlobalLock(dib)) : nullptr;
  RememberColours(block);
  if (dib) GlobalUnlock(dib);

  std::string out;
  if (!LoopingBlockWritten) {
    out += "\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01";
    PutLe16(out, LoopCount);
    // Zero bytes are appended as characters, because a string literal added to the text would stop
    // at them.
    out += '\0';
    LoopingBlockWritten = 1;
  }
  int index = 0;
  // The stored index comes from looking the colour up in this DIB, not from the frame's own index;
  // a colour not found gives 0.
  if (Transparent) index = std::max(0, ColourIndex(TransparentColour));
  out += "\x21\xF9\x04";
  out += static_cast<char>((Transparent ? 1 : 0) | (UserInput ? 2 : 0) | ((Disposal & 7) << 2));
  PutLe16(out, static_cast<std::uint32_t>(Delay / 10));
  out += static_cast<char>(index);
  out += '\0';
  const std::int64_t here = platform::FileSeek(file, 0, platform::kSeekCurrent);
  // The last five bytes are flags, two of delay, index and terminator, so the flags lie five
  // before the end. If the position is unknown, -1 makes PatchTransparency refuse.
  graphicControlPos_ = here >= 0 ? here + static_cast<std::int64_t>(out.size()) - 5 : -1;
  return Put(file, out.data(), out.size());
}

// Takes size and depth from the DIB itself and position, interlacing and local table from the
// frame. Everything is gathered in memory and written at once, so a rejected DIB or table size
// leaves the file as it was.
bool TGIF::WriteImage(int file, const TGifFrameInfo& frame, HGLOBAL dib) {
  if (!dib) return false;
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(dib));
  if (!block) return false;
  std::vector<BYTE> indices;
  std::int32_t width = 0, height = 0;
  int bits = 0;
  const bool ok = DibIndices(block, indices, width, height, bits);
  RememberColours(block);
  GlobalUnlock(dib);
  if (!ok) return false;
  std::uint32_t size = 1u << bits;
  if (frame.LocalTableEntries != 0 && frame.LocalTableEntries <= size) size = frame.LocalTableEntries;
  const int log = TableLog(size);
  if (log < 0) return false;

  std::string out = ",";
  PutLe16(out, static_cast<std::uint32_t>(frame.Left));
  PutLe16(out, static_cast<std::uint32_t>(frame.Top));
  PutLe16(out, static_cast<std::uint32_t>(width));
  PutLe16(out, static_cast<std::uint32_t>(height));
  out += static_cast<char>((frame.HasLocalTable ? 0x80 : 0) | (frame.Interlaced ? 0x40 : 0) | (log - 1));
  if (frame.HasLocalTable) {
    for (std::uint32_t i = 0; i < size; ++i) {
      const COLORREF c = i < dibColours_.size() ? dibColours_[i] : 0;
      out += static_cast<char>(GetRValue(c));
      out += static_cast<char>(GetGValue(c));
      out += static_cast<char>(GetBValue(c));
    }
  }
  std::vector<BYTE> ordered;
  ordered.reserve(indices.size());
  for (std::int32_t r : RowOrder(height, frame.Interlaced != 0))
    ordered.insert(ordered.end(), indices.begin() + static_cast<std::ptrdiff_t>(r) * width,
                   indices.begin() + static_cast<std::ptrdiff_t>(r + 1) * width);
  // The format's smallest code size is 2, even for two colours.
  const int minimumCodeSize = bits == 1 ? 2 : bits;
  out += static_cast<char>(minimumCodeSize);
  out += EncodeLzw(ordered, minimumCodeSize);
  return Put(file, out.data(), out.size());
}

void TGIF::PutCode(std::string& out, int code, int size) {
  bitBuffer_ |= static_cast<std::uint32_t>(code) << bitCount_;
  bitCount_ += size;
  FlushCodes(out, false);
}

void TGIF::FlushCodes(std::string& out, bool all) {
  while (bitCount_ >= 8 || (all && bitCount_ > 0)) {
    block_ += static_cast<char>(bitBuffer_ & 0xFF);
    bitBuffer_ >>= 8;
    // The last byte may be only partly filled: with 3 bits left the difference would be -5, so it
    // is held at 0. The unused high bits are zero.
    bitCount_ = std::max(0, bitCount_ - 8);
    // A sub-block's length must fit in one byte, so a full block of 255 goes out at once, behind
    // its length.
    if (block_.size() == 255) {
      out += static_cast<char>(255);
      out += block_;
      block_.clear();
    }
  }
  if (all && !block_.empty()) {
    out += static_cast<char>(block_.size());
    out += block_;
    block_.clear();
  }
}

// Returns the sub-blocks with their terminator. With a minimum size of 2, the pixels 1 1 1 give
// the codes 4 (clear), 1, 6 and 5 (end), each of 3 bits; packed low bits first they become the
// bytes 8C 0B, preceded by the length 2 and followed by 0.
std::string TGIF::EncodeLzw(const std::vector<BYTE>& indices, int minimumCodeSize) {
  const int clear = 1 << minimumCodeSize;
  const int endCode = clear + 1;
  children_.assign(static_cast<std::size_t>(kMaxCodes) * kChildSlots, kNoChild);
  bitBuffer_ = 0;
  bitCount_ = 0;
  block_.clear();
  std::string out;
  int codeSize = minimumCodeSize + 1;
  int next = clear + 2;
  auto reset = [&] {
    // Emptying the slots and lowering next is enough: old prefix and suffix entries are no longer
    // reached, as the scan stops at next.
    std::fill(children_.begin(), children_.end(), kNoChild);
    codeSize = minimumCodeSize + 1;
    next = clear + 2;
  };
  // Finds the code of (prefix, index): first among the prefix's children,
  // then through every entry above the end code.
  auto find = [&](int prefix, BYTE index) {
    const std::uint16_t* slots = &children_[static_cast<std::size_t>(prefix) * kChildSlots];
    for (int s = 0; s < kChildSlots; ++s) {
      if (slots[s] == kNoChild) return -1;  // every child is in its slots
      if (suffix_[slots[s]] == index) return static_cast<int>(slots[s]);
    }
    for (int c = endCode + 1; c < next; ++c)
      if (static_cast<int>(prefix_[static_cast<std::size_t>(c)]) == prefix && suffix_[static_cast<std::size_t>(c)] == index)
        return c;
    return -1;
  };
  PutCode(out, clear, codeSize);
  if (!indices.empty()) {
    int prefix = indices[0] & (clear - 1);
    for (std::size_t i = 1; i < indices.size(); ++i) {
      const BYTE index = static_cast<BYTE>(indices[i] & (clear - 1));
      const int found = find(prefix, index);
      if (found >= 0) {
        prefix = found;
        continue;
      }
      PutCode(out, prefix, codeSize);
      const int entry = next++;
      prefix_[static_cast<std::size_t>(entry)] = static_cast<std::uint32_t>(prefix);
      suffix_[static_cast<std::size_t>(entry)] = index;
      std::uint16_t* slots = &children_[static_cast<std::size_t>(prefix) * kChildSlots];
      // Slots fill from the front without gaps, which is why an empty slot ends the search in
      // find. With all twelve taken, the entry is left to the scan.
      for (int s = 0; s < kChildSlots; ++s)
        if (slots[s] == kNoChild) {
          slots[s] = static_cast<std::uint16_t>(entry);
          break;
        }
      // The decoder is one entry behind, so the width follows the entry just made and not next.
      // Entry 7 keeps 3 bits; entry 8 brings 4, at the moment the decoder's own next reaches 8.
      codeSize = BitLength(entry);
      // The table is full, so a clear code goes out at the present width before both sides start
      // over. The pending index carries on as the first prefix after it.
      if (next == kMaxCodes) {
        PutCode(out, clear, codeSize);
        reset();
      }
      prefix = index;
    }
    PutCode(out, prefix, codeSize);
    // The decoder adds one more entry on that code and may widen.
    if (next < kMaxCodes && next > clear + 2) codeSize = BitLength(next);
  }
  // The end code needs the width the decoder has reached by then: with next at 8 it takes 4 bits.
  // Directly after a clear, the first code adds no entry and the width stays.
  PutCode(out, endCode, codeSize);
  FlushCodes(out, true);
  out += '\0';
  return out;
}

// Splits the text into sub-blocks of up to 255 bytes, so 300 characters become 255 and 45. An
// empty comment writes nothing and counts as success.
bool TGIF::WriteComment(int file) {
  if (Comment.empty()) return true;
  std::string out = "\x21\xFE";
  for (std::size_t at = 0; at < Comment.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, Comment.size() - at);
    out += static_cast<char>(n);
    out.append(Comment, at, n);
  }
  out += '\0';
  return Put(file, out.data(), out.size());
}

bool TGIF::WriteTrailer(int file) { return Put(file, ";", 1); }

// Makes a colour transparent in a control block already in the file, by setting the lowest flag
// bit and replacing the index three bytes further on. The file must be open for reading and
// writing, and the colour must be in the last remembered table. The members change only if both
// bytes were written.
bool TGIF::PatchTransparency(int file, COLORREF colour) {
  const int index = ColourIndex(colour);
  if (index < 0 || graphicControlPos_ < 0) return false;
  const std::int64_t here = platform::FileSeek(file, 0, platform::kSeekCurrent);
  if (here < 0) return false;
  bool ok = false;
  BYTE flags = 0;
  if (platform::FileSeek(file, graphicControlPos_, platform::kSeekBegin) == graphicControlPos_ &&
      platform::FileRead(file, &flags, 1) == 1) {
    flags |= 1;
    const BYTE b = static_cast<BYTE>(index);
    ok = platform::FileSeek(file, graphicControlPos_, platform::kSeekBegin) == graphicControlPos_ &&
         Put(file, &flags, 1) && platform::FileSeek(file, graphicControlPos_ + 3, platform::kSeekBegin) >= 0 &&
         Put(file, &b, 1);
  }
  // The old position is restored after a failure too, so that the caller can go on writing where
  // it was.
  platform::FileSeek(file, here, platform::kSeekBegin);
  if (ok) {
    Transparent = 1;
    TransparentIndex = index;
    TransparentColour = colour & 0xFFFFFF;
  }
  return ok;
}
