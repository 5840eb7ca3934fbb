// The animations on built books: the program plays a GIF and a FLC that
// the page starts to their last frames, and the demo book carries both.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "book/action_queue.h"
#include "objects/abp_object.h"
#include "objects/flx_object.h"
#include "objects/register_objects.h"
#include "pictures/picture_registration.h"
#include "platform/paths.h"
#include "tests/objects/animation_fixtures.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_colours.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bounds;
using testsupport::Rgb;

// Used to find the page in the screenshot, so it must differ from the colours of all frames. A
// COLORREF holds blue, green, red from the top byte down: red is 0xA0 here and blue 0x70.
constexpr COLORREF kPageColour = 0x70C0A0;
const std::vector<COLORREF> kColours = {RGB(255, 255, 255), RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200),
                                        RGB(200, 200, 0),   RGB(0, 200, 200), RGB(200, 0, 200)};

// Writes over the action in the given slot, so each object to be started needs a slot of its own.
// Kind 0 with an object's id is the start action here, and it counts only with the enabled flag.
void StartWithThePage(TBookWriter& w, std::size_t slot, std::int32_t id) {
  TActionStruct& start = w.Objects().PageActions[kPageStartActions][slot];
  start.Kind = 0;
  start.TargetId = id;
  start.Flags |= TActionStruct::kEnabled;
}

}  // namespace

TEST(AnimationsOnBooks, TheProgramPlaysAGifAndAFlcToTheirLastFrames) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  // Three GIF frames of one pass; five FLC frames without looping.
  ASSERT_TRUE(animtest::WriteGif(dir.Win("bild.gif"), 40, 30, kColours, {100, 100, 100}, 1));
  ASSERT_TRUE(animtest::WritePlainFlc(dir.Win("film.flc"), 50, 20, kColours, 5, 60));
  testsupport::BookBuilder builder;
  testsupport::PlainColourBook(builder, kPageColour);
  const std::string gif = dir.Win("bild.gif"), flc = dir.Win("film.flc");
  builder.Page(1, [&](TBookWriter& w) {
    w.Objects().PageBackground = w.Book().Options.Background;
    auto abp = std::make_unique<TABPData>();
    abp->FileName = gif;
    // The rectangle has the 40 x 30 pixels of the GIF, and the next one the 50 x 20 of the FLC, so
    // the areas found later can be compared exactly.
    w.AddObject(testsupport::ObjectHeader(TABPData::kType, 1, TRect(20, 20, 60, 50)), std::move(abp));
    auto film = std::make_unique<TFLXData>();
    film->FileName = flc;
    w.AddObject(testsupport::ObjectHeader(TFLXData::kType, 2, TRect(120, 100, 170, 120)), std::move(film));
    StartWithThePage(w, 0, 1);
    StartWithThePage(w, 1, 2);
  });
  ASSERT_TRUE(builder.Write(dir.Win("film.zrt")));
  const QImage shot = testsupport::ProgramScreenshot((dir.Path() / "film.zrt").string(), dir.Path() / "bild.png");
  ASSERT_FALSE(shot.isNull());
  // The page may lie anywhere in the window, so its area is found by colour first and the objects
  // are expected relative to its corner: with the page at (8, 40), the GIF would be at (28, 60) to
  // (68, 90).
  const TRect page = Bounds(shot, Rgb(kPageColour));
  ASSERT_FALSE(page.IsEmpty());
  EXPECT_EQ(Bounds(shot, Rgb(kColours[3]), page), TRect(20, 20, 60, 50).OffsetBy(page.left, page.top));
  EXPECT_EQ(Bounds(shot, Rgb(kColours[5]), page), TRect(120, 100, 170, 120).OffsetBy(page.left, page.top));
  // No earlier frame is left on show.
  for (int i : {1, 2, 4}) EXPECT_TRUE(Bounds(shot, Rgb(kColours[static_cast<std::size_t>(i)]), page).IsEmpty()) << i;
}

TEST(AnimationsOnBooks, TheDemoBookHasAGifAndAFlcThatStartWithTheirPage) {
  RegisterStandardObjects();
  RegisterPictureReaders();
  const std::filesystem::path demo = std::filesystem::path(ZAV_TEST_BIN_DIR) / "demo" / "demo.zrt";
  testsupport::OpenedBook book(platform::ToWindowsPath(demo.string()));
  ASSERT_TRUE(book.IsOpen());
  int gifs = 0, flics = 0;
  for (int page = 0; page < static_cast<int>(book.Book.PageTable.size()); ++page) {
    ASSERT_TRUE(book.LoadPage(page)) << page;
    for (const auto& object : book.Objects().Objects) {
      bool started = false;
      // Goes through all start actions of the page, since the one for this object may be in any
      // slot.
      for (const TActionStruct& action : book.Objects().PageActions[kPageStartActions])
        started |= action.IsEnabled() && action.Kind == 0 && action.TargetId == object->Info.Id;
      if (auto* abp = dynamic_cast<TABPObject*>(object.get())) {
        ++gifs;
        ASSERT_NE(abp->Frames, nullptr);
        EXPECT_GT(abp->Frames->Count(), 4);
        // The GIF has no looping block, so it plays on without end.
        EXPECT_EQ(abp->Frames->Header.LoopCount, -1);
        EXPECT_TRUE(started);
      }
      if (auto* flx = dynamic_cast<TFLXObject*>(object.get())) {
        ++flics;
        ASSERT_NE(flx->Reader, nullptr);
        EXPECT_TRUE(flx->Reader->Ok);
        EXPECT_GT(flx->Reader->FrameCount, 4);
        EXPECT_TRUE(started);
      }
    }
  }
  // Counted over all pages, so a second animation of either kind anywhere in the book fails the
  // test too.
  EXPECT_EQ(gifs, 1);
  EXPECT_EQ(flics, 1);
}
