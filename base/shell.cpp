#include "base/shell.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "base/files.h"
#include "base/strings.h"
#include "base/system_info.h"
#include "platform/desktop.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/text_codec.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"
#include "platform/message_box.h"
#include "platform/plugin.h"

namespace {

// The default value of a key as a text; false when the key or value is missing.
bool ReadDefaultValue(HKEY root, const std::string& key, std::string& out) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(root, key.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  const LONG rc = RegQueryValueEx(k, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return false;
  out.assign(buffer, strnlen(buffer, sizeof buffer));
  return true;
}

bool SetDefaultString(HKEY key, const std::string& value) {
  return RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// Creates a key under HKEY_CLASSES_ROOT, sets its default value and closes it.
bool CreateWithDefault(const std::string& key, const std::string* value) {
  HKEY k = nullptr;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k,
                     nullptr) != ERROR_SUCCESS)
    return false;
  const bool ok = !value || SetDefaultString(k, *value);
  RegCloseKey(k);
  return ok;
}

const char* ShellErrorText(int code) {
  switch (code) {
    case 0: return "The operating system is out of memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied access to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .exe file is invalid (non-Win32\xAE .exe or error in .exe image).";
    case 26: return "A sharing violation occurred.";
    case 27: return "The file name association is incomplete or invalid.";
    case 28: return "The DDE transaction could not be completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31:
      return "There is no application associated with the given file name extension. This error will also be "
             "returned if you attempt to print a file that is not printable.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "";
  }
}

std::string TrimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string QuotedWhenBlank(std::string s) {
  s = TrimmedRight(std::move(s));
  return s.find(' ') != std::string::npos ? "\"" + s + "\"" : s;
}

// A string value of HKEY_LOCAL_MACHINE's CurrentVersion key; the key must
// open with full access.
bool ReadCurrentVersionValue(const char* name, std::string& out) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS)
    return false;
  char buffer[1024] = {};
  DWORD type = 0, size = sizeof buffer;
  const LONG rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  out.assign(buffer, strnlen(buffer, sizeof buffer));
  return true;
}

// The replacement of one placeholder (brackets included); `whole` is set
// when it stands for the whole output.
bool PlaceholderValue(std::string_view name, const char* projectPath, std::string& value, bool& whole) {
  using platform::EqualNoCase;
  whole = false;
  if (EqualNoCase(name, "<WINDIR>")) {
    value = WithBackslash(TInfoStruct().WindowsDir);
  } else if (EqualNoCase(name, "<WINSYSDIR>")) {
    value = WithBackslash(TInfoStruct().SystemDir);
  } else if (EqualNoCase(name, "<TEMPDIR>")) {
    std::string temp;
    GetTempDirectory(temp);
    value = WithBackslash(temp);
  } else if (EqualNoCase(name, "<WINDISK>")) {
    value = TInfoStruct().WindowsDir.substr(0, 1);
  } else if (EqualNoCase(name, "<CURRENTDIR>")) {
    value = WithBackslash(TInfoStruct().ProgramDirText);
  } else if (EqualNoCase(name, "<CURRENTPROJECTDIR>")) {
    std::string folder;
    if (!projectPath || !GetFileDirectoryUnc(projectPath, folder, true)) return false;
    value = WithBackslash(folder);
  } else if (EqualNoCase(name, "<INSTALLDIR>") || EqualNoCase(name, "<COMMONFILESDIR>")) {
    if (!ReadCurrentVersionValue(EqualNoCase(name, "<INSTALLDIR>") ? "ProgramFilesDir" : "CommonFilesDir", value))
      return false;
    value = WithBackslash(value);
  } else if (EqualNoCase(name, "<USERPROFILE>") || EqualNoCase(name, "<ALLUSERSPROFILE>") ||
             EqualNoCase(name, "<USERNAME>") || EqualNoCase(name, "<USERDOMAIN>")) {
    const std::string variable(name.substr(1, name.size() - 2));
    char buffer[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariable(variable.c_str(), buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer) return false;
    value = buffer;
    if (EqualNoCase(variable, "USERPROFILE") || EqualNoCase(variable, "ALLUSERSPROFILE")) value = WithBackslash(value);
    whole = true;
  } else {
    struct Folder { const char* name; int id; };
    static const Folder folders[] = {{"<DESKTOPDIR>", CSIDL_DESKTOPDIRECTORY}, {"<FONTSDIR>", CSIDL_FONTS},
                                     {"<PERSONALDIR>", CSIDL_PERSONAL},       {"<PROGRAMFILESDIR>", CSIDL_PROGRAMS},
                                     {"<STARTMENUDIR>", CSIDL_STARTMENU},     {"<STARTUPDIR>", CSIDL_STARTUP}};
    for (const auto& f : folders) {
      if (!EqualNoCase(name, f.name)) continue;
      if (!GetSpecialFolderPath(value, f.id)) return false;
      value = WithBackslash(value);
      return true;
    }
    return false;
  }
  return true;
}

}  // namespace

