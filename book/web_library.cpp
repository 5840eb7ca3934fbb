#include "book/web_library.h"

#include <QLibraryInfo>
#include <cstdlib>
#include <system_error>

#include "platform/plugin.h"

TIE_Dll_Loader::TIE_Dll_Loader(const std::string& libraryName, const std::filesystem::path& engineFile) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(engineFile, ec) || !platform::PluginExists(libraryName)) return;
  module_ = LoadLibrary(libraryName.c_str());
}

TIE_Dll_Loader::~TIE_Dll_Loader() {
  if (module_) FreeLibrary(module_);
}

template <typename Fn>
Fn TIE_Dll_Loader::Entry(const char* name) const {
  return module_ ? platform::ResolveEntry<Fn>(module_, name) : nullptr;
}

bool TIE_Dll_Loader::CallId(const char* name, int id) {
  auto fn = Entry<BOOL (*)(int)>(name);
  return fn && fn(id) != 0;
}

int TIE_Dll_Loader::AddEle() {
  auto fn = Entry<int (*)()>("IEXP_AddEle");
  return fn ? fn() : -1;
}

bool TIE_Dll_Loader::Create(int id, DWORD style, const TRect* rect, HWND parent, UINT controlId) {
  auto fn = Entry<BOOL (*)(int, DWORD, const TRect*, HWND, UINT)>("IEXP_Create");
  return fn && fn(id, style, rect, parent, controlId) != 0;
}

bool TIE_Dll_Loader::DeleteEle(int id) { return CallId("IEXP_DeleteEle", id); }

HWND TIE_Dll_Loader::GetHandle(int id) {
  auto fn = Entry<HWND (*)(int)>("IEXP_GetHandle");
  return fn ? fn(id) : nullptr;
}

bool TIE_Dll_Loader::Navigate2(int id, const char* url) {
  auto fn = Entry<BOOL (*)(int, const char*)>("IEXP_Navigate2");
  return fn && fn(id, url) != 0;
}

bool TIE_Dll_Loader::ShowEle(int id, bool show) {
  auto fn = Entry<BOOL (*)(int, BOOL)>("IEXP_ShowEle");
  return fn && fn(id, show ? TRUE : FALSE) != 0;
}

bool TIE_Dll_Loader::SetEleRect(int id, const TRect* rect) {
  auto fn = Entry<BOOL (*)(int, const TRect*)>("IEXP_SetEleRect");
  return fn && fn(id, rect) != 0;
}

bool TIE_Dll_Loader::GoBack(int id) { return CallId("IEXP_GoBack", id); }
bool TIE_Dll_Loader::GoForward(int id) { return CallId("IEXP_GoForward", id); }
bool TIE_Dll_Loader::GoHome(int id) { return CallId("IEXP_GoHome", id); }
bool TIE_Dll_Loader::Refresh(int id) { return CallId("IEXP_Refresh", id); }
bool TIE_Dll_Loader::Stop(int id) { return CallId("IEXP_Stop", id); }
bool TIE_Dll_Loader::ViewFontsLargest(int id) { return CallId("IEXP_ViewFontsLargest", id); }
bool TIE_Dll_Loader::ViewFontsLarge(int id) { return CallId("IEXP_ViewFontsLarge", id); }
bool TIE_Dll_Loader::ViewFontsMedium(int id) { return CallId("IEXP_ViewFontsMedium", id); }
bool TIE_Dll_Loader::ViewFontsSmall(int id) { return CallId("IEXP_ViewFontsSmall", id); }
bool TIE_Dll_Loader::ViewFontsSmallest(int id) { return CallId("IEXP_ViewFontsSmallest", id); }
bool TIE_Dll_Loader::Print(int id) { return CallId("IEXP_Print", id); }

std::filesystem::path WebEngineHelperFile() {
  if (const char* set = std::getenv("QTWEBENGINEPROCESS_PATH"); set && *set) return set;
  return std::filesystem::path(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath).toStdString()) /
         "QtWebEngineProcess";
}

namespace {

std::unique_ptr<TIE_Dll_Loader>& Loaded() {
  static std::unique_ptr<TIE_Dll_Loader> loader;
  return loader;
}

}  // namespace

void LoadWebLibrary() {
  if (!Loaded()) Loaded() = std::make_unique<TIE_Dll_Loader>("webpane.dll", WebEngineHelperFile());
}

TIE_Dll_Loader& WebLibrary() {
  static TIE_Dll_Loader none;
  return Loaded() ? *Loaded() : none;
}
