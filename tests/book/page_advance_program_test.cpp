// The built program on a book that advances by itself: after the first
// page's time the second page is on screen.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "book/background.h"
#include "platform/paths.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr COLORREF kFirstColour = 0x0000C0;   // red
constexpr COLORREF kSecondColour = 0xC00000;  // blue

TBackground Colour(COLORREF colour) {
  TBackground b;
  b.Kind = TBackground::kColour;
  b.Colour1 = colour;
  b.BuildBrush();
  return b;
}

}  // namespace

TEST(PageAdvanceProgram, TheSecondPageIsOnScreenAfterTheFirstPagesTime) {
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  builder.Options().WindowPlacement.Rect = TRect(0, 0, 320, 240);
  builder.Options().Flags1 |= kOptAutoAdvance;
  // The program takes its picture 2.5 s after the frame shows.
  for (std::int32_t id : {1, 2})
    builder.Page(id, [id](TBookWriter& w) {
      w.Objects().PageBackground = Colour(id == 1 ? kFirstColour : kSecondColour);
      w.Objects().PageInfo.Timing.Set(0, 0, id == 1 ? 1000 : 60000, 0, 0);
    });
  const std::string book = dir.Win("weiter.zrt");
  ASSERT_TRUE(builder.Write(book));
  const QImage image = testsupport::ProgramScreenshot(dir.Path() / "weiter.zrt", dir.Path() / "bild.png");
  ASSERT_FALSE(image.isNull());
  const QRgb centre = image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
  EXPECT_EQ(centre, qRgb(0, 0, 0xC0) & 0xFFFFFF) << std::hex << centre;
}

TEST(PageAdvanceProgram, TheDemoBookAdvancesRoundItsPagesAndKeepsItsFirstPageForThePicture) {
  const std::string demo = std::string(ZAV_TEST_BIN_DIR) + "/demo/demo.zrt";
  testsupport::OpenedBook book(platform::ToWindowsPath(demo));
  ASSERT_TRUE(book.IsOpen());
  const std::uint32_t flags = book.Book.Options.Flags1;
  EXPECT_TRUE((flags & kOptAutoAdvance) && (flags & kOptWrapAround));
  const int pages = static_cast<int>(book.Book.PageTable.size());
  ASSERT_GE(pages, 2);
  for (int page = 0; page < pages; ++page) {
    ASSERT_TRUE(book.LoadPage(page)) << page;
    const TObjectTiming& t = book.Objects().PageInfo.Timing;
    ASSERT_NE(t.ShowTime, TObjectTiming::kUntilPageEnd) << page;
    // The run's picture is taken 2.5 s after the frame shows.
    if (page == 0) {
      EXPECT_GE(t.Factor * t.TotalTime(), 4000);
    }
  }
}
