// Transitions. Until the effects are played, every transition ends at
// once: mode 1 returns finished, mode 0 posts its notification straight away.
#include <array>

#include "platform/fxkit/fxkit.h"
#include "platform/window/user.h"

namespace {

constexpr std::int32_t kHandle = 0x46584B31;

// The effects the library offers, in its order.
constexpr std::array<const char*, 12> kEffectNames = {
    "Fade", "Wipe", "Slide", "Push", "Iris", "Blinds", "Checkerboard", "Dissolve", "Pixelate", "Barn", "Strips",
    "Zoom"};

bool initialised = false;
std::int32_t lastTransition = 0;

}  // namespace

std::int32_t InitDXTrans(int) {
  initialised = true;
  return kHandle;
}

int DXGetEffects(std::int32_t handle, const char* const** names, int* count) {
  if (handle != kHandle || !initialised || !names || !count) return 0;
  *names = kEffectNames.data();
  *count = static_cast<int>(kEffectNames.size());
  return 1;
}

std::int32_t AddDXTrans(std::int32_t handle, const char*, const char*, const char*, double, HDC, HWND,
                        HWND notifyWindow, UINT message, LPARAM parameter, int, int, int, int, int mode) {
  if (handle != kHandle || !initialised) return 0;
  if (++lastTransition <= 0) lastTransition = 1;
  if (mode == 0 && notifyWindow) ::PostMessage(notifyWindow, message, 0, parameter);
  return lastTransition;
}

void DXStopTrans(std::int32_t, std::int32_t) {}
void DXStopAllTrans(std::int32_t) {}

void ExitDXTrans(std::int32_t handle) {
  if (handle == kHandle) initialised = false;
}
