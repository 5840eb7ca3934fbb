#pragma once
// The loaders of the two player plug-ins, "moviepane" and "mediapane": each
// holds the module and its resolved entry points. A library is loaded from
// the program folder only when its file is there; a missing one makes the
// features that need it do nothing. The loaders free their modules at exit.

#include <string>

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

// "moviepane": the movie window.
class TQTPlayerWndLoader : public TPlayerWndLoader {
 public:
  TQTPlayerWndLoader() : TPlayerWndLoader("moviepane.dll") {}
  ~TQTPlayerWndLoader() override { Free(); }

  void (*InitQT)() = nullptr;
  void (*ExitQT)() = nullptr;

 protected:
  void Resolve(HMODULE module) override;
  void Forget() override;
};

// "mediapane": the media-player window.
class TMPlayerWndLoader : public TPlayerWndLoader {
 public:
  TMPlayerWndLoader() : TPlayerWndLoader("mediapane.dll") {}
  ~TMPlayerWndLoader() override { Free(); }

  void (*InitMP)() = nullptr;
  void (*ExitMP)() = nullptr;

 protected:
  void Resolve(HMODULE module) override;
  void Forget() override;
};

TQTPlayerWndLoader& QTPlayerLoader();
TMPlayerWndLoader& MPlayerLoader();
