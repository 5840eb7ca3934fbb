// What the page window hands on: mouse, keys, timers and focus, and the
// chosen run-time menu commands. Which object gets an event: the topmost
// visible one under the point for the mouse, the key-focus object for keys.
#include <cstdio>
#include <sstream>

#include "book/book_options.h"
#include "book/book_struct.h"
#include "book/context_menus.h"
#include "book/control_bars.h"
#include "book/object_manager.h"
#include "book/object_services.h"
#include "book/object_window.h"
#include "book/open_book.h"
#include "platform/window/menus.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

TZAVMenuEntries* PopupMenuEntries = nullptr;
TWindowDrag WindowDrag;
std::uint8_t StatusTextShown = 0;

namespace {
TContextMenuPresenter* contextMenus = nullptr;
}  // namespace

TContextMenuPresenter* ContextMenuPresenter() { return contextMenus; }
TContextMenuPresenter* SetContextMenuPresenter(TContextMenuPresenter* presenter) {
  TContextMenuPresenter* previous = contextMenus;
  contextMenus = presenter;
  return previous;
}

namespace {

constexpr std::int16_t kGuideLineType = 24;
constexpr std::uint32_t kMouseLeaveFlag = 0x1;
constexpr UINT kMouseLeavePollMs = 100;

bool HasOwnWindow(TObjectElement& object) { return ::IsWindow(object.GetHandle()) != FALSE; }

const TActionEvent* MouseEvent(UINT message) {
  static TActionEvent events[3] = {{static_cast<std::uint16_t>(WM_LBUTTONDOWN), 0, 0},
                                   {static_cast<std::uint16_t>(WM_LBUTTONUP), 0, 0},
                                   {static_cast<std::uint16_t>(WM_LBUTTONDBLCLK), 0, 0}};
  return &events[message - WM_LBUTTONDOWN];
}

void SetPageCursor(TWindow* page, HCURSOR cursor) {
  if (auto* window = dynamic_cast<TObjectWindow*>(page)) window->PageCursor = cursor;
}

// Removes the old key-focus object's inverted frame and draws the new
// one's; a page window that cannot draw at once repaints their places.
void MoveFocusFrame(TObjectManager& m, TObjectElement* before, TObjectElement* after) {
  TObjectManager::PaintDevice device(m);
  if (TDC* dc = device.DC()) {
    if (before) before->DrawFocusFrame(*dc, false);
    if (after) after->DrawFocusFrame(*dc, true);
    return;
  }
  if (!m.PageWindow || !m.PageWindow->GetHandle()) return;
  std::int32_t sx = 0, sy = 0;
  m.GetScrollOffset(sx, sy);
  for (TObjectElement* object : {before, after})
    if (object && (object->Property().Flags & TProperty::kFocusFrame))
      m.PageWindow->InvalidateRect(object->Rect().InflatedBy(2, 2).OffsetBy(-sx, -sy), false);
}

// The main frame: the page window's parent.
TWindow* MainFrame(TObjectManager& m) { return m.PageWindow ? m.PageWindow->GetParent() : nullptr; }

// A press may drag the window when it hits nothing, or a text, a picture or
// a transparent text document that does nothing on the press or release.
bool PressDragsWindow(TObjectManager& m, TObjectElement* hit) {
  if (!(m.EffectiveOptions().Flags1 & kOptDragByPage)) return false;
  TWindow* frame = MainFrame(m);
  if (!frame || !frame->GetHandle()) return false;
  if (!hit) return true;
  const std::int16_t type = hit->Info.Type;
  if (type != 0 && type != 1 && !(type == 15 && !(hit->Data && (hit->Data->Flags & 0x200)))) return false;
  return !hit->FireEvent(MouseEvent(WM_LBUTTONDOWN), true) && !hit->FireEvent(MouseEvent(WM_LBUTTONUP), true);
}

// A palette button's or hit object's status text on the status line, or
// the line cleared when the object has none.
void ShowObjectStatusText(TObjectElement* object) {
  const std::string& text = object ? object->Property().Text5 : std::string();
  if (!text.empty()) {
    if (ShowStatusText(text)) StatusTextShown = 1;
  } else if (StatusTextShown) {
    ShowStatusText(std::string());
    StatusTextShown = 0;
  }
}

void EndPresentation(TObjectManager& m) {
  m.ClearPageObjects();
  if (CurrentBook && CurrentBook->ObjectManager() == &m)
    CurrentBook->PostQuit();
  else
    ::PostMessage(m.PageWindow ? m.PageWindow->GetHandle() : nullptr, WM_QUIT, 0, 0);
}

}  // namespace

