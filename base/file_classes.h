#pragma once
// The abstract file of the base library and its implementation over a
// low-level file handle. Read and Write transfer exactly the bytes asked
// for or raise TReadWriteException.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/file.h"

class TReadWriteException : public std::runtime_error {
 public:
  TReadWriteException(std::size_t wanted, long done)
      : std::runtime_error("short file transfer"), Wanted(wanted), Done(done) {}
  std::size_t Wanted;
  long Done;  // -1 when the call failed outright
};

class TBaseFile {
 public:
  virtual ~TBaseFile() = default;
  virtual std::int64_t Position() = 0;
  virtual std::int64_t SeekToBegin() = 0;
  virtual std::int64_t SeekToEnd() = 0;
  virtual bool Close() = 0;
  virtual std::int64_t Seek(std::int64_t position) = 0;
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  virtual bool IsOpen() = 0;
  virtual bool SetLength(std::int64_t length) = 0;
  // origin: 0 start, 1 current position, 2 end. The new position, -1 on failure.
  virtual std::int64_t SeekFrom(std::int64_t offset, int origin) = 0;
};

class TFileEx : public TBaseFile {
 public:
  static constexpr std::size_t kCopyBlock = 100000;

  TFileEx() = default;
  TFileEx(int handle, bool ownsHandle) : handle_(handle), ownsHandle_(ownsHandle) {}
  ~TFileEx() override;
  TFileEx(const TFileEx&) = delete;
  TFileEx& operator=(const TFileEx&) = delete;

  std::int64_t Position() override;
  std::int64_t SeekToBegin() override;
  std::int64_t SeekToEnd() override;
  // False when the file was not open or closing failed.
  bool Close() override;
  std::int64_t Seek(std::int64_t position) override;
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  bool IsOpen() override { return handle_ >= 0; }
  bool SetLength(std::int64_t length) override;
  std::int64_t SeekFrom(std::int64_t offset, int origin) override;

  // Fails at once when a handle is open already. `mode` holds the access and
  // creation bits and the sharing bits (TFile's constants).
  bool Open(std::string_view name, int mode, int permissions = TFile::PermReadWrite);
  std::int64_t Length();
  // Passes the rest of the file, from the position, to the sink in blocks of
  // 100000 bytes; returns the file length (0 for an empty file).
  std::int64_t CopyTo(TBaseFile& sink);

  int Handle() const { return handle_; }

 private:
  int handle_ = -1;
  bool ownsHandle_ = false;
};
