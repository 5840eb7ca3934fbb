#pragma once
// A stream of bytes in a movable global memory block that grows as it is
// written. When it would outgrow its maximum memory size, or the block
// cannot grow, the data moves to a spill file (a temporary file, deleted
// when the stream closes) and the stream goes on there.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/file.h"
#include "platform/global_memory.h"
#include "platform/win_types.h"

class TMemStream {
 public:
  // growthStep: the least the block grows by; maxMemory: the most kept in
  // memory (0: no limit); a stream that is not growable takes no more than
  // it was opened with.
  explicit TMemStream(std::size_t growthStep = 4096, std::size_t maxMemory = 0, bool growable = true);
  ~TMemStream();
  TMemStream(const TMemStream&) = delete;
  TMemStream& operator=(const TMemStream&) = delete;

  bool Open(std::size_t initialSize = 0);
  void Close();
  bool IsOpen() const { return open_; }
  bool InMemory() const { return inMemory_; }

  // count; 0 for a count of 0; -1 for a negative count, a closed stream or
  // data it cannot take.
  long Write(const void* buffer, long count);
  // count when that much lies after the position (which then advances),
  // else 0 and nothing is copied; -1 for a negative count or a closed stream.
  long Read(void* buffer, long count);
  // Positions up to the data size.
  bool Seek(std::size_t position);
  std::size_t Position() const { return position_; }
  std::size_t Size() const { return size_; }
  // The data in memory mode, else null.
  const BYTE* Data() const { return inMemory_ ? data_ : nullptr; }
  const std::string& SpillFileName() const { return spillName_; }

 private:
  bool SpillToFile();

  HGLOBAL block_ = nullptr;
  bool inMemory_ = true;
  bool open_ = false;
  bool growable_;
  std::size_t allocated_ = 0;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  std::size_t growthStep_;
  std::size_t maxMemory_;
  BYTE* data_ = nullptr;
  TFile spill_;
  std::string spillName_;
};

class TMemFileReadWriteException : public std::runtime_error {
 public:
  TMemFileReadWriteException() : std::runtime_error("memory file write failed") {}
};

// The memory buffer writer that raises where TMemStream returns -1.
class TMemFile : public TMemStream {
 public:
  using TMemStream::TMemStream;
  long Write(const void* buffer, long count);
};
