#pragma once
// A real X server for one test: Xorg with the dummy video driver (three
// modes, RandR switches between them) or Xvfb (one mode only), on a free
// display number, stopped at the end.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace testsupport {

// The screen's size as a fresh connection to the server sees it; (0, 0)
// when it cannot be reached.
std::pair<int, int> ScreenSize(const std::string& display);
// Whether the top-level window of a process (by its _NET_WM_PID) is shown;
// nothing while it has none.
std::optional<bool> ProcessWindowShown(const std::string& display, pid_t process);

class XServer {
 public:
  enum Kind { kXorgDummy, kXvfb };

  explicit XServer(Kind kind) {
    const char* program = kind == kXorgDummy ? "/usr/bin/Xorg" : "/usr/bin/Xvfb";
    if (::access(program, X_OK) != 0) return;
    const std::string config = (dir_.Path() / "xorg.conf").string();
    std::ofstream(config) << kDummyConfig;
    // The server picks a free display itself and tells its number through
    // the pipe: tests starting servers side by side never share one.
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    std::vector<std::string> args{program, "-displayfd", std::to_string(pipe[1]), "-noreset", "-nolisten", "tcp"};
    if (kind == kXorgDummy) {
      args.insert(args.end(), {"-config", config, "-logfile", (dir_.Path() / "xorg.log").string()});
    } else {
      args.insert(args.end(), {"-screen", "0", "1024x768x24"});
    }
    Start(args, pipe);
  }
  ~XServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Empty when the server is not installed or did not start.
  const std::string& Name() const { return name_; }

 private:
  static constexpr const char* kDummyConfig =
      "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n  VideoRam 65536\nEndSection\n"
      "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0-1000.0\n  VertRefresh 5.0-200.0\n"
      "  Modeline \"640x480\" 25.18 640 656 752 800 480 490 492 525\n"
      "  Modeline \"800x600\" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync\n"
      "  Modeline \"1024x768\" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync\nEndSection\n"
      "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n  Monitor \"monitor\"\n  DefaultDepth 24\n"
      "  SubSection \"Display\"\n    Depth 24\n    Modes \"1024x768\" \"800x600\" \"640x480\"\n  EndSubSection\n"
      "EndSection\n";

  void Start(const std::vector<std::string>& args, int pipe[2]) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (rc != 0) {
      ::close(pipe[0]);
      return;
    }
    // The number comes once the server listens; end of file: it gave up.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      pollfd wait{pipe[0], POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(pipe[0], &c, 1) != 1) break;
      if (c == '\n') {
        ::close(pipe[0]);
        pid_ = pid;
        name_ = ":" + number;
        return;
      }
      number += c;
    }
    ::close(pipe[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }

  TempDir dir_;
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace testsupport
