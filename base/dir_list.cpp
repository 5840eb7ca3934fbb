#include "base/dir_list.h"

#include <algorithm>

#include "base/files.h"
#include "platform/collation.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace {

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

bool IsExcluded(const std::string& path, const TUSStrings* excludedExtensions) {
  if (!excludedExtensions) return false;
  for (const auto& e : *excludedExtensions)
    if (EndsWithNoCase(path, "." + e)) return true;
  return false;
}

std::string WithoutTrailingBackslashes(std::string_view path) {
  std::string s(path);
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

std::string UpperAsciiCopy(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  const std::string p = platform::Cp1252Lower(pattern), n = platform::Cp1252Lower(name);
  // Iterative match with one saved star position.
  std::size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

void TDirList::Scan(std::string_view folder, bool foldersOnly, void* context, TCallback callback,
                    const TUSStrings* excludedExtensions) {
  bytesFound_ = 0;
  count_ = 0;
  std::string base(folder);
  if (!base.empty() && base.back() == '\\') base.pop_back();
  ScanFolder(base, foldersOnly, context, callback, excludedExtensions);
  std::int64_t total = 0;
  for (const auto& e : Entries()) total += e.Size;
  totalSize_ = static_cast<std::int32_t>(total);
}

void TDirList::ScanFolder(const std::string& folder, bool foldersOnly, void* context, TCallback callback,
                          const TUSStrings* excludedExtensions) {
  const auto entries = platform::ListFolder(folder);
  for (const auto& pattern : patterns_) {
    for (const auto& e : entries) {
      const bool isFolder = (e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const bool taken = foldersOnly ? isFolder
                                     : (!isFolder || (e.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)));
      if (!taken || IsDotName(e.name) || !MatchesFilePattern(pattern, e.name)) continue;
      TFileInfo info{folder + "\\" + e.name, static_cast<std::int32_t>(e.size & 0xFFFFFFFF), 0};
      if (IsExcluded(info.Path, excludedExtensions)) continue;
      bytesFound_ += static_cast<long double>(e.size);
      ++count_;
      if (callback) {
        callback(context, info.Path);
      } else if (sorted_) {
        auto at = std::upper_bound(sortedEntries_.begin(), sortedEntries_.end(), info,
                                   [](const TFileInfo& a, const TFileInfo& b) {
                                     return platform::CompareInUserOrder(a.Path, b.Path) < 0;
                                   });
        sortedEntries_.insert(at, std::move(info));
      } else {
        entries_.push_back(std::move(info));
      }
    }
  }
  if (!recursive_) return;
  for (const auto& e : entries) {
    const bool folderToEnter =
        (e.attributes & FILE_ATTRIBUTE_DIRECTORY) && !(e.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (folderToEnter && !IsDotName(e.name))
      ScanFolder(folder + "\\" + e.name, foldersOnly, context, callback, excludedExtensions);
  }
}

bool ListDirectoryRelative(std::string_view folder, TUSStrings& out, bool sorted, bool recursive) {
  out.Flush();
  TDirList list(sorted, recursive);
  list.AddPattern("*.*");
  list.Scan(folder, true);
  for (int i = 0; i < list.EntryCount(); ++i) {
    const std::string& path = list.Entry(i).Path;
    if (path.size() <= folder.size()) continue;
    const std::string rest = path.substr(folder.size());
    if (rest == "." || rest == ".." || rest.find("\\.") != std::string::npos) continue;
    out.Add(UpperAsciiCopy(rest));
  }
  return !out.IsEmpty();
}

void ListFilesByPatterns(std::string_view folder, const TUSStrings& patterns, bool recursive, TUSStrings& out) {
  out.Flush();
  TDirList list(false, recursive);
  for (const auto& p : patterns) list.AddPattern(p);
  list.Scan(WithoutTrailingBackslashes(folder));
  for (int i = 0; i < list.EntryCount(); ++i) out.Add(list.Entry(i).Path);
}

bool CopyFilesByPatterns(std::string_view sourceFolder, std::string_view targetFolder, const TUSStrings& patterns) {
  TDirList list(false, false);
  for (const auto& p : patterns) list.AddPattern(p);
  list.Scan(WithoutTrailingBackslashes(sourceFolder));
  std::string target = WithoutTrailingBackslashes(targetFolder) + "\\";
  if (!CreateDirectoryPath(target)) return false;
  for (int i = 0; i < list.EntryCount(); ++i) {
    std::string name;
    GetFileNameWithExtension(list.Entry(i).Path, name);
    if (!CopySingleFile(list.Entry(i).Path, target + name, true)) return false;
  }
  return true;
}
