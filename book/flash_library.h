#pragma once
// The binding of the Flash movie window plug-in "flashpane": loaded from the
// program folder the first time one of its entry points is needed (and
// looked for again at each later use while it is missing), its 17 entry
// points bound by name. Callers test an entry before they call it.

#include <cstdint>

#include "book/player_libraries.h"

class TFlashPlayerWndLoader : public TPlayerWndLoader {
 public:
  using Movie = void*;
  TFlashPlayerWndLoader() : TPlayerWndLoader("flashpane.dll") {}
  ~TFlashPlayerWndLoader() override { Free(); }

  void (*InitFlash)() = nullptr;
  void (*ExitFlash)() = nullptr;
  Movie (*CreateFlashpane)(HWND, int, int, int, int, DWORD, int) = nullptr;
  void (*DeleteFlashpane)(Movie) = nullptr;
  void (*OpenFlashMovie)(Movie, const char*) = nullptr;
  HWND (*GetFlashpane)(Movie) = nullptr;
  void (*SetFlashPlayStatus)(Movie, int) = nullptr;
  void (*SetFlashScaleMode)(Movie, std::uint16_t) = nullptr;
  void (*SetFlashpaneTransparency)(Movie, BOOL) = nullptr;
  void (*SetFlashpaneParent)(Movie, HWND) = nullptr;
  void (*SetFlashMovieCurFrame)(Movie, int) = nullptr;
  int (*GetFlashMovieCurFrame)(Movie) = nullptr;
  int (*GetFlashMovieNumFrames)(Movie) = nullptr;
  void (*ShowFlashpane)(Movie, BOOL) = nullptr;
  void (*SetFlashLoop)(Movie, BOOL) = nullptr;
  void (*SetFlashQuality)(Movie, int) = nullptr;
  BOOL (*IsFlashPlaying)(Movie) = nullptr;

 protected:
  void Resolve(HMODULE module) override;
  void Forget() override;
};

TFlashPlayerWndLoader& FlashPlayerLoader();
