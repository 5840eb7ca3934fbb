#include "book/control_bars.h"

#include "book/book_struct.h"
#include "book/object_manager.h"
#include "platform/gdi/dc.h"
#include "platform/window/decorated_frame.h"
#include "platform/window/user.h"

TPaletteBars PaletteBars;

void ResetPaletteBarTable() {
  PaletteBars.Harbors.fill(nullptr);
  PaletteBars.Bars.fill(nullptr);
  PaletteBars.StatusBar = nullptr;
  PaletteBars.Value = TPaletteBars::kUnset;
}

namespace {

bool IsPaletteGadget(TGadget* gadget) {
  return dynamic_cast<TSeparatorGadget2*>(gadget) || dynamic_cast<THoverGadget*>(gadget);
}

TAbsLocation DockingPlace(TPaletteBars::TLocation location) {
  switch (location) {
    case TPaletteBars::Top: return TAbsLocation::Top;
    case TPaletteBars::Left: return TAbsLocation::Left;
    case TPaletteBars::Right: return TAbsLocation::Right;
    case TPaletteBars::Bottom: break;
  }
  return TAbsLocation::Bottom;
}

// Docks a bar the first time: while it still carries the visible style.
template <class Dock>
void DockOnce(TWindow& bar, Dock dock) {
  if (!(bar.Attr.Style & WS_VISIBLE)) return;
  bar.Attr.Style &= ~WS_VISIBLE;
  if (bar.GetHandle()) bar.ShowWindow(SW_HIDE);
  dock();
}

}  // namespace

void TObjectManager::DockToolPalettes() {
  if (DesignMode) return;
  auto* frame = PageWindow ? dynamic_cast<TDecoratedFrame*>(PageWindow->GetParent()) : nullptr;
  if (!frame) return;
  if (TStatusBar2* status = PaletteBars.StatusBar) {
    for (std::size_t i = status->GadgetCount(); i-- > 0;)
      if (IsPaletteGadget(status->GadgetAt(i))) delete status->Remove(status->GadgetAt(i));
    DockOnce(*status, [&] { frame->Insert(*status, TAbsLocation::Bottom); });
  }
  for (int i = 0; i < TPaletteBars::kPaletteCount; ++i) {
    THarbor* harbor = PaletteBars.Harbors[static_cast<std::size_t>(TPaletteBars::HarborOf(i))];
    TDockableControlBar2* bar = PaletteBars.Bars[static_cast<std::size_t>(i)];
    if (!harbor || !bar) continue;
    while (bar->GadgetCount() > 0) delete bar->Remove(bar->GadgetAt(0));
    DockOnce(*bar, [&] { harbor->Insert(*bar, DockingPlace(TPaletteBars::LocationOf(i))); });
  }
}

bool ShowStatusText(const std::string& text) {
  TTextGadget* message = PaletteBars.StatusBar ? PaletteBars.StatusBar->MessageGadget() : nullptr;
  if (!message) return false;
  message->SetText(text.c_str());
  return true;
}

void TBarHover::NoteMouseMove(TGadgetWindow& bar) {
  if (HoverTracking) return;
  HoverTracking = 1;
  TrackMouseLeave(TMouseLeaveRequest{12, 1, bar.GetHandle()});
}

LRESULT TBarHover::MouseLeft(TGadgetWindow& bar) {
  HoverTracking = 0;
  for (std::size_t i = 0; i < bar.GadgetCount(); ++i)
    if (auto* gadget = dynamic_cast<THoverGadget*>(bar.GadgetAt(i)))
      gadget->CallGadgetMouseLeave(0, bar.GadgetAt(i)->Bounds.TopLeft());
  return 0;
}

bool TBarHover::ObjectColour(HWND control, HDC dc, LRESULT& brush) {
  TObjectManager* manager = CurrentBook ? CurrentBook->ObjectManager() : nullptr;
  TObjectElement* object = manager && dc ? manager->FindObjectByWindow(control, false) : nullptr;
  if (!object) return false;
  brush = reinterpret_cast<LRESULT>(object->CtlColor(*dc));
  return true;
}

namespace {

bool IsObjectColourMessage(UINT msg) {
  return msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX || msg == WM_CTLCOLORSTATIC;
}

// What a bar takes before its base class: the colours of the page objects
// among its controls and the mouse moves, which feed its hover tracking.
template <class Bar>
bool BarMessage(Bar& bar, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (IsObjectColourMessage(msg) &&
      TBarHover::ObjectColour(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), result))
    return true;
  if (msg == WM_MOUSEMOVE) {
    bar.EvMouseMove2(static_cast<UINT>(wParam), TPoint(static_cast<std::int16_t>(lParam & 0xFFFF),
                                                       static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)));
    result = 0;
    return true;
  }
  return false;
}

}  // namespace

DEFINE_RESPONSE_TABLE(TDockableControlBar2, TDockableControlBar, EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave));

void TDockableControlBar2::EvMouseMove2(UINT keys, const TPoint& point) {
  Hover.NoteMouseMove(*this);
  TDockableControlBar::EvMouseMove(keys, point);
}

LRESULT TDockableControlBar2::EvMouseLeave(WPARAM, LPARAM) { return Hover.MouseLeft(*this); }

LRESULT TDockableControlBar2::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (BarMessage(*this, msg, wParam, lParam, result)) return result;
  return TDockableControlBar::WindowProc(msg, wParam, lParam);
}

DEFINE_RESPONSE_TABLE(TStatusBar2, TStatusBar, EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave));

void TStatusBar2::EvMouseMove2(UINT keys, const TPoint& point) {
  Hover.NoteMouseMove(*this);
  TStatusBar::EvMouseMove(keys, point);
}

LRESULT TStatusBar2::EvMouseLeave(WPARAM, LPARAM) { return Hover.MouseLeft(*this); }

LRESULT TStatusBar2::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (BarMessage(*this, msg, wParam, lParam, result)) return result;
  return TStatusBar::WindowProc(msg, wParam, lParam);
}

void TStatusBar2::SetupWindow() {
  TStatusBar::SetupWindow();
  auto* message = dynamic_cast<TTextGadget*>(GadgetWithId(kMessageGadgetId));
  if (!message) return;
  message->SetText("");
  message->WideAsPossible = false;
  message->ShrinkWrapWidth = true;
  message->ShrinkWrapHeight = false;
  message->BorderStyle = TGadget::None;
  LayoutSession();
}
