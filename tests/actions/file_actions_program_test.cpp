// The built program runs the file and project kinds from a book's page
// start actions: it starts a program with its argument and then loads
// another book, whose page is the one the window shows at the end.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "book/background.h"
#include "book/book_writer.h"
#include "book/object_manager.h"
#include "tests/actions/actions_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void ColouredPage(TBookWriter& w, COLORREF colour) {
  w.Objects().PageBackground.Kind = TBackground::kColour;
  w.Objects().PageBackground.Colour1 = colour;
}

TEST(ProgramFileActions, AStartedProgramGetsItsArgumentAndTheOtherProjectIsShown) {
  testsupport::TempDir dir;
  const fs::path script = dir.Write("schreib.sh", "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > \"$(dirname \"$0\")/arg.txt\"\n");
  fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);

  testsupport::BookBuilder second;
  second.Page(1, [](TBookWriter& w) { ColouredPage(w, 0x00C000); });  // green
  ASSERT_TRUE(second.Write(dir.Win("zweites.zrt")));

  testsupport::BookBuilder first;
  first.Page(1, [&dir](TBookWriter& w) {
    ColouredPage(w, 0x0000C0);  // red
    TActionStruct run = actionstest::Action(13);
    run.File1 = dir.Win("schreib.sh");
    // The parameters split as a Windows command line, and no shell sees them.
    run.File2 = "\"Wert mit Leerzeichen\" $(id)";
    w.Objects().PageActions[0][0] = run;
    TActionStruct load = actionstest::Action(21, 300);
    load.File1 = dir.Win("zweites.zrt");
    w.Objects().PageActions[0][1] = load;
  });
  ASSERT_TRUE(first.Write(dir.Win("erstes.zrt")));

  const QImage shot = testsupport::ProgramScreenshot(dir.Path() / "erstes.zrt", dir.Path() / "bild.png");
  ASSERT_FALSE(shot.isNull());
  const QRgb centre = shot.pixel(shot.width() / 2, shot.height() / 2);
  EXPECT_EQ(qRed(centre), 0);
  EXPECT_EQ(qGreen(centre), 0xC0);
  EXPECT_EQ(dir.Read("arg.txt"), "Wert mit Leerzeichen|$(id)");
}

}  // namespace
