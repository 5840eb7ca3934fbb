#pragma once
// The dial-up connection that the dial-up action opened, and its hang-up
// at program end through the dial-up library, loaded by name on first use.
// Where the machine has no such library nothing is hung up.

#include <cstdint>

#include "platform/win_types.h"

struct TDialUpConnection {
  std::uintptr_t Handle = 0;     // 0: none
  std::uint8_t HangUpAtExit = 1;  // the dial-up action may turn it off
};
extern TDialUpConnection DialUpConnection;

class TRas_DLL_Loader {
 public:
  TRas_DLL_Loader() = default;
  ~TRas_DLL_Loader();
  TRas_DLL_Loader(const TRas_DLL_Loader&) = delete;
  TRas_DLL_Loader& operator=(const TRas_DLL_Loader&) = delete;

  // Loads "rasapi32.dll" once and hangs the connection up with RasHangUpA,
  // or RasHangUpW when that is missing; when neither exists the library is
  // freed and forgotten. Whether a hang-up was called.
  bool HangUp(std::uintptr_t connection);

 private:
  HMODULE module_ = nullptr;
  bool tried_ = false;
};
TRas_DLL_Loader& RasLibrary();

// The shut-down's step: hangs an open connection up when its setting asks
// for it.
void HangUpDialUpAtExit();
