/*
 * An edit field on a page that looks up its text in one database field and selects the matching
 * entry in the current book. Return starts Search, which checks the page's database, has
 * RebuildHitList collect the field's lower-cased values in sorted order when the database name has
 * changed, and then searches that list by halving. The record holds field name, text, font and
 * colours; ApplyData carries them to the window and has to run after each change. In design mode
 * keys start no search.
 */
#include "objects/fast_search_object.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "base/window_helpers.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "book/program_title.h"
#include "book/search_windows.h"
#include "book/tree_database.h"
#include "platform/gdi/gdi.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "platform/window/user.h"

namespace {

constexpr int kDefaultPointTenths = 90;
constexpr UINT kNcHitTest = 0x0084;  // WM_NCHITTEST
constexpr LRESULT kHitTransparent = -1;

const char* const kNoDatabase = "Kann Datenbank nicht finden.";
// \xE4 is the a umlaut in code page 1252. A hex escape runs on through every hex digit after it,
// so it ends here just because h isn't one.
const char* const kNoField = "Es wurde noch kein Datenfeld ausgew\xE4hlt.";
const char* const kNotFound = "Der Eintrag wurde nicht gefunden.";

// Strips blanks but no tabs or other white space; text of blanks alone becomes empty. For "  ab "
// the first kept index is 2 and the last 3, giving a length of 2.
std::string TrimmedSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The key the field's values and the typed text are compared by.
std::string SearchKey(const std::string& text) { return platform::Cp1252Lower(TrimmedSpaces(text)); }

void Inform(HWND owner, const char* text) { MessageBox(owner, text, ProgramTitle.c_str(), MB_ICONINFORMATION); }

// The value index of the field, names without regard to case; -1 for none.
int FieldIndex(TTreeDatabase& db, const std::string& name) {
  // The returned ValueIndex is the field's own number and needn't equal its place in this loop.
  // Null fields are passed over and the first matching name wins.
  for (int i = 0; i < db.FieldCount(); ++i)
    if (const TDatabaseField* field = db.FieldAt(i); field && platform::EqualNoCase(field->Name, name))
      return field->ValueIndex;
  return -1;
}

// Restores the cursor on every way out.
class TWaitCursor {
 public:
  TWaitCursor() : previous_(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~TWaitCursor() { ::SetCursor(previous_); }
  // A copy would restore the cursor a second time, and too early.
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace

// --- the record ---------------------------------------------------------------------

void TFastSearchData::InitDefaults() {
  TData::InitDefaults();
  Flags = 0;
  BackColor = RGB(192, 192, 192);
  Text.clear();
  FieldName.clear();
  InitFontData(Font, PointSizeToFontHeight(kDefaultPointTenths), true, "Arial");
  Reserved.fill(0);
  LoadResources();
}

void TFastSearchData::FreeResources() {
  FontObject.reset();
  BackBrush.reset();
}

// Font and brush are derived from Font and BackColor, so this must run again whenever either
// changes; the old ones are released first.
void TFastSearchData::LoadResources() {
  FreeResources();
  FontObject.reset(CreateFontFromData(Font));
  BackBrush = std::make_unique<TBrush>(BackColor);
}

// Null or a record of another type leaves the defaults. Font and brush are built anew from the
// copied fields, because each record owns its own.
void TFastSearchData::Assign(const TData* other) {
  if (other == this) return;
  FreeResources();
  InitDefaults();
  const auto* search = dynamic_cast<const TFastSearchData*>(other);
  if (!search) return;
  TData::Assign(other);
  Text = search->Text;
  FieldName = search->FieldName;
  BackColor = search->BackColor;
  Font = search->Font;
  Font.Style = nullptr;  // not ours to share
  Reserved = search->Reserved;
  LoadResources();
}

bool TFastSearchData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  const bool ok = reader.UInt32(BackColor) && reader.FontData(Font) && reader.String(Text) &&
                  reader.String(FieldName) && reader.Bytes(Reserved.data(), Reserved.size());
  // Runs after a failed read too, so that font and brush agree with whatever fields were filled.
  LoadResources();
  return EndFramedRead(reader, start, ok);
}

bool TFastSearchData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  const bool ok = writer.UInt32(BackColor) && writer.FontData(Font) && writer.String(Text) &&
                  writer.String(FieldName) && writer.Bytes(Reserved.data(), Reserved.size());
  // The frame is closed even when a field failed, since EndFramedWrite is evaluated before ok.
  return EndFramedWrite(writer, start) && ok;
}

TData* CreateFastSearchData() { return new TFastSearchData(); }

// --- the object ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE(TFastSearchObject, TPageEdit,
  EV_KEY(WM_SYSKEYDOWN, EvSysKeyDown),
  EV_KEY(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(kNcHitTest, EvNcHitTest))

// A one-line edit: Return reaches its key handler there as well, and no
// line break can get into the text that is searched.
TFastSearchObject::TFastSearchObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TPageEdit(parent, info, data ? data : new TFastSearchData()) {
  DWORD style = (Attr.Style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | ES_AUTOHSCROLL) & ~WS_BORDER;
  // At run time the window is created hidden and appears when the object is shown; in design mode
  // it is visible from the start.
  if (!DesignMode) style &= ~WS_VISIBLE;
  Attr.Style = style;
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
}

TFastSearchObject::~TFastSearchObject() {
  if (HasOwnWindow()) TObjectElement::Hide(false, false);
  HitList.clear();
  Release();
}

void TFastSearchObject::SetupWindow() {
  TPageEdit::SetupWindow();
  // ApplyData returns early while there is no window, so a record set before creation reaches the
  // edit here.
  ApplyData();
}

// Also puts the record's text back into the edit, which replaces anything the user has typed.
void TFastSearchObject::ApplyData() {
  TFastSearchData* record = GetFastSearchData();
  if (!record || !TWindow::GetHandle()) return;
  if (QWidget* widget = Widget()) {
    if (record->FontObject) widget->setFont(record->FontObject->GetQFont());
    QPalette palette = widget->palette();
    const COLORREF back = record->BackColor, text = record->Font.Color;
    palette.setColor(QPalette::Base, QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
    palette.setColor(QPalette::Text, QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
    widget->setPalette(palette);
  }
  SetWindowText(record->Text.c_str());
}

void TFastSearchObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  ApplyData();
}

void TFastSearchObject::AssignData(const TData& data) {
  TObjectElement::AssignData(data);
  ApplyData();
}

// Windows paints the text with the DC's colours and the rest of the field with the returned brush,
// so both use BackColor. The brush still belongs to the record and the caller must not delete it.
HBRUSH TFastSearchObject::CtlColor(TDC& dc) {
  TFastSearchData* record = GetFastSearchData();
  if (!record || !record->BackBrush) return reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  dc.SetBkColor(record->BackColor);
  dc.SetTextColor(record->Font.Color);
  return record->BackBrush.get();
}

void TFastSearchObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  // The record has to take the text before ApplyData, which copies the record's text to the window
  // and would otherwise show the old one.
  if (TFastSearchData* record = GetFastSearchData()) record->Text = text;
  ApplyData();
}

// On failure the user has been told, the list is empty and HitListDatabase keeps its old name, so
// the next search tries again.
bool TFastSearchObject::RebuildHitList(const std::string& databaseName) {
  HitList.clear();
  TFastSearchData* record = GetFastSearchData();
  TTreeDatabase* db = CurrentBook ? CurrentBook->TreeDatabase : nullptr;
  if (!record || !db || FieldIndex(*db, record->FieldName) < 0) {
    Inform(TWindow::GetHandle(), kNoField);
    return false;
  }
  HitListDatabase = databaseName;
  const std::vector<int> indexes = SearchFieldServices->MapSearchFields({record->FieldName});
  std::vector<std::int32_t> ids;
  std::vector<std::string> values;
  SearchFieldServices->CollectFieldValues(indexes, ids, values);
  // Ids and values are parallel lists; the shorter length bounds the loop should they differ.
  const std::size_t count = std::min(ids.size(), values.size());
  HitList.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    TSearchTripelAndString hit{ids[i], platform::Cp1252Lower(values[i])};
    // Keeps the list sorted by value, as the halving in Search requires. Equal values go in behind
    // earlier ones: Berg (1), Aal (2), berg (3) end up as aal (2), berg (1), berg (3).
    auto at = std::upper_bound(HitList.begin(), HitList.end(), hit,
                               [](const auto& a, const auto& b) { return a.Value < b.Value; });
    HitList.insert(at, std::move(hit));
  }
  return true;
}

