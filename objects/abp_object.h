#pragma once
// The animated-bitmap object (type 10): an ".abp" / ".flx" animation file
// or an animated GIF played on the page without a window of its own. Each
// frame stays for its own delay on the book's timer (kind 6); the loop
// count of the animation says how many passes it plays (-1 endless), and
// its end is told to the book (kind 10) with the last frame left on show.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "book/object_element.h"
#include "book/object_records.h"
#include "media/animated_bitmap.h"

class TABPData : public TData {
 public:
  static constexpr std::int16_t kType = 10;
  static constexpr std::uint32_t kKeepInMemory = 0x2000;
  static constexpr std::uint32_t kDefaults = kLinkedContent | kKeepInMemory;
  static constexpr std::size_t kReservedSize = 16;

  TABPData() { TABPData::InitDefaults(); }
  ~TABPData() override { TABPData::FreeResources(); }

  void InitDefaults() override;
  void FreeResources() override { Picture.reset(); }
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;
  // The editor's still picture: the first frame and the animation's header.
  void LoadPreview();

  std::string FileName;
  std::array<std::uint8_t, kReservedSize> Reserved{};

  // Design mode only.
  std::unique_ptr<TDib> Picture;
  TAnimatedBmpHeader PreviewHeader;
  TAnimatedBmpNodeInfo FirstFrame;
};

class TABPObject : public TObjectElement {
 public:
  static constexpr int kMaxGifFrames = 32000;

  TABPObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TABPObject() override;

  void SetData(TData* data) override;
  void LButtonDblClk(UINT, const TPoint&) override {}
  void Paint(PaintInfo& info) override;
  void MediaCommand(int command, int argument) override;
  std::string MediaFile() const override;
  int GetMediaLength() override { return Frames ? Frames->Header.FrameCount : 0; }
  int GetMediaPosition() override { return FrameIndex; }
  void AnimationTick(const TSysTimeManagerMsg& message) override;
  void SetContent(const std::string& text) override;
  void ChooseContentFile() override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override { return 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;
  bool NeedsParentPaint() override { return Frames && Frames->AnyTransparent(); }

  // (Re)reads the animation file; nothing when it names no file.
  void LoadFrames();
  TABPData* GetABPData() const { return dynamic_cast<TABPData*>(Data); }

  std::unique_ptr<TAnimatedBmpList> Frames;
  std::int32_t FrameIndex = 0;  // shown next
  bool Playing = false;
  bool Paused = false;
  // The background is captured anew at the next whole paint.
  bool NewBackground = true;

 private:
  void LoadGifFrames(const std::string& path);
  void StopTicks();
  void ShowFrameNow();
  std::int32_t generation_ = 0;
};

TData* CreateABPData();
TObjectElement* CreateABPObject(TWindow* parent, const TObjectInfo& info, TData* data);
