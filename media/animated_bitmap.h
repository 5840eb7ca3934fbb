#pragma once
// Animated bitmaps: a sequence of frame pictures with a delay each, drawn at
// one place of a page over a captured copy of what lies beneath.
//
// File (".abp" / ".flx"), little-endian: a 30-byte header, then
//   "ABP": per frame a frame record and a DIB block (a 32-bit length that
//          counts itself, then a bitmap file), or
//   "FLX": all frame records, then a FLIC stream whose first frames are
//          the pictures.
// A frame record names its picture's size and offset inside the animation
// area; records that leave the area, DIB blocks that leave the file and
// files that end inside a record are damaged: the list stays empty and
// tells so (Damaged).
//
// TAnimatedBmpList holds the frames for the animated-bitmap page object,
// which steps them; "ABP" pictures stay in memory through the frame cache,
// which reads dropped ones back from their DIB blocks. A ".gif" path gives
// an empty list that the object fills frame by frame through NewNode.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "media/flic.h"
#include "media/frame_cache.h"
#include "platform/dib.h"
#include "platform/file.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/geometry.h"
#include "platform/window/window.h"

constexpr std::size_t kAnimatedBmpHeaderSize = 30;
constexpr std::size_t kFrameNameFieldSize = 32;  // versions 0 and 1
constexpr std::size_t kFrameRecordReserved = 7;

struct TAnimatedBmpHeader {
  std::array<char, 4> Magic{};  // "ABP" or "FLX", then 0
  std::uint8_t Version = 2;
  std::uint8_t Reserved1 = 0;
  std::int32_t LoopCount = -1;  // -1: endless
  std::uint16_t FrameCount = 0;
  std::uint8_t GlobalPalette = 0;
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::int32_t ColourCount = 0;
  std::uint8_t FlicFlag = 0;
  std::int32_t Reserved2 = 0;
  COLORREF Background = RGB(255, 255, 255);

  void Decode(const std::uint8_t* bytes);
  void Encode(std::uint8_t* bytes) const;
  // "ABP" with FLIC flag 0, or "FLX" with FLIC flag 1.
  bool IsValid() const;
  bool IsFlx() const;
};

struct TAnimatedBmpNodeInfo {
  COLORREF TransparentColour = RGB(0, 0, 0);
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Delay = 50;  // ms
  std::uint8_t Interlaced = 0;
  std::uint8_t Transparent = 1;
  std::uint8_t Disposal = 3;
  std::uint8_t UserInput = 0;
  std::uint8_t LocalPalette = 1;
  std::int32_t ColourCount = 0;
  std::string Name;
  std::int64_t BlockOffset = 0;  // "ABP": where its DIB block starts; not stored
};

// Version 2 or more: the name as a stored string; before: a 32-byte field.
bool ReadFrameRecord(TAnimatedBmpNodeInfo& record, TFile& file, int version);
// Always the stored string.
bool WriteFrameRecord(const TAnimatedBmpNodeInfo& record, TFile& file);
// The block's picture; none with `skip`, and none (the file at the block's
// end) when the picture does not end exactly there. `length` gets the
// block's length (0 when it cannot be read). The caller owns the block.
HGLOBAL ReadDibBlock(TFile& file, std::uint32_t& length, bool skip);
bool WriteDibBlock(TFile& file, const TDib* picture);

// The first frame's picture of an animated-bitmap file (none when the file
// is not one, has no frames or its first picture is damaged).
std::unique_ptr<TDib> LoadAbpFirstFrame(std::string_view path, TAnimatedBmpHeader& header,
                                        TAnimatedBmpNodeInfo& record);
std::unique_ptr<TDib> LoadAbpFirstFrameFromFile(TFile& file, TAnimatedBmpHeader& header, TAnimatedBmpNodeInfo& record);

class TAnimatedBmpList;

class TAnimatedBmpNode {
 public:
  virtual ~TAnimatedBmpNode() = default;
  // At its own position / at a given one; nothing without picture or
  // captured background.
  void Draw(TDC& dc) const { DrawAt(dc, Position); }
  void DrawAt(TDC& dc, const TPoint& at) const;
  void MarkLoaded() {
    if (Picture) Loaded = 1;
  }