// --- services -------------------------------------------------------------------

bool TObjectManager::ObjectFromPoint(const TPoint& point, TObjectElement*& object, bool notifyOthers) {
  object = nullptr;
  for (auto it = Objects.rbegin(); it != Objects.rend(); ++it) {
    TObjectElement* candidate = it->get();
    if (!candidate || !candidate->IsVisible()) continue;
    if (!DesignMode && candidate->Info.Type == kGuideLineType) continue;
    const std::int16_t layer = candidate->Info.Placement.Layer;
    if (ActiveLayer != 0 && layer != 0 && layer != ActiveLayer) continue;
    const bool hit = candidate->HitTest(point);
    if (!object) {
      if (!hit) continue;
      object = candidate;
      if (!notifyOthers) break;
    } else if (!hit) {
      candidate->MouseLeave(0, point);
    }
  }
  return object != nullptr;
}

TObjectElement* TObjectManager::FindObjectByWindow(HWND window, bool includeChildren) const {
  if (!window) return nullptr;
  for (const auto& object : Objects) {
    if (!object) continue;
    const HWND own = object->GetHandle();
    if (!::IsWindow(own)) continue;
    if (own == window || (includeChildren && ::IsChild(own, window))) return object.get();
  }
  return nullptr;
}

void TObjectManager::UpdateToolTips() {
  if (DesignMode) return;
  for (const auto& object : Objects)
    if (object) object->UpdateToolTip();
}

bool TObjectManager::IsQuitKey(UINT key) const {
  const std::int32_t keys = (BookOptions ? *BookOptions : EffectiveOptions()).QuitKeys;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  return ((keys & kQuitReturn) && key == VK_RETURN) || ((keys & kQuitEscape) && key == VK_ESCAPE) ||
         ((keys & kQuitCtrlC) && ctrl && (key == 'C' || key == 'c')) ||
         ((keys & kQuitCtrlX) && ctrl && (key == 'X' || key == 'x'));
}

// --- the mouse ------------------------------------------------------------------

void TObjectManager::MouseMove(UINT keys, const TPoint& point, TObjectElement* origin) {
  if (!PageShown) return;
  if (origin && origin->IsPaletteHosted()) return ShowObjectStatusText(origin);
  // The balloon help waits for the mouse to rest; it keeps screen points.
  std::int32_t sx = 0, sy = 0;
  GetScrollOffset(sx, sy);
  TPoint screen(point.x - sx, point.y - sy);
  if (PageWindow && PageWindow->GetHandle()) PageWindow->ClientToScreen(screen);
  if (screen.x != Balloon.X || screen.y != Balloon.Y) {
    Balloon.HoveredObjectId = -1;
    Balloon.X = screen.x;
    Balloon.Y = screen.y;
    Balloon.HoverStartTick = Balloon.Now();
  }

  if (WindowDrag.Active) {
    if (TWindow* frame = MainFrame(*this))
      WindowDrag.Outline = frame->GetWindowRect().OffsetBy(point.x - WindowDrag.Last.x, point.y - WindowDrag.Last.y);
    return;
  }

  TObjectElement* hit = nullptr;
  if (!ObjectFromPoint(point, hit, true)) {
    CloseBalloonHelp(false);
    ShowObjectStatusText(nullptr);
    SetPageCursor(PageWindow, nullptr);
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return;
  }
  SetPageCursor(PageWindow, hit->GetCursor());
  hit->MouseMove(keys, point);
  if (Balloon.HoveredObjectId != -1 && Balloon.HoveredObjectId != hit->Info.Id) {
    TObjectElement* left = FindObject(Balloon.HoveredObjectId);
    CloseBalloonHelp(false);
    if (left) left->MouseLeave(0, TPoint());
  }
  Balloon.HoveredObjectId = hit->Info.Id;
  ShowObjectStatusText(hit);
}

