#pragma once
// The file access of the digest routines, over the platform's file layer.
// Names are the system's Windows paths.

#include <cstddef>
#include <cstdint>
#include <string>

namespace crypto {

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing plain file for reading; a folder does not open.
  bool OpenRead(const std::string& name);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // One read of at most n bytes: the count read, 0 at the end, -1 on error.
  long Read(void* buffer, std::size_t n);
  // Length of the open file in bytes, -1 when it cannot be told.
  std::int64_t Length() const;

 private:
  int fd_ = -1;
};

// True when both names lead to the same existing file.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace crypto
