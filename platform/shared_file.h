#pragma once
// Files of our own that several processes of the user share (the registry
// stores, the desktop's entries): read whole, replaced whole, and written
// in turns.

#include <filesystem>
#include <string>

namespace platform {

// The whole file; false when it cannot be opened (`text` stays as it was).
bool ReadWholeFile(const std::filesystem::path& file, std::string& text);

// Writes the text beside the file and moves it over the file, so that a
// reader sees the old or the new file, never a part. Makes the folder.
bool WriteFileReplacing(const std::filesystem::path& file, const std::string& text);

// Writers of all processes take turns through a lock file beside the file
// ("<file>.lock"), held while the object lives.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace platform
