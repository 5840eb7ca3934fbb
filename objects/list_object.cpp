#include "objects/list_object.h"

#include "book/object_manager.h"
#include "book/open_book.h"
#include "platform/gdi/gdi.h"
#include "platform/window/user.h"

namespace {

constexpr DWORD kWantKeyboardInput = 0x400;  // LBS_WANTKEYBOARDINPUT
constexpr UINT kNcHitTest = 0x0084;          // WM_NCHITTEST
constexpr LRESULT kHitTransparent = -1;
constexpr std::uint32_t kPropHScroll = 0x4000;
constexpr std::uint32_t kPropVScroll = 0x8000;

TObjectManager* Manager() {
  TOpenBook* book = OpenBook();
  return book ? book->ObjectManager() : nullptr;
}

// Mouse messages of the control go on to the page, in page coordinates.
template <class Call>
void MouseToManager(TObjectElement& object, const TPoint& point, Call call) {
  if (TObjectManager* manager = Manager()) {
    TPoint page = point;
    object.ToPageCoords(page);
    call(*manager, page);
  }
}

void MirrorScrollFlags(TObjectElement& object, const TListRecordData& record) {
  std::uint32_t& flags = object.Property().Flags;
  flags = record.Has(TListRecordData::ListFlagHScroll) ? flags | kPropHScroll : flags & ~kPropHScroll;
  flags = record.Has(TListRecordData::ListFlagVScroll) ? flags | kPropVScroll : flags & ~kPropVScroll;
}

HBRUSH RecordColours(TDC& dc, TListRecordData* record) {
  if (!record) return reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  dc.SetBkColor(record->BackColor);
  dc.SetTextColor(record->Font.Color);
  record->BackBrush = std::make_unique<TBrush>(record->BackColor);
  return record->BackBrush.get();
}

// The control at the object's place less the page's scroll origin.
void PlaceControl(TObjectElement& object, TWindow& control) {
  TPoint scroll;
  object.GetScrollOrigin(scroll);
  const TRect r = object.Rect().OffsetBy(-scroll.x, -scroll.y);
  control.SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOREDRAW);
}

template <class Object>
TObjectElement* CreateWindowed(TWindow* parent, const TObjectInfo& info, TData* data) {
  auto* object = new Object(parent, info, data);
  if (object->Create()) return object;
  // The record stays the caller's.
  if (object->Data == data) object->Data = nullptr;
  delete object;
  return nullptr;
}

}  // namespace

// --- the list box -------------------------------------------------------------------

TListItemObject::TListItemObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TListItemData()),
      TListBox(parent, info.Id, info.Placement.Rect.left, info.Placement.Rect.top, info.Placement.Rect.Width(),
               info.Placement.Rect.Height()) {
  DWORD style = WS_CHILD | WS_VISIBLE | kWantKeyboardInput | LBS_NOTIFY;
  const TListRecordData* record = ListRecord();
  if (!record || !record->Has(TListRecordData::ListFlagIntegralHeight)) style |= LBS_NOINTEGRALHEIGHT;
  if (Property().Flags & kPropHScroll) style |= WS_HSCROLL;
  if (Property().Flags & kPropVScroll) style |= WS_VSCROLL;
  if (!DesignMode) style &= ~WS_VISIBLE;
  Attr.Style = style & ~WS_BORDER;
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
}

TListItemObject::~TListItemObject() {
  if (HasOwnWindow()) TObjectElement::Hide(false, false);
  Release();
}

DEFINE_RESPONSE_TABLE(TListItemObject, TListBox,
  EV_MOUSE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MOUSE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MOUSE(WM_LBUTTONUP, EvLButtonUp),
  EV_MOUSE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MOUSE(WM_MOUSEMOVE, EvMouseMove),
  EV_KEY(WM_KEYDOWN, EvKeyDown),
  EV_KEY(WM_SYSKEYDOWN, EvSysKeyDown),
  EV_KEY(WM_KEYUP, EvKeyUp),
  EV_MESSAGE(kNcHitTest, EvNcHitTest),
  EV_NOTIFY_AT_CHILD(LBN_SELCHANGE, EvSelChange))

