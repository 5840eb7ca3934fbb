#include "base/field_io.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "base/mem_stream.h"
#include "platform/file.h"

namespace {

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(Get32(p)); }

// The text a stored string holds: up to its first zero byte.
std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// Colour-table entries the DIB record's bits offset counts: by bit count only.
std::int32_t HeaderColorCount(WORD bitCount) {
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24:
    case 32: return 0;
    default: return -1;
  }
}

}  // namespace

// --- targets ---------------------------------------------------------------

bool THandleBytes::Put(const void* data, std::size_t count) {
  return platform::FileWrite(handle_, data, count) == static_cast<long>(count);
}
bool THandleBytes::Get(void* data, std::size_t count) {
  return platform::FileRead(handle_, data, count) == static_cast<long>(count);
}
std::uint64_t THandleBytes::Remaining() const {
  const std::int64_t pos = platform::FileSeek(handle_, 0, platform::kSeekCurrent);
  const std::int64_t len = platform::FileLength(handle_);
  return (pos < 0 || len < 0 || len < pos) ? 0 : static_cast<std::uint64_t>(len - pos);
}
std::int64_t THandleBytes::Position() const { return platform::FileSeek(handle_, 0, platform::kSeekCurrent); }
bool THandleBytes::Seek(std::int64_t position) {
  return position >= 0 && platform::FileSeek(handle_, position, platform::kSeekBegin) == position;
}

TBufferedHandleBytes::TBufferedHandleBytes(int handle, std::size_t blockSize)
    : handle_(handle), blockSize_(blockSize ? blockSize : kDefaultBlock) {
  position_ = platform::FileSeek(handle_, 0, platform::kSeekCurrent);
  Refresh();
}

TBufferedHandleBytes::~TBufferedHandleBytes() { SyncPosition(); }

void TBufferedHandleBytes::Refresh() {
  block_.clear();
  blockStart_ = 0;
  length_ = platform::FileLength(handle_);
}

bool TBufferedHandleBytes::SyncPosition() {
  return position_ >= 0 && platform::FileSeek(handle_, position_, platform::kSeekBegin) == position_;
}

std::uint64_t TBufferedHandleBytes::Remaining() const {
  return (position_ < 0 || length_ < 0 || length_ < position_) ? 0 : static_cast<std::uint64_t>(length_ - position_);
}

bool TBufferedHandleBytes::Seek(std::int64_t position) {
  if (position < 0) return false;
  position_ = position;
  return true;
}

bool TBufferedHandleBytes::Get(void* data, std::size_t count) {
  if (position_ < 0) return false;
  auto* out = static_cast<std::uint8_t*>(data);
  // The part that lies in the buffer already.
  if (position_ >= blockStart_ && position_ < blockStart_ + static_cast<std::int64_t>(block_.size())) {
    const std::size_t at = static_cast<std::size_t>(position_ - blockStart_);
    const std::size_t n = std::min(count, block_.size() - at);
    std::memcpy(out, block_.data() + at, n);
    out += n;
    count -= n;
    position_ += static_cast<std::int64_t>(n);
  }
  if (count == 0) return true;
  if (count >= blockSize_) {
    const long got = platform::FileReadAt(handle_, out, count, position_);
    if (got != static_cast<long>(count)) return false;
    position_ += got;
    return true;
  }
  block_.resize(blockSize_);
  const long got = platform::FileReadAt(handle_, block_.data(), blockSize_, position_);
  block_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  blockStart_ = position_;
  if (block_.size() < count) return false;
  std::memcpy(out, block_.data(), count);
  position_ += static_cast<std::int64_t>(count);
  return true;
}

