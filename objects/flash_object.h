#pragma once
// The Flash object (type 21): a Flash movie in a rectangle of the page,
// played by a window of the Flash plug-in inside the object's own window.
// The media commands start, stop, pause, go to the start, the end or a
// frame; its length is the movie's frame count, its position the current
// frame. Without the plug-in it is an empty window.

#include <array>
#include <cstdint>
#include <string>

#include "book/object_records.h"
#include "objects/hosted_window_object.h"

class TFlashPlayerData : public TData {
 public:
  static constexpr std::int16_t kType = 21;
  static constexpr std::uint32_t kDefaultFlashFlags = 0x3000;
  static constexpr std::uint32_t kLoop = 0x1;
  static constexpr std::size_t kReservedSize = 16;

  TFlashPlayerData() { TFlashPlayerData::InitDefaults(); }

  void InitDefaults() override;
  // The framing, the movie and the reserved bytes; the option words keep
  // their defaults.
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;

  std::string Movie;
  std::uint16_t FirstOption = 1;
  std::uint16_t ScaleMode = 0;
  std::array<std::uint8_t, kReservedSize> Reserved{};
};

class TFlashPlayer : public THostedWindowObject {
 public:
  static constexpr DWORD kStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  static constexpr DWORD kMovieStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  static constexpr std::uint32_t kAutostartProperty = 0x1000;
  static constexpr int kMinSize = 20;

  TFlashPlayer(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TFlashPlayer() override;

  void SetData(TData* data) override;
  void Paint(PaintInfo& info) override { TObjectElement::Paint(info); }
  void MediaCommand(int command, int argument) override;
  std::string MediaFile() const override;
  int GetMediaLength() override;
  int GetMediaPosition() override;
  void SetContent(const std::string& text) override;
  void ChooseContentFile() override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override { return 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;

  void SetupWindow() override;
  void CleanupWindow() override;
  void LoadMovie();

  TFlashPlayerData* GetFlashData() const { return dynamic_cast<TFlashPlayerData*>(Data); }

  std::uint8_t Playing = 0;
  void* FlashWindow = nullptr;

  DECLARE_RESPONSE_TABLE(TFlashPlayer);
  LRESULT EvEraseBkgnd(WPARAM wParam, LPARAM lParam);
  LRESULT EvPaint(WPARAM wParam, LPARAM lParam);

 private:
  // A press and a move come from no object: the movie has them.
  TObjectElement* MouseOrigin(UINT msg) override;
  void EndMovie();
};

TObjectElement* CreateFlashPlayer(TWindow* parent, const TObjectInfo& info, TData* data);
TData* CreateFlashPlayerData();
