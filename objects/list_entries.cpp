/*
 * Fills list and combo objects from a database or from page links, and acts on the user's choice.
 * The record's flags pick the mode, and FillEntries, EntryChosen and FollowRecord test them in the
 * same order of precedence. EntryChosen writes a bound field, selects a record or posts a page
 * change, while FollowRecord moves the selection when the book's record changes. FieldInfo and
 * DatabasePath carry what a fill learned over to those later calls. ApplyListLook separately gives
 * the Qt widget its font, colours, scroll bars and height.
 */
#include "objects/list_entries.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "base/files.h"
#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "platform/text_codec.h"

namespace {

// The header of the page at the index, read without disturbing the book
// file's position (the page loader may be reading it).
bool ReadPageInfo(TBookStruct& book, std::int32_t index, TObjectInfo& info) {
  TObjectManager* manager = book.ObjectManager();
  std::int32_t offset = -1;
  if (!manager || !manager->BookFile || !book.GetPageOffset(index, offset)) return false;
  // The position is taken before the first read and put back whether or not the reads succeed, so
  // a page load in progress continues where it was.
  const std::int64_t position = manager->BookFile->Seek(0, TFile::Current);
  TPageHeader header;
  const bool ok = manager->ReadPageHeader(offset, header) && manager->ReadObjectInfoAt(header.PageInfoOffset, info);
  if (position >= 0) manager->BookFile->Seek(position, TFile::Begin);
  return ok;
}

TListDatabase* BookListDatabase() {
  TListDatabaseSource* source = ListDatabaseSource();
  return source ? source->BookDatabase() : nullptr;
}

// Points into the object manager rather than at a copy, so use it at once and do not keep it.
const TdBaseInfo* DatabaseReference() {
  TObjectManager* manager = CurrentBook ? CurrentBook->ObjectManager() : nullptr;
  return manager ? &manager->PageDatabase : nullptr;
}

// The first name as stored, without the default an empty one gets.
std::string StoredName(const TObjectInfo& info) {
  // The length is bounded because a name that fills the whole array has no terminating zero.
  return std::string(info.Name.data(), strnlen(info.Name.data(), info.Name.size()));
}

// Only the text is lowered, so the part must be passed in lower case. It matches anywhere in the
// text, not just at the end.
bool ContainsNoCase(const std::string& text, const char* part) {
  return platform::Cp1252Lower(text).find(part) != std::string::npos;
}

}  // namespace

void TListEntries::FillEntries() {
  ClearEntries();
  const TListRecordData* record = ListRecord();
  if (!record) return;
  // A list with its own database ignores the other mode flags and leaves DatabasePath untouched.
  if (record->Has(TListRecordData::ListFlagOwnDatabase)) {
    FillOwnDatabase(*record);
    return;
  }
  const TdBaseInfo* reference = DatabaseReference();
  // Remembered so that FollowRecord can tell when the book has switched to another database.
  DatabasePath = reference ? reference->Name : std::string();
  if (record->Has(TListRecordData::ListFlagSiblings)) {
    if (TListDatabase* db = BookListDatabase()) FillSiblings(*db, *record);
  } else if (record->Has(TListRecordData::ListFlagBranch)) {
    if (TListDatabase* db = BookListDatabase()) FillBranch(*db, *record);
  } else if (record->Has(TListRecordData::ListFlagPageLinks)) {
    FillPages(*record);
  }
}

// A missing file, a missing source or a name with neither extension leaves the list empty. The
// database lives only for this call; the entries keep just their text and id.
void TListEntries::FillOwnDatabase(const TListRecordData& record) {
  if (!FileExists(record.ItemSource)) return;
  TListDatabaseSource* source = ListDatabaseSource();
  if (!source) return;
  std::unique_ptr<TListDatabase> db;
  if (ContainsNoCase(record.ItemSource, ".dbd"))
    db = source->LoadDbd(record.ItemSource);
  else if (ContainsNoCase(record.ItemSource, ".imp"))
    db = source->Import(record.ItemSource);
  if (!db) return;
  const std::vector<std::int32_t> entries = db->EntriesInTreeOrder();
  SetRedraw(false);
  for (std::int32_t entry : entries) {
    std::string text;
    if (!db->GetValue(entry, 0, text)) text.clear();
    if (db->FieldCount() > 0) {
      // The definition of field 0 is kept after the fill because EntryChosen needs it to turn the
      // shown text back into its stored form.
      FieldInfo = db->FieldAt(0);
      text = source->ToDisplayText(FieldInfo, text);
    }
    AddEntry(text, entry, true);
  }
  SetRedraw(true);
}

