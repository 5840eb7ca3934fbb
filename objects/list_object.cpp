/*
 * Runs the list box and the combo box as page objects that are also window controls. Once the
 * window exists, the record's look is applied and the entries are filled, and both happen again
 * whenever the record is replaced or assigned. Mouse and key messages go first to the control and
 * then to the object manager of the open book; in design mode the control's own part is left out.
 * A changed selection comes back as a control notification and ends in EntryChosen. The record,
 * reached through ListRecord, is the state that the look, the colours and the entries share.
 */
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

// The constructors take their scroll styles from these property bits, not from the record, so the
// bits are kept in step with it. With the default record flags 0x5 (vertical scroll and page
// links), 0x8000 is set and 0x4000 is cleared.
void MirrorScrollFlags(TObjectElement& object, const TListRecordData& record) {
  std::uint32_t& flags = object.Property().Flags;
  flags = record.Has(TListRecordData::ListFlagHScroll) ? flags | kPropHScroll : flags & ~kPropHScroll;
  flags = record.Has(TListRecordData::ListFlagVScroll) ? flags | kPropVScroll : flags & ~kPropVScroll;
}

// The record owns the new brush, so it outlives this call and can still be used for painting. The
// next call replaces it, so a brush returned earlier must not be kept. Without a record the stock
// light grey brush is used, which nobody has to free.
HBRUSH RecordColours(TDC& dc, TListRecordData* record) {
  if (!record) return reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  dc.SetBkColor(record->BackColor);
  dc.SetTextColor(record->Font.Color);
  record->BackBrush = std::make_unique<TBrush>(record->BackColor);
  return record->BackBrush.get();
}

// The control at the object's place less the page's scroll origin.
void PlaceControl(TObjectElement& object, TWindow& control) {
  // The object's rectangle is in page coordinates and the control's is relative to the visible
  // part: an object at left 100 on a page scrolled by 30 is placed at 70.
  TPoint scroll;
  object.GetScrollOrigin(scroll);
  const TRect r = object.Rect().OffsetBy(-scroll.x, -scroll.y);
  control.SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOREDRAW);
}

// When data is null the constructor makes a record of its own. That one does not match data in the
// test below, so after a failed Create it stays with the object and is not handed back.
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

// --- what both share ----------------------------------------------------------------

template <class Control>
template <class Call>
void TListControlObject<Control>::MouseToManager(const TPoint& point, Call call) {
  // The control acts on the message before the manager sees it, so the manager's actions meet the
  // control's new state. In design mode the control must not react, and the manager alone gets the
  // click.
  if (!DesignMode) this->DefaultProcessing();
  if (TObjectManager* manager = Manager()) {
    // The conversion changes the point in place, so it works on a copy of the caller's.
    TPoint page = point;
    ToPageCoords(page);
    call(*manager, page);
  }
}

// The control's own setup comes first, because placing, styling and filling all work on the
// finished window.
template <class Control>
void TListControlObject<Control>::SetupWindow() {
  Control::SetupWindow();
  PlaceControl(*this, *this);
  ApplyAndFill();
}

// Shared by the first setup and by both ways of changing the record, so that look and entries come
// from the same record.
template <class Control>
void TListControlObject<Control>::ApplyAndFill() {
  ApplyData();
  FillEntries();
}

// The base has to take the record first: ApplyData and FillEntries read it back from the object,
// and would otherwise work from the old one.
template <class Control>
void TListControlObject<Control>::SetData(TData* data) {
  TObjectElement::SetData(data);
  ApplyAndFill();
}

template <class Control>
void TListControlObject<Control>::AssignData(const TData& data) {
  TObjectElement::AssignData(data);
  ApplyAndFill();
}

template <class Control>
HBRUSH TListControlObject<Control>::CtlColor(TDC& dc) {
  return RecordColours(dc, ListRecord());
}

// A negative index from the control means that the text was not added, so no id is attached. The
// index is returned as it is, and callers have to expect a negative one.
template <class Control>
int TListControlObject<Control>::AddEntry(const std::string& text, std::int32_t id, bool withId) {
  const int index = this->AddString(text.c_str());
  if (withId && index >= 0) this->SetItemData(index, id);
  return index;
}

// The range is tested first, so an index of -1 for no selection gives the id -1. An entry stored
// with id -1 gives the same result, so -1 does not tell the two apart.
template <class Control>
std::int32_t TListControlObject<Control>::EntryId(int index) const {
  if (index < 0 || index >= this->GetCount()) return -1;
  return static_cast<std::int32_t>(this->GetItemData(index));
}

template <class Control>
void TListControlObject<Control>::RecordSelected(std::int32_t recordId, int shownId) {
  TObjectElement::RecordSelected(recordId, shownId);
  FollowRecord(recordId);
}

