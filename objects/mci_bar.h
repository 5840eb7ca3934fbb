#pragma once
// The MCI control bar (type 7): up to six buttons (start, pause, stop, to
// the start, to the end, change) drawn from the button strips, under a
// position slider, driving one other object of the page. A button runs
// its media action on that object at once; the slider follows the object's
// position every 250 ms and seeks it when the user moves it. No window of
// its own: it paints into the page and gets the page window's mouse and
// timer calls.

#include <array>
#include <cstdint>
#include <memory>

#include "book/object_element.h"
#include "book/object_records.h"
#include "objects/scroll_bar.h"
#include "objects/text_doc_data.h"

class TMCIBarData : public TData {
 public:
  static constexpr std::int16_t kType = 7;
  static constexpr std::uint32_t kSliderStored = 0x8;
  static constexpr std::uint16_t kDefaultStyle = 256;
  static constexpr std::uint16_t kDefaultButtons = 0x5;
  static constexpr std::uint16_t kRowLayout = 0x100, kColumnLayout = 0x200;
  static constexpr int kButtons = 6;
  // The bit of each button in the button set, in the order of the buttons.
  static constexpr std::array<std::uint16_t, kButtons> kButtonBits = {0x1, 0x2, 0x4, 0x10, 0x8, 0x20};
  static constexpr std::size_t kReservedSize = 16;

  TMCIBarData() { TMCIBarData::InitDefaults(); }
  void InitDefaults() override;
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;
  // The button states and the button area from the style and the set.
  void Layout();
  // Whether the style has images: the small or large strip.
  bool HasImages() const { return (ButtonStyle & 0xF) == 0 || (ButtonStyle & 0x1); }
  int StripResource() const;
  int PresentCount() const;

  TNLT_Scroller Slider;  // its stored settings only
  std::uint16_t ButtonStyle = kDefaultStyle;
  std::uint16_t ButtonSet = kDefaultButtons;
  std::int32_t ControlledId = -1;
  std::uint8_t SliderShown = 1;
  std::array<std::uint8_t, kReservedSize> Reserved{};
  std::int32_t AreaWidth = 0;
  std::int32_t AreaHeight = 0;
  std::array<std::int32_t, kButtons> States{};
};

class TMCIBar : public TObjectElement, public TScrollAble {
 public:
  static constexpr UINT kPollMs = 250;
  // The action kind of each button.
  static constexpr std::array<std::int16_t, TMCIBarData::kButtons> kButtonKinds = {0, 2, 1, 5, 4, 6};

  TMCIBar(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TMCIBar() override;

  void SetData(TData* data) override;
  void AssignData(const TData& data) override;
  void LButtonDown(UINT keys, const TPoint& point) override;
  void LButtonUp(UINT keys, const TPoint& point) override;
  void LButtonDblClk(UINT keys, const TPoint& point) override;
  void MouseMove(UINT keys, const TPoint& point) override;
  void Paint(PaintInfo& info) override;
  void Timer(UINT_PTR timerId) override;
  bool NeedsParentPaint() override { return Slider.Buffered != 0; }
  void ScrollPositionChanged(int part, int oldPosition, TNLT_Scroller* bar) override;
  bool PlaceScrollBar(TPoint* origin) override;

  TMCIBarData* GetMCIBarData() const { return dynamic_cast<TMCIBarData*>(Data); }
  void ApplyData();

  std::int32_t Pressed = -1;
  TNLT_Scroller Slider;

 private:
  int SliderHeight() const;
  void RunButton(int button);
};

TData* CreateMCIBarData();
TObjectElement* CreateMCIBar(TWindow* parent, const TObjectInfo& info, TData* data);
// After the page is loaded: the bar's range from its object.
void MCIBarPageLoaded(TObjectElement& object);
