#pragma once
// Low-level file handles as the system's runtime library gives them (open
// with access, creation and sharing bits, read, write, seek, length, set
// length, close) and the class library's TFile over such a handle. Names are
// Windows paths; every call maps them with ToLinuxPath.
//
// Windows semantics kept: a file without write permission (the read-only
// attribute) cannot be opened for writing, also by root; a folder cannot be
// opened as a file; the sharing bits deny other opens of the same file
// within this process as Windows would. Files are always binary.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Access and creation bits of the open call.
constexpr int kOpenRead = 0x0000;
constexpr int kOpenWrite = 0x0001;
constexpr int kOpenReadWrite = 0x0002;
constexpr int kOpenAccessMask = 0x0003;
constexpr int kOpenAppend = 0x0008;
constexpr int kOpenCreate = 0x0100;
constexpr int kOpenTruncate = 0x0200;
constexpr int kOpenExclusive = 0x0400;  // with kOpenCreate: fail when the file exists
constexpr int kOpenText = 0x4000;       // accepted; no line-end translation is made
constexpr int kOpenBinary = 0x8000;

// Sharing bits: what other opens of the same file may do meanwhile.
constexpr int kShareCompat = 0x0000;  // as deny none
constexpr int kShareDenyReadWrite = 0x0010;
constexpr int kShareDenyWrite = 0x0020;
constexpr int kShareDenyRead = 0x0030;
constexpr int kShareDenyNone = 0x0040;
constexpr int kShareMask = 0x00F0;

// Permissions of a created file: without kPermWrite it is read-only.
constexpr int kPermRead = 0x0100;
constexpr int kPermWrite = 0x0080;
constexpr int kPermReadWrite = kPermRead | kPermWrite;

// Seek origins.
constexpr int kSeekBegin = 0;
constexpr int kSeekCurrent = 1;
constexpr int kSeekEnd = 2;

// -1 on failure (GetLastError tells why).
int FileOpen(std::string_view windowsPath, int mode, int share = kShareCompat, int permissions = kPermReadWrite);
// Bytes transferred (fewer at the end of the file), -1 on failure.
long FileRead(int handle, void* buffer, std::size_t count);
long FileWrite(int handle, const void* buffer, std::size_t count);
// Reads at `offset` and leaves the handle's position where it was.
long FileReadAt(int handle, void* buffer, std::size_t count, std::int64_t offset);
// The new position, -1 on failure.
std::int64_t FileSeek(int handle, std::int64_t offset, int origin);
std::int64_t FileLength(int handle);
bool FileSetLength(int handle, std::int64_t length);
bool FileClose(int handle);

}  // namespace platform

// The class library's file object: a low-level handle and whether the
// object closes it.
class TFile {
 public:
  static constexpr int ReadOnly = platform::kOpenRead;
  static constexpr int WriteOnly = platform::kOpenWrite;
  static constexpr int ReadWrite = platform::kOpenReadWrite;
  static constexpr int Append = platform::kOpenAppend;
  static constexpr int Create = platform::kOpenCreate;
  static constexpr int Truncate = platform::kOpenTruncate;
  static constexpr int Exclusive = platform::kOpenExclusive;
  static constexpr int TypeText = platform::kOpenText;
  static constexpr int TypeBinary = platform::kOpenBinary;
  static constexpr int ShareCompat = platform::kShareCompat;
  static constexpr int ShareDenyReadWrite = platform::kShareDenyReadWrite;
  static constexpr int ShareDenyWrite = platform::kShareDenyWrite;
  static constexpr int ShareDenyRead = platform::kShareDenyRead;
  static constexpr int ShareDenyNone = platform::kShareDenyNone;
  static constexpr int PermRead = platform::kPermRead;
  static constexpr int PermWrite = platform::kPermWrite;
  static constexpr int PermReadWrite = platform::kPermReadWrite;
  static constexpr int Begin = platform::kSeekBegin;
  static constexpr int Current = platform::kSeekCurrent;
  static constexpr int End = platform::kSeekEnd;

  TFile() = default;
  TFile(int handle, bool shouldClose) : handle_(handle), shouldClose_(shouldClose) {}
  // `mode` carries the access, creation and sharing bits together.
  TFile(std::string_view name, int mode, int permissions = PermReadWrite);
  ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // False when the object already holds an open handle or the open fails.
  bool Open(std::string_view name, int mode, int permissions = PermReadWrite);
  bool Close();
  bool IsOpen() const { return handle_ >= 0; }
  int GetHandle() const { return handle_; }

  long Read(void* buffer, std::size_t count);
  long Write(const void* buffer, std::size_t count);
  std::int64_t Seek(std::int64_t offset, int origin = Begin);
  std::int64_t SeekToBegin() { return Seek(0, Begin); }
  std::int64_t SeekToEnd() { return Seek(0, End); }
  std::int64_t Position() const;
  std::int64_t Length() const;
  bool SetLength(std::int64_t length);

 private:
  int handle_ = -1;
  bool shouldClose_ = false;
};
