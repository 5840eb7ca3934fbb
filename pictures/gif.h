#pragma once
// GIF87a and GIF89a files: the reader (first image, or image after image in
// sequential mode, with the timing and transparency of each) and a GIF89a
// writer. All decoder and writer state belongs to the object.

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/bitmap_base.h"
#include "pictures/picture_stream.h"

constexpr const char* kGifFormatName = "CompuServe Graphics Interchange Format";
constexpr const char* kGifExtensions = "GIF";
constexpr std::int32_t kGifCapability = 119;

// One image's description, as the reader keeps it and the writer takes it.
struct TGifFrameInfo {
  COLORREF TransparentColour = RGB(0, 0, 0);
  std::int32_t ImageWidth = 0;
  std::int32_t ImageHeight = 0;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t RawLeft = 0;
  std::int32_t RawTop = 0;
  std::int32_t Delay = 0;  // milliseconds
  BYTE Interlaced = 0;
  BYTE Transparent = 0;
  BYTE Disposal = 0;
  BYTE UserInput = 0;
  BYTE HasLocalTable = 0;
  std::uint16_t LocalTableEntries = 0;
  std::int32_t TransparentIndex = 0;
};

class TGIF : public TBitmap_Base {
 public:
  static constexpr int kMaxCodes = 4096;

  TGIF();

  int ReadHeader(int file, std::string_view options) override;
  int ReadPalette(int file, RGBQUAD* colourTable) override;
  int ReadData(int file, BYTE* bits) override;
  // No writer through the frame: 0 without writing.
  int Write(int file, HGLOBAL dib) override;

  // The writer, block by block. `dib` is a packed DIB for the colours and
  // pixels; each call is false when it wrote nothing or a write failed.
  bool WriteHeader(int file, std::int32_t width, std::int32_t height, int bits, HGLOBAL dib);
  bool WriteFrameControl(int file, const TGifFrameInfo& frame, HGLOBAL dib);
  bool WriteImage(int file, const TGifFrameInfo& frame, HGLOBAL dib);
  bool WriteComment(int file);
  bool WriteTrailer(int file);
  // Marks the last graphic control block transparent with the index of the
  // colour in the last DIB written; the file position is kept.
  bool PatchTransparency(int file, COLORREF colour);

  std::int32_t GlobalTableBits = 0;
  BYTE LocalTable[768] = {};
  BYTE GlobalTable[768] = {};
  std::int64_t FirstBlockPos = 0;
  std::int32_t FrameWanted = 0;
  std::int32_t HasGlobalTable = 0;
  COLORREF BackgroundColour = RGB(255, 255, 255);
  std::uint16_t LoopCount = 0;
  std::uint16_t GlobalTableEntries = 0;
  COLORREF TransparentColour = RGB(0, 0, 0);
  std::int32_t ImageWidth = 0;
  std::int32_t ImageHeight = 0;
  std::int32_t ImageLeft = 0;
  std::int32_t ImageTop = 0;
  std::int32_t RawLeft = 0;
  std::int32_t RawTop = 0;
  std::int32_t Delay = 0;  // milliseconds
  BYTE Interlaced = 0;
  BYTE Transparent = 0;
  BYTE Disposal = 0;
  BYTE UserInput = 0;
  BYTE HasLocalTable = 0;
  std::uint16_t LocalTableEntries = 0;
  std::int32_t TransparentIndex = 0;
  std::int32_t LoopingBlockWritten = 0;
  std::int32_t FrameCurrent = -1;
  std::int64_t ResumePosition = -1;
  std::int32_t SequentialMode = 0;
  std::string Comment;

 private:
  // Where one decoded index goes: the frame's kept part, or nowhere.
  struct Target {
    std::int32_t width = 0, height = 0;      // as the image descriptor says
    std::int32_t keepWidth = 0, keepHeight = 0;
    const std::int32_t* rowOf = nullptr;     // decoded row to image row
    BYTE* pixels = nullptr;                  // keepWidth × keepHeight
    std::int64_t written = 0;
  };

  int ReadExtension();
  int ReadImage();
  int DecodeLzw(Target& target);
  // The colours of a DIB, for the writer.
  void RememberColours(const BYTE* dib);
  int ColourIndex(COLORREF colour) const;
  bool Put(int file, const void* data, std::size_t count);
  void PutCode(std::string& out, int code, int size);
  void FlushCodes(std::string& out, bool all);
  std::string EncodeLzw(const std::vector<BYTE>& indices, int minimumCodeSize);

  TPictureStream stream_;
  std::int64_t end_ = -1;
  BYTE* bits_ = nullptr;

  // Decoder tables: prefix codes, suffix bytes and the string stack.
  std::vector<std::uint32_t> prefix_;
  std::vector<BYTE> suffix_;
  std::vector<BYTE> stack_;

  // Writer state.
  std::vector<std::uint16_t> children_;  // 12 child codes per code
  std::vector<COLORREF> dibColours_;
  std::int64_t graphicControlPos_ = -1;
  std::uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  std::string block_;
};