bool TMemStreamBytes::Put(const void* data, std::size_t count) {
  return stream_.Write(data, static_cast<long>(count)) == static_cast<long>(count);
}
bool TMemStreamBytes::Get(void* data, std::size_t count) {
  return stream_.Read(data, static_cast<long>(count)) == static_cast<long>(count);
}
std::uint64_t TMemStreamBytes::Remaining() const {
  return stream_.Size() > stream_.Position() ? stream_.Size() - stream_.Position() : 0;
}
std::int64_t TMemStreamBytes::Position() const { return static_cast<std::int64_t>(stream_.Position()); }
bool TMemStreamBytes::Seek(std::int64_t position) {
  return position >= 0 && stream_.Seek(static_cast<std::size_t>(position));
}

bool TStdioBytes::Put(const void* data, std::size_t count) {
  return stream_ && std::fwrite(data, 1, count, stream_) == count;
}
bool TStdioBytes::Get(void* data, std::size_t count) {
  return stream_ && std::fread(data, 1, count, stream_) == count;
}
std::uint64_t TStdioBytes::Remaining() const {
  if (!stream_) return 0;
  const long pos = std::ftell(stream_);
  if (pos < 0 || std::fseek(stream_, 0, SEEK_END) != 0) return std::numeric_limits<std::uint64_t>::max();
  const long end = std::ftell(stream_);
  std::fseek(stream_, pos, SEEK_SET);
  return end > pos ? static_cast<std::uint64_t>(end - pos) : 0;
}
std::int64_t TStdioBytes::Position() const { return stream_ ? std::ftell(stream_) : -1; }
bool TStdioBytes::Seek(std::int64_t position) {
  return stream_ && position >= 0 && std::fseek(stream_, static_cast<long>(position), SEEK_SET) == 0;
}

// --- writer ----------------------------------------------------------------

TFieldWriter::TFieldWriter(TFile& file)
    : owned_(std::make_unique<THandleBytes>(file.GetHandle())), sink_(owned_.get()) {}
TFieldWriter::TFieldWriter(TMemStream& stream)
    : owned_(std::make_unique<TMemStreamBytes>(stream)), sink_(owned_.get()) {}

bool TFieldWriter::Bytes(const void* data, std::size_t count) {
  if (!ok_) return false;
  if (count && !sink_->Put(data, count)) ok_ = false;
  return ok_;
}

bool TFieldWriter::UInt8(std::uint8_t value) { return Bytes(&value, 1); }

bool TFieldWriter::UInt16(std::uint16_t value) {
  std::uint8_t b[2];
  Put16(b, value);
  return Bytes(b, sizeof b);
}

bool TFieldWriter::UInt32(std::uint32_t value) {
  std::uint8_t b[4];
  Put32(b, value);
  return Bytes(b, sizeof b);
}

bool TFieldWriter::Double(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return UInt32(static_cast<std::uint32_t>(bits)) && UInt32(static_cast<std::uint32_t>(bits >> 32));
}

bool TFieldWriter::Rect(const TRect& r) {
  std::uint8_t b[16];
  Put32(b, static_cast<std::uint32_t>(r.left));
  Put32(b + 4, static_cast<std::uint32_t>(r.top));
  Put32(b + 8, static_cast<std::uint32_t>(r.right));
  Put32(b + 12, static_cast<std::uint32_t>(r.bottom));
  return Bytes(b, sizeof b);
}

bool TFieldWriter::Point(const TPoint& p) {
  std::uint8_t b[8];
  Put32(b, static_cast<std::uint32_t>(p.x));
  Put32(b + 4, static_cast<std::uint32_t>(p.y));
  return Bytes(b, sizeof b);
}

bool TFieldWriter::Size(const TSize& s) {
  std::uint8_t b[8];
  Put32(b, static_cast<std::uint32_t>(s.cx));
  Put32(b + 4, static_cast<std::uint32_t>(s.cy));
  return Bytes(b, sizeof b);
}

bool TFieldWriter::String(std::string_view text) {
  text = UpToZero(text);
  if (text.size() > kStoredStringMax) text = text.substr(0, kStoredStringMax);
  return UInt16(static_cast<std::uint16_t>(text.size())) && Bytes(text.data(), text.size());
}

