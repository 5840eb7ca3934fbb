#pragma once
// Object groups of a page: named lists of object ids, stored in the page
// record's group section. The presentation keeps them with the page; the
// editor's selection works with them.

#include <cstdint>
#include <string>
#include <vector>

#include "base/field_io.h"

class TFile;

class TGroupInfo {
 public:
  static constexpr std::int32_t kVersion = 3;

  // Members is emptied first; fields the stored version lacks keep their
  // values. False for a damaged record (a member count that is negative or
  // larger than the bytes left can hold, or a short read).
  bool Read(TFieldReader& reader);
  // Always the newest version.
  bool Write(TFieldWriter& writer);

  friend bool operator==(const TGroupInfo&, const TGroupInfo&) = default;
  // Whether the id is a member (linear scan), and where.
  bool ContainsId(std::int32_t id, int* index = nullptr) const;

  std::vector<std::int32_t> Members;
  std::int32_t Version = kVersion;
  std::string Name;
  std::string Text2;            // from version 2
  std::uint8_t Movable = 1;     // from version 2; 0 keeps the editor from moving the members
  std::uint8_t GroupFlag2 = 0;  // from version 2
  std::uint8_t GroupFlag3 = 0;  // from version 3
  std::int32_t GroupTag = -1;   // not stored
};

// The page's groups.
class TGroupInfoManager {
 public:
  static constexpr std::int32_t kVersion = 1;

  // The list is emptied first. False for a damaged section.
  bool Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer);
  bool Read(TFile& file);
  bool Write(TFile& file);
  // Drops from every group the members the ids do not contain; the groups stay.
  void RemoveMissingMembers(const std::vector<std::int32_t>& ids);

  std::vector<TGroupInfo> Groups;
  std::int32_t Version = kVersion;
};

// Removes from the group every member the ids do not contain, keeping the
// order of the others.
void PruneMissingIds(TGroupInfo& group, const std::vector<std::int32_t>& ids);
