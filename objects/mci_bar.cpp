/*
 * Draws a row or column of media buttons under a slider and turns clicks into actions on one other
 * object of the page. The record stores a style and a button set; Layout derives from them the
 * states and the area by which the bar paints and tests clicks, so it must run after a change of
 * either. The bar works with a live slider of its own, set up from the record's. A poll timer
 * moves it along with the object, while a move by the user goes the other way, as a seek.
 */
#include "objects/mci_bar.h"

#include <algorithm>

#include "base/field_io.h"
#include "book/action_queue.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "objects/media_bitmaps.h"
#include "objects/mci_object.h"
#include "pictures/dib_draw.h"

namespace {

// Each button owns one cel of three images, so the small strip's 288 pixels give cels of 48 and
// images of 16. Paint takes the first image for a button that is up and the second for one held
// down.
constexpr int kStripCels = 6;
constexpr int kImagesPerCel = 3;

struct TStripSize {
  int Width = 0;
  int Height = 0;
};

// The strip's size without drawing it: 41 is 288 x 11, 42 is 396 x 18.
TStripSize StripSize(int resource) {
  if (resource == kSmallButtonStrip) return {288, 11};
  if (resource == kLargeButtonStrip) return {396, 18};
  return {};
}

}  // namespace

// ---- the record ------------------------------------------------------------------

void TMCIBarData::InitDefaults() {
  ButtonStyle = kDefaultStyle;
  ButtonSet = kDefaultButtons;
  ControlledId = -1;
  SliderShown = 1;
  Slider.DeleteBitmaps();
  Slider.Reset();
  Layout();
}

int TMCIBarData::StripResource() const {
  if (!HasImages()) return 0;
  return (ButtonStyle & 0xF) == 0 ? kSmallButtonStrip : kLargeButtonStrip;
}

int TMCIBarData::PresentCount() const {
  return static_cast<int>(std::count_if(States.begin(), States.end(), [](std::int32_t s) { return s >= 0; }));
}

// A state is -1 for an absent button, 0 for up and 1 for down. The default set 0x5 has bits 0x1
// and 0x4, so buttons 0 and 2 are present and the row is 2 * 48 / 3 = 32 wide and 11 high. A style
// below 256 has neither layout bit and gets a fixed 100 x 100.
void TMCIBarData::Layout() {
  for (int i = 0; i < kButtons; ++i) States[i] = (ButtonSet & kButtonBits[i]) ? 0 : -1;
  const int count = PresentCount();
  const TStripSize strip = StripSize(StripResource());
  if (!HasImages() || ButtonStyle < 256) {
    AreaWidth = AreaHeight = 100;
    return;
  }
  const int celWidth = strip.Width / kStripCels;
  if (ButtonStyle & kRowLayout) {
    AreaWidth = count * celWidth / kImagesPerCel;
    AreaHeight = strip.Height;
  } else if (ButtonStyle & kColumnLayout) {
    AreaWidth = celWidth / kImagesPerCel;
    AreaHeight = count * strip.Height;
  }
}

// States and area are not copied but derived again from the new style and set.
void TMCIBarData::Assign(const TData* other) {
  if (other == this) return;
  const auto* source = dynamic_cast<const TMCIBarData*>(other);
  if (!source) return;
  TData::Assign(other);
  ButtonStyle = source->ButtonStyle;
  ButtonSet = source->ButtonSet;
  ControlledId = source->ControlledId;
  Slider.DeleteBitmaps();
  Slider.Reset();
  Slider.CopySettings(source->Slider);
  SliderShown = source->SliderShown;
  Layout();
}

