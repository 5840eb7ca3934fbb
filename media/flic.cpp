/*
 * Decodes FLI and FLC animations into one 8-bit picture and writes FLC streams. The reader's
 * constructors read the header, optionally copy the stream to memory, and let Rewind decode the
 * first frame. NextFrame then changes that same picture in place, so a frame can be reached only
 * by stepping forward or by rewinding first. The writer runs in the order Begin or Create,
 * AddFrame, Close, and keeps the previous picture to store differences only. Offsets count from
 * StreamStart, so a stream may lie inside a larger file.
 */
#include "media/flic.h"

#include <algorithm>
#include <cstring>

#include "pictures/dib_draw.h"

namespace {

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
  // Each byte is widened before the shift: as a signed int, a top byte of 0x80 or more would not
  // fit after a shift by 24.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Overwrites two bytes already in place, where Put16 appends; used for counts that are known only
// after the data.
void Set16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Set32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The bytes of one chunk, read with a check of every step against its end.
class TChunkCursor {
 public:
  TChunkCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Ok() const { return ok_; }
  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return data_[at_++];
  }
  std::int8_t S8() { return static_cast<std::int8_t>(U8()); }
  std::uint16_t U16() {
    if (!Need(2)) return 0;
    const std::uint16_t v = Get16(data_ + at_);
    at_ += 2;
    return v;
  }
  // Null when fewer bytes are left.
  const std::uint8_t* Take(std::size_t count) {
    if (!Need(count)) return nullptr;
    const std::uint8_t* p = data_ + at_;
    at_ += count;
    return p;
  }

