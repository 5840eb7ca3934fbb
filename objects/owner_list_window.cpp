/*
 * Draws and operates a scrolling list with optional header, footer and corner box over a picture
 * of the page behind it. TMyListWindow receives the window messages and hands them to its
 * TListWindowManager, which does the geometry, scrolling, selection, column dragging and painting.
 * The manager reads rows and cells from TListWindowData and shares column widths, colours and row
 * height with the window through TListWindowInfo. Input changes FirstRow, FirstColumn or
 * CurrentRow first and then invalidates, because painting works from those fields. Layout() must
 * run after a change of size, row count or column widths, as it refreshes the counts and scroll
 * ranges the other methods use.
 */
#include "objects/owner_list_window.h"

#include <algorithm>
#include <limits>

#include "base/window_helpers.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "platform/window/messages.h"
#include "platform/window/user.h"

namespace {
// A row count of exactly this value switches Layout() and the two scroll conversions to their
// special scale.
constexpr int kHugeCount = std::numeric_limits<std::int32_t>::max();
constexpr COLORREF kCornerBoxGrey = 0xC0C0C0;

// The null instance makes LoadCursor pick one of the system's stock cursors, such as IDC_SIZEWE.
void SetWindowCursor(TWindow& window, int id) { window.SetCursor(LoadCursor(nullptr, id)); }
}  // namespace

// --- the data source ----------------------------------------------------------------

const char* TListWindowData::GetCellText(int, int) { return nullptr; }
// An index outside Rows counts as not selected, so callers may pass -1 for "no row".
bool TListWindowData::IsRowSelected(int row) {
  if (row < 0 || row >= static_cast<int>(Rows.size())) return false;
  return Rows[static_cast<std::size_t>(row)].Selected != 0;
}
void TListWindowData::SetRowSelected(int row, bool state) {
  if (row >= 0 && row < static_cast<int>(Rows.size())) Rows[static_cast<std::size_t>(row)].Selected = state ? 1 : 0;
}
const char* TListWindowData::GetColumnTitle(int) { return nullptr; }
std::int16_t TListWindowData::GetDataColumn(int) { return 0; }
int TListWindowData::GetColumnCount() { return 0; }
int TListWindowData::GetRowCount() { return static_cast<int>(Rows.size()); }
bool TListWindowData::IsValidRow(int row) { return row >= 0 && row < GetRowCount(); }
bool TListWindowData::GetFooterText(int, std::string&) { return false; }
void TListWindowData::SelectionChanged(int, int) {}
// Gives -1 when there is no such row. Both limits are tested because the row count a source
// reports need not equal the number of entries in Rows.
int TListWindowData::GetRowKey(int row) {
  if (!IsValidRow(row) || row >= static_cast<int>(Rows.size())) return -1;
  return Rows[static_cast<std::size_t>(row)].Key;
}
// Searches from the top, so the first of several rows with the same key wins. The -1 for an
// unknown key can go straight to SetCurrentRow(), which takes it as "no current row".
int TListWindowData::FindRowByKey(int key) {
  const int count = std::min<int>(GetRowCount(), static_cast<int>(Rows.size()));
  for (int i = 0; i < count; ++i)
    if (Rows[static_cast<std::size_t>(i)].Key == key) return i;
  return -1;
}
// The rows after the deleted one move down by one index. Info->RowCount keeps the earlier count
// until the next Layout(), and a CurrentRow held by a manager is not adjusted here.
void TListWindowData::DeleteRow(int row) {
  if (row >= 0 && row < static_cast<int>(Rows.size())) Rows.erase(Rows.begin() + row);
}
void TListWindowData::SetAllSelected(bool state) {
  for (auto& row : Rows) row.Selected = state ? 1 : 0;
}

// --- the manager: geometry ----------------------------------------------------------

TListWindowManager::TListWindowManager(TListWindowData* data, TListWindowInfo* info, TMyListWindow* window,
                                       bool multiSelect)
    : Data(data), Info(info), Window(window), MultiSelect(multiSelect) {
  // Layout() reads through Info without a test, so Info must not be null. Data and Window may be:
  // the counts then become 0 and the scroll bars are left alone.
  Layout();
}

TListWindowManager::~TListWindowManager() = default;

namespace {
// Replaces a rectangle without area by the default one, so that leftover coordinates do not enter
// the height sums and unions below.
TRect OrEmpty(const TRect& r) { return r.IsEmpty() ? TRect() : r; }
}  // namespace

