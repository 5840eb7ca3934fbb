#pragma once
// The binding of the web-browser window plug-in "webpane": one loader,
// made once when the program starts (before the application object), that
// loads the library from the program folder when both it and the web
// engine (its helper process) are there. The state never changes during
// the run. Every wrapper looks its entry point up by name at each call and
// answers its default without a library or an entry point.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/win_types.h"

class TIE_Dll_Loader {
 public:
  // Loads `libraryName` from the program folder when `engineFile` and the
  // library exist.
  TIE_Dll_Loader(const std::string& libraryName, const std::filesystem::path& engineFile);
  // Not loaded.
  TIE_Dll_Loader() = default;
  ~TIE_Dll_Loader();
  TIE_Dll_Loader(const TIE_Dll_Loader&) = delete;
  TIE_Dll_Loader& operator=(const TIE_Dll_Loader&) = delete;

  bool IsLoaded() const { return module_ != nullptr; }

  int AddEle();  // -1 without
  bool Create(int id, DWORD style, const TRect* rect, HWND parent, UINT controlId);
  bool DeleteEle(int id);
  HWND GetHandle(int id);
  bool Navigate2(int id, const char* url);
  bool ShowEle(int id, bool show);
  bool SetEleRect(int id, const TRect* rect);
  bool GoBack(int id);
  bool GoForward(int id);
  bool GoHome(int id);
  bool Refresh(int id);
  bool Stop(int id);
  bool ViewFontsLargest(int id);
  bool ViewFontsLarge(int id);
  bool ViewFontsMedium(int id);
  bool ViewFontsSmall(int id);
  bool ViewFontsSmallest(int id);
  bool Print(int id);

 private:
  template <typename Fn>
  Fn Entry(const char* name) const;
  bool CallId(const char* name, int id);

  HMODULE module_ = nullptr;
};

// The web engine's helper process, whose presence stands for the engine:
// QTWEBENGINEPROCESS_PATH when set, else the one in Qt's folder.
std::filesystem::path WebEngineHelperFile();

// Makes the program's loader (once; later calls change nothing). The
// program calls it at start, before the application object exists, so
// the library's own start-up runs first.
void LoadWebLibrary();
// The program's loader; an unloaded one before LoadWebLibrary.
TIE_Dll_Loader& WebLibrary();
