// The whole run in-process: finding and checking the book, the frame and
// page window it is shown in, the refusals and quiet ends, the player
// libraries and the caller window at the end.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "book/application.h"
#include "book/book_struct.h"
#include "book/install_services.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/password_sessions.h"
#include "book/player_libraries.h"
#include "book/program_title.h"
#include "book/startup.h"
#include "book/transition_manager.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/text_codec.h"
#include "tests/book/presentation_fixture.h"

namespace {

namespace fs = std::filesystem;
using presenttest::TBookPlan;
using presenttest::WriteBookFile;

// Notes whether the application's main window was shown.
class ShowWatcher : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      TApplication* app = TApplication::Current();
      TFrameWindow* frame = app ? app->GetMainWindow() : nullptr;
      if (frame && frame->Widget() == object) shown = true;
    }
    return false;
  }
  bool shown = false;
};

struct TRunResult {
  int exitCode = -1;
  bool shown = false;           // a frame was on screen
  bool clientIsPageWindow = false;
  bool bookOpened = false;
  bool clientEdge = false;       // the page window's sunken edge
  std::string caption;
  TRect frameRect;
  std::string bookPath;
  std::int32_t pageId = -1;      // the page the object manager holds
  int objects = 0;               // its objects
  int pages = 0;
};

class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() : savedProgram_(platform::ProgramFile()), savedTitle_(ProgramTitle) {
    platform::SetProgramFileForTests(dir_.Path() / "zavrun32");
    PassWordSessions.Empty();
  }
  ~ApplicationTest() override {
    platform::SetCommandLineForTests(std::nullopt);
    platform::SetProgramFileForTests(savedProgram_);
    ProgramTitle = savedTitle_;
    CurrentBookPath.clear();
    PassWordSessions.Empty();
  }

  std::string Book(const std::string& name, const TBookPlan& plan = {}) {
    const std::string path = dir_.Win(name);
    EXPECT_TRUE(WriteBookFile(path, plan));
    return path;
  }

  // Runs the program with the parameter. While its frame is shown the
  // probe records it and, with `close`, closes it; a run still going after
  // five seconds is closed too (and fails the test).
  TRunResult Run(const std::string& parameter, bool close = true) {
    platform::SetCommandLineForTests("\"" + platform::ToWindowsPath((dir_.Path() / "zavrun32").string()) + "\" " +
                                     parameter);
    TRunResult result;
    ShowWatcher watcher;
    qApp->installEventFilter(&watcher);
    QTimer probe;
    probe.setInterval(5);
    int polls = 0;
    bool recorded = false;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      TApplication* app = TApplication::Current();
      TFrameWindow* frame = app ? app->GetMainWindow() : nullptr;
      if (frame && frame->GetHandle() && frame->IsWindowVisible() && !recorded) {
        recorded = true;
        result.caption = frame->GetWindowText();
        // Placed by its outer corner, sized by its inside (the layer's frame).
        const QPoint at = frame->Widget()->frameGeometry().topLeft();
        const QSize size = frame->Widget()->size();
        result.frameRect = TRect(at.x(), at.y(), at.x() + size.width(), at.y() + size.height());
        auto* page = dynamic_cast<TObjectWindow*>(frame->GetClientWindow());
        result.clientIsPageWindow = page && page->GetHandle();
        result.clientEdge = page && (page->GetExStyle() & WS_EX_CLIENTEDGE);
        result.bookOpened = CurrentBook && CurrentBook->Opened && CurrentBook->PageWindow == page;
        result.bookPath = CurrentBookPath;
        if (CurrentBook && CurrentBook->ObjectManager()) {
          result.pageId = CurrentBook->ObjectManager()->PageInfo.Id;
          result.objects = CurrentBook->ObjectManager()->ObjectCount();
          result.pages = CurrentBook->PageCount();
        }
        if (close) frame->PostMessage(WM_CLOSE);
      }
      if (++polls == 1000 && frame && frame->GetHandle()) {
        ADD_FAILURE() << "the program did not end";
        frame->PostMessage(WM_CLOSE);
      }
    });
    probe.start();
    result.exitCode = OwlMain(0, nullptr);
    qApp->removeEventFilter(&watcher);
    result.shown = watcher.shown;
    return result;
  }

  std::vector<std::string> Boxes() const { return answers_.Boxes.TextsUtf8(); }

  testsupport::TempDir dir_;
  platform::DialogAnswers answers_;
  fs::path savedProgram_;
  std::string savedTitle_;
};