TRect TListWindowManager::HeaderRect() const {
  return Info->ShowHeader ? OrEmpty(TRect(0, 0, ClientRect.Width(), Info->RowHeight)) : TRect();
}
TRect TListWindowManager::FooterRect() const {
  const int h = ClientRect.Height();
  return Info->ShowFooter ? OrEmpty(TRect(0, h - Info->RowHeight, ClientRect.Width(), h)) : TRect();
}
// The box sits inside the footer, 4 pixels from its top, bottom and right edges and 12 wide. A
// footer from (0, 280) to (400, 300) gives (384, 284) to (396, 296). Without a footer there is no
// box, whatever ShowCornerBox says.
TRect TListWindowManager::CornerBoxRect() const {
  const TRect footer = FooterRect();
  if (footer.IsEmpty() || !Info->ShowCornerBox) return TRect();
  return OrEmpty(TRect(footer.right - 16, footer.top + 4, footer.right - 4, footer.bottom - 4));
}
// What remains of the client area between header and footer. Either may be hidden, and then takes
// no height.
TRect TListWindowManager::RowsRect() const {
  TRect r(0, 0, ClientRect.Width(), ClientRect.Height());
  r.top += HeaderRect().Height();
  r.bottom -= FooterRect().Height();
  return OrEmpty(r);
}
TRect TListWindowManager::GridRect() const { return OrEmpty(RowsRect() | HeaderRect()); }

// Counts a cut-off row at the bottom only if more than a quarter of it shows. With rows 16 high, a
// height of 100 leaves 4 pixels over and gives 6 rows, while 101 leaves 5 and gives 7.
int TListWindowManager::VisibleRows() const {
  const int rowH = Info->RowHeight;
  if (rowH <= 0) return 0;
  const int h = RowsRect().Height();
  return h / rowH + (h % rowH > rowH / 4 ? 1 : 0);
}

// The index one past the last column that is at least partly in view. Widths 50, 60 and 70 in an
// area 100 wide, starting at column 0, reach 110 at column 1, so the result is 2.
int TListWindowManager::EndColumn() const {
  const int rowsWidth = RowsRect().Width();
  int sum = 0;
  for (int i = std::max(0, FirstColumn); i < Columns(); ++i) {
    sum += Width(i);
    if (sum >= rowsWidth) return i + 1;
  }
  return Columns();
}

// The last column in view when drawing starts at `start`, and whether its right side is cut off.
// Widths 50, 60 and 70 in an area 100 wide give {1, true}. If the columns run out first, the last
// one is returned as whole; with no columns the index is -1.
std::pair<int, bool> TListWindowManager::LastColumnFrom(int start) const {
  const int rowsWidth = RowsRect().Width();
  int sum = 0;
  for (int i = std::clamp(start, 0, Columns()); i < Columns(); ++i) {
    sum += Width(i);
    if (sum >= rowsWidth) return {i, sum > rowsWidth};
  }
  return {Columns() - 1, false};
}

// Turns a row or column index into a scroll bar position; IndexOfPos() is the inverse. The scale
// is 1 for ordinary counts, so index and position are then equal.
int TListWindowManager::ScrollBoxPos(int index, int count, long double scale) const {
  if (count == 0) return 0;
  return static_cast<int>(count == kHugeCount ? index / scale : index * scale);
}
int TListWindowManager::IndexOfPos(int pos, int count, long double scale) const {
  return static_cast<int>(count == kHugeCount ? pos * scale : pos / scale);
}

// --- layout and scrolling -----------------------------------------------------------