bool TFieldWriter::LongString(std::string_view text) {
  text = UpToZero(text);
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) return ok_ = false;
  return UInt32(static_cast<std::uint32_t>(text.size())) && Bytes(text.data(), text.size());
}

bool TFieldWriter::FontData(const TChooseFontDialog::TData& f) {
  std::uint8_t b[kFontRecordSize] = {};
  const LOGFONT& lf = f.LogFont;
  Put32(b, f.Flags);
  Put32(b + 4, static_cast<std::uint32_t>(lf.lfHeight));
  Put32(b + 8, static_cast<std::uint32_t>(lf.lfWidth));
  Put32(b + 12, static_cast<std::uint32_t>(lf.lfEscapement));
  Put32(b + 16, static_cast<std::uint32_t>(lf.lfOrientation));
  Put32(b + 20, static_cast<std::uint32_t>(lf.lfWeight));
  b[24] = lf.lfItalic;
  b[25] = lf.lfUnderline;
  b[26] = lf.lfStrikeOut;
  b[27] = lf.lfCharSet;
  b[28] = lf.lfOutPrecision;
  b[29] = lf.lfClipPrecision;
  b[30] = lf.lfQuality;
  b[31] = lf.lfPitchAndFamily;
  std::memcpy(b + 32, lf.lfFaceName, LF_FACESIZE);
  Put32(b + 64, static_cast<std::uint32_t>(f.PointSize));
  Put32(b + 68, f.Color);
  Put16(b + 72, f.FontType);
  Put32(b + 74, static_cast<std::uint32_t>(f.SizeMin));
  Put32(b + 78, static_cast<std::uint32_t>(f.SizeMax));
  return Bytes(b, sizeof b);
}

bool TFieldWriter::Dib(const TDib* dib) {
  if (!dib || !dib->IsOK()) return false;
  const std::size_t size = dib->SizeDib();
  std::uint8_t h[kDibHeaderSize];
  Put16(h, kBitmapFileType);
  Put32(h + 2, static_cast<std::uint32_t>(size + kDibSizeBias));
  Put16(h + 6, 0);
  Put16(h + 8, 0);
  Put32(h + 10, static_cast<std::uint32_t>(54 + 4 * HeaderColorCount(dib->BitsPixel())));
  return Bytes(h, sizeof h) && Bytes(GlobalLock(dib->Handle()), size);
}

bool TFieldWriter::SeekTo(std::int64_t position) {
  ok_ = sink_->Seek(position);
  return ok_;
}

// --- reader ----------------------------------------------------------------

TFieldReader::TFieldReader(TFile& file)
    : owned_(std::make_unique<THandleBytes>(file.GetHandle())), source_(owned_.get()) {}
TFieldReader::TFieldReader(TMemStream& stream)
    : owned_(std::make_unique<TMemStreamBytes>(stream)), source_(owned_.get()) {}

bool TFieldReader::Bytes(void* data, std::size_t count) {
  if (!ok_) return false;
  if (count == 0) return true;
  if (source_->Remaining() < count || !source_->Get(data, count)) return Fail();
  return true;
}

bool TFieldReader::UInt8(std::uint8_t& value) { return Bytes(&value, 1); }

bool TFieldReader::UInt16(std::uint16_t& value) {
  std::uint8_t b[2];
  if (!Bytes(b, sizeof b)) return false;
  value = Get16(b);
  return true;
}

bool TFieldReader::Int16(std::int16_t& value) {
  std::uint16_t v;
  if (!UInt16(v)) return false;
  value = static_cast<std::int16_t>(v);
  return true;
}

bool TFieldReader::UInt32(std::uint32_t& value) {
  std::uint8_t b[4];
  if (!Bytes(b, sizeof b)) return false;
  value = Get32(b);
  return true;
}

