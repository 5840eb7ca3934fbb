// The owner-drawn list window: its look record and text cells, the layout
// and scrolling of its manager, keys and clicks with their notices, column
// drags and alignment changes under synthetic input.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "objects/list_window_info.h"
#include "objects/owner_list_window.h"
#include "platform/file.h"
#include "platform/window/messages.h"
#include "platform/window/user.h"
#include "tests/support/temp_dir.h"

namespace {

// --- the look record and the cells --------------------------------------------------

TEST(ListWindowInfo, WidthsHeightsAndSumsFollowTheirBounds) {
  TListWindowInfo info;
  // Both bounds are tested from either side: valid widths run from 7 to 639.
  EXPECT_FALSE(TListWindowInfo::IsValidColumnWidth(6));
  EXPECT_TRUE(TListWindowInfo::IsValidColumnWidth(7));
  EXPECT_TRUE(TListWindowInfo::IsValidColumnWidth(639));
  EXPECT_FALSE(TListWindowInfo::IsValidColumnWidth(640));

  struct Case { int rowHeight, height, expected; };
  // 100 / 16 is 6 whole rows, so 96; a height below one row gives 0; a row height of 0 gives 0
  // instead of a division by zero; 20 divides 100 evenly and keeps it all.
  for (const Case c : {Case{16, 100, 96}, Case{16, 15, 0}, Case{0, 100, 0}, Case{20, 100, 100}}) {
    info.RowHeight = static_cast<std::int16_t>(c.rowHeight);
    EXPECT_EQ(info.IntegralHeight(c.height), c.expected) << c.rowHeight << " " << c.height;
  }

  // Columns 0 to 4 become 10, 20, 30, 40 and 50 wide; the remaining ones keep their default of 80,
  // which the sums further down rely on.
  for (int i = 0; i < 5; ++i) info.ColumnWidths[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(10 * (i + 1));
  info.ColumnCount = 5;
  // The second argument is cut to the five columns there are, so the sum is that of columns 2, 3
  // and 4. A negative start gives 0 rather than a partial sum.
  EXPECT_EQ(info.SumWidths(2, 150), 30 + 40 + 50);
  EXPECT_EQ(info.SumWidths(-1, 3), 0);
  // Column 0 covers x 0 to 9 and column 1 covers 10 to 29, so 29 is the last pixel of column 1. An
  // x beyond all columns gives the column count, one more than the last index.
  EXPECT_EQ(info.ColumnAtX(29), 1);
  EXPECT_EQ(info.ColumnAtX(1000), 5);
  // A damaged count cannot make the sums run past the record's 100 columns.
  info.ColumnCount = 1000000;
  // Five set widths make 150 and the other 95 columns 95 * 80 = 7600, so the sum stops at 7750.
  EXPECT_EQ(info.SumWidths(0, 1000000), 10 + 20 + 30 + 40 + 50 + 95 * 80);
  // The position past the end is reported as the unchecked count, so a result of ColumnAtX must be
  // compared with the record's 100 columns before it serves as an index.
  EXPECT_EQ(info.ColumnAtX(1000000), 1000000);
  // The pair holds the sum and the number of columns it covers: 500 is cut to 100, while a
  // negative number comes back as it is with a sum of 0.
  EXPECT_EQ(info.SumFirstWidths(500), std::make_pair(10 + 20 + 30 + 40 + 50 + 95 * 80, 100));
  EXPECT_EQ(info.SumFirstWidths(-3), std::make_pair(0, -3));
}

TEST(ListWindowInfo, TheFontTakesWholePointsAndTheRowHeightItsText) {
  TListWindowInfo info;
  TScreenDC screen;
  const int dpi = screen.GetDeviceCaps(LOGPIXELSY);
  ASSERT_NE(info.FontObject, nullptr);
  // Points become pixels by dpi / 72, and the added 36, half of 72, rounds to the nearest. At 96
  // dpi, 8 points give (768 + 36) / 72 = 11. The negative sign asks for the character height
  // without the internal leading.
  EXPECT_EQ(info.FontObject->GetLogFont().lfHeight, -((8 * dpi + 36) / 72));
  EXPECT_STREQ(info.FontObject->GetLogFont().lfFaceName, "Arial");
  // The sample has capitals, descenders and a capital with an umlaut, so it spans the full height
  // of a line; four pixels are added to it.
  EXPECT_EQ(info.RowHeight, info.MeasureText("MgGy\xD6").cy + 4);
  EXPECT_GT(info.RowHeight, 8);

  // PointSize counts tenths of a point. 85 is cut to 8 whole points and not rounded up to 9, so
  // the height stays as it was. A change of FontData takes effect through RebuildFont.
  info.FontData.PointSize = 85;
  info.RebuildFont();
  EXPECT_EQ(info.FontObject->GetLogFont().lfHeight, -((8 * dpi + 36) / 72));
  info.FontData.PointSize = 240;
  info.RebuildFont();
  EXPECT_EQ(info.FontObject->GetLogFont().lfHeight, -((24 * dpi + 36) / 72));

  // A copy has a font of its own.
  TListWindowInfo copy(info);
  EXPECT_NE(copy.FontObject.get(), info.FontObject.get());
  EXPECT_EQ(copy.RowHeight, info.RowHeight);
}

TEST(ListWindowInfo, TheSettingsFileHas494BytesAndReadsBack) {
  testsupport::TempDir dir;
  TListWindowInfo info;
  info.BackColor = 0x010203;
  info.HighlightColor = 0x040506;
  info.HighlightTextColor = 0x070809;
  // The first width and the last alignment are set, so a shift or a short read anywhere between
  // the two arrays' ends would show.
  info.ColumnWidths[0] = 123;
  info.ColumnAligns[99] = 2;
  ListWindowSettings settings;
  info.CopyToSettings(settings);
  const std::string path = (dir.Path() / "liste.cfg").string();
  {
    // The block closes the file before its size is taken and before it is opened again for
    // reading.
    TFile file(path, TFile::WriteOnly | TFile::Create | TFile::Truncate);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(settings.Write(file));
  }
  EXPECT_EQ(std::filesystem::file_size(path), ListWindowSettings::kFileSize);
  ListWindowSettings back;
  {
    TFile file(path, TFile::ReadOnly);
    ASSERT_TRUE(back.Read(file));
  }
  TListWindowInfo other;
  other.ApplySettings(back);
  EXPECT_EQ(other.BackColor, 0x010203u);
  EXPECT_EQ(other.HighlightTextColor, 0x070809u);
  EXPECT_EQ(other.ColumnWidths[0], 123);
  EXPECT_EQ(other.ColumnAligns[99], 2);
  EXPECT_STREQ(other.FontData.LogFont.lfFaceName, "Arial");

  // Widths and alignments out of range, as a damaged file has them.
  settings.ColumnWidths[1] = -5;
  settings.ColumnWidths[2] = 30000;
  settings.ColumnAligns[3] = 7;
  {
    TFile file(path, TFile::WriteOnly | TFile::Create | TFile::Truncate);
    ASSERT_TRUE(settings.Write(file));
  }
  {
    TFile file(path, TFile::ReadOnly);
    ASSERT_TRUE(back.Read(file));
  }
  // Widths are moved to the nearest bound, -5 to 7 and 30000 to 639, whereas an unknown alignment
  // falls back to 0. The valid width beside them is left alone.
  EXPECT_EQ(back.ColumnWidths[1], 7);
  EXPECT_EQ(back.ColumnWidths[2], 639);
  EXPECT_EQ(back.ColumnAligns[3], 0);
  EXPECT_EQ(back.ColumnWidths[0], 123);
}

// Counts the pixels of one colour in a bitmap.
int Count(const TBitmap& bitmap, COLORREF colour) {
  const QRgb want = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  int n = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) n += (bitmap.Image().pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
  return n;
}

TEST(ListTextCell, SelectedCellsTakeTheHighlightTextColourAndTheOthersTheFonts) {
  TListWindowInfo info;
  // Pure red for the font and pure green for the highlight share no channel, so a pixel of one
  // can't be taken for the other.
  info.FontData.Color = 0x0000FF;
  info.HighlightTextColor = 0x00FF00;
  for (bool selected : {false, true}) {
    TBitmap bitmap(100, 20);
    TMemoryDC dc(bitmap);
    dc.FillRect(TRect(0, 0, 100, 20), TBrush(0xFFFFFF));
    TListTextCell cell(info, "MMM", 0);
    cell.Draw(dc, TRect(0, 0, 100, 20), selected);
    dc.RestoreObjects();
    // Pixels match by exact colour. Smoothed edges blend with the white ground and are not
    // counted, so the bound is low.
    EXPECT_GT(Count(bitmap, selected ? 0x00FF00 : 0x0000FF), 5) << selected;
    EXPECT_EQ(Count(bitmap, selected ? 0x0000FF : 0x00FF00), 0) << selected;
    // The background stays: the cell draws transparently.
    EXPECT_GT(Count(bitmap, 0xFFFFFF), 1000);
  }
}

TEST(ListTextCell, AlignmentsPlaceTheTextLeftCentredOrRightOnOneCentredLine) {
  TListWindowInfo info;
  info.FontData.Color = 0;
  // Draws the text in black on white and returns the box around its dark pixels, with right and
  // bottom one past the last of them.
  auto inkBounds = [&](std::int16_t align, const char* text) {
    TBitmap bitmap(200, 40);
    TMemoryDC dc(bitmap);
    dc.FillRect(TRect(0, 0, 200, 40), TBrush(0xFFFFFF));
    TListTextCell cell(info, text, align);
    cell.Draw(dc, TRect(0, 0, 200, 40), false);
    dc.RestoreObjects();
    // Starts turned inside out, so the first dark pixel sets all four edges. If nothing is drawn
    // it stays that way and Width() is negative.
    TRect r(200, 40, -1, -1);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x)
        if (qRed(bitmap.Image().pixel(x, y)) < 128)
          r = TRect(std::min<int>(r.left, x), std::min<int>(r.top, y), std::max<int>(r.right, x + 1),
                    std::max<int>(r.bottom, y + 1));
    return r;
  };
  const TRect left = inkBounds(0, "Wort");
  const TRect centre = inkBounds(1, "Wort");
  const TRect right = inkBounds(2, "Wort");
  EXPECT_LT(left.left, 5);
  // The cell is 200 wide and 40 high, so its middle is at 100 across and 20 down. The tolerance of
  // 4 allows for the uneven shapes of the letters.
  EXPECT_NEAR((centre.left + centre.right) / 2, 100, 4);
  EXPECT_GT(right.right, 195);
  EXPECT_NEAR((left.top + left.bottom) / 2, 20, 4);
  // A tab widens the text on its line; a second line is not started.
  const TRect tabbed = inkBounds(0, "a\tb\nc");
  EXPECT_GT(tabbed.Width(), inkBounds(0, "ab").Width() + 10);
  EXPECT_LT(tabbed.Height(), left.Height() + 4);
}

// --- the window and its manager -----------------------------------------------------

class TRowsSource : public TListWindowData {
 public:
  explicit TRowsSource(int rows, int columns = 1) : rows_(rows), columns_(columns) {}
  // The text is kept in a member because a bare pointer is returned; it holds until the next call
  // overwrites it. A row outside the source gives null.
  const char* GetCellText(int, int row) override {
    text_ = "Zeile " + std::to_string(row);
    return IsValidRow(row) ? text_.c_str() : nullptr;
  }
  int GetColumnCount() override { return columns_; }
  int GetRowCount() override { return rows_; }
  void ColumnsChanged() override { ++columnsChanged; }
  int columnsChanged = 0;
  int rows_, columns_;