void TListWindowManager::Layout() {
  // The scales start again at 1 each time, because the huge count below replaces them only while
  // it applies.
  HScale = VScale = 1.0L;
  const bool hasWindow = Window && Window->IsWindow();
  HasHScroll = hasWindow && (Window->GetStyle() & WS_HSCROLL);
  HasVScroll = hasWindow && (Window->GetStyle() & WS_VSCROLL);
  Info->RowCount = Data ? Data->GetRowCount() : 0;
  // A data source may not give more columns than the record holds.
  Info->ColumnCount = Data ? std::clamp(Data->GetColumnCount(), 0, TListWindowInfo::kMaxColumns) : 0;
  // The client area must be read before the width and row calculations below, which all start from
  // ClientRect.
  if (hasWindow) ClientRect = Window->GetClientRect();
  const int total = Info->SumWidths(0, Columns());
  const auto [d, partial] = LastColumnFrom(0);
  (void)partial;
  // The product above the line is (2^31 - 1) * (2^31 + 1) = 2^62 - 1 and the divisor is 2^62, so
  // the scale lies just below 1.
  constexpr long double kHugeScale = static_cast<long double>(kHugeCount) * (2147483648.0L + 1.0L) /
                                     4611686018427387904.0L;
  if (Info->ColumnCount == kHugeCount) HScale = kHugeScale;
  if (Info->RowCount == kHugeCount) VScale = kHugeScale;

  const int rowsWidth = RowsRect().Width();
  if (HasHScroll) {
    if (total > rowsWidth) {
      Window->SetScrollRange(SB_HORZ, 0, Info->ColumnCount, true);
    } else {
      // All columns fit, so nothing can scroll sideways and the last column is stretched over the
      // rest. Widths 50 and 60 in an area 200 wide become 50 and 150. A single column takes the
      // full width.
      Window->SetScrollRange(SB_HORZ, 0, 0, true);
      if (d > 0)
        Info->ColumnWidths[static_cast<std::size_t>(d)] = static_cast<std::int16_t>(rowsWidth - Info->SumWidths(0, d));
      else if (Columns() > 0)
        Info->ColumnWidths[0] = static_cast<std::int16_t>(rowsWidth);
      FirstColumn = 0;
    }
  }
  if (HasVScroll) {
    if (Info->RowCount == kHugeCount) {
      Window->SetScrollRange(SB_VERT, 0, kHugeCount, true);
      // With the huge count the range is the whole count and FirstRow stays as it is.
      return;
    }
    // The range ends at the last row that may stand at the top: 50 rows with 7 visible give 0 to
    // 43, the same limit ScrollTo() applies.
    Window->SetScrollRange(SB_VERT, 0, std::max(0, Info->RowCount - VisibleRows()), true);
  }
  // Once every row fits, a FirstRow left from a smaller window would hide rows at the top.
  if (VisibleRows() >= Info->RowCount) FirstRow = 0;
}

// Makes the given column and row the first ones shown, within limits, and returns true only if the
// view moved. SetCurrentRow() relies on the false to repaint the two rows itself.
bool TListWindowManager::ScrollTo(int column, int row) {
  if (!Window || !Window->IsWindow() || Columns() == 0 || Info->RowCount == 0) return false;
  column = std::clamp(column, 0, Columns());
  row = std::max(0, std::min(row, Info->RowCount - VisibleRows()));
  const auto [last, partial] = LastColumnFrom(FirstColumn);
  // Refuses to go further right when the last column is already fully in view. With widths 50, 60
  // and 70 in an area 140 wide and FirstColumn 1, the columns shown take 130, so a request for
  // column 2 changes nothing.
  if (last == Columns() - 1 && column > FirstColumn && !partial) column = FirstColumn;
  if (column == FirstColumn && row == FirstRow) return false;
  const bool columnChanged = column != FirstColumn;
  // Both fields must be set before the repaint, since UpdateWindow() paints at once and reads
  // them. The header is included only when the column changed; it does not depend on the row.
  FirstColumn = column;
  FirstRow = row;
  Window->InvalidateRect(columnChanged ? GridRect() : RowsRect(), false);
  Window->UpdateWindow();
  if (HasHScroll) {
    const int pos = ScrollBoxPos(FirstColumn, Info->ColumnCount, HScale);
    if (Window->GetScrollPos(SB_HORZ) != pos) Window->SetScrollPos(SB_HORZ, pos, true);
  }
  if (HasVScroll) {
    const int pos = ScrollBoxPos(FirstRow, Info->RowCount, VScale);
    if (Window->GetScrollPos(SB_VERT) != pos) Window->SetScrollPos(SB_VERT, pos, true);
  }
  return true;
}

// A page moves one row less than is visible, so one row stays in view as a link: with 7 visible
// rows it moves 6. SB_BOTTOM passes the row count itself and leaves it to ScrollTo() to cut it
// back.
void TListWindowManager::VScroll(UINT code, int position) {
  const int v = VisibleRows();
  switch (code) {
    case SB_LINEUP: ScrollBy(0, -1); break;
    case SB_LINEDOWN: ScrollBy(0, 1); break;
    case SB_PAGEUP: ScrollBy(0, 1 - v); break;
    case SB_PAGEDOWN: ScrollBy(0, v - 1); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollTo(FirstColumn, IndexOfPos(position, Info->RowCount, VScale)); break;
    case SB_TOP: ScrollTo(FirstColumn, 0); break;
    case SB_BOTTOM: ScrollTo(FirstColumn, Info->RowCount); break;
    default: break;
  }
}

// Columns have different widths, so a page step is the same as a line step: one column.
void TListWindowManager::HScroll(UINT code, int position) {
  if (Columns() < 2) return;
  switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT: ScrollBy(-1, 0); break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT: ScrollBy(1, 0); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollTo(IndexOfPos(position, Info->ColumnCount, HScale), FirstRow); break;
    case SB_LEFT: ScrollTo(0, FirstRow); break;
    case SB_RIGHT: ScrollTo(Columns(), FirstRow); break;
    default: break;
  }
}