bool RegisterFileType(const std::string& extension, const char* description, const std::string& command) {
  const std::string fileClass = extension + "_auto_file";
  if (!CreateWithDefault("." + extension, &fileClass)) return false;
  const std::string descriptionText = description ? description : "";
  if (!CreateWithDefault(fileClass, description ? &descriptionText : nullptr)) return false;
  const std::string open = command + " %1";
  if (!CreateWithDefault(fileClass + "\\shell\\open\\command", &open)) return false;
  // The desktop's own file type follows where it can; the type is registered either way.
  platform::InstallFileType(extension, descriptionText, command);
  return true;
}

bool UnregisterFileType(const std::string& extension) {
  RegDeleteKey(HKEY_CLASSES_ROOT, ("." + extension).c_str());
  DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, (extension + "_auto_file").c_str());
  platform::RemoveFileType(extension);
  return true;
}

LONG DeleteRegistryKeyTree(HKEY parent, const char* name) {
  if (!name || !*name) return ERROR_BADKEY;
  HKEY key = nullptr;
  LONG rc = RegOpenKeyEx(parent, name, 0, DELETE | KEY_ENUMERATE_SUB_KEYS, &key);
  if (rc != ERROR_SUCCESS) return rc;
  for (;;) {
    char sub[256] = {};
    DWORD size = sizeof sub;
    rc = RegEnumKeyEx(key, 0, sub, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) {
      rc = RegDeleteKey(parent, name);
      break;
    }
    if (rc != ERROR_SUCCESS) break;
    // A subtree that cannot go would be read as subkey 0 for ever.
    rc = DeleteRegistryKeyTree(key, sub);
    if (rc != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  return rc;
}

bool GetAssociatedOpenCommand(const std::string& extensionKey, std::string& command) {
  command.clear();
  std::string fileClass, open;
  if (!ReadDefaultValue(HKEY_CLASSES_ROOT, extensionKey, fileClass)) return false;
  if (!ReadDefaultValue(HKEY_CLASSES_ROOT, fileClass + "\\shell\\open\\command", open)) return false;
  std::size_t cut = open.rfind(" \"%1\"");
  if (cut == std::string::npos) cut = open.rfind(" /dde");
  if (cut == std::string::npos) cut = open.rfind("%1");
  if (cut != std::string::npos) open.resize(cut);
  RemoveChar(open, command, '"');
  return true;
}

bool GetCommandLineParameter(std::string& text, bool mustExist) {
  const std::string line = platform::CommandLine();
  text.clear();
  std::size_t rest = 0;
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string::npos) return false;
    rest = close + 1;
  } else {
    const std::size_t end = line.find_first_of(" \t");
    rest = end == std::string::npos ? line.size() : end + 1;
  }
  if (rest >= line.size()) return false;
  std::string parameter = line.substr(rest);
  parameter.erase(0, parameter.find_first_not_of(' '));
  RemoveChar(parameter, text, '"');
  if (mustExist) return !text.empty() && FileExists(text);
  return true;
}

