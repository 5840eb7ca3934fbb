#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "actions/action_services.h"
#include "base/base_statics.h"
#include "book/application.h"
#include "book/path_resolver.h"
#include "book/program_title.h"
#include "book/web_library.h"
#include "objects/register_objects.h"
#include "pictures/page_services.h"
#include "pictures/picture_registration.h"
#include "install/file_container.h"
#include "menus/page_bars.h"
#include "platform/window/application.h"
#include "platform/window/frame_window.h"
#include "platform/window/user.h"

namespace {

// ZAV_SCREENSHOT=<file.png>: the program presents its book for a few
// seconds, writes a picture of its frame window to the file and ends. For
// runs without anyone watching (the run script under Xvfb).
constexpr const char* kScreenshotVariable = "ZAV_SCREENSHOT";
constexpr int kScreenshotDelayMs = 2500;
constexpr int kScreenshotPollMs = 100;
// A run that shows no frame by then (a message box waiting, say) ends.
constexpr int kScreenshotGiveUpMs = 30000;

void PrintUsage() {
  std::printf(
      "%s\n"
      "Aufruf: zavrun32 [Buch.zrt]\n"
      "        zavrun32 -loadexternal_file=<Container>?<Buch>?<Fenster>\n"
      "  --help     diese Hilfe\n"
      "  --version  Programmversion\n"
      "Mit %s=<Datei.png> zeigt das Programm sein Buch einige Sekunden lang,\n"
      "schreibt ein Bild seines Fensters in die Datei und endet.\n",
      ProgramTitle.c_str(), kScreenshotVariable);
}

TFrameWindow* ShownFrame() {
  TApplication* app = TApplication::Current();
  TFrameWindow* frame = app ? app->GetMainWindow() : nullptr;
  return frame && frame->GetHandle() && frame->IsWindowVisible() ? frame : nullptr;
}

// Waits for the frame, lets the first page settle, takes the picture and
// closes the frame, which ends the run.
void ScheduleScreenshot(const std::string& file) {
  auto* poll = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  auto shownFor = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, file, waited, shownFor] {
    *waited += kScreenshotPollMs;
    TFrameWindow* frame = ShownFrame();
    if (!frame) {
      if (*waited >= kScreenshotGiveUpMs) {
        std::fprintf(stderr, "zavrun32: no window to take a picture of\n");
        std::_Exit(1);
      }
      return;
    }
    *shownFor += kScreenshotPollMs;
    if (*shownFor < kScreenshotDelayMs) return;
    poll->stop();
    if (!frame->Widget()->grab().save(QString::fromLocal8Bit(file.c_str()), "PNG"))
      std::fprintf(stderr, "zavrun32: %s cannot be written\n", file.c_str());
    frame->PostMessage(WM_CLOSE);
  });
  poll->start(kScreenshotPollMs);
}

}  // namespace

// The web engine frees some of its objects through a base class of another
// size; in the sanitizer build that is not to end the program. Its code has
// no frame pointers: only the slow unwinder names where its memory came from.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0:fast_unwind_on_malloc=0";
}
// It also keeps its one-time set-up to the end of the process, and so do
// GStreamer, glib and Qt Multimedia behind the media objects.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore\nleak:libfontconfig\n"
         "leak:libgst\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libpulse\nleak:libgstvulkan\n"
         "leak:QPlatformMediaIntegration\nleak:libgstreamermediaplugin\nleak:libsrt\nleak:libQt6Multimedia\n";
}
// The leak checker of GCC 12 reads stale dynamic TLS entries of media
// libraries that GStreamer has unloaded; it leaves thread-local storage out
// of its roots.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() { return "use_tls=0"; }

int main(int argc, char** argv) {
  const TBaseLibraryScope baseLibrary;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", ProgramTitle.c_str());
      return 0;
    }
  }
  // The subsystems enter their services and object kinds before a book opens.
  RegisterPageServices();
  RegisterStandardObjects();
  RegisterActions();
  RegisterPictureReaders();
  RegisterInstallServices();
  RegisterMenuServices();
  InstallBookPathResolver();
  // Before the application object, so that the web engine starts with it.
  LoadWebLibrary();
  const char* screenshot = std::getenv(kScreenshotVariable);
  if (!screenshot || !*screenshot) return OwlMain(argc, argv);
  // The application object takes this one over.
  static int qtArgc = 1;
  static char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  ScheduleScreenshot(screenshot);
  return OwlMain(argc, argv);
}
