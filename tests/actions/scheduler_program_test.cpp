// The built program presents a book whose scheduler has an entry that runs
// at start: its page jump leads to the second page, whose start action
// hides one of its two texts.
#include <gtest/gtest.h>

#include <QImage>

#include "book/background.h"
#include "book/book_writer.h"
#include "objects/register_objects.h"
#include "objects/text_object.h"
#include "tests/actions/actions_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_colours.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bounds;
using testsupport::Rgb;

// Builds a two-page book, lets the program present it and judges the run only by the colours found
// in the screenshot. Each stage leaves its own trace: the second page's background shows that the
// jump ran, the missing ink that the hide action ran, and the remaining ink that the page still
// draws its other text. The four colours must therefore stay distinct, or one check would answer
// for another.
constexpr COLORREF kFirstColour = 0x30A060;
constexpr COLORREF kSecondColour = 0xC0C0F0;
// A COLORREF is laid out as 0x00BBGGRR, so this ink is red and the next one blue.
constexpr COLORREF kHiddenInk = 0x0000FF;
constexpr COLORREF kShownInk = 0xFF0000;

std::unique_ptr<TTextData> Text(const char* content, COLORREF colour) {
  auto text = std::make_unique<TTextData>();
  text->Text = content;
  text->Font.LogFont.lfHeight = -30;
  text->Font.Color = colour;
  text->LoadResources();
  return text;
}

TEST(SchedulerInTheProgram, AnAtStartEntryRunsWhenTheBookIsPresented) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  testsupport::PlainColourBook(builder, kFirstColour);
  TSchedulerInfo entry;
  TActionStruct jump = actionstest::Action(11);
  jump.Param = 2;
  // The entry owns its actions through unique pointers, so the jump is copied to the heap and the
  // entry is then moved into the list.
  entry.Actions.Add(std::make_unique<TActionStruct>(jump));
  builder.Options().Scheduler.Entries.push_back(std::move(entry));
  builder.Page(1, [](TBookWriter& w) { w.Objects().PageBackground = w.Book().Options.Background; });
  builder.Page(2, [](TBookWriter& w) {
    TBackground& b = w.Objects().PageBackground;
    b.Kind = TBackground::kColour;
    b.Colour1 = kSecondColour;
    b.BuildBrush();
    w.AddObject(testsupport::ObjectHeader(0, 5, TRect(20, 20, 300, 80)), Text("Weg damit", kHiddenInk));
    w.AddObject(testsupport::ObjectHeader(0, 6, TRect(20, 120, 300, 180)), Text("Bleibt", kShownInk));
    TActionStruct hide = actionstest::Action(17);
    // Matches the id in the first text's header; the text with id 6 has no action and serves as
    // the control.
    hide.TargetId = 5;
    w.Objects().PageActions[0][0] = hide;
  });
  ASSERT_TRUE(builder.Write(dir.Win("plan.zrt")));
  const QImage shot = testsupport::ProgramScreenshot(dir.Path() / "plan.zrt", dir.Path() / "bild.png");
  // In a missing picture no colour could be found, and the two checks for absence would hold for
  // the wrong reason.
  ASSERT_FALSE(shot.isNull());
  EXPECT_FALSE(Bounds(shot, Rgb(kSecondColour)).IsEmpty());
  EXPECT_TRUE(Bounds(shot, Rgb(kFirstColour)).IsEmpty());
  EXPECT_TRUE(Bounds(shot, Rgb(kHiddenInk)).IsEmpty());
  EXPECT_FALSE(Bounds(shot, Rgb(kShownInk)).IsEmpty());
}

}  // namespace