 private:
  std::string text_;
};

// The notices in the order they came.
class TNoticeWindow : public TMyListWindow {
 public:
  using TMyListWindow::TMyListWindow;
  // The row arrives in the second message parameter: here the row being left, in Changed the new
  // one.
  LRESULT Changing(WPARAM, LPARAM row) {
    Notices.push_back({kListRowChanging, static_cast<int>(row)});
    return 0;
  }
  LRESULT Changed(WPARAM, LPARAM row) {
    Notices.push_back({kListRowChanged, static_cast<int>(row)});
    return 0;
  }
  std::vector<std::pair<UINT, int>> Notices;
  DECLARE_RESPONSE_TABLE(TNoticeWindow);
};
// Both messages are sent to the recording methods above; everything else is handled as in
// TMyListWindow.
DEFINE_RESPONSE_TABLE(TNoticeWindow, TMyListWindow,
  EV_MESSAGE(kListRowChanging, Changing),
  EV_MESSAGE(kListRowChanged, Changed))

struct ListUnderTest {
  ListUnderTest(int rows, int height, int columns = 1, DWORD style = WS_CHILD | WS_VISIBLE, bool header = false)
      : source(rows, columns) {
    info.ShowHeader = header;
    info.ShowFooter = false;
    info.ShowCornerBox = false;
    parent.Attr.W = 400;
    parent.Attr.H = 300;
    EXPECT_TRUE(parent.Create());
    window = std::make_unique<TNoticeWindow>(&parent, 0, 0, 200, height, 7, &source, &info);
    // Replaces the whole style before the window is created, so that borders or scroll bars that
    // were not asked for take no space from the rows.
    window->Attr.Style = style;
    EXPECT_TRUE(window->Create());
    // The font's row height depends on the screen, so it is overwritten after the creation. Layout
    // must run again afterwards, or the visible rows would still be those of the old height.
    info.RowHeight = 16;
    Manager().Layout();
  }
  TListWindowManager& Manager() { return *window->Manager; }
  void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* target = window->ClientWidget() ? window->ClientWidget() : window->Widget();
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    platform::ProcessPendingMessages();
  }