void TListEntries::FillSiblings(TListDatabase& db, const TListRecordData& record) {
  // Here the anchor is the id of the first entry to list; in FillBranch the same field is a tree
  // level. The walk stops at -1 or at the first id the database does not know.
  std::int32_t id = record.AnchorValue;
  std::string title;
  while (id != -1 && db.EntryTitle(id, title)) {
    AddEntry(title, id, true);
    id = db.NextSibling(id);
  }
  if (comboRules_ && EntryCount() > 0) SelectEntry(0);
}

// Lists the children of the node found at the anchor level on the current entry's path. If the
// path is root, A, A2, level 0 lists the root's children and selects A, while level 1 lists A's
// children and selects A2.
void TListEntries::FillBranch(TListDatabase& db, const TListRecordData& record) {
  const std::int32_t current = db.CurrentEntry();
  TListNode node = db.AncestorAtLevel(current, record.AnchorValue);
  if (!node) return;
  for (TListNode child : db.NodeChildren(node)) {
    std::string title;
    const std::int32_t id = db.NodeEntry(child);
    if (db.EntryTitle(id, title)) AddEntry(title, id, true);
  }
  // Gives a combo a selection even when the loop below finds no entry holding the current one.
  if (comboRules_ && EntryCount() > 0) SelectEntry(0);
  for (int i = 0; i < EntryCount(); ++i) {
    const std::int32_t id = EntryId(i);
    if (id == current || IsEntryInSubtree(db, db.FindNode(id), current)) {
      SelectEntry(i);
      break;
    }
  }
}

void TListEntries::FillPages(const TListRecordData& record) {
  for (std::int32_t pageId : record.PageLinks) {
    std::string text;
    std::int32_t index = -1;
    TObjectInfo info;
    if (CurrentBook && CurrentBook->FindPageIndex(pageId, index) && ReadPageInfo(*CurrentBook, index, info))
      text = record.Has(TListRecordData::ListFlagSecondName) ? info.GetKeyword() : StoredName(info);
    // A page that cannot be found or read still gets an entry, with empty text. This keeps entry
    // numbers equal to PageLinks indices, which SelectCurrentPageItem and EntryChosen rely on.
    AddEntry(text, 0, false);
  }
  SelectCurrentPageItem();
}

// Selects the first link that leads to the current page; if none does, the selection stays as it
// was.
void TListEntries::SelectCurrentPageItem() {
  const TListRecordData* record = ListRecord();
  if (!record || !record->Has(TListRecordData::ListFlagPageLinks) || !CurrentBook) return;
  for (std::size_t i = 0; i < record->PageLinks.size(); ++i) {
    std::int32_t index = -1;
    if (CurrentBook->FindPageIndex(record->PageLinks[i], index) && index == CurrentBook->CurrentPage) {
      SelectEntry(static_cast<int>(i));
      return;
    }
  }
}

void TListEntries::EntryChosen() {
  const TListRecordData* record = ListRecord();
  if (!record) return;
  const int index = SelectedIndex();
  TObjectElement& element = Element();
  if (record->Has(TListRecordData::ListFlagOwnDatabase)) {
    if (!element.GetBoundField()) return;
    // With nothing selected an empty text is converted and written, so the bound field does not
    // keep its earlier value.
    std::string text = index >= 0 && index < EntryCount() ? EntryText(index) : std::string();
    if (TListDatabaseSource* source = ListDatabaseSource()) text = source->ToStoredText(FieldInfo, text);
    element.WriteBoundField(text);
    return;
  }
  if (record->Has(TListRecordData::ListFlagSiblings) || record->Has(TListRecordData::ListFlagBranch)) {
    if (CurrentBook) CurrentBook->SelectRecord(EntryId(index), true);
    return;
  }
  if (!record->Has(TListRecordData::ListFlagPageLinks)) return;
  // Recorded before the checks below, so it follows the combo's selection even when no page change
  // results.
  if (comboRules_) LastLinkIndex = index;
  if (index < 0 || index >= static_cast<int>(record->PageLinks.size()) || !CurrentBook) return;
  std::int32_t page = -1;
  if (!CurrentBook->FindPageIndex(record->PageLinks[static_cast<std::size_t>(index)], page)) return;
  // Choosing the page already shown does nothing in a list, but under the combo rules the change
  // is still posted.
  if (!comboRules_ && page == CurrentBook->CurrentPage) return;
  if (!CurrentBook->TimeManager) return;
  // The page change goes to the book as a message with no delay through its time manager; without
  // a manager the choice has no further effect.
  TSysTimeManagerMsg msg;
  msg.Receiver = CurrentBook;
  msg.Kind = kTimerGotoPage;
  msg.Delay = 0;
  msg.TimeOut = kDefaultTimeOut;
  msg.Param1 = page;
  CurrentBook->TimeManager->PostMsg(msg);
}