 private:
  // A failure is final: after the first short read all later reads give 0 or null, so callers may
  // read several values and test Ok once. at_ never passes size_, which keeps the subtraction from
  // wrapping.
  bool Need(std::size_t count) {
    if (!ok_ || size_ - at_ < count) ok_ = false;
    return ok_;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Pixel rows of the frame picture, line 0 at the top.
struct TFramePixels {
  std::uint8_t* bits;
  std::size_t stride;
  int width;
  int height;
  std::uint8_t* Line(int line) const { return bits + static_cast<std::size_t>(height - 1 - line) * stride; }
  // Whether `count` bytes from (column, line) stay inside the picture.
  bool Inside(long column, long line, long count) const {
    // The column is checked first, so width - column is positive and no sum of column and count is
    // needed.
    return line >= 0 && line < height && column >= 0 && column < width && count <= width - column;
  }
};

TFlicResult ApplyColours(TDib& frame, TChunkCursor& c, bool sixBits) {
  RGBQUAD* table = frame.Colors();
  const std::uint16_t packets = c.U16();
  int index = 0;
  for (std::uint16_t p = 0; p < packets && c.Ok(); ++p) {
    // The skip counts from the end of the previous packet, so index runs on through all packets.
    index += c.U8();
    int count = c.U8();
    // A count byte cannot hold 256, so 0 stands for a full table.
    if (count == 0) count = 256;
    const std::uint8_t* rgb = c.Take(static_cast<std::size_t>(count) * 3);
    if (!rgb) break;
    for (int i = 0; i < count; ++i, ++index) {
      if (index >= 256) continue;  // past the table: dropped
      // Six-bit values are stretched to the byte range: 63 becomes 252.
      const int scale = sixBits ? 4 : 1;
      table[index].rgbRed = static_cast<BYTE>(rgb[3 * i] * scale);
      table[index].rgbGreen = static_cast<BYTE>(rgb[3 * i + 1] * scale);
      table[index].rgbBlue = static_cast<BYTE>(rgb[3 * i + 2] * scale);
      table[index].rgbReserved = 0;
    }
  }
  return c.Ok() ? TFlicResult::Ok : TFlicResult::Damaged;
}

// Starts at a given line and changes a given number of lines in sequence. In each packet a skip
// moves the column, then a signed size follows: 5 copies five bytes from the chunk, -5 repeats the
// next byte five times. ApplyByteRun uses the opposite signs.
TFlicResult ApplyDeltaFli(const TFramePixels& px, TChunkCursor& c) {
  long line = c.U16();
  const std::uint16_t lines = c.U16();
  for (std::uint16_t l = 0; l < lines && c.Ok(); ++l, ++line) {
    const std::uint8_t packets = c.U8();
    long column = 0;
    for (std::uint8_t p = 0; p < packets && c.Ok(); ++p) {
      column += c.U8();
      const int size = c.S8();
      if (size >= 0) {
        const std::uint8_t* from = c.Take(static_cast<std::size_t>(size));
        if (!from) break;
        // A run that would leave the picture is not drawn, but its bytes are already consumed and
        // the column still moves on, so the following packets are read from the right place.
        if (px.Inside(column, line, size)) std::memcpy(px.Line(static_cast<int>(line)) + column, from, size);
        column += size;
      } else {
        const std::uint8_t value = c.U8();
        if (!c.Ok()) break;
        if (px.Inside(column, line, -size)) std::memset(px.Line(static_cast<int>(line)) + column, value, -size);
        column += -size;
      }
    }
  }
  return c.Ok() ? TFlicResult::Ok : TFlicResult::Damaged;
}

TFlicResult ApplyDeltaFlc(const TFramePixels& px, TChunkCursor& c) {
  // Counts only the lines that carry packets; the words that skip lines or set a last pixel are
  // not included.
  const std::uint16_t entries = c.U16();
  long line = 0;
  for (std::uint16_t e = 0; e < entries && c.Ok(); ++e) {
    std::uint16_t word = c.U16();
    // Reads words until one has both top bits clear; that one is the packet count for the current
    // line. The words before it may move the line or set a single pixel.
    for (;;) {
      if (!c.Ok()) return TFlicResult::Damaged;
      const std::uint16_t top = word & 0xC000;
      if (top == 0xC000) {
        // The word 0xFFFB gives 0x10000 - 0xFFFB = 5, so five lines are left unchanged.
        line += 0x10000 - word;  // minus the word's signed value
      } else if (top == 0x8000) {
        // Packets write pairs of pixels and cannot reach the last column of an odd width. The low
        // byte of this word is that pixel.
        if (line >= 0 && line < px.height && px.width > 0)
          px.Line(static_cast<int>(line))[px.width - 1] = static_cast<std::uint8_t>(word);
      } else if (top == 0) {
        break;
      } else {
        return TFlicResult::Damaged;  // 01: no such word
      }
      word = c.U16();
    }
    long column = 0;
    for (std::uint16_t p = 0; p < word && c.Ok(); ++p) {
      column += c.U8();
      const int count = c.S8();
      // Counts are in pairs of bytes while the column is in bytes: 3 copies six bytes, -3 writes
      // the next pair three times.
      if (count >= 0) {
        const std::uint8_t* from = c.Take(static_cast<std::size_t>(count) * 2);
        if (!from) break;
        if (column < px.width - 1 && px.Inside(column, line, 2L * count))
          std::memcpy(px.Line(static_cast<int>(line)) + column, from, 2 * static_cast<std::size_t>(count));
        column += 2L * count;
      } else {
        const std::uint8_t* pair = c.Take(2);
        if (!pair) break;
        if (column < px.width - 1 && px.Inside(column, line, -2L * count)) {
          std::uint8_t* to = px.Line(static_cast<int>(line)) + column;
          for (int i = 0; i < -count; ++i) to[2 * i] = pair[0], to[2 * i + 1] = pair[1];
        }
        column += -2L * count;
      }
    }
    // Follows the packets of a line, so a skip word at the next entry counts from the line below
    // this one.
    ++line;
  }
  return c.Ok() ? TFlicResult::Ok : TFlicResult::Damaged;
}

// Covers the picture from the top line down. A positive size repeats one byte and a negative one
// copies that many bytes. The packet count ends a line, so pixels that no packet reaches keep
// their old value.
TFlicResult ApplyByteRun(const TFramePixels& px, TChunkCursor& c) {
  for (int line = 0; line < px.height && c.Ok(); ++line) {
    const std::uint8_t packets = c.U8();
    long column = 0;
    for (std::uint8_t p = 0; p < packets && c.Ok(); ++p) {
      const int size = c.S8();
      if (size >= 0) {
        const std::uint8_t value = c.U8();
        if (!c.Ok()) break;
        if (px.Inside(column, line, size)) std::memset(px.Line(line) + column, value, size);
        column += size;
      } else {
        const std::uint8_t* from = c.Take(static_cast<std::size_t>(-size));
        if (!from) break;
        if (px.Inside(column, line, -size)) std::memcpy(px.Line(line) + column, from, -size);
        column += -size;
      }
    }
  }
  return c.Ok() ? TFlicResult::Ok : TFlicResult::Damaged;
}

TFlicResult ApplyCopy(const TFramePixels& px, TChunkCursor& c) {
  for (int line = 0; line < px.height; ++line) {
    // Lines in the chunk are exactly Width bytes long, without the padding that the picture's rows
    // have.
    const std::uint8_t* from = c.Take(static_cast<std::size_t>(px.width));
    if (!from) return TFlicResult::Damaged;
    std::memcpy(px.Line(line), from, static_cast<std::size_t>(px.width));
  }
  return TFlicResult::Ok;
}

}  // namespace

// ---- the reader ----------------------------------------------------------------

TFLX::TFLX() = default;

TFLX::TFLX(std::string_view path, bool memory) : closeHandle_(true), memoryFlag_(memory) {
  ownFile_ = std::make_unique<TFile>();
  if (!ownFile_->Open(path, TFile::ReadOnly)) return;
  handle_ = ownFile_->GetHandle();
  StreamStart = 0;
  // The header comes first because it sets streamLength_, which both CopyToMemory and Rewind need.
  if (!ReadHeader()) return;
  if (memoryFlag_ && !CopyToMemory()) return;
  Ok = Rewind();
}

// The stream begins at the file's current position, so the caller must place it there. The handle
// is only borrowed unless closeHandle is set, in which case the destructor closes it.
TFLX::TFLX(TFile& file, bool use, bool closeHandle, bool memory) : closeHandle_(closeHandle), memoryFlag_(memory) {
  if (!use || !file.IsOpen()) return;
  handle_ = file.GetHandle();
  StreamStart = file.Position();
  if (StreamStart < 0 || !ReadHeader()) return;
  if (memoryFlag_ && !CopyToMemory()) return;
  Ok = Rewind();
}

bool TFLX::CopyToMemory() {
  try {
    memory_.resize(static_cast<std::size_t>(streamLength_));
  } catch (const std::bad_alloc&) {
    return Fail(TFlicResult::NoMemory);
  }
  // A short read counts as failure. inMemory_ is set only after the complete read, so ReadAt never
  // serves from a partly filled buffer.
  if (platform::FileReadAt(handle_, memory_.data(), memory_.size(), StreamStart) != static_cast<long>(memory_.size())) {
    memory_.clear();
    return Fail(TFlicResult::NoFile);
  }
  inMemory_ = true;
  return true;
}

TFLX::~TFLX() {
  memory_.clear();
  // A file opened by path is closed through its own object, whatever closeHandle_ says; closing
  // the handle as well would close it twice.
  if (ownFile_) {
    ownFile_->Close();
  } else if (closeHandle_ && handle_ >= 0) {
    platform::FileClose(handle_);
  }
}

bool TFLX::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  // Compares with what is left instead of adding, so a huge offset or count cannot wrap. In a
  // stream of 1000 bytes, 20 bytes at offset 990 are refused because only 10 remain.
  if (offset > streamLength_ || count > streamLength_ - offset) return false;
  if (inMemory_) {
    std::memcpy(buffer, memory_.data() + offset, count);
    return true;
  }
  if (handle_ < 0) return false;
  return platform::FileReadAt(handle_, buffer, count, StreamStart + static_cast<std::int64_t>(offset)) ==
         static_cast<long>(count);
}

