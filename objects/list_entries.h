#pragma once
// What the list box and the combo box share: where their entries come from
// (page links, the book's database, a database of their own), how they are
// filled, what choosing one does, and how a list follows the current
// database entry and the current page. The objects supply the entry
// operations on their controls.

#include <cstdint>
#include <string>

#include "book/database_access.h"
#include "objects/list_database.h"
#include "objects/list_item_data.h"

class TObjectElement;
class TWindow;

class TListEntries {
 public:
  virtual ~TListEntries() = default;

  // --- the entry operations of the control ---
  virtual void ClearEntries() = 0;
  // Appended; page entries carry no data.
  virtual int AddEntry(const std::string& text, std::int32_t id, bool withId) = 0;
  virtual int EntryCount() const = 0;
  virtual std::string EntryText(int index) const = 0;
  // -1 outside the entries.
  virtual std::int32_t EntryId(int index) const = 0;
  virtual int SelectedIndex() const = 0;
  // Without any choice notification.
  virtual void SelectEntry(int index) = 0;
  virtual void SetRedraw(bool on) = 0;
  virtual TListRecordData* ListRecord() const = 0;
  virtual TObjectElement& Element() = 0;

  // Rebuilds the entries from the record.
  void FillEntries();
  // The user chose the selected entry.
  void EntryChosen();
  // The current database entry is now the id (after the base's part).
  void FollowRecord(std::int32_t id);
  // Selects the entry of the current page (page links only).
  void SelectCurrentPageItem();

  std::string DatabasePath;
  TDatabaseField FieldInfo;
  std::int32_t LastLinkIndex = -1;

 protected:
  // The combo's ways: item 0 selected after a database fill, a page choice
  // posted even for the current page (the book ignores it).
  bool comboRules_ = false;

 private:
  void FillOwnDatabase(const TListRecordData& record);
  void FillSiblings(TListDatabase& db, const TListRecordData& record);
  void FillBranch(TListDatabase& db, const TListRecordData& record);
  void FillPages(const TListRecordData& record);
  bool SelectEntryOf(TListDatabase& db, std::int32_t id, bool branch);
};

// The control's font, colours and scroll bars as the record gives them.
void ApplyListLook(TWindow& control, const TListRecordData& record, bool integralHeight);
