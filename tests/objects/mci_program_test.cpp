// The built program on a book whose page starts a sound object on entry
// and quits after it: the quit waits for the sound's end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "book/action_queue.h"
#include "book/object_manager.h"
#include "objects/mci_object.h"
#include "platform/paths.h"
#include "book/background.h"
#include "objects/mci_bar.h"
#include "objects/register_objects.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

// A sanitizer build of the program is not to count what GStreamer and Qt
// Multimedia keep to the end (the suppressions of the in-process tests).
class MediaLeaksPassed {
 public:
  explicit MediaLeaksPassed(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "lsan.supp";
    std::ofstream out(file);
    for (const char* lib : {"libgst", "libglib-2.0", "libgobject-2.0", "libpulse", "libgstvulkan",
                            "QPlatformMediaIntegration", "libgstreamermediaplugin", "libsrt", "vasprintf",
                            "QPlatformBackingStore", "QBackingStore", "QSurfaceFormat", "libqoffscreen",
                            "libQt6Multimedia", "_dl_resize_dtv", "_dl_map_object_deps", "_dl_allocate_tls",
                            "QWaitCondition", "QThreadData", "libQt6Core", "libdbus-1.so"})
      out << "leak:" << lib << "\n";
    if (const char* given = std::getenv("LSAN_OPTIONS")) previous_ = given;
    ::setenv("LSAN_OPTIONS", ("suppressions=" + file.string() + ":use_tls=0").c_str(), 1);
  }
  ~MediaLeaksPassed() {
    if (previous_)
      ::setenv("LSAN_OPTIONS", previous_->c_str(), 1);
    else
      ::unsetenv("LSAN_OPTIONS");
  }

 private:
  std::optional<std::string> previous_;
};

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
  MediaLeaksPassed leaks(dir.Path());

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

TEST(MciProgram, ThePageShowsTheSoundIconAndTheBarsButtons) {
  testsupport::TempDir dir;
  const std::string wav = (dir.Path() / "klang.wav").string();
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 '" + wav + "' synth 1 sine 330").c_str()), 0);
  testsupport::BookBuilder builder;
  builder.Options().WindowPlacement.Rect = TRect(0, 0, 320, 240);
  builder.Page(1, [&](TBookWriter& w) {
    TBackground blue;
    blue.Kind = TBackground::kColour;
    blue.Colour1 = RGB(0, 0, 200);
    blue.BuildBrush();
    w.Objects().PageBackground = blue;
    auto sound = std::make_unique<TMCIData>();
    sound->MediaFile = platform::ToWindowsPath(wav);
    w.AddObject(testsupport::ObjectHeader(TMCIData::kSoundType, 7, TRect(20, 20, 90, 90)), std::move(sound));
    auto bar = std::make_unique<TMCIBarData>();
    bar->ControlledId = 7;
    bar->SliderShown = 0;
    bar->Layout();
    w.AddObject(testsupport::ObjectHeader(TMCIBarData::kType, 8, TRect(100, 20, 200, 80)), std::move(bar));
  });
  ASSERT_TRUE(builder.Write(dir.Win("zeigen.zrt")));
  MediaLeaksPassed leaks(dir.Path());
  const QImage image = testsupport::ProgramScreenshot(dir.Path() / "zeigen.zrt", dir.Path() / "bild.png");
  ASSERT_FALSE(image.isNull());
  // The page sits at the window's top left corner.
  auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
  const QRgb face = qRgb(192, 192, 192) & 0xFFFFFF, black = 0;
  // The icon is 33 x 34 whatever the rectangle: its face, the loudspeaker,
  // and the page beyond it.
  EXPECT_EQ(at(20 + 25, 20 + 31), face);
  EXPECT_EQ(at(20 + 8, 20 + 17), black);
  EXPECT_EQ(at(20 + 40, 20 + 17), qRgb(0, 0, 200) & 0xFFFFFF);
  // The start and stop buttons (16 x 11 each) two pixels below the bar's top.
  EXPECT_EQ(at(100 + 8, 22 + 5), black);    // the start triangle
  EXPECT_EQ(at(100 + 2, 22 + 9), face);
  EXPECT_EQ(at(116 + 8, 22 + 5), black);    // the stop square
  EXPECT_EQ(at(140, 22 + 5), qRgb(0, 0, 200) & 0xFFFFFF);
}

TEST(MciProgram, TheDemoBooksMediaPageHoldsASoundAVideoAndABarDrivingTheVideo) {
  RegisterStandardObjects();
  const std::string demo = std::string(ZAV_TEST_BIN_DIR) + "/demo/demo.zrt";
  testsupport::OpenedBook book(platform::ToWindowsPath(demo));
  ASSERT_TRUE(book.IsOpen());
  bool found = false;
  for (int page = 0; page < static_cast<int>(book.Book.PageTable.size()) && !found; ++page) {
    ASSERT_TRUE(book.LoadPage(page));
    const TMCIObject* sound = nullptr;
    const TMCIObject* video = nullptr;
    const TMCIBar* bar = nullptr;
    for (const auto& object : book.Objects().Objects) {
      if (object->Info.Type == TMCIData::kSoundType) sound = dynamic_cast<const TMCIObject*>(object.get());
      if (object->Info.Type == TMCIData::kVideoType) video = dynamic_cast<const TMCIObject*>(object.get());
      if (object->Info.Type == TMCIBarData::kType) bar = dynamic_cast<const TMCIBar*>(object.get());
    }
    if (!sound && !video && !bar) continue;
    found = true;
    ASSERT_TRUE(sound && video && bar);
    EXPECT_NE(dynamic_cast<TMCIWaveAudio*>(sound->Device()), nullptr);
    EXPECT_NE(dynamic_cast<TMCIAviVideo*>(video->Device()), nullptr);
    // Their files are there and play.
    EXPECT_EQ(sound->Device() ? sound->Device()->State : -1, TMCI::kStopped);
    EXPECT_EQ(video->Device() ? video->Device()->State : -1, TMCI::kStopped);
    EXPECT_EQ(bar->GetMCIBarData()->ControlledId, video->Info.Id);
  }
  EXPECT_TRUE(found);
}

}  // namespace
