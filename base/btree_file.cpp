#include "base/btree_file.h"

#include <cstring>
#include <vector>

namespace {

void PutInt32(std::uint8_t* p, std::int32_t v) { std::memcpy(p, &v, 4); }
std::int32_t GetInt32(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

BT_FBASE::BT_FBASE(std::int32_t nodeSize, std::int32_t cacheLimit, std::int16_t growBy, bool writeThrough)
    : nodeSize_(static_cast<std::int16_t>(nodeSize)),
      cacheLimit_(cacheLimit < 0 ? 0 : cacheLimit),
      growBy_(growBy < 1 ? 1 : growBy),
      writeThrough_(writeThrough) {}

BT_FBASE::~BT_FBASE() {
  Close();
  for (auto& [data, e] : entries_) delete e;
}

bool BT_FBASE::Open(const std::string& fileName, int mode) {
  Close();
  firstFree_ = root_ = count_ = 0;
  headerChanged_ = false;
  bool created = false;
  switch (mode) {
    case kOpenExisting: file_ = std::fopen(fileName.c_str(), "r+b"); break;
    case kOpenOrCreate:
      file_ = std::fopen(fileName.c_str(), "r+b");
      if (!file_) {
        file_ = std::fopen(fileName.c_str(), "w+b");
        created = true;
      }
      break;
    case kCreate:
      file_ = std::fopen(fileName.c_str(), "w+b");
      created = true;
      break;
    case kReadOnly: file_ = std::fopen(fileName.c_str(), "rb"); break;
    default: return false;
  }
  if (!file_) return false;
  bool ok;
  if (created) {
    ok = WriteHeader();
  } else {
    std::uint8_t header[kHeaderSize];
    std::int16_t size = 0;
    ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fread(header, 1, kHeaderSize, file_) == kHeaderSize;
    if (ok) {
      std::memcpy(&size, header, 2);
      firstFree_ = GetInt32(header + 2);
      root_ = GetInt32(header + 6);
      count_ = GetInt32(header + 10);
      ok = size == nodeSize_;
    }
  }
  if (!ok) {
    std::fclose(file_);
    file_ = nullptr;
    firstFree_ = root_ = count_ = 0;
    return false;
  }
  fileName_ = fileName;
  return true;
}

bool BT_FBASE::Close() {
  if (!file_) return true;
  const bool flushed = Flush();
  const bool trimmed = Trim(-1);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  fileName_.clear();
  return flushed && trimmed && closed;
}

void BT_FBASE::GetRoot(std::uint32_t& root, std::int32_t& count) const {
  root = static_cast<std::uint32_t>(root_);
  count = count_;
}

bool BT_FBASE::SetRoot(std::uint32_t root, std::int32_t count) {
  if (static_cast<std::int32_t>(root) == root_ && count == count_) return true;
  root_ = static_cast<std::int32_t>(root);
  count_ = count;
  headerChanged_ = true;
  return writeThrough_ ? WriteHeader() : true;
}

bool BT_FBASE::WriteHeader() {
  if (!file_) return false;
  std::uint8_t header[kHeaderSize];
  std::memcpy(header, &nodeSize_, 2);
  PutInt32(header + 2, firstFree_);
  PutInt32(header + 6, root_);
  PutInt32(header + 10, count_);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, kHeaderSize, file_) != kHeaderSize) return false;
  if (writeThrough_ && std::fflush(file_) != 0) return false;
  headerChanged_ = false;
  return true;
}

bool BT_FBASE::ReadBlock(std::int32_t block, std::uint8_t* data) {
  const long at = kHeaderSize + static_cast<long>(block - 1) * nodeSize_;
  return file_ && std::fseek(file_, at, SEEK_SET) == 0 &&
         std::fread(data, 1, static_cast<std::size_t>(nodeSize_), file_) == static_cast<std::size_t>(nodeSize_);
}

