// The loaders of the two player libraries: every entry point bound, the
// program folder only, a missing library looked for again at the next use.
#include <gtest/gtest.h>

#include <filesystem>

#include "book/player_libraries.h"
#include "platform/paths.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The loader functions hand out the same objects at every call, so bindings would carry over from
// one test to the next; TearDown frees both libraries and restores the program folder.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProgramFileForTests(fs::path(ZAV_TEST_BIN_DIR) / "zavrun32"); }
  void TearDown() override {
    // Free also runs on a loader that never loaded or was already freed by its test, so it has to
    // put up with both.
    QTPlayerLoader().Free();
    MPlayerLoader().Free();
    platform::SetProgramFileForTests(fs::path(ZAV_TEST_BIN_DIR) / "zavrun32");
  }
};

// Only declared: a loader type without a specialization below has no definition to link against.
template <typename Loader>
std::vector<bool> Bound(const Loader& l);

// One flag for each entry point, true when its pointer is set. A new entry point needs a line here
// and a higher count in the test that compares the list.
template <>
std::vector<bool> Bound(const TMPlayerWndLoader& l) {
  return {l.InitMP != nullptr, l.ExitMP != nullptr, l.IsMPInstalled != nullptr, l.CreateMPWnd != nullptr,
          l.DeleteMPWnd != nullptr, l.ShowMPControllerBar != nullptr, l.OpenMPMovie != nullptr,
          l.GetMPMovieRect != nullptr, l.GetMPWnd != nullptr, l.PlayBackMPMovie != nullptr,
          l.SetMPMsgWindow != nullptr, l.ShowMPWnd != nullptr, l.GetMPMovieDuration != nullptr,
          l.GetMPMovieCurTimePos != nullptr, l.SetMPMovieCurTimePos != nullptr, l.SetMPWndParent != nullptr,
          l.SetMPWndTransparency != nullptr, l.SetMPAutoSize != nullptr, l.SetMPVolume != nullptr};
}

template <>
std::vector<bool> Bound(const TQTPlayerWndLoader& l) {
  return {l.IsQTInstalled != nullptr, l.CreateMoviepane != nullptr, l.DeleteMoviepane != nullptr,
          l.InitQT != nullptr, l.ExitQT != nullptr, l.ShowQTControllerBar != nullptr, l.OpenQTMovie != nullptr,
          l.GetQTMovieRect != nullptr, l.SetQTMovieRect != nullptr, l.GetQTControllerBarHeight != nullptr,
          l.SetQTControllerRect != nullptr, l.ShowQTControllerButton != nullptr, l.GetMoviepane != nullptr,
          l.PlayBackQTMovie != nullptr, l.ShowMoviepane != nullptr, l.SetMoviepaneTransparency != nullptr,
          l.GetQTMovieDuration != nullptr, l.GetQTMovieCurTimePos != nullptr, l.SetQTMovieCurTimePos != nullptr,
          l.SetMoviepaneParent != nullptr, l.SetQTMsgWindow != nullptr, l.SizeMoviepane != nullptr,
          l.RefreshQTWindow != nullptr, l.ExportCurrentImage != nullptr};
}

TEST_F(LoaderTest, BothLibrariesBindEveryEntryPointFromTheProgramFolder) {
  ASSERT_TRUE(MPlayerLoader().Load());
  ASSERT_TRUE(QTPlayerLoader().Load());
  // Comparing whole vectors checks the length as well as the flags, and a failure shows the
  // position of the unbound pointer.
  EXPECT_EQ(Bound(MPlayerLoader()), std::vector<bool>(19, true));
  EXPECT_EQ(Bound(QTPlayerLoader()), std::vector<bool>(24, true));
  // Calling through two of the pointers shows that they lead to working functions and are not
  // merely set.
  EXPECT_EQ(QTPlayerLoader().IsQTInstalled(), 1);
  EXPECT_EQ(QTPlayerLoader().InitQT(), 0);
  MPlayerLoader().Free();
  // Free has to reset the pointers to null, or callers could jump into a library that is no longer
  // loaded.
  EXPECT_EQ(Bound(MPlayerLoader()), std::vector<bool>(19, false));
}

TEST_F(LoaderTest, AMissingLibraryIsLookedForAgainAndFoundOnceCopiedThere) {
  testsupport::TempDir dir;
  // From here the program folder is a temporary one that holds neither library.
  platform::SetProgramFileForTests(dir.Path() / "zavrun32");
  // The library beside the test program is not in the program folder.
  EXPECT_FALSE(MPlayerLoader().Load());
  EXPECT_FALSE(QTPlayerLoader().Load());
  EXPECT_EQ(MPlayerLoader().CreateMPWnd, nullptr);
  // Only one of the two libraries is copied, so the movie loader must still fail at the end: each
  // loader depends on its own file.
  fs::copy_file(fs::path(ZAV_TEST_BIN_DIR) / "mediapane.so", dir.Path() / "mediapane.so");
  // The failed attempt above must not be remembered; the same loader object searches the folder
  // afresh.
  EXPECT_TRUE(MPlayerLoader().Load());
  EXPECT_NE(MPlayerLoader().PlayBackMPMovie, nullptr);
  EXPECT_FALSE(QTPlayerLoader().Load());
}

}  // namespace
