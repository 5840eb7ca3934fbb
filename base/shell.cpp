#include "base/shell.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "base/system_info.h"
#include "platform/desktop.h"
#include "platform/last_error.h"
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

}  // namespace

bool RegisterFileType(const std::string& extension, const char* description, const std::string& command) {
  const std::string fileClass = extension + "_auto_file";
  if (!CreateWithDefault("." + extension, &fileClass)) return false;
  const std::string descriptionText = description ? description : "";
  if (!CreateWithDefault(fileClass, description ? &descriptionText : nullptr)) return false;
  const std::string open = command + " %1";
  if (!CreateWithDefault(fileClass + "\\shell\\open\\command", &open)) return false;
  return platform::InstallFileType(extension, descriptionText, command);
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
  std::erase(open, '"');
  command = open;
  return true;
}

bool ShellExecuteAndWait(const char* file, const char* parameters, const char* folder, int, const char* verb,
                         bool wait, HWND window) {
  if (!file) {
    file = parameters;
    parameters = nullptr;
  }
  const auto& ops = platform::GetWaitWindowOps();
  if (wait && window && ops.minimise) ops.minimise(window);
  platform::ShellResult result = platform::ShellExecute(verb, file, parameters, folder, wait);
  if (wait && result.process.Running()) result.process.Wait();
  if (wait && window && ops.restore) ops.restore(window);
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