bool BT_FBASE::WriteBlock(std::int32_t block, const std::uint8_t* data) {
  const long at = kHeaderSize + static_cast<long>(block - 1) * nodeSize_;
  if (!file_ || std::fseek(file_, at, SEEK_SET) != 0 ||
      std::fwrite(data, 1, static_cast<std::size_t>(nodeSize_), file_) != static_cast<std::size_t>(nodeSize_))
    return false;
  return !writeThrough_ || std::fflush(file_) == 0;
}

bool BT_FBASE::WriteBack(Entry* e) {
  if (!e->Changed) return true;
  if (e->Block <= 0 || !WriteBlock(e->Block, e->Data.get())) return false;
  e->Changed = false;
  return true;
}

void BT_FBASE::Unhash(Entry* e) {
  auto it = hashed_.find(e->Block);
  if (it != hashed_.end() && it->second == e) hashed_.erase(it);
}

BT_FBASE::Entry* BT_FBASE::EntryOf(const std::uint8_t* data) const {
  auto it = entries_.find(data);
  return it == entries_.end() ? nullptr : it->second;
}

void BT_FBASE::FreeEntry(Entry* e) {
  if (e->InRing) ring_.erase(e->RingPos);
  Unhash(e);
  cacheBytes_ -= nodeSize_;
  e->Check = 0;
  entries_.erase(e->Data.get());
  delete e;
}

BT_FBASE::Entry* BT_FBASE::TakeEntry() {
  const bool reuse = cacheBytes_ + nodeSize_ + kEntryHeader > cacheLimit_ && !ring_.empty();
  if (reuse) {
    Entry* e = ring_.front();
    if (!WriteBack(e)) return nullptr;
    ring_.pop_front();
    e->InRing = false;
    Unhash(e);
    e->Block = 0;
    std::memset(e->Data.get(), 0, static_cast<std::size_t>(nodeSize_));
    return e;
  }
  auto* e = new Entry;
  e->Data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(nodeSize_));
  entries_[e->Data.get()] = e;
  cacheBytes_ += nodeSize_;
  return e;
}

bool BT_FBASE::ReleaseEntry(Entry* e) {
  const bool over = cacheBytes_ >= cacheLimit_;
  bool ok = true;
  if (e->Changed && (over || writeThrough_)) ok = WriteBack(e);
  if (over && ok) {
    FreeEntry(e);
    return true;
  }
  e->InRing = true;
  e->RingPos = e->Block <= 0 ? ring_.insert(ring_.begin(), e) : ring_.insert(ring_.end(), e);
  return ok;
}

std::uint8_t* BT_FBASE::NewNode(std::uint32_t& block) {
  block = 0;
  if (!file_) return nullptr;
  Entry* e = TakeEntry();
  if (!e) return nullptr;
  std::uint8_t* data = e->Data.get();
  std::int32_t taken = 0;
  if (firstFree_ != 0) {
    if (ReadBlock(firstFree_, data)) {
      taken = firstFree_;
      firstFree_ = GetInt32(data);
      headerChanged_ = true;
      PutInt32(data, 0);
    }
  } else {
    bool ok = std::fseek(file_, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file_) : -1;
    const std::int32_t n = size < kHeaderSize ? 0 : static_cast<std::int32_t>((size - kHeaderSize) / nodeSize_);
    ok = ok && size >= 0;
    std::memset(data, 0, static_cast<std::size_t>(nodeSize_));
    std::vector<std::uint8_t> free(static_cast<std::size_t>(nodeSize_), 0);
    for (std::int32_t k = 1; ok && k < growBy_; ++k) {
      PutInt32(free.data(), firstFree_);
      ok = WriteBlock(n + k, free.data());
      if (ok) {
        firstFree_ = n + k;
        headerChanged_ = true;
      }
    }
    if (ok && WriteBlock(n + growBy_, data)) taken = n + growBy_;
  }
  if (headerChanged_ && writeThrough_) WriteHeader();
  if (taken == 0) {
    FreeEntry(e);
    return nullptr;
  }
  e->Block = taken;
  e->Changed = false;
  Hash(e);
  block = static_cast<std::uint32_t>(taken);
  return data;
}

