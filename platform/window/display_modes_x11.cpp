/*
 * Lists and switches the screen sizes and refresh rates of an X server. Queries and switches read
 * a fresh ScreenConfig, and a size is named by its index in that snapshot, so an index must not be
 * carried over to another one. The public calls take lock_, which is not recursive; CurrentLocked
 * and Switch expect it to be held already. Switch notes the mode before the first real change in
 * start_, and a null Change and RestoreStartMode go back to that.
 */
#include "platform/window/display_modes_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

// One snapshot of the screen's size configurations.
class ScreenConfig {
 public:
  // XRRGetScreenInfo returns null on failure, so users test get() before reading anything. The
  // size and rate arrays belong to the snapshot and go with it; copying is off so that it is freed
  // once.
  ScreenConfig(Display* display, Window root) : config_(XRRGetScreenInfo(display, root)) {}
  ~ScreenConfig() {
    if (config_) XRRFreeScreenConfigInfo(config_);
  }
  ScreenConfig(const ScreenConfig&) = delete;
  ScreenConfig& operator=(const ScreenConfig&) = delete;
  XRRScreenConfiguration* get() const { return config_; }

 private:
  XRRScreenConfiguration* config_;
};

}  // namespace

XRandRModes::XRandRModes(Display* display, bool owned) : display_(display), owned_(owned) {}

std::unique_ptr<XRandRModes> XRandRModes::Open(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (!display) return nullptr;
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) {
    // No object owns the connection yet, so it has to be closed by hand.
    XCloseDisplay(display);
    return nullptr;
  }
  return std::unique_ptr<XRandRModes>(new XRandRModes(display, true));
}

XRandRModes::~XRandRModes() {
  // The mode has to go back while the connection is still open.
  RestoreStartMode();
  if (owned_ && display_) XCloseDisplay(display_);
}

DWORD XRandRModes::Depth() const {
  return static_cast<DWORD>(DefaultDepth(display_, DefaultScreen(display_)));
}

bool XRandRModes::Current(DisplayMode& mode) {
  std::lock_guard guard(lock_);
  return CurrentLocked(mode);
}

bool XRandRModes::CurrentLocked(DisplayMode& mode) {
  ScreenConfig config(display_, DefaultRootWindow(display_));
  if (!config.get()) return false;
  Rotation rotation = 0;
  const SizeID size = XRRConfigCurrentConfiguration(config.get(), &rotation);
  int count = 0;
  const XRRScreenSize* sizes = XRRConfigSizes(config.get(), &count);
  // The current index must lie inside the size list before it is used to read from it.
  if (!sizes || size >= count) return false;
  mode.bitsPerPixel = Depth();
  mode.width = static_cast<DWORD>(sizes[size].width);
  mode.height = static_cast<DWORD>(sizes[size].height);
  mode.refreshRate = static_cast<DWORD>(XRRConfigCurrentRate(config.get()));
  return true;
}

std::vector<DisplayMode> XRandRModes::Modes() {
  std::lock_guard guard(lock_);
  std::vector<DisplayMode> modes;
  ScreenConfig config(display_, DefaultRootWindow(display_));
  if (!config.get()) return modes;
  int count = 0;
  const XRRScreenSize* sizes = XRRConfigSizes(config.get(), &count);
  for (int i = 0; sizes && i < count; ++i) {
    int rateCount = 0;
    const short* rates = XRRConfigRates(config.get(), i, &rateCount);
    const DisplayMode size{Depth(), static_cast<DWORD>(sizes[i].width), static_cast<DWORD>(sizes[i].height), 0};
    // A size without rates is still listed once, with a refresh rate of 0. Otherwise there is one
    // entry for each rate, so a size with rates 60 and 75 gives two.
    if (!rates || rateCount == 0) modes.push_back(size);
    for (int r = 0; rates && r < rateCount; ++r) {
      DisplayMode m = size;
      m.refreshRate = static_cast<DWORD>(rates[r]);
      modes.push_back(m);
    }
  }
  return modes;
}

