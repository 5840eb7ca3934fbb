#include "base/dir_list.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/text_codec.h"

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

void TDirList::Scan(std::string_view folder, bool foldersOnly, void* context, TCallback callback) {
  bytesFound_ = 0;
  count_ = 0;
  std::string base(folder);
  if (!base.empty() && base.back() == '\\') base.pop_back();
  ScanFolder(base, foldersOnly, context, callback);
  std::int64_t total = 0;
  for (const auto& e : Entries()) total += e.Size;
  totalSize_ = static_cast<std::int32_t>(total);
}

void TDirList::ScanFolder(const std::string& folder, bool foldersOnly, void* context, TCallback callback) {
  const auto entries = platform::ListFolder(folder);
  for (const auto& pattern : patterns_) {
    for (const auto& e : entries) {
      const bool isFolder = (e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const bool taken = foldersOnly ? isFolder
                                     : (!isFolder || (e.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)));
      if (!taken || !MatchesFilePattern(pattern, e.name)) continue;
      TFileInfo info{folder + "\\" + e.name, static_cast<std::int32_t>(e.size & 0xFFFFFFFF), 0};
      bytesFound_ += static_cast<double>(e.size);
      ++count_;
      if (callback) {
        callback(context, info.Path);
      } else if (sorted_) {
        auto at = std::upper_bound(sortedEntries_.begin(), sortedEntries_.end(), info,
                                   [](const TFileInfo& a, const TFileInfo& b) { return a.Path < b.Path; });
        sortedEntries_.insert(at, std::move(info));
      } else {
        entries_.push_back(std::move(info));
      }
    }
  }
  if (!recursive_) return;
  for (const auto& e : entries)
    if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) ScanFolder(folder + "\\" + e.name, foldersOnly, context, callback);
}
