#pragma once
// Process-wide settings a test changes and gives back at its end.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/paths.h"

namespace testsupport {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Maps a drive letter to a folder (or unmaps it) for the test's length.
class ScopedDrive {
 public:
  ScopedDrive(char letter, const std::filesystem::path& folder)
      : letter_(letter), old_(platform::DriveFolder(letter)) {
    platform::MapDrive(letter, folder);
  }
  ~ScopedDrive() {
    platform::MapDrive(letter_, old_ ? *old_ : std::filesystem::path());
    platform::SetDriveType(letter_, DRIVE_UNKNOWN);
  }

 private:
  char letter_;
  std::optional<std::filesystem::path> old_;
};

// Comes back to the current folder of the test's start.
class ScopedCurrentFolder {
 public:
  ScopedCurrentFolder() : old_(std::filesystem::current_path()) {}
  ~ScopedCurrentFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }

 private:
  std::filesystem::path old_;
};

}  // namespace testsupport
