#include "book/object_groups.h"

#include <algorithm>

#include "platform/file.h"

namespace {

// The least a stored group takes: version, empty name, member count.
constexpr std::uint64_t kMinGroupBytes = 4 + 2 + 4;

}  // namespace

bool TGroupInfo::Read(TFieldReader& r) {
  Members.clear();
  r.Int32(Version);
  r.String(Name);
  if (Version >= 2) {
    r.String(Text2);
    r.UInt8(Movable);
    r.UInt8(GroupFlag2);
  }
  if (Version >= 3) r.UInt8(GroupFlag3);
  std::int32_t count = 0;
  if (!r.Int32(count)) return false;
  if (count < 0 || static_cast<std::uint64_t>(count) * 4 > r.Remaining()) return false;
  Members.resize(static_cast<std::size_t>(count));
  for (std::int32_t& id : Members) r.Int32(id);
  return r.Ok();
}

bool TGroupInfo::Write(TFieldWriter& w) {
  Version = kVersion;
  w.Int32(Version);
  w.String(Name);
  w.String(Text2);
  w.UInt8(Movable);
  w.UInt8(GroupFlag2);
  w.UInt8(GroupFlag3);
  w.Int32(static_cast<std::int32_t>(Members.size()));
  for (std::int32_t id : Members) w.Int32(id);
  return w.Ok();
}

bool TGroupInfoManager::Read(TFieldReader& r) {
  Groups.clear();
  r.Int32(Version);
  std::int32_t count = 0;
  if (!r.Int32(count)) return false;
  if (count < 0 || static_cast<std::uint64_t>(count) * kMinGroupBytes > r.Remaining()) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    TGroupInfo group;
    if (!group.Read(r)) return false;
    Groups.push_back(std::move(group));
  }
  return r.Ok();
}

bool TGroupInfoManager::Write(TFieldWriter& w) {
  Version = kVersion;
  w.Int32(Version);
  w.Int32(static_cast<std::int32_t>(Groups.size()));
  for (TGroupInfo& group : Groups) group.Write(w);
  return w.Ok();
}

bool TGroupInfoManager::Read(TFile& file) {
  TFieldReader reader(file);
  return Read(reader);
}

bool TGroupInfoManager::Write(TFile& file) {
  TFieldWriter writer(file);
  return Write(writer);
}

void TGroupInfoManager::RemoveMissingMembers(const std::vector<std::int32_t>& ids) {
  for (TGroupInfo& group : Groups) PruneMissingIds(group, ids);
}

void PruneMissingIds(TGroupInfo& group, const std::vector<std::int32_t>& ids) {
  std::erase_if(group.Members,
                [&](std::int32_t id) { return std::find(ids.begin(), ids.end(), id) == ids.end(); });
}