bool BT_FBASE::DeleteNode(std::uint8_t* data) {
  Entry* e = EntryOf(data);
  if (!e || e->InRing || e->Block <= 0) return false;
  e->Changed = false;
  std::memset(data, 0, static_cast<std::size_t>(nodeSize_));
  PutInt32(data, firstFree_);
  const bool written = WriteBlock(e->Block, data);
  if (written) {
    firstFree_ = e->Block;
    headerChanged_ = true;
  }
  const bool header = !written || !writeThrough_ || WriteHeader();
  Unhash(e);
  e->Block = 0;
  std::memset(data, 0, static_cast<std::size_t>(nodeSize_));
  ReleaseEntry(e);
  return written && header;
}

std::uint8_t* BT_FBASE::LockNode(std::uint32_t block) {
  const auto number = static_cast<std::int32_t>(block);
  if (number <= 0 || !file_) return nullptr;
  auto it = hashed_.find(number);
  if (it != hashed_.end()) {
    Entry* e = it->second;
    if (!e->InRing) return nullptr;  // already locked
    ring_.erase(e->RingPos);
    e->InRing = false;
    return e->Data.get();
  }
  Entry* e = TakeEntry();
  if (!e) return nullptr;
  if (!ReadBlock(number, e->Data.get())) {
    FreeEntry(e);
    return nullptr;
  }
  e->Block = number;
  e->Changed = false;
  Hash(e);
  return e->Data.get();
}

bool BT_FBASE::UnlockNode(std::uint8_t* data, bool changed) {
  Entry* e = EntryOf(data);
  if (!e || e->InRing) return false;
  if (changed) e->Changed = true;
  return ReleaseEntry(e);
}

std::int32_t BT_FBASE::GetBlockNumber(const std::uint8_t* data) const {
  const Entry* e = EntryOf(data);
  return e ? e->Block : 0;
}

void BT_FBASE::MarkChanged(std::uint8_t* data) {
  if (Entry* e = EntryOf(data)) e->Changed = true;
}

bool BT_FBASE::IsValidEntry(const std::uint8_t* data) const {
  const Entry* e = EntryOf(data);
  return e && e->Check == kCheckWord;
}

bool BT_FBASE::Flush() {
  bool ok = true;
  if (headerChanged_) ok = WriteHeader();
  for (auto& [data, e] : entries_)
    if (e->Changed && !WriteBack(e)) ok = false;
  if (file_) std::fflush(file_);
  return ok && !headerChanged_;
}

bool BT_FBASE::Trim(std::int32_t limit) {
  bool ok = true;
  if (limit == -1) {
    for (auto& [data, e] : entries_)
      if (!e->InRing) {
        e->InRing = true;
        e->RingPos = ring_.insert(ring_.begin(), e);
      }
  } else if (ring_.empty() || cacheBytes_ < limit) {
    return true;
  }
  while (!ring_.empty()) {
    Entry* e = ring_.front();
    if (!WriteBack(e)) {
      if (limit >= 0) return false;  // stays at the head
      ok = false;
    }
    FreeEntry(e);
    if (limit >= 0 && cacheBytes_ < limit) break;
  }
  return ok;
}

bool BT_FBASE::SetCacheLimit(std::int32_t bytes) {
  if (bytes < 0) bytes = 0;
  if (!Trim(bytes)) return false;
  cacheLimit_ = bytes;
  return true;
}

bool BT_FBASE::TrimTo(std::int32_t bytes) { return Trim(bytes < 0 ? 0 : bytes); }

bool BT_FBASE::ReleaseAll() {
  if (headerChanged_) WriteHeader();
  bool none = true;
  for (auto& [data, e] : entries_)
    if (!e->InRing) {
      none = false;
      e->InRing = true;
      e->RingPos = ring_.insert(ring_.end(), e);
    }
  return none;
}
