// The transparent list on books: its entries and choices on a presented
// book, whole rows with integral height, content set from outside, and the
// built program showing the page between its rows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <filesystem>

#include "base/window_helpers.h"
#include "book/background.h"
#include "objects/list_item_data.h"
#include "objects/list_trans_object.h"
#include "objects/register_objects.h"
#include "platform/paths.h"
#include "platform/window/user.h"
#include "tests/book/presentation_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_colours.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Rgb;

namespace fs = std::filesystem;

// Ids of the three lists on page 3. List() looks the objects up by these numbers, so they have to
// stay distinct on that page.
constexpr std::int32_t kClear = 1;
constexpr std::int32_t kWhole = 2;
constexpr std::int32_t kOwn = 3;

// Five pages "Seite 1" to "Seite 5"; page 3 has a transparent list of links
// to pages 5, 3 and 5 again, one with whole rows only and one of its own
// database.
class ClearListOnABook : public presenttest::PresentedBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    RegisterStandardObjects();
    presenttest::TBookPlan plan;
    plan.fillPage = [](int index, TBookWriter& w) {
      w.Objects().PageInfo.SetName("Seite " + std::to_string(index + 1));
      // The index counts from zero while the names count from one: index 2 is "Seite 3", and the
      // other pages get a name but no objects.
      if (index != 2) return;
      auto record = std::make_unique<TListItemData>();
      // Links are page numbers from one, not indices. The repeated 5 has to survive as an entry of
      // its own, and the 3 is the page the list itself stands on.
      record->PageLinks = {5, 3, 5};
      w.AddObject(testsupport::ObjectHeader(TListItemData::kTransparentType, kClear, TRect(20, 20, 220, 120)),
                  std::move(record));
      auto whole = std::make_unique<TListItemData>();
      // Adds to the record's default flags, whereas the list below replaces them all with the one
      // flag it needs.
      whole->Flags |= TListRecordData::ListFlagIntegralHeight;
      w.AddObject(testsupport::ObjectHeader(TListItemData::kTransparentType, kWhole, TRect(300, 20, 400, 120)),
                  std::move(whole));
      auto own = std::make_unique<TListItemData>();
      own->Flags = TListRecordData::ListFlagOwnDatabase;
      w.AddObject(testsupport::ObjectHeader(TListItemData::kTransparentType, kOwn, TRect(300, 200, 400, 300)),
                  std::move(own));
    };
    return plan;
  }
  void SetUp() override {
    PresentedBook::SetUp();
    Pass();
    // GotoPage takes the index, so 2 shows page 3. The tests look the lists up on the page on
    // show, which is why the move and its passes belong in the set-up.
    book_->GotoPage(2, true, -1, false, nullptr);
    Pass();
    Pass();
  }
  // The id must name a transparent list on the current page: the result of the cast is
  // dereferenced unchecked, so another id or another page on show would crash the test.
  TListItemTransObject& List(std::int32_t id = kClear) {
    return *dynamic_cast<TListItemTransObject*>(book_->ObjectManager()->FindObject(id));
  }
  // Collects the targets of the waiting page changes without carrying them out. The index keeps
  // the search position between calls, and Param1 is a page index from zero, so a jump to page 5
  // appears as 4.
  std::vector<std::int32_t> GotoMessages() {
    std::vector<std::int32_t> pages;
    int index = 0;
    TSysTimeManagerMsg found;
    while (book_->TimeManager->FindMsg(kTimerGotoPage, index, found)) pages.push_back(found.Param1);
    return pages;
  }
  // Sends press and release straight to the widget that shows the rows. The point lies two pixels
  // inside the row, so with rows of 16 pixels row 2 is hit at y = 34; this holds while the list is
  // not scrolled and has no header. The pending messages are run before returning, so the row
  // notices have been handled when the caller looks.
  void Click(TListItemTransObject& list, int row) {
    QWidget* target = list.ClientWidget() ? list.ClientWidget() : list.Widget();
    const QPoint at(10, row * list.Appearance.RowHeight + 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    platform::ProcessPendingMessages();
  }
};

std::vector<std::string> Texts(TListItemTransObject& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.EntryCount(); ++i) out.push_back(list.EntryText(i));
  return out;
}

