#pragma once
// Display modes: the mode value, the sorted list of the modes the display
// offers, the choice of the best mode for a wanted resolution and the switch.

#include <cstdint>
#include <vector>

#include "platform/win_types.h"

class CVideoMode {
 public:
  CVideoMode() = default;
  CVideoMode(std::uint32_t bitsPerPixel, std::uint32_t width, std::uint32_t height, std::uint32_t refreshRate)
      : BitsPerPixel(bitsPerPixel), Width(width), Height(height), RefreshRate(refreshRate) {}

  std::uint32_t BitsPerPixel = 0;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t RefreshRate = 0;  // 0: the driver's default
  std::uint8_t Flag = 0;

  // The height takes no part in equality or order.
  friend bool operator==(const CVideoMode& a, const CVideoMode& b) {
    return a.BitsPerPixel == b.BitsPerPixel && a.Width == b.Width && a.RefreshRate == b.RefreshRate;
  }
  friend bool operator<(const CVideoMode& a, const CVideoMode& b) {
    if (a.Width != b.Width) return a.Width < b.Width;
    if (a.BitsPerPixel != b.BitsPerPixel) return a.BitsPerPixel < b.BitsPerPixel;
    return a.RefreshRate < b.RefreshRate;
  }
};

// Sorted by the order above; a new mode goes after the modes equal to it.
class CVideoModeList {
 public:
  void Add(const CVideoMode& mode);
  // Index of a mode equal to the given one (bisection), -1 when none.
  int Find(const CVideoMode& mode) const;
  const std::vector<CVideoMode>& Modes() const { return modes_; }
  bool IsEmpty() const { return modes_.empty(); }
  int Count() const { return static_cast<int>(modes_.size()); }
  const CVideoMode& operator[](int i) const { return modes_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<CVideoMode> modes_;
};

bool GetCurrentVideoMode(CVideoMode& mode);
bool EnumVideoModes(CVideoModeList& modes);
LONG TestVideoMode(const CVideoMode& mode);
// Among the modes of exactly the wanted width and height that a test change
// accepts, the one with the most bits per pixel, then the highest refresh.
bool FindBestVideoMode(const CVideoMode& wanted, CVideoMode& mode);
LONG SetVideoMode(const CVideoMode& mode);
LONG SetVideoModePermanent(const CVideoMode& mode);
LONG RestoreVideoMode();
const char* DisplayChangeResultText(LONG result);
void TraceDisplayChangeResult(LONG result);
