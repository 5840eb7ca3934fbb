#pragma once
// The list-box object (type 9) and the combo-box object (type 11): page
// objects that are controls at once, children of the page window with the
// object's id as control id, created hidden and shown by the object's Show.
// Their entries come from page links, the book's database or a database of
// their own (TListEntries); mouse and key messages of the control go on to
// the object manager after the control's own handling, so the object's
// actions and the page's keys see them.

#include <cstdint>
#include <string>

#include "book/object_element.h"
#include "objects/list_entries.h"
#include "objects/list_item_data.h"
#include "platform/window/controls.h"

class TListItemObject : public TObjectElement, public TListBox, public TListEntries {
 public:
  // Without a record the object makes one with the defaults.
  TListItemObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TListItemObject() override;

  HWND GetHandle() override { return TListBox::GetHandle(); }
  void SetData(TData* data) override;
  void AssignData(const TData& data) override;
  HBRUSH CtlColor(TDC& dc) override;
  // The list box handles clicks itself.
  void LButtonDown(UINT, const TPoint&) override {}
  void LButtonDblClk(UINT, const TPoint&) override {}
  // Own-database lists only: selects the entry of that text, whatever its
  // case, or adds it.
  void SetContent(const std::string& text) override;
  void RecordSelected(std::int32_t recordId, int shownId) override;
  bool CanChooseContentFile() override { return true; }

  void SetupWindow() override;
  // Font, colours and scroll bars from the record.
  void ApplyData();
  TListItemData* GetListItemData() const { return dynamic_cast<TListItemData*>(Data); }

  // TListEntries.
  void ClearEntries() override { ClearList(); }
  int AddEntry(const std::string& text, std::int32_t id, bool withId) override;
  int EntryCount() const override { return GetCount(); }
  std::string EntryText(int index) const override { return GetString(index); }
  std::int32_t EntryId(int index) const override;
  int SelectedIndex() const override { return GetSelIndex(); }
  void SelectEntry(int index) override { SetSelIndex(index); }
  void SetRedraw(bool on) override { SendMessage(WM_SETREDRAW, on ? 1 : 0); }
  TListRecordData* ListRecord() const override { return GetListItemData(); }
  TObjectElement& Element() override { return *this; }

  void EvLButtonDown(UINT keys, const TPoint& point);
  void EvRButtonDown(UINT keys, const TPoint& point);
  void EvLButtonUp(UINT keys, const TPoint& point);
  void EvLButtonDblClk(UINT keys, const TPoint& point);
  void EvMouseMove(UINT keys, const TPoint& point);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
  LRESULT EvNcHitTest(WPARAM, LPARAM);
  void EvSelChange() { EntryChosen(); }

  DECLARE_RESPONSE_TABLE(TListItemObject);
};

class TComboItemObject : public TObjectElement, public TComboBox, public TListEntries {
 public:
  TComboItemObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TComboItemObject() override;

  HWND GetHandle() override { return TComboBox::GetHandle(); }
  void SetData(TData* data) override;
  void AssignData(const TData& data) override;
  HBRUSH CtlColor(TDC& dc) override;
  void LButtonDown(UINT, const TPoint&) override {}
  void LButtonDblClk(UINT, const TPoint&) override {}
  // Not for own-database lists: selects the entry of exactly that text, or
  // adds it.
  void SetContent(const std::string& text) override;
  void RecordSelected(std::int32_t recordId, int shownId) override;
  bool CanChooseContentFile() override { return true; }

  void SetupWindow() override;
  void ApplyData();
  void ApplyAndFill();
  TComboItemData* GetComboItemData() const { return dynamic_cast<TComboItemData*>(Data); }
  void SelectionChanged() { EntryChosen(); }

  void ClearEntries() override { ClearList(); }
  int AddEntry(const std::string& text, std::int32_t id, bool withId) override;
  int EntryCount() const override { return GetCount(); }
  std::string EntryText(int index) const override { return GetString(index); }
  std::int32_t EntryId(int index) const override;
  int SelectedIndex() const override { return GetSelIndex(); }
  void SelectEntry(int index) override { SetSelIndex(index); }
  void SetRedraw(bool on) override { SendMessage(WM_SETREDRAW, on ? 1 : 0); }
  TListRecordData* ListRecord() const override { return GetComboItemData(); }
  TObjectElement& Element() override { return *this; }

  void EvLButtonDown(UINT keys, const TPoint& point);
  void EvRButtonDown(UINT keys, const TPoint& point);
  // The control's own only: a release never reaches the page's actions.
  void EvLButtonUp(UINT keys, const TPoint& point);
  void EvLButtonDblClk(UINT keys, const TPoint& point);
  void EvMouseMove(UINT keys, const TPoint& point);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
  LRESULT EvNcHitTest(WPARAM, LPARAM);

  DECLARE_RESPONSE_TABLE(TComboItemObject);
};

// The factory's creators of types 9 and 11; none when the window cannot be
// made (the record is then still the caller's).
TObjectElement* CreateListItemObject(TWindow* parent, const TObjectInfo& info, TData* data);
TObjectElement* CreateComboItemObject(TWindow* parent, const TObjectInfo& info, TData* data);
// Run for every list and combo object once its page is loaded: those shown
// on all pages select the entry of the new page.
void ListPageLoaded(TObjectElement& object);