TEST_F(ClearListOnABook, PageLinksGiveTheirNamesTwiceIfNeedBeAndTheCurrentPageIsSelected) {
  ASSERT_EQ(book_->CurrentPage, 2);
  TListItemTransObject& list = List();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Seite 5", "Seite 3", "Seite 5"}));
  // The page on show is page 3, the second link, hence row 1.
  EXPECT_EQ(list.SelectedIndex(), 1);
  EXPECT_EQ(list.Appearance.RowCount, 3);
  EXPECT_EQ(list.Appearance.ColumnCount, 1);
  EXPECT_TRUE(list.IsWindowVisible());
  EXPECT_FALSE(list.GetStyle() & WS_BORDER);
  // Without the integral height flag the list keeps the full height of its record, 120 - 20.
  EXPECT_EQ(list.GetWindowRect().Height(), 100);
}

TEST_F(ClearListOnABook, ClickingAnotherEntryGoesToItsPageAndTheCurrentOneDoesNothing) {
  TListItemTransObject& list = List();
  Click(list, 1);
  // The pass gives a page change the chance to be queued, so the empty result below means none was
  // asked for.
  Pass();
  EXPECT_TRUE(GotoMessages().empty());
  Click(list, 2);
  EXPECT_EQ(list.SelectedIndex(), 2);
  // Two passes are needed: after this one the page change is still waiting and can be read, and
  // the next one carries it out. The list is not touched again once the page has changed.
  Pass();
  EXPECT_EQ(GotoMessages(), std::vector<std::int32_t>{4});  // page 5
  Pass();
  EXPECT_EQ(book_->CurrentPage, 4);
}

TEST_F(ClearListOnABook, IntegralHeightKeepsWholeRows) {
  TListItemTransObject& whole = List(kWhole);
  const int rowHeight = whole.Appearance.RowHeight;
  ASSERT_GT(rowHeight, 0);
  // The integer division drops the part of a row that does not fit: rows of 18 pixels would give 5
  // * 18 = 90 out of 100. The top stays at 20, so the bottom edge is what moves up.
  EXPECT_EQ(whole.Rect().Height(), (100 / rowHeight) * rowHeight);
  EXPECT_EQ(whole.Rect().top, 20);
  EXPECT_EQ(whole.GetWindowRect().Height(), whole.Rect().Height());
}

TEST_F(ClearListOnABook, ContentFromOutsideIsAddedOnceAndOnlyToOwnDatabaseLists) {
  TListItemTransObject& own = List(kOwn);
  own.SetContent("Neu");
  own.SetContent("Zweiter");
  EXPECT_EQ(Texts(own), (std::vector<std::string>{"Neu", "Zweiter"}));
  // The text added last becomes the current row.
  EXPECT_EQ(own.SelectedIndex(), 1);
  // A text set from outside has no record behind it that could give an id, so it reports -1.
  EXPECT_EQ(own.EntryId(1), -1);
  EXPECT_EQ(own.Appearance.RowCount, 2);
  // A text already there leaves the current row.
  own.SetContent("Neu");
  EXPECT_EQ(Texts(own).size(), 2u);
  EXPECT_EQ(own.SelectedIndex(), 1);
  // The comparison with the existing texts heeds case, so "neu" is a third entry beside "Neu".
  own.SetContent("neu");
  EXPECT_EQ(Texts(own).size(), 3u);
  // This list takes its entries from its page links and lacks the own database flag, so the text
  // is ignored and its three entries stay.
  List().SetContent("Fremd");
  EXPECT_EQ(Texts(List()).size(), 3u);
}

// --- the built program --------------------------------------------------------------

const std::string kBinDir = ZAV_TEST_BIN_DIR;
// A COLORREF keeps red in the lowest byte: this is red 0xA0, green 0xC0, blue 0x70. It has to
// differ from the list and highlight colours, since the test tells the areas apart by exact
// colour.
constexpr COLORREF kPageColour = 0x70C0A0;
constexpr COLORREF kListColour = RGB(250, 240, 120);
const TRect kListRect(20, 20, 220, 200);

