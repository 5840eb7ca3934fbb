// The help button hands its help file to the desktop's viewer when clicked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "base/system_info.h"
#include "platform/window/controls.h"
#include "platform/window/window.h"
#include "tests/base/scoped_state.h"
#include "tests/platform/recording_window.h"
#include "tests/support/temp_dir.h"

namespace {

// An xdg-open of the test's own that writes down what it was asked to open.
struct RecordingViewer {
  testsupport::TempDir dir;
  testsupport::ScopedEnv path{"PATH", Bin() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")};
  std::string Bin() const { return (dir.Path() / "bin").string(); }
  RecordingViewer() {
    std::filesystem::create_directories(dir.Path() / "bin");
    const auto script = dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" +
                                                     (dir.Path() / "opened.txt").string() + "\"\n");
    ::chmod(script.c_str(), 0755);
  }
  std::string Opened() const { return testsupport::ReadFileBytes(dir.Path() / "opened.txt"); }
};

TEST(HelpButton, AClickOpensItsHelpFileAndABlankFileNothing) {
  RecordingViewer viewer;
  const auto helpFile = viewer.dir.Write("zav.hlp", "help");
  TWindow dialog(nullptr, "Aktion");
  auto* help = new THelpButton(&dialog, 998, "Hilfe", 0, 0, 60, 20, 4711, viewer.dir.Win("zav.hlp"));
  auto* blank = new THelpButton(&dialog, 997, "Hilfe", 0, 30, 60, 20, 4712, "");
  ASSERT_TRUE(dialog.Create());
  blank->Click();
  help->Click();
  ASSERT_TRUE(windowtest::WaitFor([&] { return !viewer.Opened().empty(); }));
  windowtest::WaitFor([] { return false; }, 200);  // a request of the blank one would be here by now
  EXPECT_EQ(viewer.Opened(), helpFile.string() + "\n");
}

}  // namespace
