/*
 * Keeps the items, their records in the access index and the key-to-index table in step while
 * items move in and out of memory. Select is the main path: it calls Alloc to bring the item in,
 * files it as just used, then calls Free on others until the total fits the limit. Free writes a
 * changed item to a temporary swap file before letting it go, and Alloc can read it back from
 * there. Add and Alloc release nothing themselves, and Flush has to run before the destructor.
 */
#include "media/frame_cache.h"

#include "base/files.h"
#include "base/strings.h"
#include "platform/file_system.h"
#include "platform/window/user.h"

std::uint32_t TCacheInterface::DefaultLimit = TCacheInterface::kDefaultLimit;

namespace {
std::int32_t Now() { return static_cast<std::int32_t>(GetTickCount()); }
}  // namespace

TCacheInterface::TCacheInterface(TFile* source, std::string name) : Name(std::move(name)), source_(source) {
  items_.reserve(101);
}

TCacheInterface::~TCacheInterface() {
  // Items still here are not released: ReleaseItem belongs to the subclass, whose part is already
  // gone when this destructor runs.
  if (!items_.empty() && !NoFlushNeeded) DebugPrint("!You should call Flush before deleting TCacheInterface!\n");
  items_.clear();
  lookup_.clear();
  if (swapFile_) {
    swapFile_->Close();
    swapFile_.reset();
  }
  if (!swapName_.empty() && FileExists(swapName_)) DeleteFile(swapName_.c_str());
  access_.Clear();
}

int TCacheInterface::IndexOf(std::uint32_t key) const {
  const auto found = lookup_.find(key);
  return found == lookup_.end() ? -1 : found->second;
}

void TCacheInterface::Refile(TCacheInfo& info, bool loaded) {
  // The record leaves the tree before Loaded changes, because its place depends on that value.
  access_.Remove(info.Access, 0);
  info.Access.Loaded = loaded ? 1 : 0;
  access_.Insert(info.Access, 0);
}

void* TCacheInterface::ItemAtRank(int rank) {
  TCacheAccessInfo element;
  if (!access_.GetAt(rank, element)) return nullptr;
  const int index = IndexOf(element.Frame);
  return index < 0 ? nullptr : items_[static_cast<std::size_t>(index)].Item;
}

bool TCacheInterface::Add(std::uint32_t size, void* item, bool dirty, int position) {
  TCacheInfo info;
  info.Size = size;
  info.Item = item;
  info.Dirty = dirty ? 1 : 0;
  info.Access = TCacheAccessInfo(Now(), 0, nextKey_++, size > 0 ? 1 : 0);
  if (position < 0 || position >= Count()) position = Count();
  // Items from the position on move up by one, and their table entries must follow. With three
  // items, adding at 1 turns entries 1 and 2 into 2 and 3; the new key is entered later, so it is
  // not shifted itself.
  if (position < Count())
    for (auto& entry : lookup_)
      if (entry.second >= position) ++entry.second;
  items_.insert(items_.begin() + position, info);
  access_.Insert(info.Access, 0);
  lookup_[info.Access.Frame] = position;
  currentSize_ += size;
  DebugPrint("\nTCacheInterface(%s)::Add: Ptr=%d, Pos=%d, (%d,%d,%d)Items\n", Name.c_str(), 0, position, Count(),
             static_cast<int>(lookup_.size()), access_.Count());
  return true;
}

void* TCacheInterface::Select(int index, bool* dropped) {
  if (dropped) *dropped = false;
  if (index < 0 || index >= Count()) return nullptr;
  TCacheInfo& chosen = items_[static_cast<std::size_t>(index)];
  // Taken out before the use data change, as in Refile. The item is filed again even when Alloc
  // fails and the result is null.
  access_.Remove(chosen.Access, 0);
  void* item = Alloc(index);
  chosen.Access.LastUse = Now();
  chosen.Access.UseCount += 1;
  chosen.Access.Loaded = chosen.Size > 0 ? 1 : 0;
  access_.Insert(chosen.Access, 0);
  // A lone item may exceed the limit, and the selected one is not released. With a limit of 100,
  // selecting a 50-byte item while a 60-byte one is in memory gives 110, so the older one goes and
  // 50 remain.
  if (Count() > 1 && currentSize_ > Limit) {
    if (dropped) *dropped = true;
    DebugPrint("\nTCacheInterface(%s)::Select: Begin freeing, Cursize=%d\n", Name.c_str(), currentSize_);
    // A released item is filed anew behind the loaded ones, so the walk
    // goes on at the same rank.
    for (int rank = 0; rank < access_.Count() && currentSize_ > Limit;) {
      TCacheAccessInfo element;
      if (!access_.GetAt(rank, element) || !element.Loaded) break;
      const int at = IndexOf(element.Frame);
      // Free also returns true when ReleaseItem keeps the item, so only a Size of 0 proves the
      // release. Otherwise the walk must move to the next rank, or it would not end.
      if (at >= 0 && at != index && items_[static_cast<std::size_t>(at)].Size > 0 && Free(at, false) &&
          items_[static_cast<std::size_t>(at)].Size == 0)
        continue;
      ++rank;
    }
    DebugPrint("TCacheInterface(%s)::Select: End freeing, Cursize=%d\n\n", Name.c_str(), currentSize_);
  }
  lastSelected_ = index;
  return item;
}