// --- the current row ----------------------------------------------------------------

void TListWindowManager::InvalidateRow(int row) {
  // Converts to a position within the view. A row scrolled out of sight, or -1 for none, falls out
  // at the next test, so callers need not check.
  const int index = row - FirstRow;
  if (row < 0 || index < 0 || index >= std::min(Info->RowCount, VisibleRows()) || !Window) return;
  const TRect rows = RowsRect();
  const int top = rows.top + Info->RowHeight * index;
  Window->InvalidateRect(TRect(0, top, rows.right, top + Info->RowHeight), false);
  Window->UpdateWindow();
}

// Left and right only scroll; the other keys move CurrentRow. Without a current row no key has an
// effect, so one must first be set by a click or SetCurrentRow().
void TListWindowManager::KeyDown(UINT key) {
  if (Info->RowCount == 0 || CurrentRow == -1) return;
  if (key == VK_LEFT) return HScroll(SB_PAGELEFT, 0);
  if (key == VK_RIGHT) return HScroll(SB_PAGERIGHT, 0);
  const int v = VisibleRows();
  const int old = CurrentRow;
  int row = 0;
  UINT code = 0;
  switch (key) {
    case VK_HOME: row = 0; code = SB_TOP; break;
    case VK_END: row = Info->RowCount - 1; code = SB_BOTTOM; break;
    // Page steps match those of VScroll(), so the row and the view move together. With 7 visible
    // rows, FirstRow 0 and row 3 current, page down goes to row 9; that is out of view, so the
    // view moves to row 6 and shows rows 6 to 12.
    case VK_PRIOR: row = old + 1 - v; code = SB_PAGEUP; break;
    case VK_NEXT: row = old + v - 1; code = SB_PAGEDOWN; break;
    case VK_DOWN: row = old + 1; code = SB_LINEDOWN; break;
    case VK_UP: row = old - 1; code = SB_LINEUP; break;
    default: return;
  }
  row = std::clamp(row, 0, Info->RowCount - 1);
  // At either end of the list the clamped row equals the old one, and neither a repaint nor a
  // notification follows.
  if (row == old) return;
  CurrentRow = row;
  const int shown = std::min(Info->RowCount, v);
  auto visible = [&](int r) { return r - FirstRow >= 0 && r - FirstRow < shown; };
  // If both rows are in view, repainting just these two is enough. Otherwise the view scrolls with
  // the code that belongs to the key.
  if (visible(old) && visible(row)) {
    InvalidateRow(old);
    InvalidateRow(row);
  } else {
    VScroll(code, 0);
  }
  NotifySelection(old, row, true);
}

// A drag is started by MouseMove(), not here, so a press during one only keeps the sizing cursor.
void TListWindowManager::LButtonDown(const TPoint& point) {
  if (Dragging) {
    SetWindowCursor(*Window, IDC_SIZEWE);
    return;
  }
  if (!RowsRect().Contains(point) || Info->RowHeight == 0) return;
  // Counts whole rows below the header. With a header and rows 20 high and FirstRow 10, a click at
  // y = 50 gives 30 / 20 = 1, hence row 11.
  const int row = (point.y - HeaderRect().Height()) / Info->RowHeight + FirstRow;
  if (!Data || !Data->IsValidRow(row)) return;
  // With multiple selection a click on the current row must go on, because it toggles that row's
  // selection. NotifySelection() then sends nothing, as the row is the same.
  if (!MultiSelect && row == CurrentRow) return;
  const int old = CurrentRow;
  // InvalidateRow() paints immediately, so CurrentRow has to change before the old row is
  // repainted, and the selection before the new one.
  CurrentRow = row;
  InvalidateRow(old);
  if (MultiSelect) Data->SetRowSelected(row, !Data->IsRowSelected(row));
  InvalidateRow(row);
  NotifySelection(old, row, true);
}

// Covers lo up to but not including hi, skips invalid rows and does nothing in a single-selection
// list.
void TListWindowManager::SetRangeSelected(int lo, int hi, bool state, bool repaint) {
  if (!MultiSelect || !Data) return;
  for (int r = lo; r < hi; ++r)
    if (Data->IsValidRow(r) && Data->IsRowSelected(r) != state) Data->SetRowSelected(r, state);
  if (repaint && Window) {
    Window->InvalidateRect(RowsRect(), false);
    Window->UpdateWindow();
  }
}

