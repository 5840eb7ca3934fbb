#pragma once
// The transparent list (type 19): an owner-drawn list window that shows the
// page behind it and its entries over it, in the font and colours of its
// list record. One column as wide as the window, single selection, no
// header, footer, corner box or column resizing. Entries and choices are
// those of the list box (TListEntries).

#include <cstdint>
#include <string>
#include <vector>

#include "book/object_element.h"
#include "objects/list_entries.h"
#include "objects/list_item_data.h"
#include "objects/owner_list_window.h"

// The entries as the window's data source.
class TListWindowDataTrans : public TListWindowData {
 public:
  const char* GetCellText(int column, int row) override;
  // Only reached in multi-selection, which the object never uses.
  bool IsRowSelected(int) override { return SharedSelected != 0; }
  void SetRowSelected(int row, bool) override { SharedSelected = row; }
  const char* GetColumnTitle(int) override { return ""; }
  std::int16_t GetDataColumn(int) override { return 0; }
  int GetColumnCount() override { return 1; }
  int GetRowCount() override { return static_cast<int>(Texts.size()); }
  bool IsValidRow(int row) override { return row >= 0 && row < GetRowCount(); }
  bool GetFooterText(int, std::string&) override { return false; }
  void SelectionChanged(int, int) override {}

  std::vector<std::string> Texts;
  std::vector<std::string> Ids;
  std::int32_t SharedSelected = -1;
};

class TListItemTransObject : public TObjectElement, public TMyListWindow, public TListEntries {
 public:
  TListItemTransObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TListItemTransObject() override;

  HWND GetHandle() override { return TMyListWindow::GetHandle(); }
  void SetData(TData* data) override;
  void AssignData(const TData& data) override;
  void LButtonDown(UINT, const TPoint&) override {}
  void LButtonDblClk(UINT, const TPoint&) override {}
  // Own-database lists only: adds a text not yet among the entries and
  // makes it current.
  void SetContent(const std::string& text) override;
  void RecordSelected(std::int32_t recordId, int shownId) override;
  bool CanChooseContentFile() override { return true; }
  bool NeedsParentPaint() override { return true; }
  // The page behind the list is drawn again at the next paint.
  void UpdatePlacement() override;

  void SetupWindow() override;
  void ApplyData();
  // The entries, then the window's rows counted again.
  void Refill();
  TListItemData* GetListItemData() const { return dynamic_cast<TListItemData*>(TObjectElement::Data); }

  // TListEntries.
  void ClearEntries() override;
  int AddEntry(const std::string& text, std::int32_t id, bool withId) override;
  int EntryCount() const override { return static_cast<int>(Source.Texts.size()); }
  std::string EntryText(int index) const override;
  std::int32_t EntryId(int index) const override;
  int SelectedIndex() const override { return Manager ? Manager->CurrentRow : -1; }
  void SelectEntry(int index) override;
  void SetRedraw(bool) override {}
  TListRecordData* ListRecord() const override { return GetListItemData(); }
  TObjectElement& Element() override { return *this; }

  void EvLButtonDown(UINT keys, const TPoint& point);
  void EvRButtonDown(UINT keys, const TPoint& point);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
  LRESULT EvNcHitTest(WPARAM, LPARAM);
  LRESULT EvRowChanged(WPARAM, LPARAM);

  TListWindowInfo Appearance;
  TListWindowDataTrans Source;

  DECLARE_RESPONSE_TABLE(TListItemTransObject);
};

TObjectElement* CreateListItemTransObject(TWindow* parent, const TObjectInfo& info, TData* data);