  // The window holds pointers to the info, the source and the parent. Members are destroyed in
  // reverse order, so it has to stay the last one declared.
  TListWindowInfo info;
  TRowsSource source;
  TWindow parent{nullptr};
  std::unique_ptr<TNoticeWindow> window;
};

TEST(ListWindowManager, RowsPartlyShownCountWhenMoreThanAQuarterShows) {
  struct Case { int height, visible; };
  // 100 pixels hold six rows and 4 pixels over, exactly a quarter of 16, which does not count; at
  // 101 the 5 pixels over do, giving 7. A height of 3 stays below the quarter and shows no row.
  for (const Case c : {Case{100, 6}, Case{101, 7}, Case{96, 6}, Case{16, 1}, Case{3, 0}}) {
    ListUnderTest list(25, c.height);
    EXPECT_EQ(list.Manager().VisibleRows(), c.visible) << c.height;
  }
}

TEST(ListWindowManager, AChosenRowScrollsToTheTopAsFarAsTheRowsAllow) {
  struct Case { int row, first; };
  // Six rows fit into 100 pixels, so the first row can be at most 40 - 6 = 34. Row 15 goes to the
  // top, while row 38 is shown with 34 at the top.
  for (const Case c : {Case{15, 15}, Case{38, 34}, Case{3, 3}, Case{0, 0}}) {
    ListUnderTest list(40, 100);
    EXPECT_TRUE(list.Manager().SetCurrentRow(c.row, false));
    EXPECT_EQ(list.Manager().CurrentRow, c.row);
    EXPECT_EQ(list.Manager().FirstRow, c.first) << c.row;
    EXPECT_TRUE(list.window->Notices.empty());
  }
  ListUnderTest list(40, 100);
  // The rows run from 0 to 39. A refused row leaves the current one at -1, meaning none, and sends
  // nothing even though notices are asked for.
  EXPECT_FALSE(list.Manager().SetCurrentRow(40, true));
  EXPECT_FALSE(list.Manager().SetCurrentRow(-2, true));
  EXPECT_EQ(list.Manager().CurrentRow, -1);
  EXPECT_TRUE(list.window->Notices.empty());
}