// Reports a move the caller has already stored in CurrentRow. The order is fixed: the changing
// message with the old row, the range selection, the data source, the footer, then the changed
// message with the new row.
void TListWindowManager::NotifySelection(int oldRow, int newRow, bool rangeKeys) {
  if (oldRow == newRow || !Window) return;
  Window->SendMessage(kListRowChanging, 0, oldRow);
  if (rangeKeys) {
    const int lo = std::min(oldRow, newRow);
    // The range includes both ends: moving from row 3 to row 6 gives 3 up to 7, exclusive. Ctrl
    // clears it and wins over Shift, which selects it.
    const int hi = std::max(oldRow, newRow) + 1;
    if (IsControlDown())
      SetRangeSelected(lo, hi, false, true);
    else if (IsShiftDown())
      SetRangeSelected(lo, hi, true, true);
  }
  if (Data) Data->SelectionChanged(oldRow, newRow);
  // The footer text is asked for by CurrentRow, so it has to be painted again after a move.
  Window->InvalidateRect(FooterRect(), false);
  Window->UpdateWindow();
  Window->SendMessage(kListRowChanged, 0, newRow);
}

// Takes -1 to clear the current row, and returns false for any other row the data source does not
// accept. The new row is scrolled to the top of the view as far as the list's end allows; for -1
// the view returns to the first row.
bool TListWindowManager::SetCurrentRow(int row, bool notify) {
  if (row == CurrentRow) return true;
  if (row != -1 && (!Data || !Data->IsValidRow(row))) return false;
  const int old = CurrentRow;
  CurrentRow = row;
  if (!ScrollTo(FirstColumn, row)) {
    InvalidateRow(old);
    InvalidateRow(row);
  }
  // Passes false so that a Ctrl or Shift key held during a change made by the program does not
  // alter the selection.
  if (notify) NotifySelection(old, row, false);
  return true;
}

// --- column resizing and alignment --------------------------------------------------

void TListWindowManager::DrawDragLine(int x) {
  // The line is drawn by the next paint; only its strip is repainted.
  if (Window) Window->InvalidateRect(TRect(x - 1, 0, x + 2, GridRect().Height()), false);
}

void TListWindowManager::MouseMove(UINT keys, const TPoint& point) {
  if (Info->ShowCornerBox && CornerBoxRect().Contains(point)) {
    SetWindowCursor(*Window, IDC_CROSS);
    return;
  }
  if (!Info->ShowHeader) return;
  if (Dragging) {
    // The strip of the old position and that of the new one both need a repaint, so DragLineX
    // changes between the two calls.
    DrawDragLine(DragLineX);
    DragLineX = point.x;
    DrawDragLine(DragLineX);
    return;
  }
  if (!Info->ColumnsResizable || Columns() <= 1) return;
  const int rowsWidth = RowsRect().Width();
  const int end = std::min(EndColumn(), Columns() - 1);
  int s = 0;
  for (int j = FirstColumn; j <= end; ++j) {
    // A first column wider than the area has its border out of sight, so the right edge of the
    // area serves instead. A column 500 wide in an area of 300 is caught at x 298 to 301.
    const int e = j == FirstColumn ? std::min(Width(j), rowsWidth) : Width(j);
    const int x0 = s + e;
    if (point.x >= x0 - 2 && point.x < x0 + 2 && point.y >= 0 && point.y < Info->RowHeight) {
      SetWindowCursor(*Window, IDC_SIZEWE);
      // The drag begins with the first move over a border while the button is down. The capture
      // keeps moves and the release coming when the mouse leaves the window.
      if (keys & MK_LBUTTON) {
        Window->SetCapture();
        Dragging = true;
        DragStartX = point.x;
        DragStartY = point.y;
        DragLineX = point.x;
        DrawDragLine(DragLineX);
        DragColumn = std::max(j, 0);
      }
      return;
    }
    SetWindowCursor(*Window, IDC_ARROW);
    s += Width(j);
  }
}

// Ends a drag and applies it. A column 80 wide dragged from x = 100 to x = 130 becomes 110.
void TListWindowManager::LButtonUp(const TPoint& point) {
  if (!Dragging) return;
  // Cleared before any repaint, because Paint() draws the drag line as long as this is set.
  Dragging = false;
  SetWindowCursor(*Window, IDC_ARROW);
  Window->ReleaseCapture();
  if (DragColumn == -1) return;
  const int dx = point.x - DragStartX;
  const int width = Width(DragColumn) + dx;
  if (dx != 0 && TListWindowInfo::IsValidColumnWidth(width)) {
    Info->ColumnWidths[static_cast<std::size_t>(DragColumn)] = static_cast<std::int16_t>(width);
    DragColumn = -1;
    // The new width changes what fits, so the scroll ranges are worked out again. If all columns
    // now fit in a list with a horizontal scroll bar, the last one is stretched to fill the area.
    Layout();
    Window->Invalidate(true);
    if (Data) Data->ColumnsChanged();
  } else {
    // No movement or a width that is not allowed leaves the column as it was; only the line has to
    // go.
    DrawDragLine(DragLineX);
  }
}

