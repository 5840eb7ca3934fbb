#include "base/registry.h"

#include <cstring>
#include <new>

#include "platform/machine.h"

namespace {

constexpr DWORD kNameBuffer = 2048;

// A registry call that throws is reported, not passed on.
template <typename Call>
bool Guarded(std::int32_t& error, Call call) {
  try {
    error = call();
  } catch (...) {
    error = ERROR_EXCEPTION_IN_SERVICE;
  }
  return error == ERROR_SUCCESS;
}

const char* RootName(HKEY root) {
  if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (root == HKEY_USERS) return "HKEY_USERS";
  if (root == HKEY_PERFORMANCE_DATA) return "HKEY_PERFORMANCE_DATA";
  if (root == HKEY_CURRENT_CONFIG) return "HKEY_CURRENT_CONFIG";
  if (root == HKEY_DYN_DATA) return "HKEY_DYN_DATA";
  return "Unknown";
}

}  // namespace

CRegistry::CRegistry() { Reset(); }

CRegistry::~CRegistry() {
  if (rootKey_) Close();
  Reset();
}

void CRegistry::Reset() {
  className_.clear();
  machineName_.clear();
  keyName_.clear();
  rootName_.clear();
  openKey_ = nullptr;
  rootKey_ = nullptr;
  errorCode_ = 0;
  subKeyCount_ = valueCount_ = longestSubKeyName_ = longestClass_ = 0;
  longestValueName_ = longestValueData_ = securityDescriptorSize_ = 0;
  lastWriteTime_ = {};
}

bool CRegistry::Result(LONG code) {
  errorCode_ = code;
  return code == ERROR_SUCCESS;
}

bool CRegistry::Close() {
  if (openKey_) {
    RegCloseKey(openKey_);
    openKey_ = nullptr;
  }
  if (!rootKey_) return true;
  if (!Result(RegCloseKey(rootKey_))) return false;
  rootKey_ = nullptr;
  Reset();
  return true;
}

bool CRegistry::Connect(HKEY root, const char* computer) {
  HKEY connected = nullptr;
  if (root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER) {
    // These two exist only on the computer the program runs on.
    if (computer) return Result(ERROR_INVALID_HANDLE);
    connected = root;
    errorCode_ = ERROR_SUCCESS;
  } else if (!Guarded(errorCode_, [&] { return RegConnectRegistry(computer, root, &connected); })) {
    return false;
  }
  rootKey_ = connected;
  if (computer) {
    machineName_ = computer;
  } else {
    char name[260] = {};
    DWORD size = sizeof name;
    machineName_ = GetComputerName(name, &size) ? name : "";
  }
  rootName_ = RootName(root);
  return true;
}

bool CRegistry::CreateKey(const char* subKey, const char* keyClass, DWORD options, REGSAM access,
                          const SECURITY_ATTRIBUTES* security, DWORD* disposition) {
  if (!subKey) return Result(ERROR_INVALID_PARAMETER);
  if (openKey_) {
    RegCloseKey(openKey_);
    openKey_ = nullptr;
  }
  HKEY key = nullptr;
  DWORD how = 0;
  if (!Guarded(errorCode_, [&] {
        return RegCreateKeyEx(rootKey_, subKey, 0, keyClass ? keyClass : "", options, access, security, &key, &how);
      }))
    return false;
  openKey_ = key;
  if (disposition) *disposition = how;
  keyName_ = subKey;
  return true;
}

bool CRegistry::DeleteValue(const char* name) {
  return Guarded(errorCode_, [&] { return RegDeleteValue(openKey_, name); });
}

bool CRegistry::EnumKey(DWORD index, std::string& name, std::string& keyClass) {
  char nameBuffer[kNameBuffer] = {};
  char classBuffer[kNameBuffer] = {};
  DWORD nameSize = kNameBuffer, classSize = kNameBuffer;
  if (!Result(RegEnumKeyEx(openKey_, index, nameBuffer, &nameSize, nullptr, classBuffer, &classSize,
                           &lastWriteTime_)))
    return false;
  name = nameBuffer;
  keyClass = classBuffer;
  return true;
}

bool CRegistry::EnumValue(DWORD index, std::string& name, DWORD& type, BYTE* data, DWORD& size) {
  char nameBuffer[kNameBuffer] = {};
  DWORD nameSize = kNameBuffer;
  DWORD found = type;
  if (!Guarded(errorCode_, [&] { return RegEnumValue(openKey_, index, nameBuffer, &nameSize, nullptr, &found, data, &size); }))
    return false;
  name = nameBuffer;
  type = found;
  return true;
}

