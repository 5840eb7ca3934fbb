#include "book/transition_manager.h"

#include "platform/fxkit/fxkit.h"
#include "platform/text_codec.h"

TTransitionManager* TransitionManager = nullptr;

// No system library of extra effects is copied or registered here: on
// Linux the effects are the library's own.
TTransitionManager::TTransitionManager() {
  handle_ = InitDXTrans(0);
  const char* const* names = nullptr;
  int count = 0;
  if (handle_ && DXGetEffects(handle_, &names, &count) && names)
    for (int i = 0; i < count; ++i)
      if (names[i]) effects_.Add(names[i]);
}

TTransitionManager::~TTransitionManager() {
  if (handle_) ExitDXTrans(handle_);
}

std::string TTransitionManager::FindEffect(const std::string& name, const std::string& alternative) const {
  auto find = [this](const std::string& wanted) -> std::string {
    for (const std::string& e : effects_)
      if (platform::EqualNoCase(e, wanted)) return e;
    return {};
  };
  if (!name.empty())
    if (std::string found = find(name); !found.empty()) return found;
  if (alternative.empty()) return {};
  return find(alternative);
}

std::int32_t TTransitionManager::AddTransition(const std::string& effect, const std::string& startPicture,
                                               const std::string& endPicture, double seconds, HDC dc, HWND window,
                                               HWND notifyWindow, UINT message, LPARAM parameter, int left, int top,
                                               int right, int bottom, int mode) {
  if (!handle_) return 0;
  return AddDXTrans(handle_, effect.c_str(), startPicture.c_str(), endPicture.c_str(), seconds, dc, window,
                    notifyWindow, message, parameter, left, top, right, bottom, mode);
}

std::int32_t TTransitionManager::StopTransition(std::int32_t transition) {
  if (!handle_) return 0;
  DXStopTrans(handle_, transition);
  return 0;
}

std::int32_t TTransitionManager::StopAllTransitions() {
  if (!handle_) return 0;
  DXStopAllTrans(handle_);
  return 0;
}