bool TFLX::ReadHeader() {
  if (handle_ < 0) return Fail(TFlicResult::NoFile);
  const std::int64_t length = platform::FileLength(handle_);
  // The length is what the file holds after StreamStart, not the size stored in the header. It
  // must be set before the first ReadAt, which checks against it.
  streamLength_ = length > StreamStart ? static_cast<std::uint64_t>(length - StreamStart) : 0;
  std::uint8_t h[kFlicHeaderSize];
  if (!ReadAt(0, h, sizeof h)) return Fail(TFlicResult::BadHeader);
  Magic = Get16(h + 4);
  if (Magic != kFliMagic && Magic != kFlcMagic) return Fail(TFlicResult::BadHeader);
  FrameCount = Get16(h + 6);
  Width = Get16(h + 8);
  Height = Get16(h + 10);
  if (Magic == kFliMagic) {
    // FLI speeds are in 1/70 second: 5 gives 5000 / 70 = 71 ms. FLC speeds are already in
    // milliseconds.
    Speed = static_cast<std::uint32_t>(Get16(h + 16)) * 1000 / 70;
    FirstFrameOffset = kFlicHeaderSize;
  } else {
    Speed = Get32(h + 16);
    // An FLC header tells where its first frame starts, so data between the header and that frame
    // is passed over.
    FirstFrameOffset = Get32(h + 80);
  }
  if (Speed == 0) Speed = kFlicDefaultSpeed;
  LastResult = TFlicResult::Ok;
  return true;
}

