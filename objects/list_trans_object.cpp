/*
 * Draws a list as a page object through the TMyListWindow base, without a system list box. The
 * entries live in Source as two parallel arrays, texts and ids, and the look in Appearance;
 * Manager lays the rows out and holds the current and the first row. After a change to the entries
 * or the look, Layout has to run before a row is selected or painted. A row change arrives as a
 * window message and ends in EntryChosen, while clicks and keys go on to the object manager of the
 * open book.
 */
#include "objects/list_trans_object.h"

#include <algorithm>

#include "book/object_manager.h"
#include "book/open_book.h"
#include "platform/window/messages.h"
#include "platform/window/user.h"

namespace {

constexpr UINT kNcHitTest = 0x0084;  // WM_NCHITTEST
constexpr LRESULT kHitTransparent = -1;
constexpr std::uint32_t kPropHScroll = 0x4000;
constexpr std::uint32_t kPropVScroll = 0x8000;

TObjectManager* PageManager() {
  TOpenBook* book = OpenBook();
  return book ? book->ObjectManager() : nullptr;
}

// The resources are rebuilt last, because they have to match the colour and font just copied.
void TakeLook(TListWindowInfo& appearance, const TListRecordData& record) {
  appearance.BackColor = record.BackColor;
  appearance.FontData = record.Font;
  appearance.FontData.Style = nullptr;  // the record's
  appearance.RebuildResources();
}

}  // namespace

// There is one text per row, so the column is ignored. The pointer leads into the stored string
// and is good only until the entries change; a row out of range gives null.
const char* TListWindowDataTrans::GetCellText(int, int row) {
  return IsValidRow(row) ? Texts[static_cast<std::size_t>(row)].c_str() : nullptr;
}

TListItemTransObject::TListItemTransObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TListItemData()),
      TMyListWindow(parent, info.Placement.Rect.left, info.Placement.Rect.top, info.Placement.Rect.right,
                    info.Placement.Rect.bottom, info.Id, &Source, &Appearance) {
  Appearance.ShowHeader = false;
  Appearance.ShowFooter = false;
  Appearance.ColumnsResizable = false;
  Appearance.ShowCornerBox = false;
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (Property().Flags & kPropHScroll) style |= WS_HSCROLL;
  if (Property().Flags & kPropVScroll) style |= WS_VSCROLL;
  // Hidden at first outside design mode, until the object is shown.
  if (!DesignMode) style &= ~WS_VISIBLE;
  Attr.Style = style & ~WS_BORDER;
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
  if (const TListItemData* record = GetListItemData()) {
    TakeLook(Appearance, *record);
    // The height is cut to what IntegralHeight gives for the look taken above, so the look has to
    // be set first. The object's rectangle and the window's height are changed together, because
    // SetupWindow places the window again from the object's side.
    if (record->Has(TListRecordData::ListFlagIntegralHeight)) {
      TRect& rect = TObjectElement::Info.Placement.Rect;
      rect.bottom = rect.top + Appearance.IntegralHeight(rect.Height());
      Attr.H = rect.Height();
    }
  }
}

// Hide runs first, while the window and Manager still exist; Release comes last.
TListItemTransObject::~TListItemTransObject() {
  if (HasOwnWindow()) TObjectElement::Hide(false, false);
  Manager.reset();
  Release();
}

DEFINE_RESPONSE_TABLE(TListItemTransObject, TMyListWindow,
  EV_MOUSE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MOUSE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_KEY(WM_KEYDOWN, EvKeyDown),
  EV_KEY(WM_SYSKEYDOWN, EvSysKeyDown),
  EV_KEY(WM_KEYUP, EvKeyUp),
  EV_MESSAGE(kNcHitTest, EvNcHitTest),
  EV_MESSAGE(kListRowChanged, EvRowChanged))

void TListItemTransObject::SetupWindow() {
  // The base's setup goes first, since the placing below needs the window. The rectangle is in
  // page coordinates, so the scroll origin is taken off.
  TMyListWindow::SetupWindow();
  TPoint scroll;
  GetScrollOrigin(scroll);
  const TRect r = Rect().OffsetBy(-scroll.x, -scroll.y);
  SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOREDRAW);
  ApplyData();
  Refill();
}

void TListItemTransObject::ApplyData() {
  TListItemData* record = GetListItemData();
  if (!record) return;
  TakeLook(Appearance, *record);
  // Manager may not exist yet when this runs, hence the test here and in the methods below. The
  // rows are laid out again because the font may have changed.
  if (Manager) Manager->Layout();
  std::uint32_t& flags = Property().Flags;
  flags = record->Has(TListRecordData::ListFlagHScroll) ? flags | kPropHScroll : flags & ~kPropHScroll;
  flags = record->Has(TListRecordData::ListFlagVScroll) ? flags | kPropVScroll : flags & ~kPropVScroll;
}

