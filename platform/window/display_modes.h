#pragma once
// Display modes: the list of modes and the switch between them behind the
// Windows calls. On X11 the desktop provider is the server's RandR (see
// display_modes_x11.h). Elsewhere (Wayland, offscreen) and on a server
// without RandR it lists the screen's current mode only and cannot switch:
// a request for another mode fails with DISP_CHANGE_BADMODE and the program
// carries on in the mode it has. Tests install a provider of their own.

#include <vector>

#include "platform/win_types.h"

struct DEVMODE {
  DWORD dmSize = 148;
  DWORD dmFields = 0;
  DWORD dmBitsPerPel = 0;
  DWORD dmPelsWidth = 0;
  DWORD dmPelsHeight = 0;
  DWORD dmDisplayFrequency = 0;
};

constexpr DWORD DM_BITSPERPEL = 0x40000;
constexpr DWORD DM_PELSWIDTH = 0x80000;
constexpr DWORD DM_PELSHEIGHT = 0x100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x400000;

constexpr DWORD CDS_UPDATEREGISTRY = 0x1;
constexpr DWORD CDS_TEST = 0x2;
constexpr DWORD CDS_FULLSCREEN = 0x4;
constexpr DWORD CDS_SET_PRIMARY = 0x10;
constexpr DWORD CDS_RESET = 0x40000000;

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_RESTART = 1;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_NOTUPDATED = -3;
constexpr LONG DISP_CHANGE_BADFLAGS = -4;

constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;

// Mode number i of the primary display (ENUM_CURRENT_SETTINGS: the current one).
BOOL EnumDisplaySettings(const char* device, DWORD modeNumber, DEVMODE* mode);
// Null mode: back to the stored mode.
LONG ChangeDisplaySettings(const DEVMODE* mode, DWORD flags);

namespace platform {

struct DisplayMode {
  DWORD bitsPerPixel = 0;
  DWORD width = 0;
  DWORD height = 0;
  DWORD refreshRate = 0;
};

class DisplayModeProvider {
 public:
  virtual ~DisplayModeProvider() = default;
  virtual bool Current(DisplayMode& mode) = 0;
  virtual std::vector<DisplayMode> Modes() = 0;
  // Null mode: back to the stored mode. The fields not in DEVMODE's
  // dmFields are 0.
  virtual LONG Change(const DisplayMode* mode, DWORD flags) = 0;
};

// Returns the previous provider (null for the desktop one).
DisplayModeProvider* SetDisplayModeProvider(DisplayModeProvider* provider);
DisplayModeProvider& CurrentDisplayModeProvider();

}  // namespace platform
