// Object groups of a page: the three stored versions, written back as the
// newest, damaged counts, and pruning to the page's objects.
#include "book/object_groups.h"

#include <string>
#include <gtest/gtest.h>

#include "base/mem_stream.h"
#include "tests/support/record_io.h"

namespace {

using testsupport::Contents;
using testsupport::Le32;
using testsupport::Load;
using testsupport::Str;

std::string Members(std::initializer_list<std::int32_t> ids) {
  std::string s = Le32(static_cast<std::uint32_t>(ids.size()));
  for (std::int32_t id : ids) s += Le32(static_cast<std::uint32_t>(id));
  return s;
}

struct StoredGroup {
  int version;
  std::string bytes;
  const char* text2;
  std::uint8_t movable, flag2, flag3;
};

TEST(ObjectGroups, ReadsEveryVersionAndWritesVersion3) {
  const StoredGroup cases[] = {
      {1, Le32(1) + Str("Gruppe") + Members({4, 7}), "", 1, 0, 0},
      {2, Le32(2) + Str("Gruppe") + Str("zwei") + std::string("\x00\x05", 2) + Members({4, 7}), "zwei", 0, 5, 0},
      {3, Le32(3) + Str("Gruppe") + Str("drei") + "\x01\x02\x09" + Members({4, 7}), "drei", 1, 2, 9},
  };
  for (const StoredGroup& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string section = Le32(1) + Le32(1) + c.bytes;
    TMemStream in;
    TFieldReader reader(Load(in, section));
    TGroupInfoManager groups;
    ASSERT_TRUE(groups.Read(reader));
    EXPECT_EQ(reader.Remaining(), 0u);
    ASSERT_EQ(groups.Groups.size(), 1u);
    const TGroupInfo& g = groups.Groups[0];
    EXPECT_EQ(g.Version, c.version);
    EXPECT_EQ(g.Name, "Gruppe");
    EXPECT_EQ(g.Text2, c.text2);
    EXPECT_EQ(g.Movable, c.movable);
    EXPECT_EQ(g.GroupFlag2, c.flag2);
    EXPECT_EQ(g.GroupFlag3, c.flag3);
    EXPECT_EQ(g.Members, (std::vector<std::int32_t>{4, 7}));

    TMemStream out;
    out.Open();
    TFieldWriter writer(out);
    ASSERT_TRUE(groups.Write(writer));
    const std::string flags{static_cast<char>(c.movable), static_cast<char>(c.flag2), static_cast<char>(c.flag3)};
    EXPECT_EQ(Contents(out), Le32(1) + Le32(1) + Le32(3) + Str("Gruppe") + Str(c.text2) + flags + Members({4, 7}));
  }
}

TEST(ObjectGroups, ReadingEmptiesTheListsFirst) {
  TGroupInfoManager groups;
  groups.Groups.resize(3);
  groups.Groups[0].Members = {1, 2, 3};
  const std::string section = Le32(1) + Le32(1) + Le32(3) + Str("") + Str("") + std::string(3, '\0') + Members({9});
  TMemStream in;
  TFieldReader reader(Load(in, section));
  ASSERT_TRUE(groups.Read(reader));
  ASSERT_EQ(groups.Groups.size(), 1u);
  EXPECT_EQ(groups.Groups[0].Members, (std::vector<std::int32_t>{9}));
  EXPECT_EQ(groups.Groups[0].GroupTag, -1);
}

TEST(ObjectGroups, DamagedCountsFailWithoutHugeLists) {
  const std::string group = Le32(1) + Str("g");
  const std::string cases[] = {
      Le32(1) + Le32(0xFFFFFFFF),                  // negative group count
      Le32(1) + Le32(0x10000000),                  // more groups than bytes
      Le32(1) + Le32(1) + group + Le32(0x80000000),  // negative member count
      Le32(1) + Le32(1) + group + Le32(1000) + Le32(1),  // members past the end
      Le32(1) + Le32(2) + group + Members({1}),    // second group missing
  };
  for (const std::string& bytes : cases) {
    TMemStream in;
    TFieldReader reader(Load(in, bytes));
    TGroupInfoManager groups;
    EXPECT_FALSE(groups.Read(reader));
    for (const TGroupInfo& g : groups.Groups) EXPECT_LE(g.Members.size(), 1u);
  }
}

TEST(ObjectGroups, PruneMissingIds) {
  TGroupInfo group;
  group.Members = {5, 3, 8, 3, 1};
  PruneMissingIds(group, {1, 3, 5, 8});
  EXPECT_EQ(group.Members, (std::vector<std::int32_t>{5, 3, 8, 3, 1}));
  PruneMissingIds(group, {8, 3});
  EXPECT_EQ(group.Members, (std::vector<std::int32_t>{3, 8, 3}));
  PruneMissingIds(group, {});
  EXPECT_TRUE(group.Members.empty());

  // Over a page's groups: the groups stay, emptied or not.
  TGroupInfoManager groups;
  groups.Groups.resize(2);
  groups.Groups[0].Members = {4, 9};
  groups.Groups[1].Members = {7};
  groups.RemoveMissingMembers({9});
  ASSERT_EQ(groups.Groups.size(), 2u);
  EXPECT_EQ(groups.Groups[0].Members, (std::vector<std::int32_t>{9}));
  EXPECT_TRUE(groups.Groups[1].Members.empty());
}

}  // namespace