void TObjectManager::LButtonDown(UINT keys, const TPoint& point, TObjectElement* origin) {
  if (!PageShown) return;
  PressedObject = nullptr;
  TObjectElement* hit = nullptr;
  if (ObjectFromPoint(point, hit, false)) {
    TObjectElement* before = KeyFocusObject;
    KeyFocusObject = hit;
    PressedObject = hit;
    if (!DesignMode) MoveFocusFrame(*this, before, hit);
  }
  if (origin && origin->IsPaletteHosted()) {
    origin->LButtonDown(keys, point);
    origin->FireEvent(MouseEvent(WM_LBUTTONDOWN), false);
    return;
  }
  if (!DesignMode && PressDragsWindow(*this, hit)) {
    WindowDrag.Active = true;
    WindowDrag.Last = point;
    if (PageWindow->GetHandle()) PageWindow->SetCapture();
    WindowDrag.Outline = MainFrame(*this)->GetWindowRect();
    return;
  }
  if (!hit) return;
  hit->LButtonDown(keys, point);
  if (!HasOwnWindow(*hit) && PageWindow && PageWindow->GetHandle()) PageWindow->SetFocus();
  hit->FireEvent(MouseEvent(WM_LBUTTONDOWN), false);
}

void TObjectManager::LButtonUp(UINT keys, const TPoint& point, TObjectElement* origin) {
  if (!PageShown) return;
  if (WindowDrag.Active) {
    WindowDrag.Active = false;
    ::ReleaseCapture();
    TWindow* frame = MainFrame(*this);
    if (!frame || !frame->GetHandle()) return;
    const TRect moved = frame->GetWindowRect().OffsetBy(point.x - WindowDrag.Last.x, point.y - WindowDrag.Last.y);
    WindowDrag.Last = point;
    frame->SetWindowPos(nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    if (PageWindow->GetHandle())
      PageWindow->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return;
  }
  if (origin && origin->IsPaletteHosted()) {
    origin->LButtonUp(keys, point);
    origin->FireEvent(MouseEvent(WM_LBUTTONUP), false);
    return;
  }
  TObjectElement* pressed = PressedObject;
  if (!pressed) return;
  pressed->LButtonUp(keys, point);
  // A click: pressed and released over the same object.
  TObjectElement* hit = nullptr;
  if (PressedObject == pressed && ObjectFromPoint(point, hit, false) && hit == pressed)
    pressed->FireEvent(MouseEvent(WM_LBUTTONUP), false);
}

void TObjectManager::RButtonDown(UINT keys, const TPoint& point, TObjectElement* origin) {
  if (!PageShown || DesignMode) return;
  PressedObject = nullptr;
  TObjectElement* hit = nullptr;
  if (ObjectFromPoint(point, hit, false)) {
    TObjectElement* before = KeyFocusObject;
    KeyFocusObject = hit;
    PressedObject = hit;
    MoveFocusFrame(*this, before, hit);
  }
  TContextMenuPresenter* menus = ContextMenuPresenter();
  if (origin && origin->IsPaletteHosted()) {
    origin->RButtonDown(keys, point);
    // The host is the palette window the object's own window sits in.
    const HWND host = HasOwnWindow(*origin) ? ::GetParent(origin->GetHandle()) : nullptr;
    if (menus && (origin->Property().Flags2 & TProperty::kOwnContextMenu) && ::IsWindow(host)) {
      TPoint at(point.x - origin->Rect().left + origin->PaletteOffsetX,
                point.y - origin->Rect().top + origin->PaletteOffsetY);
      ::ClientToScreen(host, &at);
      PopupMenuEntries = &origin->Property().Menu.Entries;
      menus->Show(origin->Property().Menu, NextCommandId, false, at, host);
    }
    return;
  }
  if (!PageWindow || !PageWindow->GetHandle()) return;
  // The click in the page window's client area: the page point less the
  // scroll position.
  std::int32_t sx = 0, sy = 0;
  GetScrollOffset(sx, sy);
  TPoint screen(point.x - sx, point.y - sy);
  PageWindow->ClientToScreen(screen);
  if (TObjectElement* pressed = PressedObject) {
    pressed->RButtonDown(keys, point);
    if (PressedObject != pressed) return;  // the object went
    if (!HasOwnWindow(*pressed)) PageWindow->SetFocus();
    if (menus && (pressed->Property().Flags2 & TProperty::kOwnContextMenu)) {
      PopupMenuEntries = &pressed->Property().Menu.Entries;
      menus->Show(pressed->Property().Menu, NextCommandId, false, screen, PageWindow->GetHandle());
    }
    return;
  }
  if (menus && PageContextMenu.Active) {
    PopupMenuEntries = &PageContextMenu.Entries;
    menus->Show(PageContextMenu, NextCommandId, (PageContextMenu.Style & TZAVMenuDataManager::kXPStyle) != 0, screen,
                PageWindow->GetHandle());
  }
}

void TObjectManager::LButtonDblClk(UINT keys, const TPoint& point, TObjectElement* origin) {
  if (!PageShown) return;
  if (origin && origin->IsPaletteHosted()) {
    origin->LButtonDblClk(keys, point);
    origin->FireEvent(MouseEvent(WM_LBUTTONDBLCLK), false);
    return;
  }
  TObjectElement* hit = nullptr;
  if (!ObjectFromPoint(point, hit, false)) return;
  KeyFocusObject = hit;
  PressedObject = hit;
  hit->LButtonDblClk(keys, point);
  hit->FireEvent(MouseEvent(WM_LBUTTONDBLCLK), false);
}

void TObjectManager::SetKeyFocusObject(TObjectElement* object) { KeyFocusObject = object; }

void TObjectManager::PageMouseLeave() {
  if (!PageShown || DesignMode || !PressedObject) return;
  PressedObject->MouseLeave(0, TPoint());
  CloseBalloonHelp(false);
}

// --- keys -----------------------------------------------------------------------

void TObjectManager::KeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!PageShown) return;
  if (IsQuitKey(key)) return EndPresentation(*this);
  if (KeyFocusObject) KeyFocusObject->KeyDown(key, repeatCount, flags);
  if (key == VK_TAB) MoveTabFocus();
}

