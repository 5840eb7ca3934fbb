// The built program under Xvfb, driven by real X input: a mouse click on a
// page object runs its action, the book's quit key ends the run.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "objects/register_objects.h"
#include "objects/text_object.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

const std::string kBinDir = ZAV_TEST_BIN_DIR;
const TRect kTextRect(20, 20, 300, 220);
constexpr std::int16_t kTracedKind = 52;  // a kind that only says it ran

pid_t Spawn(const std::vector<std::string>& args, const std::string& errFile) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

std::string Read(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The output of a shell command, trimmed.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

template <typename F>
bool WaitFor(F done, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

TEST(ProgramInput, AClickOnAnObjectRunsItsActionAndTheQuitKeyEndsTheRun) {
  if (Shell("command -v Xvfb").empty() || Shell("command -v xdotool").empty()) GTEST_SKIP() << "no Xvfb or xdotool";
  RegisterStandardObjects();
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  builder.Options().WindowPlacement.Rect = TRect(0, 0, 320, 240);
  builder.Options().QuitKeys = kQuitEscape;
  builder.Page(1, [](TBookWriter& w) {
    auto text = std::make_unique<TTextData>();
    text->Text = "Klick";
    text->LoadResources();
    TObjectInfo info = testsupport::ObjectHeader(0, 1, kTextRect);
    TActionStruct action;
    action.Kind = kTracedKind;
    action.Flags |= TActionStruct::kEnabled;
    action.TriggerMessage = WM_LBUTTONUP;
    info.Property.Actions.Add(std::make_unique<TActionStruct>(action));
    w.AddObject(info, std::move(text));
  });
  ASSERT_TRUE(builder.Write(dir.Win("klick.zrt")));

  // A display of our own; -displayfd tells its number once it listens.
  const std::string displayFile = (dir.Path() / "display").string();
  const std::string xvfbLog = (dir.Path() / "xvfb.log").string();
  const std::string start = "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>'" + displayFile +
                            "' >'" + xvfbLog + "' 2>&1 & echo $!";
  const pid_t xvfb = static_cast<pid_t>(std::stoi(Shell(start)));
  ASSERT_TRUE(WaitFor([&] { return !Read(displayFile).empty(); }, 10000)) << Read(xvfbLog);
  std::string display = Read(displayFile);
  while (!display.empty() && display.back() == '\n') display.pop_back();
  const std::string x = "DISPLAY=:" + display + " ";

  // The X platform plug-in talks to D-Bus, whose library keeps a buffer to
  // the end: not ours to find in a sanitizer build.
  const std::string suppressions = (dir.Path() / "lsan.supp").string();
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  const char* lsan = std::getenv("LSAN_OPTIONS");
  const std::string previousLsan = lsan ? lsan : "";
  ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
  ::setenv("DISPLAY", (":" + display).c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  const std::string err = (dir.Path() / "err.txt").string();
  const pid_t program = Spawn({kBinDir + "/zavrun32", (dir.Path() / "klick.zrt").string()}, err);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (lsan)
    ::setenv("LSAN_OPTIONS", previousLsan.c_str(), 1);
  else
    ::unsetenv("LSAN_OPTIONS");
  ASSERT_GT(program, 0);

  std::string window;
  WaitFor([&] { return !(window = Shell(x + "xdotool search --onlyvisible --pid " + std::to_string(program) +
                                       " 2>/dev/null | head -1")).empty(); },
          15000);
  EXPECT_FALSE(window.empty()) << Read(err);
  if (!window.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the first page settles
    // The page fills the client area; its middle is on the text object.
    Shell(x + "xdotool mousemove --window " + window + " 160 130 click 1");
    EXPECT_TRUE(WaitFor([&] { return Read(err).find("action kind " + std::to_string(kTracedKind) + " ") != std::string::npos; }, 5000)) << Read(err);
    Shell(x + "xdotool windowfocus --sync " + window + " key Escape");
  }
  int status = -1;
  const bool ended = WaitFor([&] { return ::waitpid(program, &status, WNOHANG) == program; }, 10000);
  if (!ended) {
    ::kill(program, SIGKILL);
    ::waitpid(program, &status, 0);
  }
  ::kill(xvfb, SIGTERM);
  ::waitpid(xvfb, nullptr, 0);
  EXPECT_TRUE(ended) << Read(err);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Read(err);
}

}  // namespace
