#pragma once
// The stored field encodings every binary file of the system is built from,
// written by one writer and read by one reader over any byte target: a
// TFile, a low-level handle, a TMemStream or a buffered stream.
//
// All values are little-endian. Strings carry a 16-bit length (a longer
// text stores 65535 and its first 65535 bytes), long strings a 32-bit one;
// both store the text up to its first zero byte and read back the bytes up
// to the first zero among them. The font record has 82 bytes; a DIB record
// is a 14-byte bitmap file header whose size field holds the DIB size + 40,
// then the packed DIB.
//
// The reader never reads past the end of its data and never allocates more
// than the remaining bytes can fill: a field that does not fit fails and
// leaves its output unchanged. A failure is sticky until the reader is moved
// with SeekTo (a format skips a damaged record to its stored end that way).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/choose_font.h"
#include "platform/dib.h"
#include "platform/geometry.h"
#include "platform/global_memory.h"

class TFile;
class TMemStream;

// Where the writer puts bytes.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  // True when every byte was taken.
  virtual bool Put(const void* data, std::size_t count) = 0;
  virtual std::int64_t Position() const { return -1; }
  virtual bool Seek(std::int64_t) { return false; }
};

// Where the reader takes bytes from.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Called only for counts within Remaining(); true when all were read.
  virtual bool Get(void* data, std::size_t count) = 0;
  // Bytes after the position; UINT64_MAX when the source cannot tell.
  virtual std::uint64_t Remaining() const = 0;
  virtual std::int64_t Position() const { return -1; }
  virtual bool Seek(std::int64_t) { return false; }
};

// A low-level file handle at its current position (TFile, or the handle of
// the long-string calls).
class THandleBytes : public TByteSink, public TByteSource {
 public:
  explicit THandleBytes(int handle) : handle_(handle) {}
  bool Put(const void* data, std::size_t count) override;
  bool Get(void* data, std::size_t count) override;
  std::uint64_t Remaining() const override;
  std::int64_t Position() const override;
  bool Seek(std::int64_t position) override;

 private:
  int handle_;
};

// Reads a low-level file handle through a block buffer, for a run of
// reads (a page of a book) that would otherwise cost system calls for each
// field. It starts at the handle's position and keeps its own; the handle's
// position is set to it again by SyncPosition and on destruction. The file
// length and the buffered bytes are taken as they were: while the source
// lives nothing may write the file, or Refresh must be called after.
class TBufferedHandleBytes : public TByteSource {
 public:
  static constexpr std::size_t kDefaultBlock = 65536;

  explicit TBufferedHandleBytes(int handle, std::size_t blockSize = kDefaultBlock);
  ~TBufferedHandleBytes() override;
  TBufferedHandleBytes(const TBufferedHandleBytes&) = delete;
  TBufferedHandleBytes& operator=(const TBufferedHandleBytes&) = delete;

  bool Get(void* data, std::size_t count) override;
  std::uint64_t Remaining() const override;
  std::int64_t Position() const override { return position_; }
  bool Seek(std::int64_t position) override;

  // The file length when the source started or was refreshed; -1 when the
  // handle could not tell.
  std::int64_t Length() const { return length_; }
  // Drops the buffer and takes the file length again.
  void Refresh();
  bool SyncPosition();

 private:
  int handle_;
  std::size_t blockSize_;
  std::int64_t position_ = -1;
  std::int64_t length_ = -1;
  std::vector<std::uint8_t> block_;
  std::int64_t blockStart_ = 0;  // file offset of block_[0]
};

class TMemStreamBytes : public TByteSink, public TByteSource {
 public:
  explicit TMemStreamBytes(TMemStream& stream) : stream_(stream) {}
  bool Put(const void* data, std::size_t count) override;
  bool Get(void* data, std::size_t count) override;
  std::uint64_t Remaining() const override;
  std::int64_t Position() const override;
  bool Seek(std::int64_t position) override;

 private:
  TMemStream& stream_;
};

// The runtime library's buffered stream, through its block write and read.
class TStdioBytes : public TByteSink, public TByteSource {
 public:
  explicit TStdioBytes(std::FILE* stream) : stream_(stream) {}
  bool Put(const void* data, std::size_t count) override;
  bool Get(void* data, std::size_t count) override;
  std::uint64_t Remaining() const override;
  std::int64_t Position() const override;
  bool Seek(std::int64_t position) override;

 private:
  std::FILE* stream_;
};

constexpr std::size_t kStoredStringMax = 65535;
constexpr std::size_t kFontRecordSize = 82;
constexpr std::size_t kDibHeaderSize = 14;
// The DIB record's size field counts the packed DIB plus this.
constexpr std::uint32_t kDibSizeBias = 40;

class TFieldWriter {
 public:
  explicit TFieldWriter(TByteSink& sink) : sink_(&sink) {}
  explicit TFieldWriter(TFile& file);
  explicit TFieldWriter(TMemStream& stream);

  bool Bytes(const void* data, std::size_t count);
  bool UInt8(std::uint8_t value);
  bool UInt16(std::uint16_t value);
  bool Int16(std::int16_t value) { return UInt16(static_cast<std::uint16_t>(value)); }
  bool UInt32(std::uint32_t value);
  bool Int32(std::int32_t value) { return UInt32(static_cast<std::uint32_t>(value)); }
  // 8 bytes, IEEE double, little-endian.
  bool Double(double value);
  bool Rect(const TRect& r);
  bool Point(const TPoint& p);
  bool Size(const TSize& s);
  bool String(std::string_view text);
  bool LongString(std::string_view text);
  bool FontData(const TChooseFontDialog::TData& font);
  // False, writing nothing, when there is no DIB.
  bool Dib(const TDib* dib);

  bool Ok() const { return ok_; }
  std::int64_t Position() const { return sink_->Position(); }
  // Moves to a position (to patch a record length); clears a failure.
  bool SeekTo(std::int64_t position);

 private:
  std::unique_ptr<TByteSink> owned_;
  TByteSink* sink_;
  bool ok_ = true;
};

class TFieldReader {
 public:
  explicit TFieldReader(TByteSource& source) : source_(&source) {}
  explicit TFieldReader(TFile& file);
  explicit TFieldReader(TMemStream& stream);

  bool Bytes(void* data, std::size_t count);
  bool UInt8(std::uint8_t& value);
  bool UInt16(std::uint16_t& value);
  bool Int16(std::int16_t& value);
  bool UInt32(std::uint32_t& value);
  bool Int32(std::int32_t& value);
  bool Double(double& value);
  bool Rect(TRect& r);
  bool Point(TPoint& p);
  bool Size(TSize& s);
  bool String(std::string& text);
  bool LongString(std::string& text);
  // Clears the record's error code, device context and style pointer.
  bool FontData(TChooseFontDialog::TData& font);
  // A new movable block with the packed DIB; 0 when the header is not "BM"
  // (its 14 bytes are consumed) or the record is damaged (size field below a
  // DIB header, or more bytes than are left).
  HGLOBAL Dib();

  bool Ok() const { return ok_; }
  std::uint64_t Remaining() const { return source_->Remaining(); }
  std::int64_t Position() const { return source_->Position(); }
  // Moves to a position (a record's stored end); clears a failure.
  bool SeekTo(std::int64_t position);

 private:
  bool Fail() { return ok_ = false; }

  std::unique_ptr<TByteSource> owned_;
  TByteSource* source_;
  bool ok_ = true;
};