// Applies the chunks of one frame to Frame and moves offset to the following frame, but only on
// success. After a failure the offset is unchanged, though chunks before the bad one have already
// altered the picture.
TFlicResult TFLX::DecodeFrameAt(std::uint64_t& offset) {
  std::uint8_t head[kFlicFrameHeaderSize];
  if (!ReadAt(offset, head, sizeof head)) return TFlicResult::Damaged;
  const std::uint32_t size = Get32(head);
  if (Get16(head + 4) != kFlicFrameMagic) return TFlicResult::BadFrame;
  const std::uint16_t chunks = Get16(head + 6);
  // The frame size includes its own header. Limiting it to the rest of the stream before the
  // buffer is made keeps a damaged size from asking for more memory than the stream has bytes.
  if (size < kFlicFrameHeaderSize || size > streamLength_ - offset) return TFlicResult::Damaged;
  const std::size_t rest = size - kFlicFrameHeaderSize;
  std::vector<std::uint8_t> body;
  if (rest > 0) {
    try {
      body.resize(rest);
    } catch (const std::bad_alloc&) {
      return TFlicResult::NoMemory;
    }
    if (!ReadAt(offset + kFlicFrameHeaderSize, body.data(), rest)) return TFlicResult::Damaged;
  }
  std::size_t at = 0;
  for (std::uint16_t i = 0; i < chunks; ++i) {
    // at never passes rest, because each chunk size is checked against what is left. The minimum
    // of 6 is the chunk's own head and also makes each round advance.
    if (rest - at < 6) return TFlicResult::Damaged;
    const std::uint32_t chunkSize = Get32(body.data() + at);
    const std::uint16_t type = Get16(body.data() + at + 4);
    if (chunkSize < 6 || chunkSize > rest - at) return TFlicResult::Damaged;
    const TFlicResult r = ApplyChunk(type, body.data() + at + 6, chunkSize - 6);
    if (r != TFlicResult::Ok) return r;
    at += chunkSize;
  }
  // Taken from the frame's size, not from the chunks, so bytes after the last chunk are skipped. A
  // frame without chunks is valid and leaves the picture as it is.
  offset += size;
  return TFlicResult::Ok;
}

TFlicResult TFLX::ApplyChunk(std::uint16_t type, const std::uint8_t* data, std::size_t size) {
  TChunkCursor c(data, size);
  // Frame must exist here; Rewind creates it and sets rowStride_ before the first frame is
  // decoded.
  const TFramePixels px{Frame->Bits(), rowStride_, Width, Height};
  switch (type) {
    case kFlicColour256:
      return ApplyColours(*Frame, c, false);
    case kFlicColour64:
      return ApplyColours(*Frame, c, true);
    case kFlicDeltaFli:
      return ApplyDeltaFli(px, c);
    case kFlicDeltaFlc:
      return ApplyDeltaFlc(px, c);
    case kFlicBlack:
      std::memset(px.bits, 0, rowStride_ * Height);
      return TFlicResult::Ok;
    case kFlicByteRun:
      return ApplyByteRun(px, c);
    case kFlicCopy:
      return ApplyCopy(px, c);
    default:
      return TFlicResult::Ok;  // the stamp and unknown chunks
  }
}

// Drops the old picture before anything can fail, so a failed rewind leaves no Frame and Draw then
// shows nothing. On success the first frame is decoded and is the current one.
bool TFLX::Rewind() {
  Frame.reset();
  if (handle_ < 0 && !inMemory_) return Fail(TFlicResult::NoFile);
  std::uint8_t head[kFlicFrameHeaderSize];
  if (!ReadAt(FirstFrameOffset, head, sizeof head)) return Fail(TFlicResult::Damaged);
  if (Get16(head + 4) != kFlicFrameMagic) return Fail(TFlicResult::BadFrame);
  if (Width == 0 || Height == 0) return Fail(TFlicResult::BadHeader);
  Frame = std::make_unique<TDib>(Width, Height, 8);
  if (!Frame->IsOK()) {
    Frame.reset();
    return Fail(TFlicResult::NoMemory);
  }
  rowStride_ = DibRowBytes(Width, 8);
  std::uint64_t offset = FirstFrameOffset;
  const TFlicResult r = DecodeFrameAt(offset);
  if (r != TFlicResult::Ok) {
    Frame.reset();
    return Fail(r);
  }
  CurrentFrame = 0;
  // Decoding has moved offset past the first frame, which is where NextFrame continues and where
  // it later jumps back to.
  SecondFrameOffset = static_cast<std::uint32_t>(offset);
  nextOffset_ = offset;
  LastResult = TFlicResult::Ok;
  return true;
}

