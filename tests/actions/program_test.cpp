// The built program as a child process: the actions of a book's first page
// are posted and run through the interpreter that the program installs
// at start-up, and a click on a page object jumps to another page.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <cmath>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

#include "book/book_writer.h"
#include "book/background.h"
#include "book/object_manager.h"
#include "platform/paths.h"
#include "objects/register_objects.h"
#include "objects/text_object.h"
#include "tests/actions/actions_fixture.h"
#include "tests/base/x_server.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(ZAV_TEST_BIN_DIR) + "/zavrun32";

// Runs the program until it has shown its book for a while; its lines on
// the standard error.
std::string RunShowing(const testsupport::TempDir& dir, const std::string& book) {
  const std::string shot = (dir.Path() / "bild.png").string();
  const std::string command = "ZAV_SCREENSHOT='" + shot + "' '" + kProgram + "' '" + book + "' 2>&1 >/dev/null";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
  const int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  return out;
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ProgramActions, TheFirstPagesRepeatingStartActionRunsInTheProgram) {
  testsupport::TempDir dir;
  testsupport::BookBuilder book;
  book.Page(1, [](TBookWriter& w) { w.Objects().PageActions[0][0] = actionstest::Repeating(52, 100); });
  ASSERT_TRUE(book.Write(dir.Win("buch.zrt")));
  const std::string out = RunShowing(dir, (dir.Path() / "buch.zrt").string());
  // Repeated every 100 ms while the page is shown, the kind says once
  // that it does nothing yet.
  EXPECT_EQ(CountOf(out, "zavrun32: action kind 52 "), 1) << out;
  EXPECT_EQ(CountOf(out, "does nothing yet"), 1) << out;
}

}  // namespace

// ---- a click in the program under an X server ----

namespace {

constexpr COLORREF kFirstPageColour = 0x30A060;
constexpr COLORREF kThirdPageColour = 0xC06020;

QRgb Rgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int PixelsOf(const QImage& image, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (Rgb(colour) & 0xFFFFFF)) ++n;
  return n;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
  ::pclose(pipe);
  return out;
}

// Three coloured pages; a text object over the whole first page jumps to
// the page with id 3 when it is clicked.
bool WriteJumpBook(const std::string& path) {
  testsupport::BookBuilder book;
  book.Options().WindowPlacement.Rect = TRect(0, 0, 320, 240);
  const COLORREF colours[] = {kFirstPageColour, 0x808080, kThirdPageColour};
  for (int page = 0; page < 3; ++page)
    book.Page(page + 1, [page, &colours](TBookWriter& w) {
      w.Objects().PageBackground.Kind = TBackground::kColour;
      w.Objects().PageBackground.Colour1 = colours[page];
      w.Objects().PageBackground.BuildBrush();
      if (page != 0) return;
      TObjectInfo info = testsupport::ObjectHeader(0, 1, TRect(0, 0, 320, 240));
      TActionStruct jump = actionstest::Action(11);
      jump.Param = 3;
      info.Property.Actions.Add(std::make_unique<TActionStruct>(jump));
      auto text = std::make_unique<TTextData>();
      text->Text = "Weiter";
      text->LoadResources();
      w.AddObject(info, std::move(text));
    });
  return book.Write(path);
}

// Runs the program on the X server until it has taken its picture; with a
// click point, the left button goes down and up there (window coordinates)
// once the window is shown.
using TClickPoint = std::function<TPoint(int width, int height)>;

// The page lies in the middle of the program's window; a point of the
// page in window coordinates.
TPoint PageOrigin(int windowWidth, int windowHeight, const TSize& page, const TPoint& at = TPoint(0, 0)) {
  return TPoint((windowWidth - page.cx) / 2 + at.x, (windowHeight - page.cy) / 2 + at.y);
}