bool CRegistry::Flush() { return Result(RegFlushKey(openKey_)); }

void CRegistry::GetKeyClass(std::string& out) const { out = className_; }
void CRegistry::GetMachineName(std::string& out) const { out = machineName_; }
std::int32_t CRegistry::GetErrorCode() const { return errorCode_; }
void CRegistry::GetKeyName(std::string& out) const { out = keyName_; }
DWORD CRegistry::GetSubKeyCount() const { return subKeyCount_; }
DWORD CRegistry::GetValueCount() const { return valueCount_; }
void CRegistry::GetRootName(std::string& out) const { out = rootName_; }

bool CRegistry::GetDWordValue(const char* name, DWORD& out) {
  DWORD type = REG_DWORD, size = sizeof(DWORD);
  return QueryValue(name, type, reinterpret_cast<BYTE*>(&out), size);
}

bool CRegistry::GetKeySecurity(SECURITY_INFORMATION info, void* descriptor, DWORD& size) {
  if (!descriptor) return Result(ERROR_INVALID_PARAMETER);
  return Guarded(errorCode_, [&] { return RegGetKeySecurity(openKey_, info, descriptor, &size); });
}

bool CRegistry::GetStringValue(const char* name, std::string& out) {
  char buffer[kNameBuffer] = {};
  DWORD type = REG_SZ, size = kNameBuffer;
  if (!QueryValue(name, type, reinterpret_cast<BYTE*>(buffer), size)) {
    out.clear();
    return false;
  }
  out.assign(buffer, strnlen(buffer, kNameBuffer));
  return true;
}

bool CRegistry::GetMultiStringValue(const char* name, std::vector<std::string>& out) {
  QueryInfo();
  std::vector<char> buffer;
  try {
    buffer.assign(longestValueData_, '\0');
  } catch (const std::bad_alloc&) {
    return Result(ERROR_NOT_ENOUGH_MEMORY);
  }
  DWORD type = REG_MULTI_SZ, size = longestValueData_;
  if (!QueryValue(name, type, reinterpret_cast<BYTE*>(buffer.data()), size)) return false;
  out.clear();
  // Each string ends with a zero; an empty one ends the list.
  std::size_t at = 0;
  while (at < size && buffer[at] != '\0') {
    const std::size_t len = strnlen(buffer.data() + at, size - at);
    out.emplace_back(buffer.data() + at, len);
    at += len + 1;
  }
  return true;
}

bool CRegistry::ReadDWordValue(const char* name, DWORD& out) { return GetDWordValue(name, out); }
bool CRegistry::ReadStringValue(const char* name, std::string& out) { return GetStringValue(name, out); }
bool CRegistry::ReadStringList(const char* name, std::vector<std::string>& out) {
  return GetMultiStringValue(name, out);
}

bool CRegistry::LoadHive(const char* subKey, const char* file) {
  if (!subKey || !file) return Result(ERROR_INVALID_PARAMETER);
  return Guarded(errorCode_, [&] { return RegLoadKey(rootKey_, subKey, file); });
}

bool CRegistry::NotifyChange(void* event, DWORD filter, bool watchSubtree, bool asynchronous) {
  return Result(RegNotifyChangeKeyValue(openKey_, watchSubtree, filter, event, asynchronous));
}

bool CRegistry::OpenKey(const char* subKey, REGSAM access) {
  if (openKey_) {
    RegCloseKey(openKey_);
    openKey_ = nullptr;
  }
  HKEY key = nullptr;
  if (!Guarded(errorCode_, [&] { return RegOpenKeyEx(rootKey_, subKey, 0, access, &key); })) return false;
  openKey_ = key;
  QueryInfo();
  keyName_ = subKey ? subKey : "";
  return true;
}

bool CRegistry::QueryInfo() {
  char classBuffer[kNameBuffer] = {};
  DWORD classSize = kNameBuffer;
  if (!Result(RegQueryInfoKey(openKey_, classBuffer, &classSize, nullptr, &subKeyCount_, &longestSubKeyName_,
                              &longestClass_, &valueCount_, &longestValueName_, &longestValueData_,
                              &securityDescriptorSize_, &lastWriteTime_)))
    return false;
  className_ = classBuffer;
  return true;
}

