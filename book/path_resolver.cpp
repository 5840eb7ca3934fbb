#include "book/path_resolver.h"

#include <array>
#include <string_view>

#include "base/files.h"
#include "base/shell.h"
#include "book/install_services.h"
#include "book/startup.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"

namespace {

constexpr const char* kAboutBlank = "about:blank";
constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr DWORD kRegistryValueSize = 1024;

bool RegistryFolder(const char* value, std::string& folder) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  std::array<BYTE, kRegistryValueSize> data{};
  DWORD type = 0, size = kRegistryValueSize;
  const LONG result = RegQueryValueEx(key, value, nullptr, &type, data.data(), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  folder.assign(reinterpret_cast<const char*>(data.data()), size);
  folder = folder.substr(0, folder.find('\0'));
  return true;
}

std::string WindowsDir() {
  return ProgramInfo.WindowsDir.empty() ? WithBackslash(platform::WindowsFolder()) : ProgramInfo.WindowsDir;
}

std::string SystemDir() {
  return ProgramInfo.SystemDir.empty() ? WithBackslash(platform::SystemFolder()) : ProgramInfo.SystemDir;
}

std::string ProgramDir() {
  return ProgramInfo.ProgramDir[0] ? std::string(ProgramInfo.ProgramDir) : GetProgramDirectory();
}

std::string ShellFolder(int csidl) {
  std::string folder;
  if (!GetSpecialFolderPath(folder, csidl)) folder.clear();
  return folder;
}

// The folder of a placeholder; false when it is none or its folder is
// unknown. `drive` marks the one replacement without a backslash.
bool PlaceholderFolder(std::string_view placeholder, std::string& folder, bool& drive) {
  auto is = [&](const char* name) { return platform::EqualNoCase(placeholder, name); };
  drive = false;
  if (is("<WINDIR>")) {
    folder = WindowsDir();
  } else if (is("<WINSYSDIR>")) {
    folder = SystemDir();
  } else if (is("<TEMPDIR>")) {
    GetTempDirectory(folder);
  } else if (is("<WINDISK>")) {
    const std::string windows = WindowsDir();
    folder = windows.substr(0, 1);
    drive = true;
  } else if (is("<CURRENTDIR>")) {
    auto* container = dynamic_cast<TFileContainerAccess*>(ActiveFileContainer);
    folder = container && !container->BaseFolder().empty() ? container->BaseFolder() : ProgramDir();
  } else if (is("<CURRENTPROJECTDIR>")) {
    if (CurrentBookPath.empty() || !GetFileDirectoryUnc(CurrentBookPath, folder, true)) return false;
  } else if (is("<DESKTOPDIR>")) {
    folder = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  } else if (is("<FONTSDIR>")) {
    folder = ShellFolder(CSIDL_FONTS);
  } else if (is("<PERSONALDIR>")) {
    folder = ShellFolder(CSIDL_PERSONAL);
  } else if (is("<PROGRAMFILESDIR>")) {
    folder = ShellFolder(CSIDL_PROGRAMS);
  } else if (is("<STARTMENUDIR>")) {
    folder = ShellFolder(CSIDL_STARTMENU);
  } else if (is("<STARTUPDIR>")) {
    folder = ShellFolder(CSIDL_STARTUP);
  } else if (is("<INSTALLDIR>")) {
    if (!RegistryFolder("ProgramFilesDir", folder)) return false;
  } else if (is("<COMMONFILESDIR>")) {
    if (!RegistryFolder("CommonFilesDir", folder)) return false;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ExpandPathPlaceholders(std::string& name) {
  if (platform::EqualNoCase(name, kAboutBlank)) return true;
  const std::size_t open = name.find('<');
  if (open == std::string::npos) return false;
  const std::size_t close = name.find('>', open);
  if (close == std::string::npos || name.size() >= MAX_PATH) return false;
  std::string folder;
  bool drive = false;
  if (!PlaceholderFolder(std::string_view(name).substr(open, close - open + 1), folder, drive)) return false;
  if (!drive) AddBackslash(folder);
  name.replace(open, close - open + 1, folder);
  return true;
}