void TObjectManager::MoveTabFocus() {
  int index = -1;
  if (KeyFocusObject && TabOrder.IndexOf(KeyFocusObject->Info.Id, &index)) TabPosition = index;
  if (TabOrder.Count < 2) return;
  TObjectElement* next = NextTabObject();
  TObjectElement* before = KeyFocusObject;
  if (before) {
    MoveFocusFrame(*this, before, nullptr);
    if (HasOwnWindow(*before) && PageWindow && PageWindow->GetHandle()) PageWindow->SetFocus();
  }
  if (!next) return;
  KeyFocusObject = next;
  MoveFocusFrame(*this, nullptr, next);
  if (HasOwnWindow(*next)) ::SetFocus(next->GetHandle());
}

TObjectElement* TObjectManager::NextTabObject() {
  const int count = TabOrder.Count;
  if (count <= 0) return nullptr;
  const int step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  int index = (TabPosition > 0 ? TabPosition : 0) + step;
  // An id without an object on the page is passed over like a hidden one.
  for (int tries = 0; tries <= count; ++tries, index += step) {
    if (index < 0) index = count - 1;
    if (index >= count) index = 0;
    std::int32_t id = -1;
    if (!TabOrder.Get(index, &id)) continue;
    TObjectElement* object = FindObject(id);
    if (object && object->IsVisible()) {
      TabPosition = index;
      return object;
    }
  }
  return nullptr;
}

void TObjectManager::KeyChar(UINT character, UINT repeatCount, UINT flags) {
  if (!PageShown) return;
  if (IsQuitKey(character)) return EndPresentation(*this);
  if (KeyFocusObject) KeyFocusObject->KeyChar(character, repeatCount, flags);
}

void TObjectManager::KeyUp(UINT key, UINT repeatCount, UINT flags) {
  if (PageShown && KeyFocusObject) KeyFocusObject->KeyUp(key, repeatCount, flags);
}

void TObjectManager::SysKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!PageShown) return;
  for (const auto& object : Objects)
    if (object && object->SysKeyDown(key, repeatCount, flags)) {
      KeyFocusObject = object.get();
      return;
    }
}

// --- broadcasts -----------------------------------------------------------------

// By index: an object's handler may change the list.
void TObjectManager::BroadcastTimer(UINT_PTR timerId) {
  for (std::size_t i = 0; PageShown && i < Objects.size(); ++i)
    if (Objects[i]) Objects[i]->Timer(timerId);
}

void TObjectManager::BroadcastLostFocus(HWND gainingFocus) {
  for (std::size_t i = 0; PageShown && i < Objects.size(); ++i)
    if (Objects[i]) Objects[i]->PageLostFocus(gainingFocus);
}

