#include "platform/plugin.h"

#include <cctype>
#include <dlfcn.h>
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

thread_local std::string lastError;

bool HasFolder(std::string_view name) {
  return name.find_first_of("\\/:") != std::string_view::npos;
}

}  // namespace

fs::path PluginFile(std::string_view name) {
  fs::path file = HasFolder(name) ? fs::path(ToLinuxPath(name)) : ProgramFile().parent_path() / std::string(name);
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".dll" || ext.empty()) file.replace_extension(".so");
  return file;
}

bool PluginExists(std::string_view name) {
  std::error_code ec;
  return fs::is_regular_file(PluginFile(name), ec);
}

std::string PluginError() { return lastError; }

}  // namespace platform

HMODULE LoadLibrary(const char* name) {
  if (!name || !platform::PluginExists(name)) {
    platform::lastError = "not found";
    return nullptr;
  }
  void* handle = dlopen(platform::PluginFile(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) platform::lastError = dlerror();
  return static_cast<HMODULE>(handle);
}

void* GetProcAddress(HMODULE module, const char* symbol) {
  if (!module || !symbol) return nullptr;
  return dlsym(module, symbol);
}

BOOL FreeLibrary(HMODULE module) { return module && dlclose(module) == 0; }