void TListWindowManager::RButtonDblClk(const TPoint& point) {
  if (point.y < 0 || point.y >= Info->RowHeight) return;
  const int end = std::min(EndColumn(), Columns() - 1);
  int s = 0;
  for (int i = FirstColumn; i <= end; ++i) {
    if (point.x >= s && point.x < s + Width(i)) {
      auto& align = Info->ColumnAligns[static_cast<std::size_t>(i)];
      // Steps the alignment 0, 1, 2 and back to 0. A stored value outside that range also becomes
      // 0.
      align = static_cast<std::int16_t>(align >= 0 && align < 2 ? align + 1 : 0);
      Window->Invalidate(true);
      if (Data) Data->ColumnsChanged();
      return;
    }
    s += Width(i);
  }
}

// --- painting -----------------------------------------------------------------------

void TListWindowManager::RenderSnapshot(const TRect& pageRect, TObjectElement* owner) {
  SnapshotRect = pageRect;
  const TRect rows = RowsRect();
  // The bitmap is kept between calls and replaced only when the row area has changed size.
  if (Snapshot && (Snapshot->Width() != rows.Width() || Snapshot->Height() != rows.Height())) Snapshot.reset();
  if (rows.IsEmpty()) return;
  if (!Snapshot) Snapshot = std::make_unique<TBitmap>(rows.Width(), rows.Height());
  TOpenBook* book = OpenBook();
  TObjectManager* manager = book ? book->ObjectManager() : nullptr;
  if (!manager) return;
  // The page is drawn into the snapshot; what it puts on top goes to a
  // scratch surface, not onto the list.
  TBitmap scratchBitmap(rows.Width(), rows.Height());
  TMemoryDC scratch(scratchBitmap);
  std::vector<TObjectElement*> excluded;
  // Leaves the list itself out, so that it is not drawn into its own background.
  if (owner) excluded.push_back(owner);
  const TRect area(pageRect.TopLeft(), TSize(rows.Width(), rows.Height()));
  manager->PaintObjects(scratch, nullptr, area, area, true, Snapshot.get(), true, &excluded, 0);
}

void TListWindowManager::Paint(TDC& dc, const TRect& update, TObjectElement* owner) {
  // A lone column follows the width of the row area, even when the list has no horizontal scroll
  // bar and Layout() leaves the width alone.
  if (Columns() == 1) Info->ColumnWidths[0] = static_cast<std::int16_t>(RowsRect().Width());
  PaintHeader(dc);
  // The window's place is taken from screen to parent coordinates, then moved by the scroll offset
  // to get its place on the page.
  TRect pageRect = Window->GetWindowRect();
  if (TWindow* parent = Window->GetParent()) {
    TPoint topLeft = pageRect.TopLeft();
    parent->ScreenToClient(topLeft);
    pageRect = TRect(topLeft, pageRect.Size());
  }
  if (TOpenBook* book = OpenBook())
    if (TObjectManager* manager = book->ObjectManager()) {
      std::int32_t sx = 0, sy = 0;
      if (manager->GetScrollOffset(sx, sy)) pageRect = pageRect.OffsetBy(sx, sy);
    }
  if (DesignMode || !Snapshot || pageRect == SnapshotRect) RenderSnapshot(pageRect, owner);
  const TRect rows = RowsRect();
  if (Snapshot) {
    TMemoryDC source(*Snapshot);
    dc.BitBlt(0, 0, rows.Width(), rows.Height(), source, 0, 0, SRCCOPY);
  }
  PaintRows(dc, update);
  PaintFooter(dc);
  PaintCornerBox(dc);
  // The drag line comes last so that it inverts the finished picture. R2_NOT ignores the pen's
  // colour and keeps the line visible on any background but mid-grey.
  if (Dragging) {
    const int previous = dc.SetROP2(R2_NOT);
    TPen pen(Info->GridColor);
    dc.SelectObject(pen);
    dc.MoveTo(DragLineX, 0);
    dc.LineTo(DragLineX, GridRect().Height());
    dc.RestorePen();
    dc.SetROP2(previous);
  }
}

