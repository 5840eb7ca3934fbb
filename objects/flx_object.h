#pragma once
// The FLIC animation object (type 3): a ".fli" / ".flc" file played on the
// page without a window of its own. The start draws the first frame at
// once; each tick (kind 9, at the animation's speed) draws the next one;
// after the last frame the animation starts again with looping set, or
// ends and tells the book (kind 10). A hidden object halts its animation.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "book/object_element.h"
#include "book/object_records.h"
#include "media/flic.h"

class TFLXData : public TData {
 public:
  static constexpr std::int16_t kType = 3;
  static constexpr std::int16_t kLoop = 0x4;
  static constexpr std::int16_t kLoadIntoMemory = 0x20;
  static constexpr std::size_t kReservedSize = 16;

  TFLXData() { TFLXData::InitDefaults(); }

  void InitDefaults() override;
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;

  std::int16_t ReservedWord = 0;
  std::int16_t FlicOptions = 0;
  std::string FileName;
  std::array<std::uint8_t, kReservedSize> Reserved{};
};

class TFLXObject : public TObjectElement {
 public:
  TFLXObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TFLXObject() override;

  void SetData(TData* data) override;
  void AssignData(const TData& data) override;
  void LButtonDblClk(UINT, const TPoint&) override {}
  void Paint(PaintInfo& info) override;
  void MediaCommand(int command, int argument) override;
  std::string MediaFile() const override;
  int GetMediaLength() override { return Reader ? Reader->FrameCount : 0; }
  int GetMediaPosition() override { return Reader ? Reader->CurrentFrame : 0; }
  void AnimationTick(const TSysTimeManagerMsg& message) override;
  void SetContent(const std::string& text) override;
  void ChooseContentFile() override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override { return 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;

  // A new reader for the record's file; whether there is one.
  bool LoadFlic();
  TFLXData* GetFLXData() const { return dynamic_cast<TFLXData*>(Data); }

  std::unique_ptr<TFLX> Reader;
  bool Playing = false;
  bool Paused = false;

 private:
  // Runs the reader's step with a context on the page (or none, the
  // object's place then painted anew).
  void OnPage(const std::function<void(TDC*, const TPoint&)>& step);
  void StopTicks() { ++generation_; }
  // The end of play after a frame that did not decode.
  bool EndIfDamaged();
  std::int32_t generation_ = 0;
};

TData* CreateFLXData();
TObjectElement* CreateFLXObject(TWindow* parent, const TObjectInfo& info, TData* data);
