#include "base/shell_files.h"

#include <string>

#include "platform/file_system.h"

namespace {

bool DeleteOne(const std::string& path) {
  const DWORD attributes = GetFileAttributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributes(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFile(path.c_str());
  bool ok = true;
  for (const auto& e : platform::ListFolder(path)) ok = DeleteOne(path + "\\" + e.name) && ok;
  return RemoveDirectory(path.c_str()) && ok;
}

}  // namespace

bool ShellDeleteFile(std::string_view path, bool /*silent*/) {
  std::string target(path);
  while (target.size() > 3 && target.back() == '\\') target.pop_back();
  return !target.empty() && DeleteOne(target);
}
