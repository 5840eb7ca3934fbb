#include "platform/window/x11_show.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/styles.h"

namespace platform {
namespace {

// How long a started program has to show its first window.
constexpr auto kLookFor = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(50);

enum class Wanted { kNone, kHide, kMinimise, kMaximise };

Wanted WantedOf(int show) {
  switch (show) {
    case SW_HIDE: return Wanted::kHide;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: return Wanted::kMinimise;
    case SW_SHOWMAXIMIZED: return Wanted::kMaximise;
    default: return Wanted::kNone;
  }
}

// The process and every process below it.
std::set<pid_t> Family(pid_t top) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* e = ::readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // pid (name) state ppid ...: the name may hold blanks and parentheses.
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int parent = 0;
      if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2) parents.emplace_back(pid, parent);
    }
    ::closedir(proc);
  }
  std::set<pid_t> family{top};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents)
      if (family.count(parent) && family.insert(pid).second) grew = true;
  }
  return family;
}

bool WindowPid(Display* d, Window w, Atom pidAtom, pid_t& pid) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
    return false;
  const bool ok = data && type == XA_CARDINAL && format == 32 && count == 1;
  if (ok) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return ok;
}

// The top-level windows and, below a window manager's frames, their clients.
std::vector<Window> Candidates(Display* d, Window root) {
  std::vector<Window> out;
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    out.push_back(children[i]);
    Window* inner = nullptr;
    unsigned int innerCount = 0;
    if (XQueryTree(d, children[i], &rootReturn, &parent, &inner, &innerCount)) {
      out.insert(out.end(), inner, inner + innerCount);
      if (inner) XFree(inner);
    }
  }
  if (children) XFree(children);
  return out;
}

void Apply(Display* d, Window w, Wanted wanted) {
  const int screen = DefaultScreen(d);
  switch (wanted) {
    case Wanted::kHide: XWithdrawWindow(d, w, screen); break;
    case Wanted::kMinimise: XIconifyWindow(d, w, screen); break;
    case Wanted::kMaximise: {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = 1;  // add
      e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
      e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
      e.xclient.data.l[3] = 1;  // a normal application
      XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
      break;
    }
    case Wanted::kNone: break;
  }
  XFlush(d);
}

void Watch(std::string displayName, pid_t process, Wanted wanted) {
  Display* d = XOpenDisplay(displayName.c_str());
  if (!d) return;
  // A program that is gone or never shows a window leaves an X error at most.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  const auto end = std::chrono::steady_clock::now() + kLookFor;
  while (std::chrono::steady_clock::now() < end) {
    const std::set<pid_t> family = Family(process);
    bool applied = false;
    for (Window w : Candidates(d, DefaultRootWindow(d))) {
      pid_t pid = 0;
      XWindowAttributes a{};
      if (!WindowPid(d, w, pidAtom, pid) || !family.count(pid)) continue;
      if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.override_redirect) continue;
      Apply(d, w, wanted);
      applied = true;
    }
    if (applied) break;
    std::this_thread::sleep_for(kPoll);
  }
  XCloseDisplay(d);
}

}  // namespace

void ApplyShowCommand(pid_t process, int show) {
  const Wanted wanted = WantedOf(show);
  const char* display = std::getenv("DISPLAY");
  if (wanted == Wanted::kNone || process <= 0 || !display || !*display) return;
  std::thread(Watch, std::string(display), process, wanted).detach();
}

}  // namespace platform
