#pragma once
// The DirectShow page object (type 17): a clip on the page played by the
// media window, whose window is the object's own. A clip that ends without
// repeating posts the media-ended timer message, which lets a chain that
// waits for it go on.

#include <array>
#include <cstdint>
#include <string>

#include "book/object_element.h"
#include "book/object_records.h"
#include "media/mm_interface.h"

class TDXShowData : public TData {
 public:
  static constexpr std::int16_t kType = 17;
  static constexpr std::uint32_t kRepeat = 0x1;
  static constexpr std::uint32_t kVideoWindow = 0x2;
  static constexpr std::uint32_t kControllerBar = 0x8;
  static constexpr std::uint32_t kRewindAtEnd = 0x10;
  static constexpr std::uint32_t kRangeStored = 0x40;
  static constexpr std::uint32_t kSetVolume = 0x80;
  static constexpr std::uint32_t kVolumeStored = 0x100;
  static constexpr std::uint32_t kDefaultDXFlags = 0x1000 | 0x2000 | 0x8 | 0x2;
  static constexpr std::size_t kReservedSize = 16;

  TDXShowData() { TDXShowData::InitDefaults(); }
  void InitDefaults() override;
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;

  std::string FileName;
  double StartPosition = 0.0;
  double EndPosition = -1.0;
  std::int32_t Volume = 0;
  std::array<std::uint8_t, kReservedSize> Reserved{};
};

class TDXShowObject : public TObjectElement, public TMMInterFace {
 public:
  TDXShowObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TDXShowObject() override;

  HWND GetHandle() override { return TWindow::GetHandle(); }
  HWND GetInnerHandle() override { return GetPlayerWindow(); }
  void SetData(TData* data) override;
  void LButtonDblClk(UINT, const TPoint&) override {}
  void Paint(PaintInfo& info) override;
  using TMMInterFace::Paint;
  void MediaCommand(int command, int argument) override;
  std::string MediaFile() const override;
  int GetMediaLength() override { return GetDuration(); }
  int GetMediaPosition() override { return GetPosition(); }
  void SetContent(const std::string& file) override;
  void ChooseContentFile() override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override { return 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;
  void UpdatePlacement() override;

  bool GetOrigin(TPoint* out) override;
  TRect* GetPlacementRect() override { return &Info.Placement.Rect; }
  std::int32_t OnEndOfPlay(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  TDXShowData* GetDXShowData() const { return dynamic_cast<TDXShowData*>(Data); }
  // The object manager treats a clip with an audio extension as a sound.
  bool IsAudioFileName() const;

 private:
  bool constructed_ = false;
};

TData* CreateDXShowData();
TObjectElement* CreateDXShowObject(TWindow* parent, const TObjectInfo& info, TData* data);