// The stream holds one frame more than FrameCount, which leads from the last picture back to the
// first. With FrameCount 3 the position runs 0, 1, 2, 3; at 3 the first picture stands again, so
// the next step decodes the second frame over it and the position becomes 1. Jumping to the first
// frame instead would decode it twice.
bool TFLX::NextFrame() {
  if (!Frame) return Fail(LastResult == TFlicResult::Ok ? TFlicResult::NoFile : LastResult);
  std::uint64_t offset = nextOffset_;
  bool restart = false;
  if (CurrentFrame >= FrameCount) {
    restart = true;
    offset = SecondFrameOffset;
  }
  const TFlicResult r = DecodeFrameAt(offset);
  // Position and next offset are still those of the last good frame, since they change only after
  // a successful decode.
  if (r != TFlicResult::Ok) return Fail(r);
  if (restart) CurrentFrame = 0;
  ++CurrentFrame;
  nextOffset_ = offset;
  LastResult = TFlicResult::Ok;
  return true;
}

void TFLX::ShowFirstFrame(TDC* dc, const TPoint& at) {
  if (CurrentFrame != 0 || !Frame) Rewind();
  Draw(dc, at);
}

void TFLX::ShowLastFrame(TDC* dc, const TPoint& at) {
  // Frames cannot be undone, so a position past the last picture needs a rewind. With FrameCount 3
  // and position 3 it rewinds and steps twice, to 2.
  if (CurrentFrame > FrameCount - 1 || !Frame) Rewind();
  // Never more steps than the stream has frames.
  for (int steps = 0; Frame && CurrentFrame < FrameCount - 1 && steps <= FrameCount; ++steps)
    if (!NextFrame()) break;
  Draw(dc, at);
}

bool TFLX::ShowNextFrame(TDC* dc, const TPoint& at) {
  NextFrame();
  Draw(dc, at);
  // False exactly when the position now stands on the last picture, before the frame that leads
  // back to the first.
  return CurrentFrame != FrameCount - 1;
}

void TFLX::Draw(TDC* dc, const TPoint& at) const {
  if (!dc || !Frame || !Frame->IsOK()) return;
  DrawDib(dc, Frame.get(), TRect(0, 0, Width, Height), TRect(at.x, at.y, at.x + Width, at.y + Height), false, true);
}

// ---- the writer ----------------------------------------------------------------

namespace {

// One line's BYTE_RUN packets. A line that would need more packets than
// its count byte holds is written with copy runs only.
void EncodeByteRunLine(const std::uint8_t* row, int width, std::vector<std::uint8_t>& out) {
  // The packet count is known only at the end of the line, so its byte is reserved now and filled
  // in last. The place is kept as an index because out may move as it grows. The row 5 5 5 7 8 8
  // becomes 3 packets: 3 times 5, one copied 7, 2 times 8.
  const std::size_t countAt = out.size();
  out.push_back(0);
  int packets = 0;
  int x = 0;
  while (x < width) {
    if (x == width - 1) {
      out.push_back(1);
      out.push_back(row[x]);
      ++x;
    } else if (row[x] == row[x + 1]) {
      // A run stops at 127, the largest value a signed byte can hold.
      int n = 2;
      while (x + n < width && row[x + n] == row[x] && n < 127) ++n;
      out.push_back(static_cast<std::uint8_t>(n));
      out.push_back(row[x]);
      x += n;
    } else {
      // Copied pixels end just before two equal ones, so that these can start a run. The limit
      // width - 1 keeps the look at the next pixel inside the row.
      int n = 1;
      while (n < 126 && x + n < width - 1 && row[x + n] != row[x + n + 1]) ++n;
      out.push_back(static_cast<std::uint8_t>(-n));
      out.insert(out.end(), row + x, row + x + n);
      x += n;
    }
    ++packets;
  }
  if (packets > 255) {
    // Cuts the line back to just after its count byte and starts again. A line of 640 pixels then
    // takes 6 packets, five of 126 and one of 10.
    out.resize(countAt + 1);
    packets = 0;
    for (x = 0; x < width;) {
      const int n = std::min(126, width - x);
      out.push_back(static_cast<std::uint8_t>(-n));
      out.insert(out.end(), row + x, row + x + n);
      x += n;
      ++packets;
    }
  }
  out[countAt] = static_cast<std::uint8_t>(packets);
}

// Call it after the last byte is added: the stored size is the whole vector, including the 6 bytes
// that callers leave free at the front.
void FinishChunk(std::vector<std::uint8_t>& chunk, std::uint16_t type) {
  Set32(chunk.data(), static_cast<std::uint32_t>(chunk.size()));
  Set16(chunk.data() + 4, type);
}

const std::uint8_t* TopLine(const TDib& dib, int line) {
  return dib.Bits() + static_cast<std::size_t>(dib.Height() - 1 - line) * DibRowBytes(dib.Width(), 8);
}

}  // namespace