void TFastSearchObject::Search() {
  TObjectManager* manager = Manager();
  const HWND own = TWindow::GetHandle();
  // Without the database subsystem's services no database can be searched,
  // whatever the page's reference says.
  if (!manager || !manager->PageDatabase.IsActive() || !CurrentBook || !CurrentBook->TreeDatabase ||
      !SearchFieldServices) {
    Inform(own, kNoDatabase);
    return;
  }
  TWaitCursor wait;
  const std::string databaseName = manager->PageDatabase.Name;
  // RebuildHitList has already shown its message, so the search ends silently here.
  if (HitListDatabase != databaseName && !RebuildHitList(databaseName)) return;

  const std::string key = SearchKey(GetWindowText());
  int low = 0, high = static_cast<int>(HitList.size()) - 1;
  const TSearchTripelAndString* found = nullptr;
  // Stops with one candidate left, which is tested after the loop. For aal, berg and the key berg,
  // mid is 0 and low becomes 1, equal to high. An empty list starts with high at -1 and is never
  // indexed. Among equal values whichever is met first is taken, not necessarily the first in the
  // list.
  while (low < high && high >= 0) {
    const int mid = (low + high) / 2;
    const std::string& value = HitList[static_cast<std::size_t>(mid)].Value;
    if (value == key) {
      found = &HitList[static_cast<std::size_t>(mid)];
      break;
    }
    if (value < key)
      low = mid + 1;
    else
      high = mid - 1;
  }
  if (!found && low == high && HitList[static_cast<std::size_t>(low)].Value == key)
    found = &HitList[static_cast<std::size_t>(low)];
  if (!found) {
    Inform(own, kNotFound);
    return;
  }
  CurrentBook->SelectRecord(found->EntryId, true);
}