TEST_F(ApplicationTest, PresentsTheBookOfTheCommandLineInItsFrameAndPageWindow) {
  TBookPlan plan;
  plan.caption = "Katalog";
  const std::string book = Book("katalog.zrt", plan);
  const TRunResult run = Run("\"" + book + "\"");
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_TRUE(run.shown);
  EXPECT_TRUE(run.clientIsPageWindow);
  EXPECT_TRUE(run.bookOpened);
  EXPECT_EQ(run.bookPath, book);
  EXPECT_EQ(run.caption, "Katalog");
  // 800 x 600, centred on the screen and at most its size.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(run.frameRect.Width(), std::min(sw, 800));
  EXPECT_EQ(run.frameRect.Height(), std::min(sh, 600));
  EXPECT_EQ(run.frameRect.left, std::max(0, sw - 800) / 2);
  EXPECT_EQ(run.frameRect.top, std::max(0, sh - 600) / 2);
  EXPECT_TRUE(Boxes().empty());
  // Everything of the run is gone with it.
  EXPECT_EQ(CurrentBook, nullptr);
  EXPECT_EQ(TransitionManager, nullptr);
  EXPECT_EQ(PendingActionQueue, nullptr);
}

TEST_F(ApplicationTest, OpeningShowsTheFirstPageThroughTheObjectManager) {
  TBookPlan plan;
  plan.pages = 2;
  plan.fillPage = [](int index, TBookWriter& w) {
    for (int i = 0; i <= index; ++i)
      w.AddObject(testsupport::ObjectHeader(24, 100 * (index + 1) + i, TRect(0, 10 * i, 50, 10 * i + 3)), nullptr);
  };
  const TRunResult run = Run("\"" + Book("zwei.zrt", plan) + "\"");
  ASSERT_TRUE(run.shown);
  EXPECT_EQ(run.pages, 2);
  EXPECT_EQ(run.pageId, 1);
  EXPECT_EQ(run.objects, 1);
}

TEST_F(ApplicationTest, TheFirstPagesOwnOptionsShapeTheFrame) {
  TBookPlan plan;
  plan.caption = "Buch";
  plan.fillPage = [](int index, TBookWriter& w) {
    if (index != 0) return;
    w.Objects().HasOwnOptions = 1;
    w.Objects().PageOptions.Caption = "Erste Seite";
    w.Objects().PageOptions.WindowPlacement.Rect = TRect(0, 0, 320, 200);
  };
  const TRunResult run = Run("\"" + Book("eigene.zrt", plan) + "\"");
  ASSERT_TRUE(run.shown);
  EXPECT_EQ(run.caption, "Erste Seite");
  EXPECT_EQ(run.frameRect.Width(), 320);
  EXPECT_EQ(run.frameRect.Height(), 200);
}

TEST_F(ApplicationTest, ABookWithPalettesGivesThePageWindowASunkenEdge) {
  TBookPlan sunken;
  sunken.flags2 = kOpt2SunkenClient;
  for (const bool edge : {false, true}) {
    SCOPED_TRACE(edge);
    const TRunResult run = Run("\"" + Book(edge ? "kante.zrt" : "flach.zrt", edge ? sunken : TBookPlan{}) + "\"");
    ASSERT_TRUE(run.shown);
    EXPECT_EQ(run.clientEdge, edge);
  }
}

