// Tears the player tests down in an order the media libraries survive.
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
