#pragma once
// BT_FBASE: the B-tree node store over a file, for MTREE<T, BT_FBASE>.
//
// File: int16 node size, int32 first free block, int32 root block, int32
// element count (14 bytes), then the blocks, numbered from 1. A free block
// holds the number of the next free one in its first 4 bytes (0 ends the
// list), zeros after it.
//
// A bounded cache keeps blocks in memory: a locked block is "in use"; an
// unlocked one waits in the ring (reused from its head) and is written back
// when it changed and its entry is reused, trimmed or flushed. With write
// through every block and header write goes to the disk at once.
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

class BT_FBASE {
 public:
  static constexpr std::uint32_t kCheckWord = 0x1F2E3C4B;
  static constexpr int kHeaderSize = 14;
  static constexpr int kEntryHeader = 21;

  enum OpenMode { kOpenExisting = 0, kOpenOrCreate = 1, kCreate = 2, kReadOnly = 3 };

  BT_FBASE(std::int32_t nodeSize, std::int32_t cacheLimit, std::int16_t growBy, bool writeThrough);
  ~BT_FBASE();
  BT_FBASE(const BT_FBASE&) = delete;
  BT_FBASE& operator=(const BT_FBASE&) = delete;

  // The name is a Linux path.
  bool Open(const std::string& fileName, int mode);
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

  void GetRoot(std::uint32_t& root, std::int32_t& count) const;
  bool SetRoot(std::uint32_t root, std::int32_t count);
  std::uint8_t* NewNode(std::uint32_t& block);
  bool DeleteNode(std::uint8_t* data);
  std::uint8_t* LockNode(std::uint32_t block);
  bool UnlockNode(std::uint8_t* data, bool changed);
  std::int32_t GetBlockNumber(const std::uint8_t* data) const;
  void MarkChanged(std::uint8_t* data);
  bool IsValidEntry(const std::uint8_t* data) const;
  bool Flush();
  bool SetCacheLimit(std::int32_t bytes);
  bool TrimTo(std::int32_t bytes);
  bool ReleaseAll();

  std::int32_t CacheBytes() const { return cacheBytes_; }
  std::int32_t FirstFree() const { return firstFree_; }
  std::int16_t NodeSize() const { return nodeSize_; }

 private:
  struct Entry {
    bool Changed = false;
    bool InRing = false;
    std::int32_t Block = 0;
    std::uint32_t Check = kCheckWord;
    std::list<Entry*>::iterator RingPos;
    std::unique_ptr<std::uint8_t[]> Data;
  };
  Entry* EntryOf(const std::uint8_t* data) const;
  Entry* TakeEntry();
  bool ReleaseEntry(Entry* e);
  void FreeEntry(Entry* e);
  bool Trim(std::int32_t limit);
  bool WriteHeader();
  bool ReadBlock(std::int32_t block, std::uint8_t* data);
  bool WriteBlock(std::int32_t block, const std::uint8_t* data);
  bool WriteBack(Entry* e);
  void Hash(Entry* e) { hashed_[e->Block] = e; }
  void Unhash(Entry* e);

  std::int16_t nodeSize_;
  std::int32_t cacheLimit_;
  std::int32_t cacheBytes_ = 0;
  std::int16_t growBy_;
  bool writeThrough_;
  std::string fileName_;
  std::FILE* file_ = nullptr;
  bool headerChanged_ = false;
  std::int32_t firstFree_ = 0;
  std::int32_t root_ = 0;
  std::int32_t count_ = 0;
  std::unordered_map<std::int32_t, Entry*> hashed_;          // by block number
  std::unordered_map<const std::uint8_t*, Entry*> entries_;  // every entry, by its data
  std::list<Entry*> ring_;                                   // released entries, head reused first
};