void TListItemObject::SetupWindow() {
  TListBox::SetupWindow();
  PlaceControl(*this, *this);
  ApplyData();
  FillEntries();
}

void TListItemObject::ApplyData() {
  TListItemData* record = GetListItemData();
  if (!record) return;
  ApplyListLook(*this, *record, record->Has(TListRecordData::ListFlagIntegralHeight));
  MirrorScrollFlags(*this, *record);
}

void TListItemObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  ApplyData();
  FillEntries();
}

void TListItemObject::AssignData(const TData& data) {
  TObjectElement::AssignData(data);
  ApplyData();
  FillEntries();
}

HBRUSH TListItemObject::CtlColor(TDC& dc) { return RecordColours(dc, GetListItemData()); }

int TListItemObject::AddEntry(const std::string& text, std::int32_t id, bool withId) {
  const int index = AddString(text.c_str());
  if (withId && index >= 0) SetItemData(index, id);
  return index;
}

std::int32_t TListItemObject::EntryId(int index) const {
  if (index < 0 || index >= GetCount()) return -1;
  return static_cast<std::int32_t>(GetItemData(index));
}

void TListItemObject::SetContent(const std::string& text) {
  const TListItemData* record = GetListItemData();
  if (!record || !record->Has(TListRecordData::ListFlagOwnDatabase)) return;
  int index = FindExactString(text.c_str(), -1);
  if (index < 0 && text.empty())
    for (int i = 0; i < GetCount() && index < 0; ++i)
      if (GetString(i).empty()) index = i;
  if (index < 0) {
    index = AddString(text.c_str());
    SetItemData(index, -1);
  }
  SetSelIndex(index);
}

void TListItemObject::RecordSelected(std::int32_t recordId, int shownId) {
  TObjectElement::RecordSelected(recordId, shownId);
  FollowRecord(recordId);
}

void TListItemObject::EvLButtonDown(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  MouseToManager(*this, point, [&](TObjectManager& m, const TPoint& p) { m.LButtonDown(keys, p, this); });
}
void TListItemObject::EvRButtonDown(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  MouseToManager(*this, point, [&](TObjectManager& m, const TPoint& p) { m.RButtonDown(keys, p, this); });
}
void TListItemObject::EvLButtonUp(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  MouseToManager(*this, point, [&](TObjectManager& m, const TPoint& p) { m.LButtonUp(keys, p, this); });
}
void TListItemObject::EvLButtonDblClk(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  MouseToManager(*this, point, [&](TObjectManager& m, const TPoint& p) { m.LButtonDblClk(keys, p, this); });
}
void TListItemObject::EvMouseMove(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  MouseToManager(*this, point, [&](TObjectManager& m, const TPoint& p) { m.MouseMove(keys, p, this); });
}
void TListItemObject::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = Manager()) m->KeyDown(key, repeatCount, flags);
}
void TListItemObject::EvSysKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = Manager()) m->SysKeyDown(key, repeatCount, flags);
}
void TListItemObject::EvKeyUp(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = Manager()) m->KeyUp(key, repeatCount, flags);
}
LRESULT TListItemObject::EvNcHitTest(WPARAM, LPARAM) { return DesignMode ? kHitTransparent : DefaultProcessing(); }

// --- the combo box ------------------------------------------------------------------

TComboItemObject::TComboItemObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TComboItemData()),
      TComboBox(parent, info.Id, info.Placement.Rect.left, info.Placement.Rect.top, info.Placement.Rect.Width(),
                info.Placement.Rect.Height(), CBS_DROPDOWNLIST) {
  comboRules_ = true;
  DWORD style = WS_CHILD | WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
  if (Property().Flags & kPropHScroll) style |= WS_HSCROLL;
  Attr.Style = style;
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
}

TComboItemObject::~TComboItemObject() {
  if (HasOwnWindow()) TObjectElement::Hide(false, false);
  Release();
}

