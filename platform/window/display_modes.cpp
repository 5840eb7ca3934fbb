/*
 * Serves the Windows display-mode calls from whichever provider is in force. Both global calls
 * fetch the provider first and then translate between DEVMODE and DisplayMode, where a zero field
 * in a request means "not given". An installed provider comes first; without one the X11 provider
 * is used if it opens, otherwise the single-mode desktop one.
 */
#include "platform/window/display_modes.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/window/display_modes_x11.h"

namespace platform {
namespace {

// The desktop offers no mode switch: the current mode is the only one.
class DesktopModes : public DisplayModeProvider {
 public:
  bool Current(DisplayMode& mode) override {
    QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    if (!s) return false;
    mode.bitsPerPixel = static_cast<DWORD>(s->depth());
    // Qt gives the size in device-independent pixels, so the ratio turns it back into screen
    // pixels: 1536 wide at a ratio of 1.25 is 1920.
    mode.width = static_cast<DWORD>(s->geometry().width() * s->devicePixelRatio());
    mode.height = static_cast<DWORD>(s->geometry().height() * s->devicePixelRatio());
    // The added half rounds to the nearest whole rate: 59.94 becomes 60, where the bare cast would
    // give 59.
    mode.refreshRate = static_cast<DWORD>(s->refreshRate() + 0.5);
    return true;
  }
  std::vector<DisplayMode> Modes() override {
    DisplayMode m;
    if (!Current(m)) return {};
    return {m};
  }
  LONG Change(const DisplayMode* mode, DWORD) override {
    if (!mode) return DISP_CHANGE_SUCCESSFUL;
    DisplayMode now;
    if (!Current(now)) return DISP_CHANGE_FAILED;
    // A zero field matches anything, so a request that names only the current width and height
    // still succeeds.
    auto same = [](DWORD want, DWORD have) { return want == 0 || want == have; };
    const bool unchanged = same(mode->bitsPerPixel, now.bitsPerPixel) && same(mode->width, now.width) &&
                           same(mode->height, now.height) && same(mode->refreshRate, now.refreshRate);
    return unchanged ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE;
  }
};

DesktopModes desktop;
DisplayModeProvider* provider = nullptr;

bool OnX11() {
  // Once a GUI application object exists Qt can name its platform; before that the environment has
  // to answer.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QGuiApplication::platformName() == "xcb";
  return UsesX11Display();
}

// Opened on first use; it goes at the program's end and takes the screen
// back to the mode it had.
DisplayModeProvider& X11OrDesktop() {
  static std::once_flag opened;
  static std::unique_ptr<XRandRModes> randr;
  if (!OnX11()) return desktop;
  // Opening is tried once. If it fails, randr stays null and later calls fall through to the
  // desktop provider.
  std::call_once(opened, [] { randr = XRandRModes::Open(nullptr); });
  if (randr) return *randr;
  return desktop;
}

}  // namespace

DisplayModeProvider* SetDisplayModeProvider(DisplayModeProvider* p) {
  DisplayModeProvider* old = provider;
  provider = p;
  return old;
}

DisplayModeProvider& CurrentDisplayModeProvider() { return provider ? *provider : X11OrDesktop(); }

}  // namespace platform

BOOL EnumDisplaySettings(const char*, DWORD number, DEVMODE* out) {
  if (!out) return FALSE;
  auto& p = platform::CurrentDisplayModeProvider();
  platform::DisplayMode m;
  if (number == ENUM_CURRENT_SETTINGS) {
    if (!p.Current(m)) return FALSE;
  } else {
    // The list is fetched again for each number, so a caller can count up from 0 until FALSE marks
    // the end.
    const auto modes = p.Modes();
    if (number >= modes.size()) return FALSE;
    m = modes[number];
  }
  *out = DEVMODE{};
  out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  out->dmBitsPerPel = m.bitsPerPixel;
  out->dmPelsWidth = m.width;
  out->dmPelsHeight = m.height;
  out->dmDisplayFrequency = m.refreshRate;
  return TRUE;
}

LONG ChangeDisplaySettings(const DEVMODE* mode, DWORD flags) {
  auto& p = platform::CurrentDisplayModeProvider();
  if (!mode) return p.Change(nullptr, flags);
  platform::DisplayMode m;
  // A field whose flag is not set stays 0, whatever the DEVMODE holds in it.
  if (mode->dmFields & DM_BITSPERPEL) m.bitsPerPixel = mode->dmBitsPerPel;
  if (mode->dmFields & DM_PELSWIDTH) m.width = mode->dmPelsWidth;
  if (mode->dmFields & DM_PELSHEIGHT) m.height = mode->dmPelsHeight;
  if (mode->dmFields & DM_DISPLAYFREQUENCY) m.refreshRate = mode->dmDisplayFrequency;
  return p.Change(&m, flags);
}