// --- messages -----------------------------------------------------------------------

void TFastSearchObject::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
  const bool enter = key == VK_RETURN;
  if (!DesignMode) {
    if (enter)
      Search();
    else
      DefaultProcessing();
  }
  // Return belongs to the search and is kept from the manager. Other keys reach it after the edit
  // has handled them, and in design mode they go to the manager alone.
  if (!enter)
    if (TObjectManager* m = Manager()) m->KeyDown(key, repeatCount, flags);
}

void TFastSearchObject::EvSysKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) {
    if (key == VK_RETURN)
      Search();
    else
      DefaultProcessing();
  }
  // Unlike EvKeyDown, the manager gets Return here too, after the search.
  if (TObjectManager* m = Manager()) m->SysKeyDown(key, repeatCount, flags);
}

LRESULT TFastSearchObject::EvNcHitTest(WPARAM, LPARAM) {
  // In design mode the edit reports itself as transparent, so Windows offers the mouse to the
  // window beneath it and the object can be handled there.
  return DesignMode ? kHitTransparent : DefaultProcessing();
}

// --- the factory --------------------------------------------------------------------

TObjectElement* CreateFastSearchObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  auto* object = new TFastSearchObject(parent, info, data);
  if (object->Create()) return object;
  // After a failed Create the caller keeps its record, so it is detached before the object is
  // deleted. A record the constructor made itself differs from data and stays with the object.
  if (object->Data == data) object->Data = nullptr;
  delete object;
  return nullptr;
}
