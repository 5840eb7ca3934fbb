#pragma once
// The table of action kinds: their display names, whether the editors offer
// them, and the page-object types each kind may target. The action record
// itself and its stored form live with the book's records
// (book/action_records.h), which every owner of action lists reaches.

#include <cstdint>
#include <string>
#include <vector>

constexpr int kFirstActionNameString = 14552;
constexpr int kActionKindCount = 103;  // kinds 0 to 102, besides -333

// The display name of a kind (string 14552 + kind); empty for kind -333
// and for unknown kinds.
std::string ActionKindName(int kind);
bool IsKnownActionKind(int kind);
// Whether the editors offer the kind.
bool IsActionKindListed(int kind);

// Count given for the kinds that may target any object.
constexpr std::int32_t kAnyObjectType = 2147483647;
// False for a kind that takes no target (and for unknown kinds). Otherwise
// true with the page-object types the kind may target, or with count
// kAnyObjectType and no list for the kinds that may target any object.
bool TargetTypesOfKind(int kind, std::int32_t& count, std::vector<std::int16_t>& types);
