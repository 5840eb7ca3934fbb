#include "base/video_mode.h"

#include <algorithm>

#include "base/system_info.h"
#include "platform/window/display_modes.h"

namespace {

DEVMODE ToDevMode(const CVideoMode& m) {
  DEVMODE d;
  d.dmSize = 148;
  if (m.BitsPerPixel) {
    d.dmBitsPerPel = m.BitsPerPixel;
    d.dmFields |= DM_BITSPERPEL;
  }
  if (m.Width) {
    d.dmPelsWidth = m.Width;
    d.dmFields |= DM_PELSWIDTH;
  }
  if (m.Height) {
    d.dmPelsHeight = m.Height;
    d.dmFields |= DM_PELSHEIGHT;
  }
  if (m.RefreshRate) {
    d.dmDisplayFrequency = m.RefreshRate;
    d.dmFields |= DM_DISPLAYFREQUENCY;
  }
  return d;
}

void DebugPrint(const char*) {}

}  // namespace

void CVideoModeList::Add(const CVideoMode& mode) {
  modes_.insert(std::upper_bound(modes_.begin(), modes_.end(), mode), mode);
}

int CVideoModeList::Find(const CVideoMode& mode) const {
  int lo = 0;
  int hi = Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const CVideoMode& m = modes_[static_cast<std::size_t>(mid)];
    if (m == mode) return mid;
    if (m < mode) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

bool GetCurrentVideoMode(CVideoMode& mode) {
  DEVMODE d;
  if (!EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &d)) return false;
  mode = CVideoMode(d.dmBitsPerPel, d.dmPelsWidth, d.dmPelsHeight, d.dmDisplayFrequency);
  return true;
}

bool EnumVideoModes(CVideoModeList& modes) {
  DEVMODE d;
  for (DWORD i = 0; EnumDisplaySettings(nullptr, i, &d); ++i)
    modes.Add(CVideoMode(d.dmBitsPerPel, d.dmPelsWidth, d.dmPelsHeight, d.dmDisplayFrequency));
  return !modes.IsEmpty();
}

LONG TestVideoMode(const CVideoMode& mode) {
  const DEVMODE d = ToDevMode(mode);
  return ChangeDisplaySettings(&d, CDS_TEST);
}

bool FindBestVideoMode(const CVideoMode& wanted, CVideoMode& mode) {
  if (wanted.Width == 0 || wanted.Height == 0) return false;
  CVideoModeList all;
  EnumVideoModes(all);
  CVideoModeList candidates;
  for (const CVideoMode& m : all.Modes())
    if (m.Width == wanted.Width && m.Height == wanted.Height && TestVideoMode(m) == DISP_CHANGE_SUCCESSFUL)
      candidates.Add(m);
  if (candidates.IsEmpty()) return false;
  mode = candidates[candidates.Count() - 1];
  return true;
}

LONG SetVideoMode(const CVideoMode& mode) {
  const DEVMODE d = ToDevMode(mode);
  const DWORD flags = IsWindows2000() ? (CDS_RESET | CDS_SET_PRIMARY | CDS_UPDATEREGISTRY)
                                      : (CDS_RESET | CDS_SET_PRIMARY | CDS_FULLSCREEN);
  return ChangeDisplaySettings(&d, flags);
}

LONG SetVideoModePermanent(const CVideoMode& mode) {
  const DEVMODE d = ToDevMode(mode);
  return ChangeDisplaySettings(&d, CDS_RESET | CDS_SET_PRIMARY | CDS_UPDATEREGISTRY);
}

LONG RestoreVideoMode() { return ChangeDisplaySettings(nullptr, 0); }

const char* DisplayChangeResultText(LONG result) {
  switch (result) {
    case 0: return "ChangeDisplaySettings: The settings change was successful\n";
    case 1: return "ChangeDisplaySettings: The computer must be restarted in order for the graphics mode to work\n";
    case -1: return "ChangeDisplaySettings: The display driver failed the specified graphics mode\n";
    case -2: return "ChangeDisplaySettings: The graphics mode is not supported\n";
    case -3: return "ChangeDisplaySettings: Unable to write settings to the registry\n";
    case -4: return "ChangeDisplaySettings: An invalid set of flags was passed in\n";
    default: return "ChangeDisplaySettings: Unexpected error value\n";
  }
}

void TraceDisplayChangeResult(LONG result) { DebugPrint(DisplayChangeResultText(result)); }
