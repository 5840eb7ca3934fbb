#pragma once
// Display modes of an X server through its RandR extension: the screen
// sizes with their refresh rates, and the switch between them. The colour
// depth cannot be switched. The screen goes back to the mode it had before
// the first switch when asked (a null mode) and when the object goes, so a
// program that ends leaves the screen as it found it; a change with
// CDS_UPDATEREGISTRY becomes that mode instead.

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/window/display_modes.h"

typedef struct _XDisplay Display;

namespace platform {

class XRandRModes : public DisplayModeProvider {
 public:
  // Null when the server cannot be reached or has no RandR.
  static std::unique_ptr<XRandRModes> Open(const char* displayName);
  ~XRandRModes() override;
  XRandRModes(const XRandRModes&) = delete;
  XRandRModes& operator=(const XRandRModes&) = delete;

  bool Current(DisplayMode& mode) override;
  std::vector<DisplayMode> Modes() override;
  LONG Change(const DisplayMode* mode, DWORD flags) override;
  // Switches back when the screen is not in the mode it had before the first switch.
  void RestoreStartMode();

 private:
  XRandRModes(Display* display, bool owned);
  DWORD Depth() const;
  bool CurrentLocked(DisplayMode& mode);
  LONG Switch(const DisplayMode& wanted, bool testOnly);

  std::mutex lock_;
  Display* display_;
  bool owned_;
  std::optional<DisplayMode> start_;
};

// Whether the platform Qt chooses for the program's windows is X11 (from
// the environment, before an application object exists).
bool UsesX11Display();

}  // namespace platform