// Layout follows the fill so that the new rows are counted before the repaint.
void TListItemTransObject::Refill() {
  FillEntries();
  if (Manager) Manager->Layout();
  if (IsWindow()) Invalidate(false);
}

// The base takes the record first, because the look and the entries are both read from it.
void TListItemTransObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  ApplyData();
  Refill();
}

void TListItemTransObject::AssignData(const TData& data) {
  TObjectElement::AssignData(data);
  ApplyData();
  Refill();
}

void TListItemTransObject::UpdatePlacement() {
  if (Manager) Manager->DropSnapshot();
}

// Both arrays are emptied together, as one index serves both. The current row goes back to -1,
// meaning none, and the first row to 0 before Layout, so that neither points at a row that is
// gone.
void TListItemTransObject::ClearEntries() {
  Source.Texts.clear();
  Source.Ids.clear();
  if (Manager) {
    Manager->CurrentRow = -1;
    Manager->FirstRow = 0;
    Manager->Layout();
  }
}

// Ids are kept as text: 42 is stored as "42", and an entry without an id as "-1". Each call adds
// to both arrays, which keeps them the same length.
int TListItemTransObject::AddEntry(const std::string& text, std::int32_t id, bool withId) {
  Source.Texts.push_back(text);
  Source.Ids.push_back(std::to_string(withId ? id : -1));
  return static_cast<int>(Source.Texts.size()) - 1;
}

std::string TListItemTransObject::EntryText(int index) const {
  if (index < 0 || index >= EntryCount()) return {};
  return Source.Texts[static_cast<std::size_t>(index)];
}

// An index out of range gives -1, and so does an id text that cannot be converted, where std::stol
// throws. Callers therefore see one value for no id.
std::int32_t TListItemTransObject::EntryId(int index) const {
  if (index < 0 || index >= EntryCount()) return -1;
  try {
    return static_cast<std::int32_t>(std::stol(Source.Ids[static_cast<std::size_t>(index)]));
  } catch (...) {
    return -1;
  }
}

void TListItemTransObject::SelectEntry(int index) {
  if (!Manager) return;
  // The rows just added count before one of them is chosen.
  Manager->Layout();
  Manager->SetCurrentRow(index, false);
}

// A text that is already there, compared with its case, leaves both the entries and the selection
// as they are. A new one is added with the id -1 and selected.
void TListItemTransObject::SetContent(const std::string& text) {
  const TListItemData* record = GetListItemData();
  if (!record || !record->Has(TListRecordData::ListFlagOwnDatabase)) return;
  if (std::find(Source.Texts.begin(), Source.Texts.end(), text) != Source.Texts.end()) return;
  const int index = AddEntry(text, -1, true);
  // Counted at once, so that the new row shows.
  SelectEntry(index);
  if (IsWindow()) Invalidate(false);
}

// The repaint comes after FollowRecord, which may have moved the selection.
void TListItemTransObject::RecordSelected(std::int32_t recordId, int shownId) {
  TObjectElement::RecordSelected(recordId, shownId);
  FollowRecord(recordId);
  if (IsWindow()) Invalidate(false);
}

// The list handles the click first, so the manager's actions find the row already changed. The
// point is copied because the conversion to page coordinates overwrites it.
void TListItemTransObject::EvLButtonDown(UINT keys, const TPoint& point) {
  if (!DesignMode) EvListLButtonDown(keys, point);
  if (TObjectManager* m = PageManager()) {
    TPoint page = point;
    ToPageCoords(page);
    m->LButtonDown(keys, page, nullptr);
  }
}
void TListItemTransObject::EvRButtonDown(UINT keys, const TPoint& point) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = PageManager()) {
    TPoint page = point;
    ToPageCoords(page);
    m->RButtonDown(keys, page, nullptr);
  }
}
void TListItemTransObject::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) EvListKeyDown(key, repeatCount, flags);
  if (TObjectManager* m = PageManager()) m->KeyDown(key, repeatCount, flags);
}
void TListItemTransObject::EvSysKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = PageManager()) m->SysKeyDown(key, repeatCount, flags);
}
void TListItemTransObject::EvKeyUp(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = PageManager()) m->KeyUp(key, repeatCount, flags);
}
// In design mode the hit is transparent, so Windows offers the mouse to the page window beneath.
LRESULT TListItemTransObject::EvNcHitTest(WPARAM, LPARAM) {
  return DesignMode ? kHitTransparent : DefaultProcessing();
}
LRESULT TListItemTransObject::EvRowChanged(WPARAM, LPARAM) {
  EntryChosen();
  return 0;
}

// If the window cannot be made, the caller's record is detached before the delete and remains the
// caller's. A record made by the constructor is not detached.
TObjectElement* CreateListItemTransObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  auto* object = new TListItemTransObject(parent, info, data);
  if (object->Create()) return object;
  if (object->TObjectElement::Data == data) object->TObjectElement::Data = nullptr;
  delete object;
  return nullptr;
}
