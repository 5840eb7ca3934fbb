#pragma once
// TCacheInterface: a bounded set of large items in memory. When the items
// in memory pass the limit, the least recently selected ones are released;
// a released item comes back on its next selection, read from the source
// file it came from (or from a swap file the cache writes for changed
// items). A subclass says what an item is through ReleaseItem, CreateItem,
// LoadItem and SaveItem.
//
//   cache.Add(size, item, false, -1);  // in item order
//   cache.Select(i, &dropped);         // in memory, the others kept under the limit
//   cache.Flush();                     // before the cache goes
//
// The access index is a counted B-tree of TCacheAccessInfo, whose order puts
// the least recently selected item in memory at position 0; each record
// names its item by a number of its own, which the lookup table turns into
// the item's index.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/btree.h"
#include "base/cache_access_info.h"
#include "platform/file.h"

struct TCacheInfo {
  std::uint32_t Size = 0;  // bytes in memory; 0: not in memory
  void* Item = nullptr;    // not owned
  std::uint8_t Dirty = 0;
  std::uint32_t SwapPosition = 0;  // 0: never saved
  TCacheAccessInfo Access;
};

class TCacheInterface {
 public:
  static constexpr std::uint32_t kDefaultLimit = 32000000;
  static constexpr std::int32_t kSwapMagic = 3458667;
  // The limit every new cache starts with; tests lower it.
  static std::uint32_t DefaultLimit;

  // `source`: the file items are read back from (not owned), or none.
  TCacheInterface(TFile* source, std::string name);
  virtual ~TCacheInterface();
  TCacheInterface(const TCacheInterface&) = delete;
  TCacheInterface& operator=(const TCacheInterface&) = delete;

  virtual bool ReleaseItem(void* item, int index, bool final) = 0;
  virtual bool CreateItem(void* item, TCacheInfo& info, int index) = 0;
  virtual bool LoadItem(TFile& file, void* item, TCacheInfo& info, bool readOnly) = 0;
  virtual bool SaveItem(TFile& file, void* item) = 0;

  // A position below 0 or past the items appends.
  bool Add(std::uint32_t size, void* item, bool dirty, int position);
  // The item, in memory; none for an index outside the items or an item
  // that cannot be brought back.
  void* Select(int index, bool* dropped = nullptr);
  void* Alloc(int index);
  bool Free(int index, bool final);
  void Flush();

  int Count() const { return static_cast<int>(items_.size()); }
  const TCacheInfo& Info(int index) const { return items_[static_cast<std::size_t>(index)]; }
  std::uint32_t CurrentSize() const { return currentSize_; }
  int LastSelected() const { return lastSelected_; }
  // The item at a rank of the access index (0: released first); none outside.
  void* ItemAtRank(int rank);
  bool HasSwapFile() const { return swapFile_ != nullptr; }

  std::uint32_t Limit = DefaultLimit;
  std::string Name;
  std::uint8_t NoFlushNeeded = 0;

 private:
  int IndexOf(std::uint32_t key) const;
  void Refile(TCacheInfo& info, bool loaded);

  std::vector<TCacheInfo> items_;
  MTREE<TCacheAccessInfo> access_;
  std::unordered_map<std::uint32_t, int> lookup_;  // access key to item index
  std::uint32_t nextKey_ = 1;
  std::uint32_t currentSize_ = 0;
  int lastSelected_ = -1;
  std::string swapName_;
  std::unique_ptr<TFile> swapFile_;
  TFile* source_ = nullptr;
};
