#pragma once
// TCacheAccessInfo: the element of the frame cache's B-tree index. The
// cache walks it from the front: loaded frames first, the least recently
// used of them first. A frame is named by its index in the cache, never by
// an address.
#include <cstdint>
#include <cstring>

struct TCacheAccessInfo {
  static constexpr int kSize = 17;

  TCacheAccessInfo();  // last use = now
  TCacheAccessInfo(std::int32_t lastUse, double useCount, std::uint32_t frame, std::uint8_t loaded)
      : LastUse(lastUse), UseCount(useCount), Frame(frame), Loaded(loaded) {}

  std::int32_t LastUse;   // tick count of the last selection
  double UseCount = 0;    // number of selections
  std::uint32_t Frame = 0;  // index of the frame in its cache
  std::uint8_t Loaded = 0;  // 1: the frame's picture is in memory

  void Load(const std::uint8_t* p) {
    std::memcpy(&LastUse, p, 4);
    std::memcpy(&UseCount, p + 4, 8);
    std::memcpy(&Frame, p + 12, 4);
    Loaded = p[16];
  }
  void Store(std::uint8_t* p) const {
    std::memcpy(p, &LastUse, 4);
    std::memcpy(p + 4, &UseCount, 8);
    std::memcpy(p + 12, &Frame, 4);
    p[16] = Loaded;
  }
  bool operator==(const TCacheAccessInfo& o) const {
    return LastUse == o.LastUse && UseCount == o.UseCount && Frame == o.Frame && Loaded == o.Loaded;
  }
  bool operator<(const TCacheAccessInfo& o) const {
    if (Loaded != o.Loaded) return Loaded > o.Loaded;
    if (LastUse != o.LastUse) return LastUse < o.LastUse;
    if (UseCount != o.UseCount) return UseCount < o.UseCount;
    return Frame < o.Frame;
  }
};
