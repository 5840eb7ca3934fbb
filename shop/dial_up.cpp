#include "shop/dial_up.h"

#include "platform/plugin.h"

TDialUpConnection DialUpConnection;

TRas_DLL_Loader::~TRas_DLL_Loader() {
  if (module_) FreeLibrary(module_);
}

bool TRas_DLL_Loader::HangUp(std::uintptr_t connection) {
  if (!tried_) {
    tried_ = true;
    module_ = LoadLibrary("rasapi32.dll");
  }
  if (!module_) return false;
  using HangUpFn = DWORD (*)(std::uintptr_t);
  auto fn = platform::ResolveEntry<HangUpFn>(module_, "RasHangUpA");
  if (!fn) fn = platform::ResolveEntry<HangUpFn>(module_, "RasHangUpW");
  if (!fn) {
    FreeLibrary(module_);
    module_ = nullptr;
    return false;
  }
  fn(connection);
  return true;
}

TRas_DLL_Loader& RasLibrary() {
  static TRas_DLL_Loader loader;
  return loader;
}

void HangUpDialUpAtExit() {
  if (DialUpConnection.Handle && DialUpConnection.HangUpAtExit) RasLibrary().HangUp(DialUpConnection.Handle);
}
