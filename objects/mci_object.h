#pragma once
// The media objects that play through an MCI device: video (type 2),
// sound (type 4) and CD audio (type 5). Each owns a child window of the
// page window, which shows the video and receives the device's
// notifications, and at most one device, made anew whenever its medium is
// opened. A medium that stops without repeating (ended, stopped, paused,
// superseded or failed) posts the media-ended timer message, which lets a
// chain that waits for it go on.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "book/object_element.h"
#include "book/object_records.h"
#include "media/mci.h"
#include "platform/dib.h"
#include "platform/window/window.h"

class TMCIData : public TData {
 public:
  static constexpr std::int16_t kVideoType = 2;
  static constexpr std::int16_t kSoundType = 4;
  static constexpr std::int16_t kCDAudioType = 5;
  static constexpr std::int16_t kCDMedia = 6;
  static constexpr std::int16_t kOptionRepeat = 0x4;
  static constexpr std::int16_t kOptionSound = 0x10;
  static constexpr std::uint32_t kShowErrors = 0x1;
  static constexpr std::uint32_t kShowIcon = 0x4;
  static constexpr int kMaxTracks = 99;
  static constexpr std::size_t kReservedSize = 16;

  TMCIData() { TMCIData::InitDefaults(); }
  void InitDefaults() override;
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;

  std::int16_t MediaType = -1;
  std::int16_t Options = kOptionSound;
  std::string MediaFile;
  std::array<std::uint8_t, kReservedSize> Reserved{};
  std::int32_t TrackCount = 0;
  std::array<std::int32_t, kMaxTracks> Tracks{};
};

class TMCIObject : public TObjectElement, public TWindow {
 public:
  TMCIObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TMCIObject() override;

  HWND GetHandle() override { return TWindow::GetHandle(); }
  void SetData(TData* data) override;
  void AssignData(const TData& data) override;
  void LButtonDblClk(UINT, const TPoint&) override {}
  void Paint(PaintInfo& info) override;
  void MediaCommand(int command, int argument) override;
  std::string MediaFile() const override;
  int GetMediaLength() override;
  int GetMediaPosition() override;
  void SetContent(const std::string& file) override;
  int GetFileRefCount() override { return Info.Type == TMCIData::kCDAudioType ? 0 : 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;

  // The window's.
  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  virtual bool CreateDevice();
  void SetBounds(int x, int y, int width, int height, bool redraw);
  void SetWindowRect(const TRect& rect, bool redraw);
  void EvMCINotify(WPARAM flags, LPARAM deviceId);

  TMCIData* GetMCIData() const { return dynamic_cast<TMCIData*>(Data); }
  TMCI* Device() const { return device_.get(); }

 protected:
  void OpenMedia();
  // Open, audio and window of a new device.
  void OpenDevice();
  void PlaceWindow();
  void PostMediaEnded();

  std::unique_ptr<TMCI> device_;
};

class TMCIVideoObject : public TMCIObject {
 public:
  using TMCIObject::TMCIObject;
  void Paint(PaintInfo& info) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void ChooseContentFile() override;
  bool CanChooseContentFile() override { return true; }
};

// Sound and CD audio: a hidden window and an icon on the page.
class TMCISoundObject : public TMCIObject {
 public:
  TMCISoundObject(TWindow* parent, const TObjectInfo& info, TData* data);
  HWND GetHandle() override { return nullptr; }
  void Paint(PaintInfo& info) override;
  using TMCIObject::Paint;
  void ChooseContentFile() override;
  bool CanChooseContentFile() override { return true; }

 protected:
  void DrawIcon(PaintInfo& info, int resource);
  std::unique_ptr<TDib> icon_;
};

class TMCICDAudioObject : public TMCISoundObject {
 public:
  using TMCISoundObject::TMCISoundObject;
  void Paint(PaintInfo& info) override;
  using TMCIObject::Paint;
  void ChooseContentFile() override {}
  bool CanChooseContentFile() override { return false; }
  bool CreateDevice() override;
};

// Records a media file with the book and takes it out of the file
// container; the name becomes the path to play.
void ResolveMediaFile(std::string& name);

TData* CreateMCIData();
TObjectElement* CreateMCIVideoObject(TWindow* parent, const TObjectInfo& info, TData* data);
TObjectElement* CreateMCISoundObject(TWindow* parent, const TObjectInfo& info, TData* data);
TObjectElement* CreateMCICDAudioObject(TWindow* parent, const TObjectInfo& info, TData* data);

// The media-ended timer message (kind 10) for an object, to the open book.
void PostMediaEndedOf(std::int32_t objectId);
// Every control bar of the page takes its controlled object's length as
// its slider's range.
void UpdateMediaBarRanges();