bool TFieldReader::Int32(std::int32_t& value) {
  std::uint32_t v;
  if (!UInt32(v)) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool TFieldReader::Double(double& value) {
  std::uint8_t b[8];
  if (!Bytes(b, sizeof b)) return false;
  const std::uint64_t bits = Get32(b) | (static_cast<std::uint64_t>(Get32(b + 4)) << 32);
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool TFieldReader::Rect(TRect& r) {
  std::uint8_t b[16];
  if (!Bytes(b, sizeof b)) return false;
  r = TRect(GetI32(b), GetI32(b + 4), GetI32(b + 8), GetI32(b + 12));
  return true;
}

bool TFieldReader::Point(TPoint& p) {
  std::uint8_t b[8];
  if (!Bytes(b, sizeof b)) return false;
  p = TPoint(GetI32(b), GetI32(b + 4));
  return true;
}

bool TFieldReader::Size(TSize& s) {
  std::uint8_t b[8];
  if (!Bytes(b, sizeof b)) return false;
  s = TSize(GetI32(b), GetI32(b + 4));
  return true;
}

bool TFieldReader::String(std::string& text) {
  std::uint16_t n;
  if (!UInt16(n)) return false;
  std::string bytes(n, '\0');
  if (!Bytes(bytes.data(), n)) return false;
  text = UpToZero(bytes);
  return true;
}

bool TFieldReader::LongString(std::string& text) {
  std::uint32_t n;
  if (!UInt32(n)) return false;
  if (n > source_->Remaining()) return Fail();  // checked before the allocation
  std::string bytes(n, '\0');
  if (!Bytes(bytes.data(), n)) return false;
  text = UpToZero(bytes);
  return true;
}

bool TFieldReader::FontData(TChooseFontDialog::TData& font) {
  std::uint8_t b[kFontRecordSize];
  if (!Bytes(b, sizeof b)) return false;
  TChooseFontDialog::TData f;
  LOGFONT& lf = f.LogFont;
  f.Flags = Get32(b);
  lf.lfHeight = GetI32(b + 4);
  lf.lfWidth = GetI32(b + 8);
  lf.lfEscapement = GetI32(b + 12);
  lf.lfOrientation = GetI32(b + 16);
  lf.lfWeight = GetI32(b + 20);
  lf.lfItalic = b[24];
  lf.lfUnderline = b[25];
  lf.lfStrikeOut = b[26];
  lf.lfCharSet = b[27];
  lf.lfOutPrecision = b[28];
  lf.lfClipPrecision = b[29];
  lf.lfQuality = b[30];
  lf.lfPitchAndFamily = b[31];
  std::memcpy(lf.lfFaceName, b + 32, LF_FACESIZE);
  f.PointSize = GetI32(b + 64);
  f.Color = Get32(b + 68);
  f.FontType = Get16(b + 72);
  f.SizeMin = GetI32(b + 74);
  f.SizeMax = GetI32(b + 78);
  // Error, DC and Style are not stored: they come back as 0.
  font = f;
  return true;
}

HGLOBAL TFieldReader::Dib() {
  std::uint8_t h[kDibHeaderSize];
  if (!Bytes(h, sizeof h)) return nullptr;
  if (Get16(h) != kBitmapFileType) return nullptr;
  const std::uint32_t sizeField = Get32(h + 2);
  if (sizeField < kDibSizeBias + sizeof(BITMAPINFOHEADER) || sizeField - kDibSizeBias > source_->Remaining()) {
    Fail();
    return nullptr;
  }
  const std::size_t size = sizeField - kDibSizeBias;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  void* bytes = GlobalLock(block);
  if (!bytes || !Bytes(bytes, size)) {
    GlobalFree(block);
    return nullptr;
  }
  GlobalUnlock(block);
  return block;
}

bool TFieldReader::SeekTo(std::int64_t position) {
  ok_ = source_->Seek(position);
  return ok_;
}