void TListWindowManager::PaintRows(TDC& dc, const TRect& update) {
  if (!Data) return;
  const int end = EndColumn();
  const int n = std::min(Info->RowCount, VisibleRows());
  const TRect rows = RowsRect();
  const int rowWidth = Info->SumWidths(FirstColumn, end);
  const int rowH = Info->RowHeight;
  for (int k = 0; k < n; ++k) {
    const int row = FirstRow + k;
    const int y = rows.top + rowH * k;
    if (!Data->IsValidRow(row)) break;
    // With multiple selection the highlight follows the data source's flags; otherwise the current
    // row alone is highlighted.
    const bool selected = MultiSelect ? Data->IsRowSelected(row) : row == CurrentRow;
    const TRect rowRect(0, y, std::min(rowWidth, rows.Width()), y + rowH);
    // y is computed from k rather than added up, so skipping a row does not shift the ones below.
    if (!rowRect.Touches(update)) continue;
    if (selected) dc.FillRect(rowRect, TBrush(Info->HighlightColor));
    int x = 0;
    for (int i = FirstColumn; i < end; ++i) {
      const TRect cell(x, y, x + Width(i), y + rowH);
      x += Width(i);
      if (const char* text = Data->GetCellText(Data->GetDataColumn(i), row)) {
        TListTextCell textCell(*Info, text, Info->ColumnAligns[static_cast<std::size_t>(i)]);
        textCell.Draw(dc, Info->CellInnerRect(cell), selected);
      }
    }
    if (row == CurrentRow) {
      const int previous = dc.SetROP2(R2_NOT);
      const TRect frame = rowRect.InflatedBy(-1, -1);
      // LineTo leaves out its end point, and each line starts where the last one stopped. Every
      // pixel of the frame is thus inverted once; a corner inverted twice would disappear.
      dc.MoveTo(frame.left, frame.top);
      dc.LineTo(frame.right - 1, frame.top);
      dc.LineTo(frame.right - 1, frame.bottom - 1);
      dc.LineTo(frame.left, frame.bottom - 1);
      dc.LineTo(frame.left, frame.top);
      dc.SetROP2(previous);
    }
  }
}

// Draws one continuous path, each part starting at the current position the last one left. Bottom
// and right use the pen already in the DC, top and left the highlight colour.
void TListWindowManager::RaisedFrame(TDC& dc, const TRect& r) {
  dc.MoveTo(r.left + 1, r.bottom - 1);
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.right - 1, r.top + 1);
  TPen light(kListButtonHighlightColour);
  dc.SelectObject(light);
  dc.LineTo(r.left + 1, r.top + 1);
  dc.LineTo(r.left + 1, r.bottom - 1);
  dc.RestorePen();
}

void TListWindowManager::PaintHeader(TDC& dc) {
  if (!Info->ShowHeader || !Data) return;
  const TRect header = HeaderRect();
  dc.FillRect(header, TBrush(kListButtonFaceColour));
  int x = 0;
  TPen grid(Info->GridColor);
  for (int i = FirstColumn; i < EndColumn(); ++i) {
    const TRect cell(x, header.top, x + Width(i), header.top + Info->RowHeight);
    x += Width(i);
    const char* title = Data->GetColumnTitle(Data->GetDataColumn(i));
    // A column without a title gets neither text nor frame, but x has already moved on, so the
    // next titles stay above their cells.
    if (!title) continue;
    TListTextCell textCell(*Info, title, Info->ColumnAligns[static_cast<std::size_t>(i)]);
    textCell.Draw(dc, Info->CellInnerRect(cell), false);
    dc.SelectObject(grid);
    dc.FrameRect(cell, TBrush(Info->GridColor));
    dc.RestorePen();
  }
  RaisedFrame(dc, header);
}

void TListWindowManager::PaintFooter(TDC& dc) {
  if (!Info->ShowFooter) return;
  const TRect footer = FooterRect();
  dc.FillRect(footer, TBrush(kListButtonFaceColour));
  RaisedFrame(dc, footer);
  std::string text;
  if (Data && Data->GetFooterText(CurrentRow, text)) {
    TListTextCell cell(*Info, text.c_str(), 0);
    cell.Draw(dc, TRect(footer.left + 7, footer.top + 2, footer.right - 7, footer.bottom - 2), false);
  }
}

