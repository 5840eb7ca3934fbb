#include "tests/base/x_server.h"

#include <X11/Xlib.h>

namespace testsupport {

std::pair<int, int> ScreenSize(const std::string& display) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return {0, 0};
  const std::pair<int, int> size{DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
  XCloseDisplay(d);
  return size;
}

}  // namespace testsupport