void TListEntries::FollowRecord(std::int32_t id) {
  const TListRecordData* record = ListRecord();
  if (!record || record->Has(TListRecordData::ListFlagOwnDatabase)) return;
  const bool siblings = record->Has(TListRecordData::ListFlagSiblings);
  const bool branch = record->Has(TListRecordData::ListFlagBranch);
  if (!siblings && !branch) return;
  const TdBaseInfo* reference = DatabaseReference();
  // The entries came from a database with another name, so their ids mean nothing in this one and
  // the list is rebuilt before the selection is compared.
  if (reference && reference->IsActive() && !platform::EqualNoCase(reference->Name, DatabasePath)) {
    FillEntries();
    if (HWND own = Element().GetHandle()) ::InvalidateRect(own, nullptr, FALSE);
  }
  const int selected = SelectedIndex();
  if (selected >= 0 && EntryId(selected) == id) return;
  TListDatabase* db = BookListDatabase();
  if (!db) return;
  // In branch mode a miss means the record lies outside the listed branch, so the list is rebuilt
  // around the database's current entry, not around the id passed in. A sibling list keeps its
  // entries and selection.
  if (!SelectEntryOf(*db, id, branch) && branch) FillEntries();
}

// A branch entry also matches when the id lies somewhere below it; a sibling entry must be the id
// itself. The first match wins.
bool TListEntries::SelectEntryOf(TListDatabase& db, std::int32_t id, bool branch) {
  for (int i = 0; i < EntryCount(); ++i) {
    const std::int32_t entry = EntryId(i);
    if (entry == id || (branch && IsEntryInSubtree(db, db.FindNode(entry), id))) {
      SelectEntry(i);
      return true;
    }
  }
  return false;
}

// --- the control's look -----------------------------------------------------------

void ApplyListLook(TWindow& control, const TListRecordData& record, bool integralHeight) {
  QWidget* widget = control.Widget();
  if (!widget) return;
  // Set before any measuring, since the combo's size hint and the row height below depend on the
  // font.
  if (record.FontObject) widget->setFont(record.FontObject->GetQFont());
  const COLORREF back = record.BackColor, text = record.Font.Color;
  QPalette palette = widget->palette();
  const QColor backColour(GetRValue(back), GetGValue(back), GetBValue(back));
  const QColor textColour(GetRValue(text), GetGValue(text), GetBValue(text));
  // Widgets take their background from different palette roles, so all three get the same colour;
  // the text roles below are handled alike.
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
    palette.setColor(role, backColour);
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    palette.setColor(role, textColour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  // A drop-down list's rectangle is the field and its list together: the
  // control keeps the field's height.
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // An object 120 high whose field needs 24 ends up 24 high. The maximum also holds against
    // later resizing.
    combo->setMaximumHeight(combo->sizeHint().height());
    combo->resize(combo->width(), std::min(combo->height(), combo->maximumHeight()));
    return;
  }
  auto* view = qobject_cast<QAbstractItemView*>(widget);
  if (!view) return;
  view->setVerticalScrollBarPolicy(record.Has(TListRecordData::ListFlagVScroll) ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
  view->setHorizontalScrollBarPolicy(record.Has(TListRecordData::ListFlagHScroll) ? Qt::ScrollBarAsNeeded
                                                                                 : Qt::ScrollBarAlwaysOff);
  if (integralHeight) {
    auto* list = qobject_cast<QListWidget*>(view);
    // An empty list has no row to measure, so the font's height stands in.
    const int row = list && list->count() > 0 ? list->sizeHintForRow(0) : QFontMetrics(widget->font()).height();
    // Rounds down to whole rows: height 100 with rows of 16 becomes 96. A control lower than one
    // row keeps its height, as rounding would make it 0.
    if (row > 0 && widget->height() >= row) widget->resize(widget->width(), widget->height() / row * row);
  }
}
