#include "platform/system_colours.h"

#include <array>

namespace {

constexpr int kColourCount = 31;

std::array<COLORREF, kColourCount>& Colours() {
  static std::array<COLORREF, kColourCount> colours = [] {
    std::array<COLORREF, kColourCount> c{};
    c.fill(0xC0C0C0);
    c[COLOR_ACTIVECAPTION] = 0x800000;  // navy (COLORREF is 0x00BBGGRR)
    c[COLOR_INACTIVECAPTION] = 0x808080;
    c[COLOR_CAPTIONTEXT] = 0xFFFFFF;
    c[COLOR_BTNFACE] = 0xC0C0C0;
    c[COLOR_BTNSHADOW] = 0x808080;
    c[COLOR_BTNTEXT] = 0x000000;
    c[COLOR_BTNHIGHLIGHT] = 0xFFFFFF;
    c[COLOR_INACTIVECAPTIONTEXT] = 0xC0C0C0;
    return c;
  }();
  return colours;
}

}  // namespace

COLORREF GetSysColor(int index) { return index >= 0 && index < kColourCount ? Colours()[index] : 0; }

BOOL SetSysColors(int count, const int* elements, const COLORREF* colours) {
  if (count < 0 || (count > 0 && (!elements || !colours))) return FALSE;
  for (int i = 0; i < count; ++i)
    if (elements[i] >= 0 && elements[i] < kColourCount) Colours()[elements[i]] = colours[i];
  return TRUE;
}