TEST_F(ApplicationTest, TheColourWarningComesOnlyAtEightBitsAndItsCancelEnds) {
  const TInfoStruct saved = ProgramInfo;
  ProgramInfo.ProgramDirText = dir_.Win() + "\\";
  const std::string warning = "Bitte stellen Sie mehr Farben ein.";
  struct Case {
    const char* name;
    int depth;
    bool keyThere;
    int answer;  // when the box shows
    bool accepted;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"8 bits, cancelled", 8, true, IDCANCEL, false, true},
      {"8 bits, confirmed", 8, true, IDOK, true, true},
      {"4 bits, cancelled", 4, true, IDCANCEL, false, true},
      {"8 bits without the key", 8, false, IDCANCEL, true, false},
      {"24 bits", 24, true, IDCANCEL, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("ZAVRUN32.INI", c.keyThere ? "[MESSAGES]\r\nNOHIGHCOLOR=" + warning + "\r\n" : "[MESSAGES]\r\n");
    ProgramInfo.ColorDepth = c.depth;
    answers_.Boxes.Clear();
    if (c.shown) answers_.Boxes.Answer(c.answer);
    EXPECT_EQ(AcceptColourDepth(nullptr), c.accepted);
    ASSERT_EQ(answers_.Boxes.Shown().size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(answers_.Boxes.Shown()[0].text, warning);
      EXPECT_EQ(answers_.Boxes.Shown()[0].caption, ProgramTitle);
      EXPECT_EQ(answers_.Boxes.Shown()[0].Buttons(), static_cast<UINT>(MB_OKCANCEL));
    }
  }
  ProgramInfo = saved;
}

TEST_F(ApplicationTest, ABookWithoutPagesGetsAnEmptyFirstPage) {
  TBookPlan plan;
  plan.pages = 0;
  const TRunResult run = Run("\"" + Book("leer.zrt", plan) + "\"");
  ASSERT_TRUE(run.shown);
  EXPECT_TRUE(run.bookOpened);
  EXPECT_EQ(run.pages, 1);
  EXPECT_EQ(run.objects, 0);
}

TEST_F(ApplicationTest, WithoutABookTheProgramAsksOnceAndEndsQuietly) {
  const TRunResult run = Run("");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.shown);
  ASSERT_EQ(answers_.FileRequests.size(), 1u);
  EXPECT_TRUE(answers_.FileRequests[0].open);
  EXPECT_EQ(answers_.FileRequests[0].flags & 0x1004u, 0x1004u);
  ASSERT_EQ(answers_.FileRequests[0].filters.size(), 1u);
  EXPECT_EQ(answers_.FileRequests[0].filters[0].second, "*.zrt");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ApplicationTest, TheBookChosenInTheOpenDialogIsPresented) {
  const std::string book = Book("gewaehlt.zrt");
  answers_.AnswerFile(book);
  const TRunResult run = Run("\"" + dir_.Win("fehlt.zrt") + "\"");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.shown);
  EXPECT_TRUE(run.bookOpened);
  EXPECT_EQ(run.bookPath, book);
}

TEST_F(ApplicationTest, RefusedBooksAreReportedAndQuietEndsShowNothing) {
  TBookPlan newer;
  newer.versionMajor = 6;
  newer.versionMinor = 0;
  TBookPlan tenth;
  tenth.versionMinor = 10;  // 5.10 counts as 6.0
  TBookPlan notRuntime;
  notRuntime.flags1 = 0;
  TBookPlan locked;
  locked.password = "geheim";
  struct Case {
    const char* name;
    std::string book;
    std::vector<std::string> boxes;
    bool shown;
  };
  const std::string cannotOpen = "Die Datei lässt sich nicht öffnen!";
  const std::string newerText = "Die zu öffnende Datei ist mit einer neueren Version erstellt worden!";
  dir_.Write("kein_buch.zrt", std::string(64, 'x'));
  const std::vector<Case> cases = {
      {"written by a newer version", Book("neu.zrt", newer), {newerText, cannotOpen}, true},
      {"version 5.10", Book("zehn.zrt", tenth), {newerText, cannotOpen}, true},
      {"not a runtime book", Book("editor.zrt", notRuntime), {cannotOpen}, true},
      {"page table not recognised", dir_.Win("kein_buch.zrt"), {}, false},
      {"password entry cancelled", Book("geschuetzt.zrt", locked), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.Boxes.Clear();
    PassWordSessions.Empty();
    const TRunResult run = Run("\"" + c.book + "\"", false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(run.shown, c.shown);
    EXPECT_FALSE(run.bookOpened);
    for (const auto& box : answers_.Boxes.Shown()) EXPECT_EQ(box.caption, ProgramTitle);
  }
}

TEST_F(ApplicationTest, TheRuntimeIniNamesTheBookAndTheCaptionOfEveryMessageBox) {
  TBookPlan notRuntime;
  notRuntime.flags1 = 0;
  Book("editor.zrt", notRuntime);
  dir_.Write("ZAVRUN32.INI", "[AUTOSTART]\r\nFILE=editor.zrt\r\nTASKNAME=Mein Katalog\r\n");
  const TRunResult run = Run("", false);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(answers_.Boxes.Shown().size(), 1u);
  EXPECT_EQ(answers_.Boxes.Shown()[0].caption, "Mein Katalog");
  EXPECT_TRUE(answers_.FileRequests.empty());
}

// A window of this process named on the command line hears 1025 at the end.
class CallerWindow_ : public TWindow {
 public:
  CallerWindow_() : TWindow(nullptr, "Aufrufer") { Attr.Style = WS_POPUP; }
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_SYSTEMTIMER_TICK) ++told;
    return TWindow::WindowProc(msg, w, l);
  }
  int told = 0;
};

