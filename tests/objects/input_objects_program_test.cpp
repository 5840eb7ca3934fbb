// The quick search and the input field on built books: the built program
// presents both from a book on screen, and the demo book carries them.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "objects/fast_search_object.h"
#include "objects/register_objects.h"
#include "objects/text_input_object.h"
#include "platform/paths.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_colours.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bounds;
using testsupport::Rgb;

namespace fs = std::filesystem;

// Checks the two input objects in whole books, once on screen and once in memory. The first test
// writes a book with both objects into a temporary directory, lets the program present it and
// finds the page and the fields in the screenshot by their colours. The second opens the demo book
// and walks its pages, counting the objects by type. Both register the standard objects before
// they touch a book.
constexpr COLORREF kPageColour = 0x70C0A0;
// Both field colours have a red or green part of at least 90, so DarkPixels does not count the
// bare background.
constexpr COLORREF kSearchColour = RGB(250, 240, 120);
constexpr COLORREF kInputColour = RGB(120, 200, 250);
// Relative to the page, not to the screenshot.
const TRect kSearchRect(20, 20, 220, 44);
const TRect kInputRect(20, 80, 220, 104);

// Counts pixels whose red and green are both below 90, whatever their blue. Right and bottom are
// exclusive, and the rectangle must lie inside the shot.
int DarkPixels(const QImage& shot, const TRect& r) {
  int dark = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) dark += qRed(shot.pixel(x, y)) < 90 && qGreen(shot.pixel(x, y)) < 90;
  return dark;
}

}  // namespace

TEST(InputObjectsOnBooks, TheProgramShowsAQuickSearchWithItsTextAndAnAddressBar) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  testsupport::PlainColourBook(builder, kPageColour);
  builder.Page(1, [](TBookWriter& w) {
    w.Objects().PageBackground = w.Book().Options.Background;
    auto search = std::make_unique<TFastSearchData>();
    search->Text = "Meier";
    search->FieldName = "Name";
    search->BackColor = kSearchColour;
    w.AddObject(testsupport::ObjectHeader(TFastSearchData::kType, 1, kSearchRect), std::move(search));
    auto input = std::make_unique<TTextDocData>();
    input->Flags = TTextDocData::DocFlagSingleLine | TTextDocData::DocFlagAddressBar;
    input->BackColor = kInputColour;
    w.AddObject(testsupport::ObjectHeader(TTextDocData::kInputFieldType, 2, kInputRect), std::move(input));
  });
  ASSERT_TRUE(builder.Write(dir.Win("suche.zrt")));
  const QImage shot = testsupport::ProgramScreenshot((dir.Path() / "suche.zrt").string(), dir.Path() / "bild.png");
  ASSERT_FALSE(shot.isNull());
  // The page's corner in the shot is measured, not assumed. With the page at (100, 50) the search
  // field would be expected from (120, 70) to (320, 94).
  const TRect page = Bounds(shot, Rgb(kPageColour));
  ASSERT_FALSE(page.IsEmpty());
  for (const auto& [rect, colour] : {std::pair{kSearchRect, kSearchColour}, std::pair{kInputRect, kInputColour}}) {
    const TRect expected = rect.OffsetBy(page.left, page.top);
    const TRect found = Bounds(shot, Rgb(colour));
    EXPECT_EQ(found, expected);
  }
  // The search field shows its text; the empty address bar shows none.
  EXPECT_GT(DarkPixels(shot, kSearchRect.OffsetBy(page.left, page.top)), 30);
  // One dark pixel is enough to fail, so a frame or a placeholder text inside the rectangle would
  // show up here.
  EXPECT_EQ(DarkPixels(shot, kInputRect.OffsetBy(page.left, page.top)), 0);
}

TEST(InputObjectsOnBooks, TheDemoBookHasAQuickSearchAndAnInputField) {
  RegisterStandardObjects();
  const fs::path demo = fs::path(ZAV_TEST_BIN_DIR) / "demo" / "demo.zrt";
  testsupport::OpenedBook book(platform::ToWindowsPath(demo.string()));
  ASSERT_TRUE(book.IsOpen());
  int searches = 0, inputs = 0;
  for (int page = 0; page < static_cast<int>(book.Book.PageTable.size()); ++page) {
    ASSERT_TRUE(book.LoadPage(page)) << page;
    for (const auto& object : book.Objects().Objects) {
      if (auto* search = dynamic_cast<TFastSearchObject*>(object.get())) {
        ++searches;
        EXPECT_FALSE(search->GetFastSearchData()->FieldName.empty());
      }
      if (auto* input = dynamic_cast<TTextInputObject*>(object.get())) {
        ++inputs;
        EXPECT_TRUE(input->GetTextDocData()->Flags & TTextDocData::DocFlagAddressBar);
      }
    }
  }
  // The counts run over all pages, so a second field anywhere in the demo book fails the test.
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(inputs, 1);
}
