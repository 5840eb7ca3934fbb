// The table of action kinds: names from the string table, editor listing,
// target object types.
#include "actions/action_kinds.h"

#include <gtest/gtest.h>

TEST(ActionKinds, NamesComeFromTheStringTable) {
  EXPECT_EQ(ActionKindName(0), "[Steuerung] Start");
  EXPECT_EQ(ActionKindName(46), "[Datei] \xD6" "ffnen/Drucken (registrierte Dateien ausf\xFC" "hren, drucken)");
  EXPECT_EQ(ActionKindName(102), "[Seite] Vorw\xE4" "rts (Verlauf)");
  EXPECT_EQ(ActionKindName(-333), "");
  EXPECT_EQ(ActionKindName(103), "");
  for (int kind = 0; kind < kActionKindCount; ++kind) {
    EXPECT_TRUE(IsKnownActionKind(kind));
    EXPECT_FALSE(ActionKindName(kind).empty()) << kind;
  }
  EXPECT_TRUE(IsKnownActionKind(-333));
  EXPECT_FALSE(IsKnownActionKind(-1));
}

TEST(ActionKinds, ListedInTheEditors) {
  EXPECT_TRUE(IsActionKindListed(0));
  EXPECT_FALSE(IsActionKindListed(7));
  EXPECT_FALSE(IsActionKindListed(56));
  EXPECT_TRUE(IsActionKindListed(102));
  EXPECT_FALSE(IsActionKindListed(-333));
}

TEST(ActionKinds, TargetTypes) {
  struct Case {
    int kind;
    bool targets;
    std::int32_t count;
    std::vector<std::int16_t> types;
  } cases[] = {
      {0, true, 7, {2, 3, 4, 5, 10, 17, 21}},
      {17, true, kAnyObjectType, {}},
      {93, true, kAnyObjectType, {}},
      {8, false, 0, {}},
      {24, true, 1, {22}},  // a target is optional there
      {72, true, 3, {8, 15, 0}},
      {-333, false, 0, {}},
      {500, false, 0, {}},
  };
  for (const Case& c : cases) {
    std::int32_t count = -1;
    std::vector<std::int16_t> types{99};
    EXPECT_EQ(TargetTypesOfKind(c.kind, count, types), c.targets) << c.kind;
    EXPECT_EQ(count, c.count) << c.kind;
    EXPECT_EQ(types, c.types) << c.kind;
  }
}