bool ShellExecuteAndWait(const char* file, const char* parameters, const char* folder, int show, const char* verb,
                         bool wait, HWND window) {
  if (!file) {
    file = parameters;
    parameters = nullptr;
  }
  if (wait && window) ShowWindow(window, SW_MINIMIZE);
  platform::ShellResult result = platform::ShellExecute(verb, file, parameters, folder, wait, show);
  if (wait && result.process.Running()) result.process.Wait();
  if (wait && window) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    BringWindowToTop(window);
  }
  if (!result.Ok()) {
    std::string text = std::string(file ? file : "") + " " + (parameters ? parameters : "") + "\n\n" +
                       ShellErrorText(result.code);
    MessageBox(nullptr, text, "Error", MB_ICONINFORMATION | MB_SETFOREGROUND);
  }
  return result.Ok();
}

bool RunProgram(const std::string& program, const std::string& arguments, bool quoteArguments, int show,
                bool showError) {
  const std::string line =
      QuotedWhenBlank(program) + " " + (quoteArguments ? QuotedWhenBlank(arguments) : arguments);
  const UINT rc = WinExec(line.c_str(), static_cast<UINT>(show));
  if (rc <= 31 && showError) MessageBox(nullptr, line, "Error", MB_ICONERROR | MB_SETFOREGROUND);
  return rc > 31;
}

bool GetSpecialFolderPath(std::string& path, int folderId) {
  auto folder = platform::SpecialFolder(folderId);
  if (!folder || folder->size() >= MAX_PATH) return false;
  path = *folder;
  return true;
}

bool ExpandShellLinkPlaceholders(std::string_view text, const char* projectPath, std::string& out) {
  out = std::string(text);
  const std::size_t open = text.find('<');
  if (open == std::string_view::npos) return false;
  const std::size_t close = text.find('>', open);
  if (close == std::string_view::npos || text.size() >= MAX_PATH) return false;
  std::string value;
  bool whole = false;
  if (!PlaceholderValue(text.substr(open, close - open + 1), projectPath, value, whole)) return false;
  out = whole ? value : std::string(text.substr(0, open)) + value + std::string(text.substr(close + 1));
  return true;
}

bool CreateShellLink(std::string_view folder, std::string_view subfolder, std::string_view target,
                     const char* description, std::string_view linkFileName) {
  std::string path;
  if (!ExpandShellLinkPlaceholders(folder, nullptr, path)) return false;
  std::string sub(subfolder);
  while (!sub.empty() && sub.back() == ' ') sub.pop_back();
  sub.erase(0, sub.find_first_not_of('\\') == std::string::npos ? sub.size() : sub.find_first_not_of('\\'));
  path += sub;
  AddBackslash(path);
  path += linkFileName;
  if (!CreateDirectoryPath(path)) return false;
  // The link starts its target in the target's own folder.
  std::string workingFolder;
  GetFileDirectory(target, workingFolder);
  return platform::WriteShellLink(path, target, workingFolder, description ? description : "");
}

bool GetSystemErrorText(DWORD code, std::string& text) {
  if (code == ERROR_USER_CANCELLED) {
    text = IsGermanSystem() ? "Die Aktion wurde abgebrochen!" : "The action was cancelled!";
    return true;
  }
  text = platform::SystemErrorMessage(code);
  return !text.empty();
}

bool GetProcAddresses(HMODULE library, int count, ...) {
  if (!library || count <= 0) return library != nullptr;
  va_list args;
  va_start(args, count);
  bool all = true;
  for (int i = 0; i < count; ++i) {
    void** slot = va_arg(args, void**);
    const char* name = va_arg(args, const char*);
    void* entry = GetProcAddress(library, name);
    if (!entry) {
      all = false;
      break;
    }
    *slot = entry;
  }
  va_end(args);
  return all;
}