bool TMCIBarData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  bool ok = reader.UInt16(ButtonStyle) && reader.UInt16(ButtonSet) && reader.Int32(ControlledId);
  const TOpenBook* book = OpenBook();
  const bool newer = !book || book->IsFileNewerThan(2, 4);
  // Files up to version 2.4 have no reserved bytes here; reading them would take bytes of what
  // follows.
  if (ok && newer) ok = reader.Bytes(Reserved.data(), Reserved.size());
  // Books before 2.5 knew only small buttons in a row.
  if (!newer) ButtonStyle = kDefaultStyle;
  if (ok && (Flags & kSliderStored)) ok = reader.UInt8(SliderShown) && Slider.ReadSettings(reader);
  const bool end = EndFramedRead(reader, start, ok);
  // Run even after a failed read, so that states and area fit whatever style and set were taken
  // in.
  Layout();
  return end;
}

bool TMCIBarData::Write(TFieldWriter& writer) {
  // Read looks for the slider part only under this flag, and the part is written here each time.
  Flags |= kSliderStored;
  const std::int64_t start = BeginFramedWrite(writer);
  const bool ok = writer.UInt16(ButtonStyle) && writer.UInt16(ButtonSet) && writer.Int32(ControlledId) &&
                  writer.Bytes(Reserved.data(), Reserved.size()) && writer.UInt8(SliderShown) && Slider.WriteSettings(writer);
  return EndFramedWrite(writer, start) && ok;
}

TData* CreateMCIBarData() { return new TMCIBarData; }

// ---- the bar ---------------------------------------------------------------------

TMCIBar::TMCIBar(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TMCIBarData) {
  // The bar has no window, so its poll timer runs on the page window under the object's id; Timer
  // tells it from the slider's timers by that id.
  if (!DesignMode && Parent && Parent->GetHandle()) {
    Parent->KillTimer(static_cast<UINT_PTR>(Info.Id));
    Parent->SetTimer(static_cast<UINT_PTR>(Info.Id), kPollMs);
  }
  ApplyData();
}

// Both timers run on other windows, which would go on ticking after the bar is gone.
TMCIBar::~TMCIBar() {
  if (Parent && Parent->GetHandle()) Parent->KillTimer(static_cast<UINT_PTR>(Info.Id));
  if (Slider.OwnerWindow && Slider.OwnerWindow->GetHandle()) Slider.OwnerWindow->KillTimer(TNLT_Scroller::kRepeatTimer);
  Slider.SavedBackground.reset();
  Slider.WorkBitmap.reset();
  Release();
}

void TMCIBar::SetData(TData* data) {
  TObjectElement::SetData(data);
  ApplyData();
}

void TMCIBar::AssignData(const TData& data) {
  TObjectElement::AssignData(data);
  ApplyData();
}

int TMCIBar::SliderHeight() const { return Slider.Visible ? Slider.GetBounds().Height() : 0; }

// Sets the live slider up anew from the record and fits the placement to it. The range is carried
// across the reset because it comes from the controlled object, not from the record. The slider
// must be laid out before its height is read: at 16 high, with the default buttons, the bar
// becomes 11 + 16 + 2 = 29 high. Without a slider the rectangle takes the size of the button area.
void TMCIBar::ApplyData() {
  TMCIBarData* data = GetMCIBarData();
  if (!data) return;
  const std::int32_t range = Slider.Range;
  Slider.CaptureBackground = 1;
  Slider.SavedBackground.reset();
  Slider.WorkBitmap.reset();
  Slider.Reset();
  Slider.CopySettings(data->Slider);
  Slider.OwnerWindow = Parent;
  Slider.Owner = this;
  Slider.Visible = data->SliderShown;
  Slider.Vertical = 0;
  Slider.PageIsTrackLength = 0;
  Slider.LineStep = Slider.PageStep = 1;
  Slider.PlacementRect = Rect();
  Slider.Range = range;
  TRect& r = Info.Placement.Rect;
  if (data->SliderShown) {
    Slider.Layout();
    Slider.CreateBitmaps();
    r.bottom = r.top + data->AreaHeight + Slider.GetBounds().Height() + 2;
  } else {
    r = TRect(r.left, r.top, r.left + data->AreaWidth, r.top + data->AreaHeight);
  }
}

