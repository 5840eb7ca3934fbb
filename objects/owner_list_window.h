#pragma once
// The owner-drawn list window: a grid of rows and columns drawn by the
// program over a snapshot of the page behind it, so that the list looks
// transparent on its page. TMyListWindow routes the messages to
// TListWindowManager (layout, scrolling, current row, selection, column
// resizing, painting), which asks TListWindowData for what is shown.
// The look comes from a TListWindowInfo the creator owns.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/list_window_info.h"
#include "platform/window/window.h"

class TObjectElement;

// Notices the manager sends to its own window.
constexpr UINT kListRowChanging = 1124;  // lParam: the old current row
constexpr UINT kListRowChanged = 1125;   // lParam: the new current row
constexpr UINT kListDoubleClick = 1126;

struct TListRowEntry {
  std::int32_t Key = -1;
  std::uint8_t Selected = 0;
  std::uint8_t Spare = 0;
};

// The data source, with a base store of row entries.
class TListWindowData {
 public:
  virtual ~TListWindowData() = default;
  virtual const char* GetCellText(int dataColumn, int row);
  virtual bool IsRowSelected(int row);
  virtual void SetRowSelected(int row, bool state);
  virtual const char* GetColumnTitle(int dataColumn);
  virtual int UnusedQuery1(int) { return 0; }
  virtual std::int16_t GetDataColumn(int displayColumn);
  virtual int GetColumnCount();
  virtual int GetRowCount();
  virtual bool IsValidRow(int row);
  virtual bool GetFooterText(int row, std::string& text);
  virtual void SelectionChanged(int oldRow, int newRow);
  virtual int UnusedQuery2(int) { return -1; }
  virtual void ColumnsChanged() {}
  virtual int GetRowKey(int row);
  virtual int FindRowByKey(int key);

  void AddRow(const TListRowEntry& entry) { Rows.push_back(entry); }
  void DeleteRow(int row);
  void SetAllSelected(bool state);

  std::vector<TListRowEntry> Rows;
};

class TMyListWindow;

class TListWindowManager {
 public:
  TListWindowManager(TListWindowData* data, TListWindowInfo* info, TMyListWindow* window, bool multiSelect);
  ~TListWindowManager();
  TListWindowManager(const TListWindowManager&) = delete;
  TListWindowManager& operator=(const TListWindowManager&) = delete;

  void Layout();
  bool ScrollTo(int column, int row);
  bool ScrollBy(int columns, int rows) { return ScrollTo(FirstColumn + columns, FirstRow + rows); }
  bool SetCurrentRow(int row, bool notify);
  void VScroll(UINT code, int position);
  void HScroll(UINT code, int position);
  void KeyDown(UINT key);
  void LButtonDown(const TPoint& point);
  void LButtonUp(const TPoint& point);
  void MouseMove(UINT keys, const TPoint& point);
  void RButtonDblClk(const TPoint& point);
  void Paint(TDC& dc, const TRect& update, TObjectElement* owner);
  // The owner drops the page snapshot when its place changes.
  void DropSnapshot() { Snapshot.reset(); }

  // Geometry, recomputed on every call.
  TRect HeaderRect() const;
  TRect FooterRect() const;
  TRect CornerBoxRect() const;
  TRect RowsRect() const;
  TRect GridRect() const;
  int VisibleRows() const;
  int EndColumn() const;
  // (last column, partly visible) counted from the start column.
  std::pair<int, bool> LastColumnFrom(int start) const;

  std::unique_ptr<TBitmap> Snapshot;
  TRect SnapshotRect;
  TListWindowData* Data;
  TListWindowInfo* Info;
  TMyListWindow* Window;
  long double HScale = 1.0L;
  long double VScale = 1.0L;
  bool HasHScroll = false;
  bool HasVScroll = false;
  std::int32_t CurrentRow = -1;
  bool MultiSelect;
  bool Dragging = false;
  std::int32_t DragStartX = 0;
  std::int32_t DragStartY = 0;
  std::int32_t DragColumn = -1;
  std::int32_t DragLineX = 0;
  std::int32_t FirstColumn = 0;
  std::int32_t FirstRow = 0;
  TRect ClientRect;

 private:
  int Width(int column) const { return Info->ColumnWidths[static_cast<std::size_t>(column)]; }
  // The column count the window may index (at most 100).
  int Columns() const { return Info->BoundedColumnCount(); }
  void InvalidateRow(int row);
  void NotifySelection(int oldRow, int newRow, bool rangeKeys);
  void SetRangeSelected(int lo, int hi, bool state, bool repaint);
  void DrawDragLine(int x);
  void RenderSnapshot(const TRect& pageRect, TObjectElement* owner);
  void PaintHeader(TDC& dc);
  void PaintRows(TDC& dc, const TRect& update);
  void PaintFooter(TDC& dc);
  void PaintCornerBox(TDC& dc);
  void RaisedFrame(TDC& dc, const TRect& r);
  int ScrollBoxPos(int index, int count, long double scale) const;
  int IndexOfPos(int pos, int count, long double scale) const;
};

class TMyListWindow : public TWindow {
 public:
  TMyListWindow(TWindow* parent, int left, int top, int right, int bottom, int id, TListWindowData* data,
                TListWindowInfo* info);
  ~TMyListWindow() override;

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  LRESULT EvGetDlgCode(WPARAM, LPARAM) { return 1; }  // DLGC_WANTARROWS
  void EvSize(UINT sizeType, const TSize& size);
  void EvHScroll(UINT code, int position, HWND);
  void EvVScroll(UINT code, int position, HWND);
  void EvListKeyDown(UINT key, UINT repeatCount, UINT flags);
  LRESULT EvChar(WPARAM, LPARAM) { return 0; }
  void EvListLButtonDown(UINT keys, const TPoint& point);
  void EvListLButtonUp(UINT keys, const TPoint& point);
  void EvListMouseMove(UINT keys, const TPoint& point);
  void EvListLButtonDblClk(UINT keys, const TPoint& point);
  void EvListRButtonDblClk(UINT keys, const TPoint& point);
  void EvListKillFocus(HWND other);

  TListWindowInfo* Info;
  TListWindowData* Data;
  std::unique_ptr<TListWindowManager> Manager;

  DECLARE_RESPONSE_TABLE(TMyListWindow);
};
