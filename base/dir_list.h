#pragma once
// Directory lists: the files (or subfolders) of a folder that match
// wildcard patterns, optionally down the whole tree, collected (in the
// order found or sorted by path) or handed to a callback one by one.
//
// Patterns know * and ? and are compared without regard to case ("*.*"
// takes every name). The tree is followed into every subfolder except
// symbolic links to folders, which are listed but not entered, so that a
// link cannot make the scan go round.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"

struct TFileInfo {
  std::string Path;         // the folder as scanned, a backslash and the name
  std::int32_t Size = 0;    // low 32 bits of the size
  std::int32_t Reserved = 0;
};

class TDirList {
 public:
  using TCallback = void (*)(void* context, const std::string& path);

  TDirList(bool sorted, bool recursive) : sorted_(sorted), recursive_(recursive) {}

  void AddPattern(std::string_view pattern) { patterns_.emplace_back(pattern); }
  const std::vector<std::string>& Patterns() const { return patterns_; }

  // Adds to what earlier scans found. In files mode every file is taken and,
  // of the folders, only hidden or system ones; in folders-only mode only
  // folders. With a callback nothing is collected. A path that ends with
  // "." and one of the excluded extensions (its first occurrence, see
  // EndsWithNoCase) is left out.
  void Scan(std::string_view folder, bool foldersOnly = false, void* context = nullptr,
            TCallback callback = nullptr, const TUSStrings* excludedExtensions = nullptr);

  // The entries of the sorted list when sorted, else in the order found.
  int EntryCount() const { return static_cast<int>(Entries().size()); }
  const TFileInfo& Entry(int index) const { return Entries()[static_cast<std::size_t>(index)]; }
  int Count() const { return count_; }
  long double BytesFound() const { return bytesFound_; }
  std::int32_t TotalSize() const { return totalSize_; }
  bool Sorted() const { return sorted_; }
  bool Recursive() const { return recursive_; }

 private:
  const std::vector<TFileInfo>& Entries() const { return sorted_ ? sortedEntries_ : entries_; }
  void ScanFolder(const std::string& folder, bool foldersOnly, void* context, TCallback callback,
                  const TUSStrings* excludedExtensions);

  std::vector<std::string> patterns_;
  std::vector<TFileInfo> entries_;
  std::vector<TFileInfo> sortedEntries_;  // ascending by path in the user's order (lstrcmp)
  std::int32_t totalSize_ = 0;
  bool sorted_;
  long double bytesFound_ = 0;
  int count_ = 0;
  bool recursive_;
};

// Whether a name matches a wildcard pattern (* and ?), without regard to case.
bool MatchesFilePattern(std::string_view pattern, std::string_view name);

// The subfolders below a folder, relative to it and upper-cased (a to z),
// with "\" in front when the folder was given without one; folders whose
// name starts with a dot are left out with everything below them. True
// when the list is not empty.
bool ListDirectoryRelative(std::string_view folder, TUSStrings& out, bool sorted, bool recursive);
// The full paths of the files that match the patterns, in the order found.
void ListFilesByPatterns(std::string_view folder, const TUSStrings& patterns, bool recursive, TUSStrings& out);
// Copies the matching files of a folder (not below it) into the target
// folder, made writable; false at the first failure.
bool CopyFilesByPatterns(std::string_view sourceFolder, std::string_view targetFolder, const TUSStrings& patterns);
