#include "book/player_libraries.h"

#include "platform/plugin.h"

TPlayerWndLoader::~TPlayerWndLoader() {
  if (module_) FreeLibrary(module_);
}

bool TPlayerWndLoader::Load() {
  if (module_) return true;
  if (!platform::PluginExists(name_)) return false;
  module_ = LoadLibrary(name_.c_str());
  if (module_) Resolve(module_);
  return module_ != nullptr;
}

void TPlayerWndLoader::Free() {
  if (!module_) return;
  Forget();
  FreeLibrary(module_);
  module_ = nullptr;
}

namespace {

template <typename Fn>
void Bind(HMODULE module, Fn& entry, const char* name) {
  entry = platform::ResolveEntry<Fn>(module, name);
}

}  // namespace

#define ZAV_ENTRIES_QT(X)                                                                               \
  X(IsQTInstalled) X(CreateMoviepane) X(DeleteMoviepane) X(InitQT) X(ExitQT) X(ShowQTControllerBar)     \
  X(OpenQTMovie) X(GetQTMovieRect) X(SetQTMovieRect) X(GetQTControllerBarHeight) X(SetQTControllerRect) \
  X(ShowQTControllerButton) X(GetMoviepane) X(PlayBackQTMovie) X(ShowMoviepane)                         \
  X(SetMoviepaneTransparency) X(GetQTMovieDuration) X(GetQTMovieCurTimePos) X(SetQTMovieCurTimePos)     \
  X(SetMoviepaneParent) X(SetQTMsgWindow) X(SizeMoviepane) X(RefreshQTWindow) X(ExportCurrentImage)

#define ZAV_ENTRIES_MP(X)                                                                                \
  X(InitMP) X(ExitMP) X(IsMPInstalled) X(CreateMPWnd) X(DeleteMPWnd) X(ShowMPControllerBar) X(OpenMPMovie) \
  X(GetMPMovieRect) X(GetMPWnd) X(PlayBackMPMovie) X(SetMPMsgWindow) X(ShowMPWnd) X(GetMPMovieDuration)  \
  X(GetMPMovieCurTimePos) X(SetMPMovieCurTimePos) X(SetMPWndParent) X(SetMPWndTransparency)              \
  X(SetMPAutoSize) X(SetMPVolume)

#define ZAV_BIND(name) Bind(module, name, #name);
#define ZAV_FORGET(name) name = nullptr;

void TQTPlayerWndLoader::Resolve(HMODULE module) { ZAV_ENTRIES_QT(ZAV_BIND) }
void TQTPlayerWndLoader::Forget() { ZAV_ENTRIES_QT(ZAV_FORGET) }
void TMPlayerWndLoader::Resolve(HMODULE module) { ZAV_ENTRIES_MP(ZAV_BIND) }
void TMPlayerWndLoader::Forget() { ZAV_ENTRIES_MP(ZAV_FORGET) }

namespace {

// The two loaders side by side, the media player's first: at exit the
// movie library is freed first, then the media player's.
struct TPlayerLoaderBlock {
  TMPlayerWndLoader media;
  TQTPlayerWndLoader movie;
};

TPlayerLoaderBlock& Block() {
  static TPlayerLoaderBlock block;
  return block;
}

}  // namespace

TQTPlayerWndLoader& QTPlayerLoader() { return Block().movie; }
TMPlayerWndLoader& MPlayerLoader() { return Block().media; }