DEFINE_RESPONSE_TABLE(TComboItemObject, TComboBox,
  EV_MOUSE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MOUSE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MOUSE(WM_LBUTTONUP, EvLButtonUp),
  EV_MOUSE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MOUSE(WM_MOUSEMOVE, EvMouseMove),
  EV_KEY(WM_KEYDOWN, EvKeyDown),
  EV_KEY(WM_SYSKEYDOWN, EvSysKeyDown),
  EV_KEY(WM_KEYUP, EvKeyUp),
  EV_MESSAGE(kNcHitTest, EvNcHitTest),
  EV_NOTIFY_AT_CHILD(CBN_SELCHANGE, SelectionChanged))

void TComboItemObject::SetupWindow() {
  TComboBox::SetupWindow();
  PlaceControl(*this, *this);
  ApplyAndFill();
}

void TComboItemObject::ApplyData() {
  TComboItemData* record = GetComboItemData();
  if (!record) return;
  ApplyListLook(*this, *record, false);
  MirrorScrollFlags(*this, *record);
}

void TComboItemObject::ApplyAndFill() {
  ApplyData();
  FillEntries();
}

void TComboItemObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  ApplyAndFill();
}

void TComboItemObject::AssignData(const TData& data) {
  TObjectElement::AssignData(data);
  ApplyAndFill();
}

HBRUSH TComboItemObject::CtlColor(TDC& dc) { return RecordColours(dc, GetComboItemData()); }

int TComboItemObject::AddEntry(const std::string& text, std::int32_t id, bool withId) {
  const int index = AddString(text.c_str());
  if (withId && index >= 0) SetItemData(index, id);
  return index;
}

std::int32_t TComboItemObject::EntryId(int index) const {
  if (index < 0 || index >= GetCount()) return -1;
  return static_cast<std::int32_t>(GetItemData(index));
}

void TComboItemObject::SetContent(const std::string& text) {
  const TComboItemData* record = GetComboItemData();
  if (!record || record->Has(TListRecordData::ListFlagOwnDatabase)) return;
  int index = -1;
  for (int i = 0; i < GetCount() && index < 0; ++i)
    if (GetString(i) == text) index = i;
  if (index < 0) {
    index = AddString(text.c_str());
    SetItemData(index, -1);
  }
  SetSelIndex(index);
}

void TComboItemObject::RecordSelected(std::int32_t recordId, int shownId) {
  TObjectElement::RecordSelected(recordId, shownId);
  FollowRecord(recordId);
}

void TComboItemObject::EvLButtonDown(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  MouseToManager(*this, point, [&](TObjectManager& m, const TPoint& p) { m.LButtonDown(keys, p, this); });
}
void TComboItemObject::EvRButtonDown(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  MouseToManager(*this, point, [&](TObjectManager& m, const TPoint& p) { m.RButtonDown(keys, p, this); });
}
void TComboItemObject::EvLButtonUp(UINT, const TPoint&) {
  if (!DesignMode) DefaultProcessing();
}
void TComboItemObject::EvLButtonDblClk(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  MouseToManager(*this, point, [&](TObjectManager& m, const TPoint& p) { m.LButtonDblClk(keys, p, this); });
}
void TComboItemObject::EvMouseMove(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  MouseToManager(*this, point, [&](TObjectManager& m, const TPoint& p) { m.MouseMove(keys, p, this); });
}
void TComboItemObject::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = Manager()) m->KeyDown(key, repeatCount, flags);
}
void TComboItemObject::EvSysKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = Manager()) m->SysKeyDown(key, repeatCount, flags);
}
void TComboItemObject::EvKeyUp(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = Manager()) m->KeyUp(key, repeatCount, flags);
}
LRESULT TComboItemObject::EvNcHitTest(WPARAM, LPARAM) { return DesignMode ? kHitTransparent : DefaultProcessing(); }

// --- the factory --------------------------------------------------------------------

TObjectElement* CreateListItemObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return CreateWindowed<TListItemObject>(parent, info, data);
}

TObjectElement* CreateComboItemObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return CreateWindowed<TComboItemObject>(parent, info, data);
}

void ListPageLoaded(TObjectElement& object) {
  if (!(object.Property().Flags & (TProperty::kSharedObject | TProperty::kSharedWithPageData))) return;
  if (auto* entries = dynamic_cast<TListEntries*>(&object)) entries->SelectCurrentPageItem();
}