void TMCIBar::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  if (DesignMode || !info.PaintDC || (!Visible && !(info.Flags & PaintInfo::kPaintInvisible))) return;
  const TMCIBarData* data = GetMCIBarData();
  if (!data) return;
  const TPoint at(Rect().left - info.OriginX, Rect().top - info.OriginY);
  int s = 0;
  if (Slider.Visible) {
    Slider.CaptureBackground = 1;
    Slider.Paint(*info.PaintDC, at, true, false);
    s = Slider.GetBounds().Height();
  }
  const int resource = data->StripResource();
  const std::unique_ptr<TDib> strip = resource ? LoadMediaBitmap(resource) : nullptr;
  if (!strip) return;
  const int imageWidth = strip->Width() / (kStripCels * kImagesPerCel), imageHeight = strip->Height();
  TPoint place(at.x, at.y + s + 2);
  for (int i = 0; i < TMCIBarData::kButtons; ++i) {
    if (data->States[i] < 0) continue;
    // Button 2 held down is image 2 * 3 + 1 = 7, at x 112 to 128 in the small strip.
    const int image = i * kImagesPerCel + (data->States[i] == 1 ? 1 : 0);
    const TRect source(image * imageWidth, 0, (image + 1) * imageWidth, imageHeight);
    DrawDib(info.PaintDC, strip.get(), source, TRect(place.x, place.y, place.x + imageWidth, place.y + imageHeight),
            false, false);
    if (data->ButtonStyle & TMCIBarData::kRowLayout) place.x += imageWidth;
    if (data->ButtonStyle & TMCIBarData::kColumnLayout) place.y += imageHeight;
  }
}

// A press down to 2 pixels below the slider ends with the slider. Further down, n numbers the
// present buttons alone: with two in an area 32 wide, x 20 gives 20 * 2 / 32 = 1, the second one
// present, which in the default set is button 2. Past the last button, n matches none.
void TMCIBar::LButtonDown(UINT keys, const TPoint& point) {
  if (DesignMode) return;
  TMCIBarData* data = GetMCIBarData();
  if (!data) return;
  const int s = SliderHeight();
  if (Slider.Visible) {
    Slider.LButtonDown(keys, point);
    if (point.y <= Rect().top + s + 2) return;
  }
  const int count = data->PresentCount();
  if (count == 0 || data->ButtonStyle < 256) return;
  const TPoint p(point.x - Rect().left, point.y - Rect().top);
  int n = -1;
  if (data->ButtonStyle & TMCIBarData::kRowLayout)
    n = p.x * count / std::max(1, data->AreaWidth);
  else if (data->ButtonStyle & TMCIBarData::kColumnLayout)
    n = (p.y - s - 2) * count / std::max(1, data->AreaHeight);
  if (n < 0) return;
  for (int i = 0, present = 0; i < TMCIBarData::kButtons; ++i) {
    if (data->States[i] < 0) continue;
    if (present++ == n) {
      data->States[i] = 1;
      Pressed = i;
      Show(true, false);
      return;
    }
  }
}

void TMCIBar::LButtonUp(UINT keys, const TPoint& point) {
  if (DesignMode) return;
  TMCIBarData* data = GetMCIBarData();
  if (!data) return;
  if (Slider.Visible) Slider.LButtonUp(keys, point);
  if (data->PresentCount() == 0 || data->ButtonStyle < 256 || Pressed < 0) return;
  data->States[Pressed] = 0;
  Show(true, false);
  if (!CurrentBook) return;
  // Cleared before the action runs, so a call back into the bar meanwhile finds no button held.
  const int button = Pressed;
  Pressed = -1;
  RunButton(button);
}

