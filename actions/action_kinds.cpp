#include "actions/action_kinds.h"

#include "platform/resource_strings.h"

namespace {

enum TTargets { kNoTarget, kAnyTarget, kListedTargets };

struct TKindInfo {
  int Kind;
  TTargets Targets;
  bool Listed;
  int TypeCount;
  std::int16_t Types[7];
};

// Kinds whose target is optional list their types too; they also work
// without a target.
const TKindInfo kKinds[] = {
    {0, kListedTargets, true, 7, {2, 3, 4, 5, 10, 17, 21}},
    {1, kListedTargets, true, 7, {2, 3, 4, 5, 10, 17, 21}},
    {2, kListedTargets, true, 7, {2, 3, 4, 5, 10, 17, 21}},
    {3, kListedTargets, true, 7, {2, 3, 4, 5, 10, 17, 21}},
    {4, kListedTargets, true, 7, {2, 3, 4, 5, 10, 17, 21}},
    {5, kListedTargets, true, 7, {2, 3, 4, 5, 10, 17, 21}},
    {6, kListedTargets, true, 7, {2, 3, 4, 5, 10, 17, 21}},
    {7, kListedTargets, false, 7, {2, 3, 4, 5, 10, 17, 21}},
    {8, kNoTarget, true, 0, {}},
    {9, kNoTarget, true, 0, {}},
    {10, kNoTarget, true, 0, {}},
    {11, kNoTarget, true, 0, {}},
    {12, kNoTarget, true, 0, {}},
    {13, kNoTarget, true, 0, {}},
    {14, kNoTarget, true, 0, {}},
    {15, kNoTarget, true, 0, {}},
    {16, kNoTarget, true, 0, {}},
    {17, kAnyTarget, true, 0, {}},
    {18, kAnyTarget, true, 0, {}},
    {19, kNoTarget, false, 0, {}},
    {20, kNoTarget, false, 0, {}},
    {21, kNoTarget, true, 0, {}},
    {22, kNoTarget, true, 0, {}},
    {23, kListedTargets, true, 2, {8, 15}},
    {24, kListedTargets, true, 1, {22}},
    {25, kListedTargets, true, 2, {1, 16}},
    {26, kNoTarget, true, 0, {}},
    {27, kListedTargets, true, 2, {1, 16}},
    {28, kNoTarget, true, 0, {}},
    {29, kNoTarget, true, 0, {}},
    {30, kNoTarget, true, 0, {}},
    {31, kListedTargets, true, 2, {1, 16}},
    {32, kNoTarget, true, 0, {}},
    {33, kListedTargets, true, 1, {13}},
    {34, kNoTarget, true, 0, {}},
    {35, kNoTarget, true, 0, {}},
    {36, kNoTarget, true, 0, {}},
    {37, kNoTarget, true, 0, {}},
    {38, kNoTarget, true, 0, {}},
    {39, kNoTarget, true, 0, {}},
    {40, kNoTarget, true, 0, {}},
    {41, kNoTarget, true, 0, {}},
    {42, kNoTarget, true, 0, {}},
    {43, kNoTarget, true, 0, {}},
    {44, kNoTarget, true, 0, {}},
    {45, kNoTarget, true, 0, {}},
    {46, kNoTarget, true, 0, {}},
    {47, kListedTargets, true, 1, {16}},
    {48, kListedTargets, true, 1, {16}},
    {49, kListedTargets, true, 1, {16}},
    {50, kListedTargets, true, 1, {16}},
    {51, kListedTargets, true, 1, {16}},
    {52, kListedTargets, true, 1, {16}},
    {53, kListedTargets, true, 2, {1, 16}},
    {54, kListedTargets, true, 2, {8, 15}},
    {55, kListedTargets, true, 2, {8, 15}},
    {56, kNoTarget, false, 0, {}},
    {57, kListedTargets, true, 1, {16}},
    {58, kListedTargets, true, 1, {16}},
    {59, kListedTargets, true, 1, {18}},
    {60, kListedTargets, true, 1, {18}},
    {61, kListedTargets, true, 1, {18}},
    {62, kListedTargets, true, 1, {18}},
    {63, kListedTargets, true, 1, {18}},
    {64, kListedTargets, true, 1, {18}},
    {65, kListedTargets, true, 1, {18}},
    {66, kListedTargets, true, 1, {18}},
    {67, kListedTargets, true, 1, {18}},
    {68, kListedTargets, true, 1, {18}},
    {69, kListedTargets, true, 1, {18}},
    {70, kListedTargets, true, 1, {18}},
    {71, kListedTargets, false, 7, {2, 3, 4, 5, 10, 17, 21}},
    {72, kListedTargets, true, 3, {8, 15, 0}},
    {73, kNoTarget, true, 0, {}},
    {74, kNoTarget, true, 0, {}},
    {75, kListedTargets, true, 1, {16}},
    {76, kListedTargets, true, 2, {8, 15}},
    {77, kNoTarget, false, 0, {}},
    {78, kNoTarget, true, 0, {}},
    {79, kNoTarget, true, 0, {}},
    {80, kNoTarget, true, 0, {}},
    {81, kNoTarget, true, 0, {}},
    {82, kNoTarget, true, 0, {}},
    {83, kListedTargets, true, 1, {22}},
    {84, kListedTargets, true, 1, {22}},
    {85, kNoTarget, true, 0, {}},
    {86, kNoTarget, true, 0, {}},
    {87, kNoTarget, false, 0, {}},
    {88, kNoTarget, false, 0, {}},
    {89, kListedTargets, true, 1, {22}},
    {90, kListedTargets, true, 1, {22}},
    {91, kNoTarget, true, 0, {}},
    {92, kListedTargets, true, 1, {22}},
    {93, kAnyTarget, true, 0, {}},
    {94, kNoTarget, true, 0, {}},
    {95, kListedTargets, true, 1, {22}},
    {96, kListedTargets, true, 1, {22}},
    {97, kNoTarget, true, 0, {}},
    {98, kNoTarget, true, 0, {}},
    {99, kNoTarget, true, 0, {}},
    {100, kListedTargets, true, 1, {22}},
    {101, kNoTarget, true, 0, {}},
    {102, kNoTarget, true, 0, {}},
    {-333, kNoTarget, false, 0, {}},
};

const TKindInfo* FindKind(int kind) {
  for (const TKindInfo& info : kKinds)
    if (info.Kind == kind) return &info;
  return nullptr;
}

}  // namespace

bool IsKnownActionKind(int kind) { return FindKind(kind) != nullptr; }

std::string ActionKindName(int kind) {
  if (kind < 0 || kind >= kActionKindCount) return std::string();
  return platform::LoadResString(kFirstActionNameString + kind);
}

bool IsActionKindListed(int kind) {
  const TKindInfo* info = FindKind(kind);
  return info && info->Listed;
}

bool TargetTypesOfKind(int kind, std::int32_t& count, std::vector<std::int16_t>& types) {
  types.clear();
  count = 0;
  const TKindInfo* info = FindKind(kind);
  if (!info || info->Targets == kNoTarget) return false;
  if (info->Targets == kAnyTarget) {
    count = kAnyObjectType;
    return true;
  }
  types.assign(info->Types, info->Types + info->TypeCount);
  count = static_cast<std::int32_t>(types.size());
  return true;
}