LONG XRandRModes::Change(const DisplayMode* mode, DWORD flags) {
  std::lock_guard guard(lock_);
  if (!mode) {
    // Back to the mode the screen had before the first switch.
    if (!start_) return DISP_CHANGE_SUCCESSFUL;
    // start_ is kept, so a later null request goes back to the same mode.
    const DisplayMode back = *start_;
    return Switch(back, false);
  }
  const bool test = (flags & CDS_TEST) != 0;
  const LONG rc = Switch(*mode, test);
  // A change written to the stored settings is the mode to go back to.
  if (rc == DISP_CHANGE_SUCCESSFUL && !test && (flags & CDS_UPDATEREGISTRY)) {
    DisplayMode now;
    // The mode is read back from the server, so fields the request left out are stored with their
    // real values.
    if (CurrentLocked(now)) start_ = now;
  }
  return rc;
}

LONG XRandRModes::Switch(const DisplayMode& wanted, bool testOnly) {
  if (wanted.bitsPerPixel && wanted.bitsPerPixel != Depth()) return DISP_CHANGE_BADMODE;
  const Window root = DefaultRootWindow(display_);
  ScreenConfig config(display_, root);
  if (!config.get()) return DISP_CHANGE_FAILED;
  Rotation rotation = 0;
  const SizeID current = XRRConfigCurrentConfiguration(config.get(), &rotation);
  const short currentRate = XRRConfigCurrentRate(config.get());
  int count = 0;
  const XRRScreenSize* sizes = XRRConfigSizes(config.get(), &count);
  if (!sizes || current >= count) return DISP_CHANGE_FAILED;
  // The fields not given stay as they are.
  const DWORD width = wanted.width ? wanted.width : static_cast<DWORD>(sizes[current].width);
  const DWORD height = wanted.height ? wanted.height : static_cast<DWORD>(sizes[current].height);
  // The first size with both measures equal is taken. On a 1920 by 1080 screen, a request that
  // gives only a width of 1280 looks for 1280 by 1080 and fails if there is none.
  int size = -1;
  for (int i = 0; i < count && size < 0; ++i)
    if (static_cast<DWORD>(sizes[i].width) == width && static_cast<DWORD>(sizes[i].height) == height) size = i;
  if (size < 0) return DISP_CHANGE_BADMODE;
  short rate = 0;
  if (wanted.refreshRate) {
    int rateCount = 0;
    const short* rates = XRRConfigRates(config.get(), size, &rateCount);
    // The rate stays 0 unless the server lists the wanted one for this very size.
    for (int r = 0; rates && r < rateCount && !rate; ++r)
      if (static_cast<DWORD>(rates[r]) == wanted.refreshRate) rate = rates[r];
    if (!rate) return DISP_CHANGE_BADMODE;
  }
  if (testOnly) return DISP_CHANGE_SUCCESSFUL;
  // A screen already in the wanted mode is left alone, which also keeps start_ empty until a real
  // switch.
  if (size == current && (!rate || rate == currentRate)) return DISP_CHANGE_SUCCESSFUL;
  if (!start_) {
    DisplayMode before;
    if (CurrentLocked(before)) start_ = before;
  }
  // A switch without a rate leaves the choice of rate to the server. The rotation read above is
  // passed back, so a switch does not turn the screen.
  const Status status =
      rate ? XRRSetScreenConfigAndRate(display_, config.get(), root, static_cast<SizeID>(size), rotation, rate,
                                       CurrentTime)
           : XRRSetScreenConfig(display_, config.get(), root, static_cast<SizeID>(size), rotation, CurrentTime);
  XSync(display_, False);
  return status == RRSetConfigSuccess ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
}

void XRandRModes::RestoreStartMode() {
  std::lock_guard guard(lock_);
  if (!start_ || !display_) return;
  DisplayMode now;
  // A start rate of 0 means that none was known, so only the size is compared then.
  if (CurrentLocked(now) && (now.width != start_->width || now.height != start_->height ||
                             (start_->refreshRate && now.refreshRate != start_->refreshRate)))
    Switch(*start_, false);
  start_.reset();
}

bool UsesX11Display() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  // An explicit platform choice outweighs the session variables. Only the first name counts,
  // without its options: "wayland;xcb" is read as wayland and gives false.
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform) {
    const std::string_view name(platform);
    return name.substr(0, name.find_first_of(":;")) == "xcb";
  }
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Either sign of a Wayland session rules X11 out, because DISPLAY is commonly set there too, for
  // XWayland.
  return !(session && std::string_view(session) == "wayland") && !(wayland && *wayland);
}

}  // namespace platform
