// GStreamer, its sound and Vulkan plug-ins and glib keep allocations of
// their one-time set-up until the process ends; the leak checker of the
// sanitizer build is told to pass over them.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libgst\n"
         "leak:libglib-2.0\n"
         "leak:libgobject-2.0\n"
         "leak:libpulse\n"
         "leak:libgstvulkan\n"
         "leak:QPlatformMediaIntegration\n"
         "leak:libgstreamermediaplugin\n"
         "leak:libsrt\n"
         "leak:vasprintf\n"
         // The video widget's window and its backing store stay behind
         // when the widget is deleted.
         "leak:QPlatformBackingStore\n"
         "leak:QBackingStore\n"
         "leak:QSurfaceFormat\n"
         "leak:libqoffscreen\n"
         "leak:libQt6Multimedia\n"
         // Held by thread-local storage, which is left out below.
         "leak:_dl_resize_dtv\n"
         "leak:_dl_map_object_deps\n"
         "leak:_dl_allocate_tls\n"
         "leak:QWaitCondition\n"
         "leak:QThreadData\n"
         "leak:libQt6Core\n";
}

#include <QCoreApplication>
#include <dlfcn.h>
#include <string>
#include <QEvent>
#include <gtest/gtest.h>

#include "platform/window/user.h"

namespace {

// Windows torn down inside Qt handlers go once Qt is back in its loop: let
// that happen before the program ends, so nothing is left half gone.
class FlushAtEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    platform::ProcessPendingMessages(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Media threads of Qt and GStreamer outlive the tests; the plug-ins that
    // started them stay mapped until the very end.
    for (const char* name : {"mediapane.so", "moviepane.so"})
      dlopen((std::string(ZAV_TEST_BIN_DIR) + "/" + name).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
};

const auto* const flush = ::testing::AddGlobalTestEnvironment(new FlushAtEnd);

}  // namespace

// The leak checker of GCC 12 reads stale dynamic TLS entries of media
// libraries that GStreamer has unloaded and crashes; it leaves thread-local
// storage out of its roots here.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() { return "use_tls=0"; }
