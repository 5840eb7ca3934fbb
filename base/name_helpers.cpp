#include "base/name_helpers.h"

#include <climits>

#include "base/files.h"
#include "base/strings.h"
#include "platform/text_codec.h"
#include "platform/window/user.h"

namespace {

constexpr int kUntitledString = 1018;

void TrimBlanks(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

}  // namespace

bool IsUrl(std::string_view text) { return text.find("://") != std::string_view::npos; }

bool IsUrlOrRelativePath(std::string_view text) { return IsUrl(text) || text.find(":\\") == std::string_view::npos; }

bool IsQuickTimeFile(std::string_view name) { return ContainsNoCase(name, ".mov") || ContainsNoCase(name, ".qt"); }

bool IsPictureExtension(std::string_view extension) {
  for (const char* known : {".bmp", ".gif", ".pcd", ".pcx", ".tga", ".tif", ".jpg", ".wmf"})
    if (platform::EqualNoCase(extension, known)) return true;
  return false;
}

bool IsTextExtension(std::string_view extension) { return platform::EqualNoCase(extension, ".txt"); }

void SplitBarList(std::string_view text, std::string* pieces, int n) {
  if (!pieces || n < 1) return;
  int current = 0;
  pieces[0].clear();
  for (const char c : text) {
    if (c != '|') {
      pieces[current] += c;
      continue;
    }
    if (current + 1 >= n) break;
    pieces[++current].clear();
  }
  for (int i = 0; i <= current; ++i) TrimBlanks(pieces[i]);
}

std::string& MakeUntitledProjectPath(std::string& path) {
  MakeUniqueFileName(path, LoadResString(kUntitledString), ".ZAV");
  return path;
}

void MakeZavTempFileName(std::string& name) { MakeTempFileName(name, "ZAV"); }

void MakeNumberedProgramPath(std::string& name) {
  const std::string folder = GetProgramDirectory();
  for (int n = 0; n < INT_MAX; ++n) {
    std::string candidate = folder + std::to_string(n) + name;
    if (!FileExists(candidate)) {
      name = std::move(candidate);
      return;
    }
  }
}

DWORD GetTickCountMs() { return GetTickCount(); }
