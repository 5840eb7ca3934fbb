#pragma once
// A fresh folder for one test, removed with everything in it at the end.

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder, or a name inside it, in the system's Windows form.
  std::string Win(std::string_view name = {}) const;
  // Writes a file (bytes as given) and returns its Linux path.
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// The whole content of a file, or empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);

}  // namespace testsupport