TEST_F(ApplicationTest, AnExternalStartTellsItsCallerWindowAtTheEnd) {
  Book("buch.zrt");
  CallerWindow_ caller;
  ASSERT_TRUE(caller.Create());
  const auto handle = reinterpret_cast<std::uintptr_t>(caller.GetHandle());
  TRunResult run = Run("-loadexternal_file=C:\\box.dat?buch.zrt?" + std::to_string(handle));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.bookOpened);
  platform::ProcessPendingMessages(20);
  EXPECT_EQ(caller.told, 1);
  // A number that names no window of this process is not used.
  run = Run("-loadexternal_file=C:\\box.dat?buch.zrt?4000000000");
  EXPECT_TRUE(run.bookOpened);
  platform::ProcessPendingMessages(20);
  EXPECT_EQ(caller.told, 1);
}

TEST_F(ApplicationTest, PlayerLibrariesAreStartedAndEndedWhenTheirFilesAreThere) {
  const fs::path fake = fs::path(ZAV_TEST_BIN_DIR) / "tests" / "fake_player.so";
  ASSERT_TRUE(fs::exists(fake));
  fs::copy_file(fake, dir_.Path() / "moviepane.so");
  fs::copy_file(fake, dir_.Path() / "mediapane.so");
  auto calls = [](const fs::path& lib, int which) {
    void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return -1;
    auto fn = reinterpret_cast<int (*)(int)>(dlsym(h, "FakePlayerCalls"));
    const int n = fn ? fn(which) : -1;
    dlclose(h);
    return n;
  };
  Book("buch.zrt");
  // A quiet end leaves out the players' exit.
  Run("");
  EXPECT_EQ(calls(dir_.Path() / "moviepane.so", 0), 1);  // InitQT
  EXPECT_EQ(calls(dir_.Path() / "moviepane.so", 1), 0);  // ExitQT
  EXPECT_EQ(calls(dir_.Path() / "mediapane.so", 2), 1);  // InitMP
  EXPECT_EQ(calls(dir_.Path() / "mediapane.so", 3), 0);  // ExitMP
  Run("\"" + dir_.Win("buch.zrt") + "\"");
  EXPECT_EQ(calls(dir_.Path() / "moviepane.so", 0), 2);
  EXPECT_EQ(calls(dir_.Path() / "moviepane.so", 1), 1);
  EXPECT_EQ(calls(dir_.Path() / "mediapane.so", 2), 2);
  EXPECT_EQ(calls(dir_.Path() / "mediapane.so", 3), 1);
  QTPlayerLoader().Free();
  MPlayerLoader().Free();
}

class ThrowingInstaller : public TInstallServices {
 public:
  ThrowingInstaller() : previous_(SetInstallServices(this)) {}
  ~ThrowingInstaller() override { SetInstallServices(previous_); }
  std::unique_ptr<TFileContainerAccess> NewFileContainer(bool) override { return nullptr; }
  void CheckSystemConditions(TBookStructOptions&) override { throw std::runtime_error("kaputt"); }

 private:
  TInstallServices* previous_;
};

TEST_F(ApplicationTest, AProgramErrorIsReportedAndEndsWithAnErrorCode) {
  const std::string book = Book("buch.zrt");
  ThrowingInstaller installer;
  const TRunResult run = Run("\"" + book + "\"");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Es ist ein Fehler aufgetreten!"});
  EXPECT_EQ(answers_.Boxes.Shown()[0].caption, ProgramTitle);
  EXPECT_EQ(TransitionManager, nullptr);
}

}  // namespace
