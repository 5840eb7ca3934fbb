#pragma once
// FLIC animations (".fli" 0xAF11, ".flc" 0xAF12): TFLX decodes the frames
// one after the other into one 8-bit DIB and draws the current one;
// TFLXWriter writes 256-colour DIBs as a ".flc" stream (a full first frame,
// delta frames, and the ring frame that turns the last picture back into
// the first).
//
// Frame i of the reader is CurrentFrame i; index FrameCount is the ring
// frame, after which decoding goes on with frame 1:
//
//   TFLX flic(path, false);
//   if (flic.Ok) while (flic.NextFrame()) ...;   // 1, 2, ..., count, 1, ...
//
// Every frame, chunk, packet and run is checked against the stream and the
// frame: data that run past their chunk, frame or file are a damaged frame
// (the decode fails with kFlicDamaged and the picture keeps its last good
// state); runs that would leave the picture are dropped and never written.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/dib.h"
#include "platform/file.h"
#include "platform/gdi/dc.h"
#include "platform/geometry.h"

constexpr std::uint16_t kFliMagic = 0xAF11;
constexpr std::uint16_t kFlcMagic = 0xAF12;
constexpr std::uint16_t kFlicFrameMagic = 0xF1FA;
constexpr std::size_t kFlicHeaderSize = 128;
constexpr std::size_t kFlicFrameHeaderSize = 16;
constexpr std::uint32_t kFlicDefaultSpeed = 71;  // ms, for a speed of 0
constexpr std::uint32_t kFlicUpdater = 18515;

// Chunk types.
constexpr std::uint16_t kFlicColour256 = 4;
constexpr std::uint16_t kFlicDeltaFlc = 7;
constexpr std::uint16_t kFlicColour64 = 11;
constexpr std::uint16_t kFlicDeltaFli = 12;
constexpr std::uint16_t kFlicBlack = 13;
constexpr std::uint16_t kFlicByteRun = 15;
constexpr std::uint16_t kFlicCopy = 16;
constexpr std::uint16_t kFlicStamp = 18;

// What the last decode gave.
enum class TFlicResult {
  Ok,
  NoFile,       // not open, or no stream
  BadHeader,    // another magic, no size
  BadFrame,     // the frame header's magic is not 0xF1FA
  Damaged,      // a frame, chunk or packet runs past its end or the file's
  NoMemory,
};

class TFLX {
 public:
  // Without file; nothing to show.
  TFLX();
  // Opens the path read-only; with `memory` the whole file is read first.
  TFLX(std::string_view path, bool memory);
  // The stream starts at the file's position. Without `use` nothing else
  // happens. `closeHandle`: the handle is closed with the reader.
  TFLX(TFile& file, bool use, bool closeHandle, bool memory);
  ~TFLX();
  TFLX(const TFLX&) = delete;
  TFLX& operator=(const TFLX&) = delete;

  bool ReadHeader();
  // Decodes the first frame again.
  bool Rewind();
  // Decodes the next frame (see the top).
  bool NextFrame();

  // The drawing steps; a null context decodes without drawing.
  void ShowFirstFrame(TDC* dc, const TPoint& at);
  void ShowLastFrame(TDC* dc, const TPoint& at);
  // Whether the frame drawn is not yet frame count - 1.
  bool ShowNextFrame(TDC* dc, const TPoint& at);
  // The picture at the point in its own size.
  void Draw(TDC* dc, const TPoint& at) const;

  std::uint32_t Speed = kFlicDefaultSpeed;  // ms a frame
  std::uint16_t FrameCount = 0;
  std::uint16_t CurrentFrame = 0;
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint16_t Magic = 0;
  std::uint32_t FirstFrameOffset = 0;   // from the stream start
  std::uint32_t SecondFrameOffset = 0;
  std::int64_t StreamStart = 0;
  std::unique_ptr<TDib> Frame;  // none before the first frame or after a failure
  bool Ok = false;
  TFlicResult LastResult = TFlicResult::NoFile;

 private:
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
  // The stream from its start to the file's end, read once.
  bool CopyToMemory();
  // Reads and applies the frame at the offset; the offset moves past it.
  TFlicResult DecodeFrameAt(std::uint64_t& offset);
  TFlicResult ApplyChunk(std::uint16_t type, const std::uint8_t* data, std::size_t size);
  bool Fail(TFlicResult result) {
    LastResult = result;
    return false;
  }

  std::unique_ptr<TFile> ownFile_;
  int handle_ = -1;
  bool closeHandle_ = false;
  bool memoryFlag_ = false;
  std::vector<std::uint8_t> memory_;
  bool inMemory_ = false;
  std::uint64_t streamLength_ = 0;  // bytes from the stream start to the file's end
  std::uint64_t nextOffset_ = 0;    // where NextFrame reads
  std::size_t rowStride_ = 0;
};

class TFLXWriter {
 public:
  TFLXWriter() = default;
  ~TFLXWriter();
  TFLXWriter(const TFLXWriter&) = delete;
  TFLXWriter& operator=(const TFLXWriter&) = delete;

  // False without path or picture, or for a picture that is not 8 bits
  // with exactly 256 colour entries; creates or truncates the file.
  bool Create(std::string_view path, std::uint32_t speed, const TDib* first);
  // Over an open file (its handle is shared, not owned) from its position.
  bool Begin(TFile& file, std::uint32_t speed, const TDib* first);
  // A delta frame against the previous picture; the picture must have the
  // first one's size and form.
  bool AddFrame(const TDib* picture);
  // The ring frame (the caller passes the first picture), then the header;
  // a file of its own is cut to the stream's size.
  bool Close(const TDib* last);

  std::uint32_t Speed = kFlicDefaultSpeed;
  std::uint16_t FramesWritten = 0;
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint32_t FirstFrameOffset = 0;
  std::uint32_t SecondFrameOffset = 0;
  std::int64_t StreamStart = 0;

  // The frames' chunks, for tests and tools: a whole-picture BYTE_RUN and
  // FLI_COPY chunk, and the delta chunk (empty when nothing changed).
  static std::vector<std::uint8_t> ByteRunChunk(const TDib& picture);
  static std::vector<std::uint8_t> CopyChunk(const TDib& picture);
  static std::vector<std::uint8_t> DeltaChunk(const TDib& previous, const TDib& picture);

 private:
  static bool Fits(const TDib* picture);
  bool SameForm(const TDib* picture) const;
  bool WriteFrame(const std::vector<std::vector<std::uint8_t>>& chunks);
  bool Put(const void* data, std::size_t count);
  bool PutAt(std::int64_t position, const void* data, std::size_t count);

  std::unique_ptr<TFile> ownFile_;
  TFile* file_ = nullptr;
  std::unique_ptr<TDib> previous_;
};
