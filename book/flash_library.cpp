#include "book/flash_library.h"

#include "platform/plugin.h"

#define ZAV_ENTRIES_FLASH(X)                                                                              \
  X(InitFlash) X(ExitFlash) X(CreateFlashpane) X(DeleteFlashpane) X(OpenFlashMovie) X(GetFlashpane)       \
  X(SetFlashPlayStatus) X(SetFlashScaleMode) X(SetFlashpaneTransparency) X(SetFlashpaneParent)            \
  X(SetFlashMovieCurFrame) X(GetFlashMovieCurFrame) X(GetFlashMovieNumFrames) X(ShowFlashpane)            \
  X(SetFlashLoop) X(SetFlashQuality) X(IsFlashPlaying)

#define ZAV_BIND(name) name = platform::ResolveEntry<decltype(name)>(module, #name);
#define ZAV_FORGET(name) name = nullptr;

void TFlashPlayerWndLoader::Resolve(HMODULE module) { ZAV_ENTRIES_FLASH(ZAV_BIND) }
void TFlashPlayerWndLoader::Forget() { ZAV_ENTRIES_FLASH(ZAV_FORGET) }

TFlashPlayerWndLoader& FlashPlayerLoader() {
  static TFlashPlayerWndLoader loader;
  return loader;
}