std::vector<std::uint8_t> TFLXWriter::ByteRunChunk(const TDib& picture) {
  std::vector<std::uint8_t> chunk(6);
  for (int line = 0; line < picture.Height(); ++line) EncodeByteRunLine(TopLine(picture, line), picture.Width(), chunk);
  FinishChunk(chunk, kFlicByteRun);
  return chunk;
}

std::vector<std::uint8_t> TFLXWriter::CopyChunk(const TDib& picture) {
  std::vector<std::uint8_t> chunk(6);
  for (int line = 0; line < picture.Height(); ++line) {
    const std::uint8_t* row = TopLine(picture, line);
    chunk.insert(chunk.end(), row, row + picture.Width());
  }
  FinishChunk(chunk, kFlicCopy);
  return chunk;
}

// Writes only the lines that differ, in the form ApplyDeltaFlc reads. Both pictures must have the
// same size and 8 bits per pixel, which AddFrame checks first.
std::vector<std::uint8_t> TFLXWriter::DeltaChunk(const TDib& previous, const TDib& picture) {
  const int width = picture.Width();
  const int height = picture.Height();
  const int words = width / 2;
  // Six bytes for the chunk's head and two for the number of changed lines, both filled in at the
  // end.
  std::vector<std::uint8_t> chunk(8);
  std::uint16_t entries = 0;
  int pendingSkip = 0;
  for (int line = 0; line < height; ++line) {
    const std::uint8_t* was = TopLine(previous, line);
    const std::uint8_t* now = TopLine(picture, line);
    if (std::memcmp(was, now, static_cast<std::size_t>(width)) == 0) {
      // Unchanged lines are only counted and get written when a changed line follows, so those at
      // the bottom of the picture cost nothing.
      ++pendingSkip;
      continue;
    }
    while (pendingSkip > 0) {
      // The largest skip, 0x4000, gives the word 0xC000, the lowest one that still has both top
      // bits set. A longer gap needs several words.
      const int k = std::min(pendingSkip, 0x4000);
      Put16(chunk, static_cast<std::uint16_t>(0x10000 - k));
      pendingSkip -= k;
    }
    // Pairs cover width / 2 * 2 pixels, so the last pixel of an odd width needs its own word. It
    // must come before the packet count, as that ends the words of a line.
    if ((width & 1) && was[width - 1] != now[width - 1]) Put16(chunk, static_cast<std::uint16_t>(0x8000 | now[width - 1]));
    const std::size_t countAt = chunk.size();
    Put16(chunk, 0);
    std::uint16_t packets = 0;
    auto word = [](const std::uint8_t* row, int i) { return Get16(row + 2 * i); };
    int i = 0;
    for (;;) {
      const int unchangedFrom = i;
      while (i < words && word(was, i) == word(now, i)) ++i;
      if (i >= words) break;
      int skipWords = i - unchangedFrom;
      // A skip byte holds at most 254, or 127 pairs, so longer gaps use packets that skip and
      // write nothing. A gap of 300 pairs gives two of these, and the next packet skips the other
      // 46 pairs with the byte 92.
      while (skipWords > 127) {
        chunk.push_back(254);
        chunk.push_back(0);
        ++packets;
        skipWords -= 127;
      }
      int end = i;
      while (end < words && word(was, end) != word(now, end)) ++end;
      bool first = true;
      while (i < end) {
        // Only the first packet of a changed stretch carries the gap; the others continue where
        // the one before ended.
        chunk.push_back(static_cast<std::uint8_t>(first ? 2 * skipWords : 0));
        first = false;
        int n;
        if (i + 1 < end && word(now, i) == word(now, i + 1)) {
          n = 2;
          while (i + n < end && word(now, i + n) == word(now, i) && n < 127) ++n;
          chunk.push_back(static_cast<std::uint8_t>(-n));
          chunk.insert(chunk.end(), now + 2 * i, now + 2 * i + 2);
        } else {
          // Copied pairs stop before two equal ones, which the next round writes as a run, or at
          // 127 pairs.
          n = 1;
          while (i + n < end && n < 127 && !(i + n + 1 < end && word(now, i + n) == word(now, i + n + 1))) ++n;
          chunk.push_back(static_cast<std::uint8_t>(n));
          chunk.insert(chunk.end(), now + 2 * i, now + 2 * (i + n));
        }
        i += n;
        ++packets;
      }
    }
    Set16(chunk.data() + countAt, packets);
    ++entries;
  }
  // Equal pictures give an empty chunk, which WriteFrame leaves out.
  if (entries == 0) return {};
  Set16(chunk.data() + 6, entries);
  FinishChunk(chunk, kFlicDeltaFlc);
  return chunk;
}