bool CRegistry::QueryValue(const char* name, DWORD& type, BYTE* data, DWORD& size) {
  DWORD found = type;
  if (!Guarded(errorCode_, [&] { return RegQueryValueEx(openKey_, name, nullptr, &found, data, &size); }))
    return false;
  type = found;
  return true;
}

bool CRegistry::ReplaceKey(const char* subKey, const char* newFile, const char* oldFile) {
  if (!subKey || !newFile || !oldFile) return Result(ERROR_INVALID_PARAMETER);
  return Guarded(errorCode_, [&] { return RegReplaceKey(openKey_, subKey, newFile, oldFile); });
}

bool CRegistry::RestoreKey(const char* file, DWORD flags) {
  if (!file) return Result(ERROR_INVALID_PARAMETER);
  if (Guarded(errorCode_, [&] { return RegRestoreKey(openKey_, file, flags); })) return true;
  // Restoring may need the restore privilege; with it enabled, once more.
  const std::int32_t first = errorCode_;
  if (!platform::EnablePrivilege("SeRestorePrivilege")) return Result(first);
  return Guarded(errorCode_, [&] { return RegRestoreKey(openKey_, file, flags); });
}

bool CRegistry::SaveKey(const char* file, const SECURITY_ATTRIBUTES* security) {
  if (!file) return Result(ERROR_INVALID_PARAMETER);
  return Guarded(errorCode_, [&] { return RegSaveKey(openKey_, file, security); });
}

bool CRegistry::SetDWordValue(const char* name, DWORD value) {
  return SetValue(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool CRegistry::SetKeySecurity(SECURITY_INFORMATION info, void* descriptor) {
  if (!descriptor) return Result(ERROR_INVALID_PARAMETER);
  return Guarded(errorCode_, [&] { return RegSetKeySecurity(openKey_, info, descriptor); });
}

bool CRegistry::SetStringValue(const char* name, const std::string& value) {
  return SetValue(name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
}

bool CRegistry::SetMultiStringValue(const char* name, const std::vector<std::string>& values) {
  std::string list;
  try {
    std::size_t total = 1;
    for (const auto& v : values) total += v.size() + 1;
    list.assign(total, '\0');
  } catch (const std::bad_alloc&) {
    return Result(ERROR_NOT_ENOUGH_MEMORY);
  }
  std::size_t at = 0;
  for (const auto& v : values) {
    std::memcpy(list.data() + at, v.data(), v.size());
    at += v.size() + 1;
  }
  return SetValue(name, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()), static_cast<DWORD>(list.size()));
}

bool CRegistry::WriteDWordValue(const char* name, DWORD value) { return SetDWordValue(name, value); }
bool CRegistry::WriteStringList(const char* name, const std::vector<std::string>& values) {
  return SetMultiStringValue(name, values);
}
bool CRegistry::WriteStringValue(const char* name, const std::string& value) { return SetStringValue(name, value); }

bool CRegistry::SetValue(const char* name, DWORD type, const BYTE* data, DWORD size) {
  if (!name || !data) return Result(ERROR_INVALID_PARAMETER);
  return Guarded(errorCode_, [&] { return RegSetValueEx(openKey_, name, 0, type, data, size); });
}

bool CRegistry::UnloadHive(const char* subKey) {
  if (!subKey) return Result(ERROR_INVALID_PARAMETER);
  // Hives hang below a root: the unload names the root, as the load does.
  return Guarded(errorCode_, [&] { return RegUnLoadKey(rootKey_, subKey); });
}

LONG DeleteKeyTree(HKEY parent, const char* subKey) {
  HKEY key = nullptr;
  if (LONG rc = RegOpenKeyEx(parent, subKey, 0, KEY_ALL_ACCESS, &key); rc != ERROR_SUCCESS) return rc;
  std::vector<char> name;
  try {
    name.assign(260, '\0');
  } catch (const std::bad_alloc&) {
    RegCloseKey(key);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  for (;;) {
    DWORD size = static_cast<DWORD>(name.size());
    if (RegEnumKeyEx(key, 0, name.data(), &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // A sub key that stays would be found at index 0 again and again.
    if (LONG rc = DeleteKeyTree(key, name.data()); rc != ERROR_SUCCESS) {
      RegCloseKey(key);
      return rc;
    }
  }
  RegCloseKey(key);
  return RegDeleteKey(parent, subKey);
}
