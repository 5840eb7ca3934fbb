#pragma once
// The list-view control (report view: rows of items with sub-item columns)
// over Qt's tree widget. It answers the LVM_* messages with the LVITEM
// records, keeps each item's application value (lParam), and tells its
// parent of selection changes as WM_NOTIFY LVN_ITEMCHANGED, also when the
// code changed the selection, as the system's control does.

#include <cstdint>
#include <string>

#include "platform/window/controls.h"

constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEM = LVM_FIRST + 5;
constexpr UINT LVM_SETITEM = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_FINDITEM = LVM_FIRST + 13;
constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;

constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr UINT LVFI_PARAM = 0x1;
constexpr UINT LVCF_TEXT = 0x4;
constexpr UINT LVCF_WIDTH = 0x2;

constexpr UINT LVN_FIRST = static_cast<UINT>(-100);
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;

struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;  // Windows-1252
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
};

struct LVCOLUMN {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  const char* pszText = nullptr;
};

struct LVFINDINFO {
  UINT flags = 0;
  const char* psz = nullptr;
  LPARAM lParam = 0;
};

struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  TPoint ptAction;
  LPARAM lParam = 0;
};

class TListWindow : public TControl {
 public:
  TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TListWindow(TWindow* parent, int resourceId, TModule* module = nullptr);

  int InsertColumn(int index, const char* text, int width);
  // The index the item got, or -1.
  int InsertItem(const char* text, int index = -1, LPARAM data = 0);
  bool SetItemText(int index, int subItem, const char* text);
  std::string GetItemText(int index, int subItem) const;
  int GetItemCount() const;
  bool DeleteAnItem(int index);
  bool DeleteAllItems();
  // The item's application value (0 for no such item).
  LPARAM GetItemData(int index) const;
  bool SetItemData(int index, LPARAM data);
  bool SetItemState(int index, UINT state, UINT mask);
  UINT GetItemState(int index, UINT mask) const;
  // The first item after `start` (-1: from the top) with the flags.
  int GetNextItem(int start, UINT flags) const;
  int GetSelIndex() const { return GetNextItem(-1, LVNI_SELECTED); }
  // The first item after `start` whose value is `data`, or -1.
  int FindItemByData(LPARAM data, int start = -1) const;

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  LRESULT DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

 private:
  void NotifyChanged(int index, UINT newState, UINT oldState);
  int columns_ = 0;
};