TFLXWriter::~TFLXWriter() = default;

// The palette is written as 256 entries and rows are read as uncompressed bytes, so other kinds of
// picture are refused. The limit 0xFFFF comes from the 16-bit size fields of the header.
bool TFLXWriter::Fits(const TDib* picture) {
  return picture && picture->IsOK() && picture->BitsPixel() == 8 && picture->Info()->biCompression == BI_RGB &&
         picture->NumColors() == 256 && picture->Width() > 0 && picture->Height() > 0 && picture->Width() <= 0xFFFF &&
         picture->Height() <= 0xFFFF;
}

bool TFLXWriter::SameForm(const TDib* picture) const {
  return Fits(picture) && picture->Width() == Width && picture->Height() == Height;
}

bool TFLXWriter::Put(const void* data, std::size_t count) {
  return file_ && file_->Write(data, count) == static_cast<long>(count);
}

// Goes back to the old position even when the write failed, so later writes still append at the
// right place.
bool TFLXWriter::PutAt(std::int64_t position, const void* data, std::size_t count) {
  const std::int64_t back = file_->Position();
  const bool ok = file_->Seek(position) == position && Put(data, count);
  return file_->Seek(back) == back && ok;
}

bool TFLXWriter::Create(std::string_view path, std::uint32_t speed, const TDib* first) {
  // The picture is checked before the file is opened, because opening empties an existing file.
  if (path.empty() || !Fits(first)) return false;
  auto file = std::make_unique<TFile>();
  if (!file->Open(path, TFile::ReadWrite | TFile::Create | TFile::Truncate)) return false;
  ownFile_ = std::move(file);
  file_ = ownFile_.get();
  return Begin(*file_, speed, first);
}

bool TFLXWriter::WriteFrame(const std::vector<std::vector<std::uint8_t>>& chunks) {
  std::uint8_t head[kFlicFrameHeaderSize] = {};
  const std::int64_t at = file_->Position();
  std::uint32_t size = kFlicFrameHeaderSize;
  std::uint16_t count = 0;
  // The frame's head comes before its chunks and holds their total size, so the sizes are added up
  // first. Empty chunks are neither counted nor written.
  for (const auto& chunk : chunks)
    if (!chunk.empty()) size += static_cast<std::uint32_t>(chunk.size()), ++count;
  Set32(head, size);
  Set16(head + 4, kFlicFrameMagic);
  Set16(head + 6, count);
  if (at < 0 || !Put(head, sizeof head)) return false;
  for (const auto& chunk : chunks)
    if (!chunk.empty() && !Put(chunk.data(), chunk.size())) return false;
  ++FramesWritten;
  return true;
}