// Kinds do not follow the button order: button 1 gives kind 2 and button 2 gives kind 1.
void TMCIBar::RunButton(int button) {
  const TMCIBarData* data = GetMCIBarData();
  TActionStruct action;
  action.Kind = kButtonKinds[static_cast<std::size_t>(button)];
  action.TargetId = data ? data->ControlledId : -1;
  action.SenderId = Info.Id;
  RunAction(CurrentBook, &action, -1);
}

// Windows reports the second press of a quick pair as a double click, so it has to press the
// button as well.
void TMCIBar::LButtonDblClk(UINT keys, const TPoint& point) {
  if (DesignMode) return;
  if (Slider.Visible) Slider.LButtonDown(keys, point);
  LButtonDown(keys, point);
}

void TMCIBar::MouseMove(UINT keys, const TPoint& point) {
  TObjectElement::MouseMove(keys, point);
  if (!DesignMode && Slider.Visible) Slider.MouseMove(keys, point);
}

void TMCIBar::Timer(UINT_PTR timerId) {
  if (DesignMode) return;
  if (timerId != static_cast<UINT_PTR>(Info.Id)) {
    if (Slider.Visible) Slider.OnTimer(timerId);
    return;
  }
  const TMCIBarData* data = GetMCIBarData();
  TObjectManager* manager = CurrentBook ? CurrentBook->ObjectManager() : nullptr;
  TObjectElement* object = manager && data ? manager->FindObject(data->ControlledId) : nullptr;
  if (!object || !Slider.Visible) return;
  int position = object->GetMediaPosition();
  if (position == Slider.Position) return;
  Slider.ClampPosition(position);
  // Part -1 marks a move made by the poll; ScrollPositionChanged drops it, so following the medium
  // does not seek it.
  Slider.SetPosition(position, -1);
}

void TMCIBar::ScrollPositionChanged(int part, int, TNLT_Scroller* bar) {
  if (part == -1) return;
  const TMCIBarData* data = GetMCIBarData();
  TObjectManager* manager = CurrentBook ? CurrentBook->ObjectManager() : nullptr;
  if (TObjectElement* object = manager && data ? manager->FindObject(data->ControlledId) : nullptr)
    object->MediaCommand(7, bar ? bar->Position : Slider.Position);
}

// Puts the slider against the bar's right edge, in window coordinates: right edge 300, slider
// width 200 and a scroll of 50 give x = 300 - 200 - 50 = 50.
bool TMCIBar::PlaceScrollBar(TPoint* origin) {
  TPoint scroll;
  GetScrollOrigin(scroll);
  const TRect b = Slider.GetBounds();
  origin->x = Rect().right + b.left - b.right - scroll.x;
  origin->y = Rect().top - scroll.y;
  return true;
}

TObjectElement* CreateMCIBar(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TMCIBar(parent, info, data);
}

// ---- ranges ----------------------------------------------------------------------

namespace {

// A missing object gives a range of 0; a bar without slider or target keeps the range it has.
void UpdateBarRange(TMCIBar& bar, TObjectManager& manager) {
  const TMCIBarData* data = bar.GetMCIBarData();
  if (!data || !data->SliderShown || data->ControlledId == -1) return;
  TObjectElement* object = manager.FindObject(data->ControlledId);
  bar.Slider.Range = object ? object->GetMediaLength() : 0;
}

}  // namespace

void UpdateMediaBarRanges() {
  TObjectManager* manager = CurrentBook ? CurrentBook->ObjectManager() : nullptr;
  if (!manager) return;
  for (const auto& element : manager->Objects)
    if (auto* bar = dynamic_cast<TMCIBar*>(element.get())) UpdateBarRange(*bar, *manager);
}

// Waits for the loaded page because the controlled object may be created after the bar.
void MCIBarPageLoaded(TObjectElement& object) {
  TObjectManager* manager = CurrentBook ? CurrentBook->ObjectManager() : nullptr;
  if (auto* bar = dynamic_cast<TMCIBar*>(&object); bar && manager) UpdateBarRange(*bar, *manager);
}