TEST(ListWindowManager, KeysMoveTheCurrentRowWithinTheRows) {
  struct Case { int from; UINT key; int to, first; };
  // A page is one row less than the six visible, so from row 0 it leads to row 5, still in view
  // without scrolling. From row 10 a page up leads to row 5 and scrolls it to the top.
  for (const Case c : {Case{0, VK_NEXT, 5, 0}, Case{0, VK_END, 39, 34}, Case{20, VK_HOME, 0, 0}, Case{5, VK_DOWN, 6, 1},
                       Case{10, VK_PRIOR, 5, 5}, Case{0, VK_UP, 0, 0}}) {
    ListUnderTest list(40, 100);
    list.Manager().SetCurrentRow(c.from, false);
    // SetCurrentRow has scrolled by its own rule, so the first row is set by hand to give every
    // case a known start, never beyond 34.
    list.Manager().FirstRow = std::min(c.from, 34);
    // Row 5 is then the last of the rows in view, so the step down to row 6 has to scroll by
    // exactly one.
    if (c.from == 5) list.Manager().FirstRow = 0;
    list.window->Notices.clear();
    list.Manager().KeyDown(c.key);
    EXPECT_EQ(list.Manager().CurrentRow, c.to) << c.key;
    EXPECT_EQ(list.Manager().FirstRow, c.first) << c.key;
    if (c.to == c.from)
      EXPECT_TRUE(list.window->Notices.empty());
    else
      EXPECT_EQ(list.window->Notices,
                (std::vector<std::pair<UINT, int>>{{kListRowChanging, c.from}, {kListRowChanged, c.to}}));
  }
}

