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

// What the list box and the combo box objects share: the control's entry
// operations, the record's look, and the control's mouse and key messages
// going on to the object manager.
template <class Control>
class TListControlObject : public TObjectElement, public Control, public TListEntries {
 public:
  HWND GetHandle() override { return Control::GetHandle(); }
  void SetData(TData* data) override;
  void AssignData(const TData& data) override;
  HBRUSH CtlColor(TDC& dc) override;
  // The control handles clicks itself.
  void LButtonDown(UINT, const TPoint&) override {}
  void LButtonDblClk(UINT, const TPoint&) override {}
  void RecordSelected(std::int32_t recordId, int shownId) override;
  bool CanChooseContentFile() override { return true; }

  void SetupWindow() override;
  // Font, colours and scroll bars from the record.
  virtual void ApplyData() = 0;
  void ApplyAndFill();

  // TListEntries.
  void ClearEntries() override { this->ClearList(); }
  int AddEntry(const std::string& text, std::int32_t id, bool withId) override;
  int EntryCount() const override { return this->GetCount(); }
  std::string EntryText(int index) const override { return this->GetString(index); }
  std::int32_t EntryId(int index) const override;
  int SelectedIndex() const override { return this->GetSelIndex(); }
  void SelectEntry(int index) override { this->SetSelIndex(index); }
  void SetRedraw(bool on) override { this->SendMessage(WM_SETREDRAW, on ? 1 : 0); }
  TObjectElement& Element() override { return *this; }

  void EvLButtonDown(UINT keys, const TPoint& point);
  void EvRButtonDown(UINT keys, const TPoint& point);
  void EvLButtonDblClk(UINT keys, const TPoint& point);
  void EvMouseMove(UINT keys, const TPoint& point);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
  LRESULT EvNcHitTest(WPARAM, LPARAM);

 protected:
  // The control at the object's rectangle; extra goes on to its constructor.
  template <class... Extra>
  TListControlObject(TWindow* parent, const TObjectInfo& info, TData* data, Extra... extra)
      : TObjectElement(parent, info, data),
        Control(parent, info.Id, info.Placement.Rect.left, info.Placement.Rect.top, info.Placement.Rect.Width(),
                info.Placement.Rect.Height(), extra...) {}
  // The control's own handling, then the object manager's in page coordinates.
  template <class Call>
  void MouseToManager(const TPoint& point, Call call);
};

extern template class TListControlObject<TListBox>;
extern template class TListControlObject<TComboBox>;

class TListItemObject : public TListControlObject<TListBox> {
 public:
  // Without a record the object makes one with the defaults.
  TListItemObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TListItemObject() override;

  // Own-database lists only: selects the entry of that text, whatever its
  // case, or adds it.
  void SetContent(const std::string& text) override;
  void ApplyData() override;
  TListItemData* GetListItemData() const { return dynamic_cast<TListItemData*>(Data); }
  TListRecordData* ListRecord() const override { return GetListItemData(); }

  void EvLButtonUp(UINT keys, const TPoint& point);
  void EvSelChange() { EntryChosen(); }

  DECLARE_RESPONSE_TABLE(TListItemObject);
};

class TComboItemObject : public TListControlObject<TComboBox> {
 public:
  TComboItemObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TComboItemObject() override;

  // Not for own-database lists: selects the entry of exactly that text, or
  // adds it.
  void SetContent(const std::string& text) override;
  void ApplyData() override;
  TComboItemData* GetComboItemData() const { return dynamic_cast<TComboItemData*>(Data); }
  TListRecordData* ListRecord() const override { return GetComboItemData(); }
  void SelectionChanged() { EntryChosen(); }

  // The control's own only: a release never reaches the page's actions.
  void EvLButtonUp(UINT keys, const TPoint& point);

  DECLARE_RESPONSE_TABLE(TComboItemObject);
};

// The factory's creators of types 9 and 11; none when the window cannot be
// made (the record is then still the caller's).
TObjectElement* CreateListItemObject(TWindow* parent, const TObjectInfo& info, TData* data);
TObjectElement* CreateComboItemObject(TWindow* parent, const TObjectInfo& info, TData* data);
// Run for every list and combo object once its page is loaded: those shown
// on all pages select the entry of the new page.
void ListPageLoaded(TObjectElement& object);