void TListWindowManager::PaintCornerBox(TDC& dc) {
  if (!Info->ShowCornerBox) return;
  const TRect box = CornerBoxRect();
  if (box.IsEmpty()) return;
  // One pixel larger each way because the lines below run along box.right and box.bottom
  // themselves.
  dc.FillRect(TRect(box.left, box.top, box.right + 1, box.bottom + 1), TBrush(kCornerBoxGrey));
  TPen light(kListButtonHighlightColour);
  dc.SelectObject(light);
  dc.MoveTo(box.left, box.bottom);
  dc.LineTo(box.right, box.bottom);
  dc.LineTo(box.right, box.top);
  // The light pen covers bottom and right only. Top and left continue from the same position with
  // the DC's former pen, the reverse of RaisedFrame().
  dc.RestorePen();
  dc.LineTo(box.left, box.top);
  dc.LineTo(box.left, box.bottom);
}

// --- the window ---------------------------------------------------------------------

TMyListWindow::TMyListWindow(TWindow* parent, int left, int top, int right, int bottom, int id,
                             TListWindowData* data, TListWindowInfo* info)
    : TWindow(parent), Info(info), Data(data) {
  // The constructor takes edges, while the attributes want a size: left 10 and right 110 give a
  // width of 100.
  Attr.X = left;
  Attr.Y = top;
  Attr.W = right - left;
  Attr.H = bottom - top;
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
}

// The manager holds a pointer back to this window, so it is destroyed while the window is still
// whole.
TMyListWindow::~TMyListWindow() { Manager.reset(); }

DEFINE_RESPONSE_TABLE(TMyListWindow, TWindow,
  EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode),
  EV_SIZE(EvSize),
  EV_SCROLL(WM_HSCROLL, EvHScroll),
  EV_SCROLL(WM_VSCROLL, EvVScroll),
  EV_KEY(WM_KEYDOWN, EvListKeyDown),
  EV_MESSAGE(WM_CHAR, EvChar),
  EV_MOUSE(WM_LBUTTONDOWN, EvListLButtonDown),
  EV_MOUSE(WM_LBUTTONUP, EvListLButtonUp),
  EV_MOUSE(WM_MOUSEMOVE, EvListMouseMove),
  EV_MOUSE(WM_LBUTTONDBLCLK, EvListLButtonDblClk),
  EV_MOUSE(WM_RBUTTONDBLCLK, EvListRButtonDblClk),
  EV_FOCUS(WM_KILLFOCUS, EvListKillFocus))

void TMyListWindow::SetupWindow() {
  // The base class goes first, because the manager's constructor runs Layout(), which reads the
  // style and client area and sets the scroll ranges of an existing window. The list is created
  // for single selection.
  TWindow::SetupWindow();
  Manager = std::make_unique<TListWindowManager>(Data, Info, this, false);
}

void TMyListWindow::Paint(TDC& dc, bool, TRect& rect) {
  if (!Manager) return;
  // The cast gives null unless the object is also a page element; if it is, it is left out of the
  // background.
  Manager->Paint(dc, rect, dynamic_cast<TObjectElement*>(this));
}

// A size message that comes before the manager exists can be dropped, since the manager's
// constructor reads the client area itself.
void TMyListWindow::EvSize(UINT, const TSize&) {
  if (!Manager) return;
  Manager->ClientRect = GetClientRect();
  Manager->Layout();
  Invalidate(true);
}

void TMyListWindow::EvHScroll(UINT code, int position, HWND) {
  if (Manager) Manager->HScroll(code, position);
}
void TMyListWindow::EvVScroll(UINT code, int position, HWND) {
  if (Manager) Manager->VScroll(code, position);
}
void TMyListWindow::EvListKeyDown(UINT key, UINT, UINT) {
  if (Manager) Manager->KeyDown(key);
}
// Takes the focus first so that the arrow keys work on the list after a click.
void TMyListWindow::EvListLButtonDown(UINT, const TPoint& point) {
  if (!Manager) return;
  SetFocus();
  Manager->LButtonDown(point);
}
void TMyListWindow::EvListLButtonUp(UINT, const TPoint& point) {
  if (Manager) Manager->LButtonUp(point);
}
void TMyListWindow::EvListMouseMove(UINT keys, const TPoint& point) {
  if (Manager) Manager->MouseMove(keys, point);
}
// The double click goes out as a list message to this same window, without a row; the handler has
// to take that from the manager's CurrentRow.
void TMyListWindow::EvListLButtonDblClk(UINT, const TPoint&) {
  if (Manager) SendMessage(kListDoubleClick, 0, 0);
}
void TMyListWindow::EvListRButtonDblClk(UINT, const TPoint& point) {
  if (Manager) Manager->RButtonDblClk(point);
}
void TMyListWindow::EvListKillFocus(HWND) {
  // Releases the mouse only if this window holds it, so another window's capture is left alone.
  if (Manager && GetCapture() == GetHandle()) ReleaseCapture();
}
