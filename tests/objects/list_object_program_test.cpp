// The list and combo boxes on built books: the demo book carries them, and
// the built program presents them from a book on screen.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "base/window_helpers.h"
#include "book/background.h"
#include "objects/list_item_data.h"
#include "objects/list_object.h"
#include "objects/register_objects.h"
#include "platform/paths.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_colours.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bounds;
using testsupport::Rgb;

namespace fs = std::filesystem;

// The build defines this directory as a macro; the demo book is looked up below it, so the second
// test needs the demo in place.
const std::string kBinDir = ZAV_TEST_BIN_DIR;
// A COLORREF keeps blue in its high byte, so this is red 160, green 192, blue 112. It must differ
// from the list's colour, since both areas are found by colour alone.
constexpr COLORREF kPageColour = 0x70C0A0;
constexpr COLORREF kListColour = RGB(250, 240, 120);
// Measured from the page's corner, not the window's: 200 wide and 180 high.
const TRect kListRect(20, 20, 220, 200);

}  // namespace

TEST(ListsOnBooks, TheProgramPresentsAListBoxOfPageNames) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  testsupport::PlainColourBook(builder, kPageColour);
  for (std::int32_t id : {1, 2, 3})
    builder.Page(id, [id](TBookWriter& w) {
      w.Objects().PageBackground = w.Book().Options.Background;
      w.Objects().PageInfo.SetName("Seite Nummer " + std::to_string(id));
      // The other two pages are there as link targets and get no list.
      if (id != 1) return;
      auto record = std::make_unique<TListItemData>();
      record->PageLinks = {2, 3, 1};  // the page on show, selected, last
      record->BackColor = kListColour;
      record->Font.Color = RGB(0, 0, 0);
      w.AddObject(testsupport::ObjectHeader(TListItemData::kType, 1, kListRect), std::move(record));
    });
  ASSERT_TRUE(builder.Write(dir.Win("liste.zrt")));
  const QImage shot = testsupport::ProgramScreenshot((dir.Path() / "liste.zrt").string(), dir.Path() / "bild.png");
  ASSERT_FALSE(shot.isNull());
  // The page's place in the window is taken from the pixels of its background; the list's
  // rectangle is then moved by that corner.
  const TRect page = Bounds(shot, Rgb(kPageColour));
  ASSERT_FALSE(page.IsEmpty());
  // The list's colour fills its place, but for its scroll bar and row marks.
  const TRect list = Bounds(shot, Rgb(kListColour));
  const TRect expected = kListRect.OffsetBy(page.left, page.top);
  EXPECT_EQ(list.left, expected.left);
  EXPECT_EQ(list.top, expected.top);
  EXPECT_EQ(list.bottom, expected.bottom);
  EXPECT_LT(list.right, expected.right);  // the vertical bar
  EXPECT_GT(list.right, expected.right - 30);
  // Two rows of dark text at the top, the third selected, nothing below.
  int top = 0, bottom = 0;
  // Counts pixels whose red and green are both under 90: black text passes, the list's own 250 and
  // 240 do not.
  for (int y = expected.top; y < expected.top + 36; ++y)
    for (int x = expected.left; x < list.right; ++x)
      top += qRed(shot.pixel(x, y)) < 90 && qGreen(shot.pixel(x, y)) < 90;
  // Starting 80 pixels down leaves room for the three rows above; the mask drops the alpha byte,
  // so just red, green and blue are compared.
  for (int y = expected.top + 80; y < expected.bottom; ++y)
    for (int x = expected.left; x < list.right; ++x) bottom += (shot.pixel(x, y) & 0xFFFFFF) != (Rgb(kListColour) & 0xFFFFFF);
  EXPECT_GT(top, 100);
  EXPECT_EQ(bottom, 0);
}

// Opens the demo book from disk and loads page after page, telling lists from combos by dynamic
// type; their links must name pages that the page table holds.
TEST(ListsOnBooks, TheDemoBookHasAListBoxAndAComboBoxOfItsPages) {
  RegisterStandardObjects();
  const fs::path demo = fs::path(kBinDir) / "demo" / "demo.zrt";
  testsupport::OpenedBook book(platform::ToWindowsPath(demo.string()));
  ASSERT_TRUE(book.IsOpen());
  int lists = 0, combos = 0;
  for (int page = 0; page < static_cast<int>(book.Book.PageTable.size()); ++page) {
    ASSERT_TRUE(book.LoadPage(page)) << page;
    for (const auto& object : book.Objects().Objects) {
      std::vector<std::int32_t> links;
      if (auto* list = dynamic_cast<TListItemObject*>(object.get())) {
        ++lists;
        links = list->GetListItemData()->PageLinks;
      } else if (auto* combo = dynamic_cast<TComboItemObject*>(object.get())) {
        ++combos;
        links = combo->GetComboItemData()->PageLinks;
      } else {
        continue;
      }
      EXPECT_EQ(links.size(), book.Book.PageTable.size());
      for (std::int32_t id : links) {
        bool found = false;
        // Links hold page ids, not positions in the table, hence the search by PageId.
        for (const auto& entry : book.Book.PageTable) found |= entry.PageId == id;
        EXPECT_TRUE(found) << id;
      }
    }
  }
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(combos, 1);
}