// Starts a stream at the file's current position, which becomes StreamStart. The file must stay
// open until Close, as a borrowed one is only pointed to.
bool TFLXWriter::Begin(TFile& file, std::uint32_t speed, const TDib* first) {
  if (!Fits(first)) return false;
  if (!file_) file_ = &file;
  StreamStart = file_->Position();
  if (StreamStart < 0) return false;
  const std::uint8_t zeros[kFlicHeaderSize] = {};
  // Only reserves room: the header holds the frame count and total size, which Close fills in when
  // they are known.
  if (!Put(zeros, sizeof zeros)) return false;
  previous_ = std::make_unique<TDib>(*first);
  Width = static_cast<std::uint16_t>(first->Width());
  Height = static_cast<std::uint16_t>(first->Height());
  Speed = speed ? speed : kFlicDefaultSpeed;
  FramesWritten = 0;
  FirstFrameOffset = static_cast<std::uint32_t>(file_->Position() - StreamStart);
  // One packet: skip 0, count 0 (all 256 entries).
  std::vector<std::uint8_t> palette(6 + 4 + 768, 0);
  // The colours start at byte 10, after the chunk head (6), this packet count (2), the skip and
  // the count.
  Set16(palette.data() + 6, 1);
  const RGBQUAD* table = first->Colors();
  for (int i = 0; i < 256; ++i) {
    palette[10 + 3 * i] = table[i].rgbRed;
    palette[11 + 3 * i] = table[i].rgbGreen;
    palette[12 + 3 * i] = table[i].rgbBlue;
  }
  FinishChunk(palette, kFlicColour256);
  if (!WriteFrame({palette, ByteRunChunk(*first)})) return false;
  SecondFrameOffset = static_cast<std::uint32_t>(file_->Position() - StreamStart);
  return true;
}

// Stores the changes against the previous picture: changed palette entries first, then changed
// pixels. When nothing differs, a frame without chunks still goes out and keeps its place in time.
bool TFLXWriter::AddFrame(const TDib* picture) {
  if (!file_ || !previous_ || !SameForm(picture)) return false;
  std::vector<std::uint8_t> palette;
  const RGBQUAD* was = previous_->Colors();
  const RGBQUAD* now = picture->Colors();
  if (std::memcmp(was, now, 256 * sizeof(RGBQUAD)) != 0) {
    palette.assign(8, 0);
    std::uint16_t packets = 0;
    int i = 0;
    for (;;) {
      const int from = i;
      while (i < 256 && std::memcmp(&was[i], &now[i], sizeof(RGBQUAD)) == 0) ++i;
      if (i >= 256) break;
      int end = i;
      while (end < 256 && std::memcmp(&was[end], &now[end], sizeof(RGBQUAD)) != 0) ++end;
      // The skip counts from the end of the last packet. If only entries 10 and 12 differ, the
      // packets are skip 10, count 1 and skip 1, count 1.
      palette.push_back(static_cast<std::uint8_t>(i - from));
      palette.push_back(static_cast<std::uint8_t>(end - i));  // 256 is stored as 0
      for (; i < end; ++i) {
        palette.push_back(now[i].rgbRed);
        palette.push_back(now[i].rgbGreen);
        palette.push_back(now[i].rgbBlue);
      }
      ++packets;
    }
    Set16(palette.data() + 6, packets);
    FinishChunk(palette, kFlicColour256);
  }
  // previous_ moves on only after a successful write, so it matches the last complete frame in the
  // file.
  if (!WriteFrame({palette, DeltaChunk(*previous_, *picture)})) return false;
  *previous_ = *picture;
  return true;
}

// Adds one more frame before it finishes the header. For the reader's jump to the second frame to
// show the right pictures, last must be the first picture again.
bool TFLXWriter::Close(const TDib* last) {
  if (!file_ || !AddFrame(last)) return false;
  const std::int64_t end = file_->Position();
  std::uint8_t h[kFlicHeaderSize] = {};
  Set32(h, static_cast<std::uint32_t>(end - StreamStart));
  Set16(h + 4, kFlcMagic);
  // The closing frame is not counted: Begin, two calls of AddFrame and Close write 4 frames, and
  // the header says 3.
  Set16(h + 6, static_cast<std::uint16_t>(FramesWritten - 1));
  Set16(h + 8, Width);
  Set16(h + 10, Height);
  Set16(h + 12, 8);
  Set16(h + 14, 3);
  Set32(h + 16, Speed);
  Set32(h + 34, kFlicUpdater);
  Set16(h + 38, 1);
  Set16(h + 40, 1);
  Set32(h + 80, FirstFrameOffset);
  Set32(h + 84, SecondFrameOffset);
  if (!PutAt(StreamStart, h, sizeof h)) return false;
  bool ok = true;
  if (ownFile_) {
    // Its own file is cut off at the end of the stream and closed. A borrowed file stays open,
    // positioned behind the stream, so its owner can write on.
    ok = ownFile_->SetLength(end) && ownFile_->Close();
    ownFile_.reset();
  }
  // Without file_ and previous_ AddFrame refuses further pictures.
  file_ = nullptr;
  previous_.reset();
  return ok;
}
