#include "platform/system_folders.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace platform {
namespace {

std::string Ensure(const char* windowsPath) {
  std::error_code ec;
  std::filesystem::create_directories(ToLinuxPath(windowsPath), ec);
  return windowsPath;
}

}  // namespace

std::string WindowsFolder() { return Ensure("C:\\WINDOWS"); }
std::string SystemFolder() { return Ensure("C:\\WINDOWS\\SYSTEM32"); }

}  // namespace platform