void* TCacheInterface::Alloc(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  TCacheInfo& info = items_[static_cast<std::size_t>(index)];
  if (info.Size > 0) {
    DebugPrint("TCacheInterface(%s)::Alloc: Item%d(%d) is cached size=%d, Cursize=%d\n", Name.c_str(), index, 0,
               info.Size, currentSize_);
    return info.Item;
  }
  if (source_) {
    if (!LoadItem(*source_, info.Item, info, true)) return nullptr;
    DebugPrint("TCacheInterface(%s)::Alloc: Loading readonly-item#%d\n", Name.c_str(), index);
  } else if (info.SwapPosition == 0) {
    // Without a source and never saved, the item is made by the subclass. CreateItem and LoadItem
    // must fill in info.Size, which is added to the total below.
    if (!CreateItem(info.Item, info, index)) return nullptr;
    DebugPrint("TCacheInterface(%s)::Alloc: Caching new item#%d size=%d, Cursize=%d\n", Name.c_str(), index,
               info.Size, currentSize_);
  } else {
    if (!swapFile_ || swapFile_->Seek(info.SwapPosition) != info.SwapPosition) return nullptr;
    if (!LoadItem(*swapFile_, info.Item, info, false)) return nullptr;
    DebugPrint("TCacheInterface(%s)::Alloc: Loading changed item#%d at Pos %d\n", Name.c_str(), index,
               info.SwapPosition);
  }
  currentSize_ += info.Size;
  return info.Item;
}

bool TCacheInterface::Free(int index, bool final) {
  if (index < 0 || index >= Count()) return false;
  TCacheInfo& info = items_[static_cast<std::size_t>(index)];
  if (info.Size == 0) return true;
  if (info.Dirty) {
    if (!swapFile_) {
      std::string name;
      MakeTempFileName(name, "tmp");
      auto file = std::make_unique<TFile>();
      if (name.empty() || !file->Open(name, TFile::ReadWrite | TFile::Create | TFile::Truncate)) return false;
      // These four bytes put the first item of a new swap file at position 4, since 0 in
      // SwapPosition means never saved.
      const std::int32_t magic = kSwapMagic;
      if (file->Write(&magic, 4) != 4) return false;
      swapName_ = name;
      swapFile_ = std::move(file);
    }
    // A save goes to the end of the file, and its position has to fit the 32 bits of SwapPosition.
    // On failure the item stays in memory and dirty.
    const std::int64_t end = swapFile_->SeekToEnd();
    if (end < 0 || end > 0xFFFFFFFF) return false;
    DebugPrint("TCacheInterface(%s)::Free: Saving dirty item#%d at Pos%d\n", Name.c_str(), index,
               static_cast<int>(end));
    if (!SaveItem(*swapFile_, info.Item)) return false;
    info.SwapPosition = static_cast<std::uint32_t>(end);
    info.Dirty = 0;
  }
  // The subclass may refuse; the item then keeps its size and its place in the index.
  if (!ReleaseItem(info.Item, index, final)) return true;
  currentSize_ -= info.Size;
  DebugPrint("TCacheInterface(%s)::Free: Item#%d(%d) %d Bytes freed, Cursize=%d\n", Name.c_str(), index, 0, info.Size,
             currentSize_);
  info.Size = 0;
  Refile(info, false);
  return true;
}

void TCacheInterface::Flush() {
  for (int i = 0; i < Count(); ++i) Free(i, true);
  items_.clear();
  access_.Clear();
  lookup_.clear();
  lastSelected_ = -1;
  if (swapFile_) swapFile_->SetLength(0);
}
