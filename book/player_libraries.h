#pragma once
// The loaders of the two player plug-ins, "moviepane" and "mediapane": each
// holds the module and its resolved entry points. A library is loaded from
// the program folder only when its file is there, and looked for again at
// every later use while it is missing; once loaded it stays. A missing
// library, or a missing entry point, makes the calls that need it do
// nothing: callers test the entry before they call it. The loaders free
// their modules at exit.

#include <cstdint>
#include <string>

#include "platform/geometry.h"
#include "platform/win_types.h"

class TPlayerWndLoader {
 public:
  explicit TPlayerWndLoader(const char* libraryName) : name_(libraryName) {}
  virtual ~TPlayerWndLoader();
  TPlayerWndLoader(const TPlayerWndLoader&) = delete;
  TPlayerWndLoader& operator=(const TPlayerWndLoader&) = delete;

  // Loads the library when there is no module yet and its file exists in
  // the program folder, and resolves the entry points. Whether a module is
  // loaded.
  bool Load();
  bool IsLoaded() const { return module_ != nullptr; }
  void Free();
  const std::string& Name() const { return name_; }

 protected:
  virtual void Resolve(HMODULE module) = 0;
  virtual void Forget() = 0;

 private:
  std::string name_;
  HMODULE module_ = nullptr;
};

// "moviepane": the movie window. The movie window handle is opaque.
class TQTPlayerWndLoader : public TPlayerWndLoader {
 public:
  using Movie = void*;
  TQTPlayerWndLoader() : TPlayerWndLoader("moviepane.dll") {}
  ~TQTPlayerWndLoader() override { Free(); }

  BOOL (*IsQTInstalled)() = nullptr;
  Movie (*CreateMoviepane)(HWND, int, int, int, int, DWORD, int) = nullptr;
  BOOL (*DeleteMoviepane)(Movie) = nullptr;
  int (*InitQT)() = nullptr;  // the error code, 0 on success
  void (*ExitQT)() = nullptr;
  BOOL (*ShowQTControllerBar)(Movie, BOOL) = nullptr;
  BOOL (*OpenQTMovie)(Movie, const char*) = nullptr;
  BOOL (*GetQTMovieRect)(Movie, TRect*) = nullptr;
  BOOL (*SetQTMovieRect)(Movie, const TRect*) = nullptr;
  std::int16_t (*GetQTControllerBarHeight)(Movie) = nullptr;
  BOOL (*SetQTControllerRect)(Movie, int, int, int, int) = nullptr;
  BOOL (*ShowQTControllerButton)(Movie, BOOL, long) = nullptr;
  HWND (*GetMoviepane)(Movie) = nullptr;
  BOOL (*PlayBackQTMovie)(Movie, int) = nullptr;
  BOOL (*ShowMoviepane)(Movie, BOOL) = nullptr;
  BOOL (*SetMoviepaneTransparency)(Movie, BOOL) = nullptr;
  int (*GetQTMovieDuration)(Movie, BOOL) = nullptr;
  int (*GetQTMovieCurTimePos)(Movie) = nullptr;
  BOOL (*SetQTMovieCurTimePos)(Movie, int) = nullptr;
  BOOL (*SetMoviepaneParent)(Movie, HWND) = nullptr;
  BOOL (*SetQTMsgWindow)(Movie, HWND, UINT) = nullptr;
  BOOL (*SizeMoviepane)(Movie, int, int, int, int, BOOL) = nullptr;
  void (*RefreshQTWindow)(Movie) = nullptr;
  BOOL (*ExportCurrentImage)(Movie, int) = nullptr;

 protected:
  void Resolve(HMODULE module) override;
  void Forget() override;
};

// "mediapane": the media-player window. The player handle is opaque.
class TMPlayerWndLoader : public TPlayerWndLoader {
 public:
  using Player = void*;
  TMPlayerWndLoader() : TPlayerWndLoader("mediapane.dll") {}
  ~TMPlayerWndLoader() override { Free(); }

  void (*InitMP)() = nullptr;
  void (*ExitMP)() = nullptr;
  BOOL (*IsMPInstalled)() = nullptr;
  Player (*CreateMPWnd)(HWND, int, int, int, int, DWORD, int) = nullptr;
  BOOL (*DeleteMPWnd)(Player) = nullptr;
  BOOL (*ShowMPControllerBar)(Player, BOOL) = nullptr;
  BOOL (*OpenMPMovie)(Player, const char*) = nullptr;
  BOOL (*GetMPMovieRect)(Player, TRect*) = nullptr;
  HWND (*GetMPWnd)(Player) = nullptr;
  BOOL (*PlayBackMPMovie)(Player, int, double, double) = nullptr;
  BOOL (*SetMPMsgWindow)(Player, HWND, UINT) = nullptr;
  BOOL (*ShowMPWnd)(Player, BOOL) = nullptr;
  double (*GetMPMovieDuration)(Player) = nullptr;
  double (*GetMPMovieCurTimePos)(Player) = nullptr;
  BOOL (*SetMPMovieCurTimePos)(Player, double) = nullptr;
  BOOL (*SetMPWndParent)(Player, HWND) = nullptr;
  BOOL (*SetMPWndTransparency)(Player, BOOL) = nullptr;
  BOOL (*SetMPAutoSize)(Player, BOOL) = nullptr;
  BOOL (*SetMPVolume)(Player, int) = nullptr;

 protected:
  void Resolve(HMODULE module) override;
  void Forget() override;
};

TQTPlayerWndLoader& QTPlayerLoader();
TMPlayerWndLoader& MPlayerLoader();
