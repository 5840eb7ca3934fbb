// The show command of ShellExecuteAndWait reaches the started program's
// window on a real X server (Xvfb, no window manager: hiding needs none).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include "base/shell.h"
#include "platform/paths.h"
#include "platform/window/styles.h"
#include "tests/base/scoped_state.h"
#include "tests/base/x_server.h"

namespace {

const std::string kClient = std::string(ZAV_TEST_BIN_DIR) + "/tests/x_test_client";

// Waits until the process's window is in the wanted state; its last state.
std::optional<bool> WaitForWindow(const std::string& display, pid_t pid, bool shown,
                                  std::chrono::milliseconds time = std::chrono::seconds(5)) {
  // Polls every 20 ms. An empty optional equals neither true nor false, so a process whose window
  // state is not known yet is polled again rather than taken for hidden. After the time limit the
  // last state comes back, so the caller's comparison fails and shows it.
  const auto end = std::chrono::steady_clock::now() + time;
  std::optional<bool> now;
  while (std::chrono::steady_clock::now() < end) {
    now = testsupport::ProcessWindowShown(display, pid);
    if (now == shown) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return now;
}

TEST(ShowCommand, AHiddenProgramsWindowIsWithdrawnAndANormalOneStays) {
  testsupport::XServer server(testsupport::XServer::kXvfb);
  if (server.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
  // Must stand before the launches, because the started programs inherit DISPLAY from this
  // process.
  testsupport::ScopedEnv display("DISPLAY", server.Name());
  const std::string program = platform::ToWindowsPath(kClient);

  platform::ShellResult hidden = platform::ShellExecute("open", program.c_str(), nullptr, nullptr, true, SW_HIDE);
  ASSERT_TRUE(hidden.Ok()) << hidden.code;
  platform::ShellResult normal =
      platform::ShellExecute("open", program.c_str(), nullptr, nullptr, true, SW_SHOWNORMAL);
  ASSERT_TRUE(normal.Ok()) << normal.code;

  EXPECT_EQ(WaitForWindow(server.Name(), hidden.process.Pid(), false), std::optional<bool>(false));
  EXPECT_EQ(WaitForWindow(server.Name(), normal.process.Pid(), true), std::optional<bool>(true));
  // The second look after 300 ms catches a window that came up shown and was withdrawn afterwards,
  // which the first match alone would let pass.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(testsupport::ProcessWindowShown(server.Name(), normal.process.Pid()), std::optional<bool>(true));

  // The signal has to come before Wait, which blocks until the program has ended.
  for (platform::ShellResult* r : {&hidden, &normal}) {
    ::kill(r->process.Pid(), SIGTERM);
    r->process.Wait();
  }
}

}  // namespace
