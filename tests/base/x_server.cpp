/*
 * Asks a running X server for its screen size or for the state of a process's window. Each
 * function opens a connection of its own and closes it before returning, so no state is kept
 * between calls.
 */
#include "tests/base/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testsupport {

std::pair<int, int> ScreenSize(const std::string& display) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return {0, 0};
  const std::pair<int, int> size{DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
  XCloseDisplay(d);
  return size;
}

std::optional<bool> ProcessWindowShown(const std::string& display, pid_t process) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return std::nullopt;
  std::optional<bool> shown;
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !shown; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      // Xlib returns properties of format 32 as unsigned long, even where that has 64 bits, hence
      // the cast.
      if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success &&
          data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == process) {
        XWindowAttributes a{};
        XGetWindowAttributes(d, children[i], &a);
        // The first matching window decides and ends the loop; IsViewable means it is mapped.
        shown = a.map_state == IsViewable;
      }
      if (data) XFree(data);
    }
    if (children) XFree(children);
  }
  XCloseDisplay(d);
  return shown;
}

}  // namespace testsupport
