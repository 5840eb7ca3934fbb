#pragma once
// Comparing texts in the user's language order, as lstrcmp does: signs
// before digits before letters, accents after the plain letter, a small
// letter before its capital. Backed by Qt's collator; the C locale sorts
// as English.

#include <string_view>

// < 0, 0 or > 0. A null text sorts first.
int lstrcmp(const char* a, const char* b);
int lstrcmpi(const char* a, const char* b);

namespace platform {

// Windows-1252 texts.
int CompareInUserOrder(std::string_view a, std::string_view b, bool caseSensitive = true);

}  // namespace platform