  std::unique_ptr<TBitmap>* Background = nullptr;  // the list's slot
  TWindow* Owner = nullptr;
  TPoint Position;
  std::unique_ptr<TDib> Picture;  // none while not in memory
  std::uint8_t Loaded = 0;
  TAnimatedBmpNodeInfo Info;
  std::uint32_t MemorySize = 0;  // of the picture when read at load
  TSize Area;
};

// The frame cache of an animated bitmap: an item is a node, read back from
// its DIB block.
class TABPCacheInterface : public TCacheInterface {
 public:
  TABPCacheInterface(TAnimatedBmpList& list, TFile* source);
  ~TABPCacheInterface() override;
  bool ReleaseItem(void* item, int index, bool final) override;
  bool CreateItem(void*, TCacheInfo&, int) override { return false; }
  bool LoadItem(TFile& file, void* item, TCacheInfo& info, bool readOnly) override;
  bool SaveItem(TFile&, void*) override { return false; }

  TAnimatedBmpList& List;
};

// Outside frames for the list (records and pictures by index; the pictures
// stay the provider's).
class TAnimatedBmpFrameProvider {
 public:
  virtual ~TAnimatedBmpFrameProvider() = default;
  virtual int FrameCount() const = 0;
  virtual const TAnimatedBmpNodeInfo* FrameInfo(int index) const = 0;
  virtual TDib* FramePicture(int index) = 0;
};

class TAnimatedBmpList {
 public:
  // The page object's form: reads ".abp" / ".flx" files; a ".gif" path
  // gives an empty list with a cache, anything else an empty one without.
  TAnimatedBmpList(TWindow* owner, std::string_view path, const TPoint& position, bool memory);
  // Over a file open at the header: always a cache, then the frames.
  TAnimatedBmpList(TWindow* owner, std::unique_ptr<TFile> file, const TPoint& position, bool memory);
  TAnimatedBmpList(TWindow* owner, const TPoint& position, const TAnimatedBmpHeader& header,
                   TAnimatedBmpFrameProvider* provider);
  virtual ~TAnimatedBmpList();
  TAnimatedBmpList(const TAnimatedBmpList&) = delete;
  TAnimatedBmpList& operator=(const TAnimatedBmpList&) = delete;

  bool ReadHeader(TFile& file);
  bool ReadFrames(TFile& file, bool memory);

  TAnimatedBmpNode* NewNode(std::unique_ptr<TDib> picture, const TAnimatedBmpNodeInfo& record);
  int Count() const { return static_cast<int>(Nodes.size()); }
  const TAnimatedBmpNodeInfo* GetFrameInfo(int n) const;
  TDib* GetFrameDib(int n);
  std::unique_ptr<TDib> FrameDibFromFlic(int n);

  // The background at the position in the context's logical units; none:
  // the owner's client context.
  void GrabBackground(TDC* dc, bool force);
  // Shows frame n in the owner window: at once where the window can draw
  // outside its paint, else by repainting the frame's place.
  void PaintFrame(int n);
  // Frame n at the rectangle's left and top.
  void DrawFrame(TDC& dc, int n, const TRect& rect);
  void DrawFrameOn(TDC& dc, int n);
  void DrawFirstFrameOn(TDC& dc) { DrawFrameOn(dc, 0); }
  // Whether any frame is drawn transparent.
  bool AnyTransparent() const;
  void SetPosition(const TPoint& position);

  std::unique_ptr<TABPCacheInterface> Cache;
  std::unique_ptr<TFile> File;
  TAnimatedBmpHeader Header;
  std::vector<std::unique_ptr<TAnimatedBmpNode>> Nodes;
  TAnimatedBmpFrameProvider* Provider = nullptr;
  TRect Area;
  std::unique_ptr<TBitmap> Background;
  TWindow* Owner = nullptr;
  TPoint Position;
  std::int32_t PassesDone = 0;
  std::uint8_t BackgroundCaptured = 0;
  std::unique_ptr<TFLX> Flic;
  std::uint8_t LoadResult = 0;
  // The header was valid and the frames were not: the file is damaged.
  std::uint8_t Damaged = 0;
  // The frame PaintFrame showed last, -1 before.
  int ShownFrame = -1;

 private:
  void FreeAll();
  // Makes frame n current; false outside the frames.
  bool MakeCurrent(int n);
};
