#pragma once
// Plug-in libraries: loaded by name from the program's own folder, entry
// points resolved by name, freed. A Windows name ("mediapane.dll") stands
// for the Linux one ("mediapane.so").

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// A bare name is looked for in the program folder; a path (Windows form) is
// taken as it is. 0 when the file is missing or does not load.
HMODULE LoadLibrary(const char* name);
void* GetProcAddress(HMODULE module, const char* symbol);
BOOL FreeLibrary(HMODULE module);

namespace platform {

// The Linux file a library name stands for (the file need not exist).
std::filesystem::path PluginFile(std::string_view name);
bool PluginExists(std::string_view name);
// The last loader error, for diagnostics.
std::string PluginError();

// Typed look-up of an entry point.
template <typename Fn>
Fn ResolveEntry(HMODULE module, const char* symbol) {
  return reinterpret_cast<Fn>(GetProcAddress(module, symbol));
}

}  // namespace platform