template <class Control>
void TListControlObject<Control>::EvLButtonDown(UINT keys, const TPoint& point) {
  MouseToManager(point, [&](TObjectManager& m, const TPoint& p) { m.LButtonDown(keys, p, this); });
}
template <class Control>
void TListControlObject<Control>::EvRButtonDown(UINT keys, const TPoint& point) {
  MouseToManager(point, [&](TObjectManager& m, const TPoint& p) { m.RButtonDown(keys, p, this); });
}
template <class Control>
void TListControlObject<Control>::EvLButtonDblClk(UINT keys, const TPoint& point) {
  MouseToManager(point, [&](TObjectManager& m, const TPoint& p) { m.LButtonDblClk(keys, p, this); });
}
template <class Control>
void TListControlObject<Control>::EvMouseMove(UINT keys, const TPoint& point) {
  MouseToManager(point, [&](TObjectManager& m, const TPoint& p) { m.MouseMove(keys, p, this); });
}
// Keys carry no position, so the key handlers do without MouseToManager, but they keep its order:
// the control first, then the manager, and no control part in design mode.
template <class Control>
void TListControlObject<Control>::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) this->DefaultProcessing();
  if (TObjectManager* m = Manager()) m->KeyDown(key, repeatCount, flags);
}
template <class Control>
void TListControlObject<Control>::EvSysKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) this->DefaultProcessing();
  if (TObjectManager* m = Manager()) m->SysKeyDown(key, repeatCount, flags);
}
template <class Control>
void TListControlObject<Control>::EvKeyUp(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) this->DefaultProcessing();
  if (TObjectManager* m = Manager()) m->KeyUp(key, repeatCount, flags);
}
// A transparent hit makes Windows pass the mouse on to the window beneath, so in design mode a
// click on the control lands on the page window.
template <class Control>
LRESULT TListControlObject<Control>::EvNcHitTest(WPARAM, LPARAM) {
  return DesignMode ? kHitTransparent : this->DefaultProcessing();
}

// The member templates are defined in this file and the header declares these two instances
// extern, so another control type needs its own line here and in the header.
template class TListControlObject<TListBox>;
template class TListControlObject<TComboBox>;

// --- the list box -------------------------------------------------------------------

TListItemObject::TListItemObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TListControlObject(parent, info, data ? data : new TListItemData()) {
  // LBS_NOTIFY makes the control report LBN_SELCHANGE; without it EvSelChange would not run and a
  // choice would have no effect.
  DWORD style = WS_CHILD | WS_VISIBLE | kWantKeyboardInput | LBS_NOTIFY;
  const TListRecordData* record = ListRecord();
  // Unless the record asks for whole rows, the control keeps the exact height of the object, and
  // the last row may be cut off.
  if (!record || !record->Has(TListRecordData::ListFlagIntegralHeight)) style |= LBS_NOINTEGRALHEIGHT;
  if (Property().Flags & kPropHScroll) style |= WS_HSCROLL;
  if (Property().Flags & kPropVScroll) style |= WS_VSCROLL;
  // Outside design mode the control starts hidden, and the object's Show brings it up.
  if (!DesignMode) style &= ~WS_VISIBLE;
  Attr.Style = style & ~WS_BORDER;
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
}

// Hide comes before Release, while there is still a window to hide. The call is qualified, so it
// runs the base's Hide directly.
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

void TListItemObject::ApplyData() {
  TListItemData* record = GetListItemData();
  if (!record) return;
  ApplyListLook(*this, *record, record->Has(TListRecordData::ListFlagIntegralHeight));
  MirrorScrollFlags(*this, *record);
}

// The control's exact search compares whole strings but ignores case, so "smith" selects an
// existing "Smith". An empty text that the search does not find is looked for by hand, so that an
// empty entry is reused and not added twice. A new entry gets the id -1, as it stands for no
// database entry.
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

void TListItemObject::EvLButtonUp(UINT keys, const TPoint& point) {
  MouseToManager(point, [&](TObjectManager& m, const TPoint& p) { m.LButtonUp(keys, p, this); });
}

// --- the combo box ------------------------------------------------------------------

TComboItemObject::TComboItemObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TListControlObject(parent, info, data ? data : new TComboItemData(), CBS_DROPDOWNLIST) {
  // FillEntries and EntryChosen read this flag, so it has to be set before the window is created
  // and filled.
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

void TComboItemObject::ApplyData() {
  TComboItemData* record = GetComboItemData();
  if (!record) return;
  ApplyListLook(*this, *record, false);
  MirrorScrollFlags(*this, *record);
}

// The entries are compared one by one because the control's search would ignore case: here "smith"
// does not match "Smith" and is added as a new entry with the id -1. The first equal entry wins
// when there are duplicates.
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

void TComboItemObject::EvLButtonUp(UINT, const TPoint&) {
  if (!DesignMode) DefaultProcessing();
}

// --- the factory --------------------------------------------------------------------

TObjectElement* CreateListItemObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return CreateWindowed<TListItemObject>(parent, info, data);
}

TObjectElement* CreateComboItemObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return CreateWindowed<TComboItemObject>(parent, info, data);
}

// An object that carries neither shared flag is left as it is. The cast goes across from the page
// object to its entries side, and gives null for an object without one, which is then passed over.
void ListPageLoaded(TObjectElement& object) {
  if (!(object.Property().Flags & (TProperty::kSharedObject | TProperty::kSharedWithPageData))) return;
  if (auto* entries = dynamic_cast<TListEntries*>(&object)) entries->SelectCurrentPageItem();
}
