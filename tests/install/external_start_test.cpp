// The program started with "-loadexternal_file=": the book and its
// pictures come out of a container made byte by byte, with the services
// the program installs.
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>

#include "book/application.h"
#include "book/book_struct.h"
#include "book/object_window.h"
#include "book/password_sessions.h"
#include "book/startup.h"
#include "install/file_container.h"
#include "pictures/picture_registration.h"
#include "platform/dib.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/frame_window.h"
#include "tests/book/presentation_fixture.h"
#include "tests/install/container_builder.h"
#include "tests/support/record_io.h"

namespace {

namespace fs = std::filesystem;
using namespace containertest;

// The fill colour of the packed picture and the value the grabbed pixel is compared with. Red,
// green and blue all differ, so swapped channels would show, and qRgb sets alpha to 255, which
// takes part in the comparison.
constexpr QRgb kPictureColour = qRgb(20, 180, 60);

std::string BitmapFile(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  // 24 bits per pixel keep all eight bits of each channel, so the colour survives the trip through
  // the container exactly.
  TDib dib = platform::DibFromImage(image, 24);
  TMemStream stream;
  stream.Open();
  TFieldWriter w(stream);
  w.Dib(&dib);
  return testsupport::Contents(stream);
}

// Filled by the probe while the program still runs. The defaults remain if no main window became
// visible before the program ended.
struct TShown {
  bool shown = false;
  std::string book;
  QRgb centre = 0;
};

class ExternalStartTest : public ::testing::Test {
 protected:
  // The old program file and services are read in the initialiser list, before the body replaces
  // them.
  ExternalStartTest() : savedProgram_(platform::ProgramFile()), savedServices_(InstallServices()) {
    platform::SetProgramFileForTests(program_.Path() / "zavrun32");
    RegisterInstallServices();
    PassWordSessions.Empty();
  }
  // Puts the global state back even when an ASSERT ended the test early.
  ~ExternalStartTest() override {
    SetInstallServices(savedServices_);
    platform::SetCommandLineForTests(std::nullopt);
    platform::SetProgramFileForTests(savedProgram_);
    CurrentBookPath.clear();
  }

  // Runs the program; its page window's centre pixel is taken once shown.
  TShown Run(const std::string& parameter) {
    platform::SetCommandLineForTests(
        "\"" + platform::ToWindowsPath((program_.Path() / "zavrun32").string()) + "\" " + parameter);
    TShown result;
    // OwlMain returns only when the program has ended, so the timer has to be running before that
    // call and looks at the window from inside it.
    QTimer probe;
    probe.setInterval(20);
    int polls = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      TApplication* app = TApplication::Current();
      TFrameWindow* frame = app ? app->GetMainWindow() : nullptr;
      if (!frame || !frame->GetHandle() || !frame->IsWindowVisible()) return;
      // Ticks count only from the moment the window is visible. The tenth comes about 10 * 20 =
      // 200 ms later, which leaves time for painting; if the program is still running at tick 250,
      // about 5 s, the capture and the close are repeated.
      if (++polls == 10 || polls == 250) {
        auto* page = dynamic_cast<TObjectWindow*>(frame->GetClientWindow());
        result.shown = page != nullptr;
        result.book = CurrentBookPath;
        if (page) {
          const QImage shot = page->Widget()->grab().toImage();
          result.centre = shot.pixel(shot.width() / 2, shot.height() / 2);
        }
        frame->PostMessage(WM_CLOSE);
      }
    });
    probe.start();
    OwlMain(0, nullptr);
    return result;
  }

  testsupport::TempDir program_;
  testsupport::TempDir media_;
  platform::DialogAnswers answers_;
  fs::path savedProgram_;
  TInstallServices* savedServices_;
};

TEST_F(ExternalStartTest, TheBookAndItsPicturesComeFromTheContainer) {
  RegisterPictureReaders();
  // A book whose page shows a stretched picture named as on the authoring
  // machine, in another case than the container stores it.
  presenttest::TBookPlan plan;
  plan.pages = 1;
  plan.fillPage = [](int, TBookWriter& w) {
    TBackground& b = w.Objects().PageBackground;
    b.Kind = TBackground::kStretched;
    b.Flags = TBackground::kLinkedPicture;
    b.PictureFile = "c:\\bilder\\HINTER.BMP";
  };
  ASSERT_TRUE(presenttest::WriteBookFile(media_.Win("buch.zrt"), plan));
  Plan box;
  box.startup = {"C:\\Projekt\\buch.zrt"};
  box.entries = {{"C:\\Projekt\\buch.zrt", media_.Read("buch.zrt")},
                 {"C:\\Bilder\\Hinter.bmp", BitmapFile(8, 6, kPictureColour)}};
  media_.Write("demo.exe", Build(box));
  // With the loose book gone, the container is the only place the book can come from.
  fs::remove(media_.Path() / "buch.zrt");

  const TShown run = Run("-loadexternal_file=" + media_.Win("demo.exe") + "?buch.zrt?0");
  ASSERT_TRUE(run.shown);
  // The book is asked for by its bare name but opened under its full stored name, with the drive
  // "C:" turned into a folder "C_".
  EXPECT_TRUE(run.book.ends_with("\\C_\\Projekt\\buch.zrt")) << run.book;
  EXPECT_EQ(run.centre, kPictureColour);
  // The copies went with the container at the end.
  EXPECT_EQ(ActiveFileContainer, nullptr);
  EXPECT_FALSE(fs::exists(platform::ToLinuxPath(run.book)));
}

}  // namespace