// --- run-time menu commands ---------------------------------------------------

namespace {

TZAVMenuEntries& CommandList(TObjectManager& m, std::int32_t id, bool take) {
  if (id >= m.NextCommandId && PopupMenuEntries) {
    TZAVMenuEntries& shown = *PopupMenuEntries;
    if (take) PopupMenuEntries = nullptr;
    return shown;
  }
  return id < m.NextCommandId ? m.PageMenu.Entries : m.PageContextMenu.Entries;
}

}  // namespace

// The n-th number of a tree position ("%d;%d;%d;%d;"); -1 for all four when
// it has fewer than four parts.
int TObjectManager::TreeNumber(const std::string& position, int n) {
  std::vector<int> numbers;
  std::stringstream parts(position);
  std::string part;
  while (std::getline(parts, part, ';')) numbers.push_back(std::atoi(part.c_str()));
  if (numbers.size() < 4 || n < 0 || n >= 4) return -1;
  return numbers[static_cast<std::size_t>(n)];
}

namespace {

TZAVMenuData* FindCommand(TZAVMenuEntries& entries, std::int32_t id) {
  for (const auto& entry : entries)
    if (entry && entry->CommandId == id) return entry.get();
  return nullptr;
}

}  // namespace

void TObjectManager::RunMenuCommand(std::int32_t commandId) {
  TZAVMenuEntries& entries = CommandList(*this, commandId, true);
  TZAVMenuData* entry = FindCommand(entries, commandId);
  if (!entry) return;
  if (entry->Flags & TZAVMenuData::kFiresObjectEvent) {
    if (TObjectElement* object = FindObject(entry->ObjectId)) object->FireEvent(nullptr, false);
  } else if (TOpenBook* book = OpenBook()) {
    // The book sends these: no object fired them.
    if (TPageObjectServices* services = book->PageObjects())
      services->PostEventActions(entry->Actions, TActionStruct::kSentByBook, nullptr, false);
  }
  if (entry->Flags & TZAVMenuData::kExclusive) CheckExclusiveEntry(entries, *entry);
}

// The chosen entry gets the check mark, every other entry of its group (the
// same third tree-position number and group number) loses it.
void TObjectManager::CheckExclusiveEntry(TZAVMenuEntries& entries, const TZAVMenuData& chosen) {
  TWindow* frame = MainFrame(*this);
  const HMENU bar = frame && frame->GetHandle() ? ::GetMenu(frame->GetHandle()) : nullptr;
  if (!bar) return;
  const int third = TreeNumber(chosen.TreePosition, 2);
  for (const auto& entry : entries) {
    if (!entry || (entry->Flags & TZAVMenuData::kSeparator)) continue;
    if (TreeNumber(entry->TreePosition, 2) != third || entry->Group != chosen.Group) continue;
    ::CheckMenuItem(bar, static_cast<UINT>(entry->CommandId),
                    MF_BYCOMMAND | (entry->CommandId == chosen.CommandId ? MF_CHECKED : MF_UNCHECKED));
  }
  ::DrawMenuBar(frame->GetHandle());
}

bool TObjectManager::GetCommandText(std::int32_t commandId, std::string& text) const {
  auto& self = const_cast<TObjectManager&>(*this);
  const TZAVMenuData* entry = FindCommand(CommandList(self, commandId, false), commandId);
  if (!entry) return false;
  text = entry->StatusText;
  return true;
}

// --- the mouse-leave poll -------------------------------------------------------

bool TrackMouseLeave(const TMouseLeaveRequest& request) {
  if (request.Size < 12 || !::IsWindow(request.Window) || !(request.Flags & kMouseLeaveFlag)) return false;
  ::SetTimer(request.Window, static_cast<UINT_PTR>(request.Flags), kMouseLeavePollMs, &MouseLeavePollProc);
  return true;
}

void MouseLeavePollProc(HWND window, UINT, UINT_PTR timerId, DWORD) {
  TPoint cursor;
  TRect client;
  if (!::GetCursorPos(&cursor) || !::GetClientRect(window, &client)) return;
  TPoint corner;
  ::ClientToScreen(window, &corner);
  if (client.OffsetBy(corner.x, corner.y).Contains(cursor)) return;
  ::KillTimer(window, timerId);
  ::PostMessage(window, WM_MOUSELEAVE, 0, 0);
}
