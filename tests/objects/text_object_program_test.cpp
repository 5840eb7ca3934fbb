// Text objects on built books: the demo book's pages carry them, and the
// built program presents one from a book on screen.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "objects/register_objects.h"
#include "objects/text_object.h"
#include "book/background.h"
#include "platform/paths.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_colours.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bounds;
using testsupport::Rgb;

namespace fs = std::filesystem;

const std::string kBinDir = ZAV_TEST_BIN_DIR;

// A COLORREF holds blue, green, red from the high byte down, so this is red A0, green C0, blue 70.
// The test finds things in the screenshot by colour, so the page, the text and the black frame
// need three different ones.
constexpr COLORREF kPageColour = 0x70C0A0;
constexpr COLORREF kTextColour = 0x0000FF;  // red
// Both rectangles are in page coordinates and do not overlap.
const TRect kTextRect(40, 30, 300, 90);
const TRect kFramedRect(60, 140, 120, 170);

}  // namespace

TEST(TextOnBooks, TheProgramPresentsTextObjectsFromABook) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  testsupport::PlainColourBook(builder, kPageColour);
  builder.Page(1, [](TBookWriter& w) {
    w.Objects().PageBackground = w.Book().Options.Background;
    auto text = std::make_unique<TTextData>();
    text->Text = "Hallo";
    // A negative height asks for the height of the characters themselves, without the internal
    // leading.
    text->Font.LogFont.lfHeight = -40;
    text->Font.Color = kTextColour;
    // Called once the font is set and before the data is moved into the book.
    text->LoadResources();
    w.AddObject(testsupport::ObjectHeader(0, 1, kTextRect), std::move(text));
    TObjectInfo framed = testsupport::ObjectHeader(0, 2, kFramedRect);
    framed.Property.BorderType = 1;
    auto empty = std::make_unique<TTextData>();
    // With no text, this object can show nothing but its border.
    empty->Text.clear();
    w.AddObject(framed, std::move(empty));
  });
  ASSERT_TRUE(builder.Write(dir.Win("text.zrt")));
  const QImage shot = testsupport::ProgramScreenshot((dir.Path() / "text.zrt").string(), dir.Path() / "bild.png");
  ASSERT_FALSE(shot.isNull());

  // The page's colour places the page in the frame; the text lies in its
  // object's rectangle, the frame of the empty object one pixel around its.
  const TRect page = Bounds(shot, Rgb(kPageColour));
  ASSERT_FALSE(page.IsEmpty());
  const TRect ink = Bounds(shot, Rgb(kTextColour));
  ASSERT_FALSE(ink.IsEmpty());
  // The rectangle is moved to where the page lies in the screenshot before the two are compared.
  EXPECT_TRUE(kTextRect.OffsetBy(page.left, page.top).Contains(ink));
  // Five letters 40 high are well over 60 wide, so a much smaller font or a cut-off word fails
  // here.
  EXPECT_GT(ink.Width(), 60);
  // Allows a few pixels for the space a font leaves before its first letter.
  EXPECT_LE(ink.left - page.left - kTextRect.left, 4);
  const TRect frame = Bounds(shot, qRgb(0, 0, 0));
  // The right and bottom edges are exclusive, so growing each side by 1 gives 59, 139 to 121, 171.
  // Black elsewhere in the screenshot would widen the found box and fail the test.
  EXPECT_EQ(frame, TRect(kFramedRect.left - 1, kFramedRect.top - 1, kFramedRect.right + 1, kFramedRect.bottom + 1)
                       .OffsetBy(page.left, page.top));
}

TEST(TextOnBooks, EveryPageOfTheDemoBookShowsText) {
  RegisterStandardObjects();
  const fs::path demo = fs::path(kBinDir) / "demo" / "demo.zrt";
  ASSERT_TRUE(fs::exists(demo));
  testsupport::OpenedBook book(platform::ToWindowsPath(demo.string()));
  ASSERT_TRUE(book.IsOpen());
  const int pages = static_cast<int>(book.Book.PageTable.size());
  ASSERT_GE(pages, 7);
  int rotated = 0, bordered = 0;
  for (int page = 0; page < pages; ++page) {
    ASSERT_TRUE(book.LoadPage(page)) << page;
    int texts = 0;
    for (const auto& object : book.Objects().Objects) {
      auto* text = dynamic_cast<TTextObject*>(object.get());
      // Other kinds of object and texts without content do not count towards the page's two.
      if (!text || !text->GetTextData() || text->GetTextData()->Text.empty()) continue;
      ++texts;
      EXPECT_TRUE(text->Info.Timing.Flags & TObjectTiming::kShownAtStart) << page;
      if (text->GetTextData()->Rotation) ++rotated;
      if (text->Property().BorderType) ++bordered;
    }
    EXPECT_GE(texts, 2) << page;
  }
  // Rotation and borders are counted over the whole book; a single page may have neither.
  EXPECT_GT(rotated, 0);
  EXPECT_GT(bordered, 0);
}
