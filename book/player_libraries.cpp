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

void TQTPlayerWndLoader::Resolve(HMODULE module) {
  InitQT = platform::ResolveEntry<void (*)()>(module, "InitQT");
  ExitQT = platform::ResolveEntry<void (*)()>(module, "ExitQT");
}

void TQTPlayerWndLoader::Forget() {
  InitQT = nullptr;
  ExitQT = nullptr;
}

void TMPlayerWndLoader::Resolve(HMODULE module) {
  InitMP = platform::ResolveEntry<void (*)()>(module, "InitMP");
  ExitMP = platform::ResolveEntry<void (*)()>(module, "ExitMP");
}

void TMPlayerWndLoader::Forget() {
  InitMP = nullptr;
  ExitMP = nullptr;
}

TQTPlayerWndLoader& QTPlayerLoader() {
  static TQTPlayerWndLoader loader;
  return loader;
}

TMPlayerWndLoader& MPlayerLoader() {
  static TMPlayerWndLoader loader;
  return loader;
}