TEST(ListWindowManager, WithoutRowsOrACurrentRowNothingMoves) {
  ListUnderTest empty(0, 100);
  EXPECT_FALSE(empty.Manager().ScrollTo(0, 3));
  empty.Manager().KeyDown(VK_DOWN);
  EXPECT_EQ(empty.Manager().CurrentRow, -1);
  ListUnderTest none(40, 100);
  // With 40 rows but none chosen the keys have no row to start from, so they do not choose one
  // either.
  none.Manager().KeyDown(VK_NEXT);
  EXPECT_EQ(none.Manager().CurrentRow, -1);
  EXPECT_TRUE(none.window->Notices.empty());
}

TEST(ListWindowManager, TheFirstClickSendsBothNoticesAndAClickOnTheCurrentRowNone) {
  ListUnderTest list(40, 100);
  // y = 37 lies in row 37 / 16 = 2. The later click at y = 33 hits the same row at another place.
  list.Mouse(QEvent::MouseButtonPress, QPoint(20, 16 * 2 + 5), Qt::LeftButton, Qt::LeftButton);
  list.Mouse(QEvent::MouseButtonRelease, QPoint(20, 16 * 2 + 5), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(list.Manager().CurrentRow, 2);
  // No row was current before, so the first notice carries -1; a receiver must not use it as an
  // index unchecked.
  EXPECT_EQ(list.window->Notices, (std::vector<std::pair<UINT, int>>{{kListRowChanging, -1}, {kListRowChanged, 2}}));
  list.window->Notices.clear();
  list.Mouse(QEvent::MouseButtonPress, QPoint(50, 16 * 2 + 1), Qt::LeftButton, Qt::LeftButton);
  list.Mouse(QEvent::MouseButtonRelease, QPoint(50, 16 * 2 + 1), Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(list.window->Notices.empty());
  // Below the last row nothing is hit.
  ListUnderTest few(3, 100);
  few.Mouse(QEvent::MouseButtonPress, QPoint(20, 80), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(few.Manager().CurrentRow, -1);
  EXPECT_TRUE(few.window->Notices.empty());
}

TEST(ListWindowManager, ColumnsThatFitAreWidenedOnlyWithAHorizontalBar) {
  ListUnderTest plain(5, 100, 2);
  // Two columns of 80 leave 40 of the 200 pixels free, and without a horizontal bar they keep
  // their widths.
  EXPECT_EQ(plain.info.ColumnWidths[1], 80);
  ListUnderTest barred(5, 100, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL);
  const int rowsWidth = barred.Manager().RowsRect().Width();
  EXPECT_EQ(barred.info.ColumnWidths[0] + barred.info.ColumnWidths[1], rowsWidth);
  int lo = -1, hi = -1;
  // Both values start at -1, so the 0 must come from the call: the widened columns fill the rows'
  // area and leave nothing to scroll.
  barred.window->GetScrollRange(SB_HORZ, lo, hi);
  EXPECT_EQ(hi, 0);
  // A source that claims more columns than the record holds is cut to 100.
  ListUnderTest huge(5, 100, 5000);
  EXPECT_EQ(huge.info.ColumnCount, 100);
  // Scrolling far beyond the cut count must not lead the first or the end column past the record's
  // arrays.
  huge.Manager().ScrollTo(5000, 0);
  EXPECT_LE(huge.Manager().FirstColumn, 100);
  EXPECT_LE(huge.Manager().EndColumn(), 100);
}

TEST(ListWindowManager, AColumnDragKeepsOnlyValidWidths) {
  struct Case { int to, width; };
  // Column 0 is 80 wide; its boundary is at x = 80.
  for (const Case c : {Case{6, 80}, Case{720, 80}, Case{80, 80}, Case{100, 100}, Case{7, 7}}) {
    ListUnderTest list(5, 100, 3, WS_CHILD | WS_VISIBLE, true);
    const int y = 5;
    // A move over the boundary with the left button held is enough to begin the drag; no press is
    // sent before it.
    list.Mouse(QEvent::MouseMove, QPoint(80, y), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(list.Manager().Dragging) << c.to;
    // A width of 6 is reached at x = 6, one of 640 at x = 640.
    const int x = c.to == 6 ? 6 : c.to == 720 ? 640 : c.to;
    list.Mouse(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::LeftButton);
    list.Mouse(QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(list.Manager().Dragging);
    EXPECT_EQ(list.info.ColumnWidths[0], c.width) << c.to;
    // The source hears of a change once, and not at all when the width was refused or came out the
    // same.
    EXPECT_EQ(list.source.columnsChanged, c.width != 80 ? 1 : 0) << c.to;
  }
}

TEST(ListWindowManager, ARightDoubleClickInTheTopBandCyclesTheAlignment) {
  ListUnderTest list(5, 100, 2);  // no header row
  // Sends the order in which Qt reports a double click: press, release, double click, release. The
  // second press arrives as the double click event.
  auto doubleClick = [&](const QPoint& at) {
    list.Mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    list.Mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    list.Mouse(QEvent::MouseButtonDblClick, at, Qt::RightButton, Qt::RightButton);
    list.Mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
  };
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    // Column 0 ends at x = 80, so x = 100 belongs to column 1. The alignment runs from 0 through 1
    // and 2 back to 0.
    doubleClick(QPoint(100, 4));  // the second column
    seen.push_back(list.info.ColumnAligns[1]);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(list.info.ColumnAligns[0], 0);
  // After the full cycle the alignment is 0 again, so a fourth change would show here as 1.
  doubleClick(QPoint(100, 40));  // below the band
  EXPECT_EQ(list.info.ColumnAligns[1], 0);
}

}  // namespace
