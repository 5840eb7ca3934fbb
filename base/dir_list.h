#pragma once
// Directory lists: the files (or subfolders) of a folder that match
// wildcard patterns, optionally down the whole tree, collected or handed to
// a callback one by one.
//
// This is the part the file helpers need so far: patterns with * and ?
// (compared without regard to case, "*.*" taking every name), files mode
// and folders-only mode, recursion, the counters. Excluded extensions and
// the locale-aware order of the sorted list join with the rest of the
// directory-list helpers; the sorted list is in byte order for now.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

  // Adds to what earlier scans found. In files mode every file is taken and,
  // of the folders, only hidden or system ones; in folders-only mode only
  // folders. With a callback nothing is collected.
  void Scan(std::string_view folder, bool foldersOnly = false, void* context = nullptr,
            TCallback callback = nullptr);

  int EntryCount() const { return static_cast<int>(Entries().size()); }
  const TFileInfo& Entry(int index) const { return Entries()[static_cast<std::size_t>(index)]; }
  int Count() const { return count_; }
  double BytesFound() const { return bytesFound_; }
  std::int32_t TotalSize() const { return totalSize_; }

 private:
  const std::vector<TFileInfo>& Entries() const { return sorted_ ? sortedEntries_ : entries_; }
  void ScanFolder(const std::string& folder, bool foldersOnly, void* context, TCallback callback);

  std::vector<std::string> patterns_;
  std::vector<TFileInfo> entries_;
  std::vector<TFileInfo> sortedEntries_;
  std::int32_t totalSize_ = 0;
  bool sorted_;
  double bytesFound_ = 0;
  int count_ = 0;
  bool recursive_;
};

// Whether a name matches a wildcard pattern (* and ?), without regard to case.
bool MatchesFilePattern(std::string_view pattern, std::string_view name);
