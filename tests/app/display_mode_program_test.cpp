// A book whose options ask for another display mode: the program switches
// the screen while it presents the book and gives the old mode back at its
// end, on a real X server whose RandR offers the mode.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "book/book_options.h"
#include "tests/base/x_server.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kProgram = std::string(ZAV_TEST_BIN_DIR) + "/zavrun32";

TEST(ProgramDisplayMode, TheBooksModeHoldsWhileItRunsAndTheOldOneComesBack) {
  testsupport::XServer server(testsupport::XServer::kXorgDummy);
  if (server.Name().empty()) GTEST_SKIP() << "Xorg with the dummy driver did not start";
  ASSERT_EQ(testsupport::ScreenSize(server.Name()), std::make_pair(1024, 768));

  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  builder.Options().WindowPlacement.Rect = TRect(0, 0, 320, 240);
  builder.Options().DisplayModeSwitch = 1;
  builder.Options().DisplayMode.Width = 640;
  builder.Options().DisplayMode.Height = 480;
  builder.Page(1, [](TBookWriter&) {});
  ASSERT_TRUE(builder.Write(dir.Win("modus.zrt")));

  std::vector<std::string> env =
      testsupport::EnvironmentOnX(server.Name(), dir.Path(), {"ZAV_SCREENSHOT=" + (dir.Path() / "bild.png").string()});
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = kProgram, book = (dir.Path() / "modus.zrt").string();
  char* argv[] = {program.data(), book.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

  // The screenshot run presents the book for a few seconds and ends.
  bool switched = false;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "the program did not end";
    }
    if (!switched) switched = testsupport::ScreenSize(server.Name()) == std::make_pair(640, 480);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(switched) << "the screen never showed the book's mode";
  EXPECT_EQ(testsupport::ScreenSize(server.Name()), std::make_pair(1024, 768));
}

}  // namespace
