// The built program on a book whose page starts a sound object on entry
// and quits after it: the quit waits for the sound's end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "book/action_queue.h"
#include "book/object_manager.h"
#include "objects/mci_object.h"
#include "platform/paths.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(MciProgram, ASoundStartedOnPageEntryPlaysToItsEndBeforeTheChainedQuit) {
  testsupport::TempDir dir;
  const std::string wav = (dir.Path() / "klang.wav").string();
  constexpr double kSeconds = 3.0;
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 '" + wav + "' synth 3 sine 330").c_str()), 0);

  testsupport::BookBuilder builder;
  builder.Options().WindowPlacement.Rect = TRect(0, 0, 320, 240);
  builder.Page(1, [&](TBookWriter& w) {
    auto sound = std::make_unique<TMCIData>();
    sound->MediaFile = platform::ToWindowsPath(wav);
    w.AddObject(testsupport::ObjectHeader(TMCIData::kSoundType, 7, TRect(20, 20, 53, 54)), std::move(sound));
    auto& start = w.Objects().PageActions[kPageStartActions];
    start[0].Kind = 0;  // start the sound and wait for its end
    start[0].TargetId = 7;
    start[0].Wait = 1;
    start[0].Flags = TActionStruct::kEnabled;
    start[1].Kind = 8;  // end the presentation
    start[1].Flags = TActionStruct::kEnabled;
  });
  ASSERT_TRUE(builder.Write(dir.Win("klang.zrt")));

  const std::string command = "QT_QPA_PLATFORM=offscreen timeout 60 '" + std::string(ZAV_TEST_BIN_DIR) +
                              "/zavrun32' '" + (dir.Path() / "klang.zrt").string() + "' >/dev/null 2>&1";
  const auto begin = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  // It ended by itself (the quit ran), and not before the sound had played.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GE(took, kSeconds - 0.1);
  EXPECT_LT(took, 55.0);
}

}  // namespace