QImage ShotUnderX(const std::string& display, const std::string& book, const fs::path& picture,
                  const TClickPoint& click) {
  const std::string env = "DISPLAY='" + display + "' ";
  // The program on the X server, not on the tests' offscreen platform.
  std::vector<std::string> vars =
      testsupport::EnvironmentOnX(display, picture.parent_path(), {"ZAV_SCREENSHOT=" + picture.string()});
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = kProgram, file = book;
  char* argv[] = {program.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0);
  if (rc != 0) return {};
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    const std::string found =
        Output(env + "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
    window = found.substr(0, found.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(window.empty()) << "no window of the program";
  if (click && !window.empty()) {
    // A busy machine may map the window before the page's objects show.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::string geometry = Output(env + "xdotool getwindowgeometry --shell " + window);
    int width = 0, height = 0;
    for (const char* line = geometry.c_str(); *line; ++line) {
      if (std::strncmp(line, "WIDTH=", 6) == 0) width = std::atoi(line + 6);
      if (std::strncmp(line, "HEIGHT=", 7) == 0) height = std::atoi(line + 7);
    }
    EXPECT_GT(width, 0) << geometry;
    const TPoint at = click(width, height);
    std::system((env + "xdotool mousemove --window " + window + " " + std::to_string(at.x) + " " +
                 std::to_string(at.y) + " click 1")
                    .c_str());
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ADD_FAILURE() << "the program did not end";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
}

TEST(ProgramActions, AClickOnAnObjectWithAPageJumpShowsThatPage) {
  testsupport::XServer server(testsupport::XServer::kXvfb);
  if (server.Name().empty() || ::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  testsupport::TempDir dir;
  ASSERT_TRUE(WriteJumpBook(dir.Win("sprung.zrt")));
  const std::string book = (dir.Path() / "sprung.zrt").string();

  // Left alone, the program shows the first page.
  const QImage still = ShotUnderX(server.Name(), book, dir.Path() / "ohne.png", nullptr);
  ASSERT_FALSE(still.isNull());
  EXPECT_GT(PixelsOf(still, kFirstPageColour), 320 * 240 / 2);
  EXPECT_EQ(PixelsOf(still, kThirdPageColour), 0);

  // Clicked, it shows the third.
  const QImage clicked = ShotUnderX(server.Name(), book, dir.Path() / "klick.png",
                                   [](int w, int h) { return PageOrigin(w, h, TSize(320, 240), TPoint(160, 120)); });
  ASSERT_FALSE(clicked.isNull());
  EXPECT_GT(PixelsOf(clicked, kThirdPageColour), 320 * 240 / 2);
  EXPECT_EQ(PixelsOf(clicked, kFirstPageColour), 0);
}

// The mean colour of a page background: the colour, or the middle of a
// gradient's two colours; none for the other kinds.
std::optional<std::array<double, 3>> MeanBackground(const TBackground& b) {
  auto rgb = [](COLORREF c) { return std::array<double, 3>{double(c & 0xFF), double((c >> 8) & 0xFF), double((c >> 16) & 0xFF)}; };
  if (b.Kind == TBackground::kColour) return rgb(b.Colour1);
  if (b.Kind != TBackground::kGradientDown && b.Kind != TBackground::kGradientUp) return std::nullopt;
  const auto a = rgb(b.Colour1), z = rgb(b.Colour2);
  return std::array<double, 3>{(a[0] + z[0]) / 2, (a[1] + z[1]) / 2, (a[2] + z[2]) / 2};
}

// The mean colour of the page's left margin, top to bottom.
std::array<double, 3> MeanOfMargin(const QImage& image, const TPoint& origin, const TSize& page) {
  std::array<double, 3> sum{};
  int n = 0;
  for (int y = origin.y; y < origin.y + page.cy; ++y)
    for (int x = origin.x + 2; x < origin.x + 12; ++x) {
      const QRgb p = image.pixel(x, y);
      sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), ++n;
    }
  for (double& v : sum) v /= n ? n : 1;
  return sum;
}

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(ProgramActions, TheDemoBooksJumpButtonShowsTheNextPage) {
  const fs::path demo = fs::path(ZAV_TEST_BIN_DIR) / "demo" / "demo.zrt";
  ASSERT_TRUE(fs::exists(demo));
  // The first page's button to the next page, and the two backgrounds.
  TRect button;
  std::int32_t target = -1;
  std::optional<std::array<double, 3>> first, next;
  TSize page;
  {
    RegisterStandardObjects();
    testsupport::OpenedBook book(platform::ToWindowsPath(demo.string()));
    ASSERT_TRUE(book.IsOpen());
    page = TSize(book.Book.Options.WindowPlacement.Rect.Width(), book.Book.Options.WindowPlacement.Rect.Height());
    ASSERT_TRUE(book.LoadPage(0));
    first = MeanBackground(book.Objects().PageBackground);
    for (const auto& object : book.Objects().Objects) {
      if (object->Info.Type != TObjectElement::kButtonType) continue;
      // The one to the second page ("Weiter").
      for (const auto& action : object->Property().Actions)
        if (action->IsEnabled() && action->Kind == 11 && action->TriggerMessage == WM_LBUTTONUP &&
            book.Book.PageTable.size() > 1 && book.Book.PageTable[1].PageId == action->Param) {
          target = 1;
          button = object->Rect();
        }
    }
    if (target < 0) GTEST_SKIP() << "the demo book's first page has no button to the next page";
    ASSERT_TRUE(book.LoadPage(target));
    next = MeanBackground(book.Objects().PageBackground);
  }
  ASSERT_TRUE(first && next);
  ASSERT_GT(Distance(*first, *next), 60.0) << "the pages look alike";

  testsupport::XServer server(testsupport::XServer::kXvfb);
  if (server.Name().empty() || ::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  testsupport::TempDir dir;
  const QImage still = ShotUnderX(server.Name(), demo.string(), dir.Path() / "ohne.png", nullptr);
  ASSERT_FALSE(still.isNull());
  const TPoint stillOrigin = PageOrigin(still.width(), still.height(), page);
  const auto before = MeanOfMargin(still, stillOrigin, page);
  EXPECT_LT(Distance(before, *first), Distance(before, *next));

  const QImage clicked = ShotUnderX(server.Name(), demo.string(), dir.Path() / "klick.png", [&](int w, int h) {
    return PageOrigin(w, h, page, TPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
  });
  ASSERT_FALSE(clicked.isNull());
  const auto after = MeanOfMargin(clicked, PageOrigin(clicked.width(), clicked.height(), page), page);
  EXPECT_LT(Distance(after, *next), Distance(after, *first));
}

}  // namespace