// The font of a list record with its defaults.
TChooseFontDialog::TData builderFont() {
  TListItemData record;
  TChooseFontDialog::TData font = record.Font;
  font.Style = nullptr;
  return font;
}
// Compares red, green and blue and masks out the alpha byte, which may differ between a screenshot
// and a colour built here.
bool Same(QRgb a, QRgb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

TEST(ClearListsOnBooks, TheProgramShowsThePageBetweenTheRowsAndTheCurrentRowInItsColours) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  testsupport::PlainColourBook(builder, kPageColour);
  for (std::int32_t id : {1, 2, 3})
    builder.Page(id, [id](TBookWriter& w) {
      w.Objects().PageBackground = w.Book().Options.Background;
      w.Objects().PageInfo.SetName("Seite Nummer " + std::to_string(id));
      if (id != 1) return;
      auto record = std::make_unique<TListItemData>();
      record->PageLinks = {2, 1, 3};  // the page on show, selected, second
      record->BackColor = kListColour;  // not painted: the page shows
      record->Font.Color = RGB(0, 0, 0);
      record->LoadResources();
      w.AddObject(testsupport::ObjectHeader(TListItemData::kTransparentType, 1, kListRect), std::move(record));
    });
  ASSERT_TRUE(builder.Write(dir.Win("liste.zrt")));
  const fs::path picture = dir.Path() / "bild.png";
  const QImage shot = testsupport::ProgramScreenshot(dir.Path() / "liste.zrt", picture);
  ASSERT_FALSE(shot.isNull());

  // The page's top-left corner on the screenshot.
  int left = -1, top = -1;
  // Searches row by row for the first pixel in the page colour. Both loops stop once top is set.
  // The list starts 20 pixels inside the page, so the corner itself shows the plain background.
  for (int y = 0; y < shot.height() && top < 0; ++y)
    for (int x = 0; x < shot.width() && top < 0; ++x)
      if (Same(shot.pixel(x, y), Rgb(kPageColour))) left = x, top = y;
  ASSERT_GE(top, 0);
  const TRect list = kListRect.OffsetBy(left, top);
  // The picture does not tell the row height, so it is worked out here from the same default font
  // that the list's record has.
  TListWindowInfo look;
  look.FontData = builderFont();
  look.RebuildFont();
  const int rowH = look.RowHeight;
  constexpr int kBarRoom = 24;  // the record's vertical scroll bar
  int page = 0, listColour = 0, highlight = 0, highlightBand = -1, dark = 0;
  const int rowsBottom = list.top + 3 * rowH;
  for (int y = list.top; y < list.bottom; ++y)
    for (int x = list.left; x < list.right - kBarRoom; ++x) {
      const QRgb p = shot.pixel(x, y);
      listColour += Same(p, Rgb(kListColour));
      // Counted below the third row only, where no text or highlight can cover the page.
      if (y >= rowsBottom) page += Same(p, Rgb(kPageColour));
      if (Same(p, Rgb(kListHighlightColour))) {
        ++highlight;
        if (highlightBand < 0) highlightBand = y - list.top;
      }
      dark += qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
    }
  // Below the rows the page itself; no background colour of the list's own.
  EXPECT_EQ(page, (list.Width() - kBarRoom) * (list.bottom - rowsBottom));
  EXPECT_EQ(listColour, 0);
  // The second row is the current one: filled with the highlight colour,
  // beginning one row height down; the other rows' text is dark.
  EXPECT_GT(highlight, (list.Width() - kBarRoom) * 8);
  EXPECT_EQ(highlightBand, rowH);
  EXPECT_GT(dark, 40);
}

TEST(ClearListsOnBooks, TheDemoBookHasATransparentListOfItsPages) {
  RegisterStandardObjects();
  const fs::path demo = fs::path(kBinDir) / "demo" / "demo.zrt";
  testsupport::OpenedBook book(platform::ToWindowsPath(demo.string()));
  ASSERT_TRUE(book.IsOpen());
  int lists = 0;
  for (int page = 0; page < static_cast<int>(book.Book.PageTable.size()); ++page) {
    ASSERT_TRUE(book.LoadPage(page)) << page;
    for (const auto& object : book.Objects().Objects)
      if (auto* list = dynamic_cast<TListItemTransObject*>(object.get())) {
        ++lists;
        EXPECT_EQ(list->GetListItemData()->PageLinks.size(), book.Book.PageTable.size());
      }
  }
  // Without this count the check inside the loop would pass unnoticed in a book that has no such
  // list.
  EXPECT_EQ(lists, 1);
}

}  // namespace
