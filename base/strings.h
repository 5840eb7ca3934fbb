#pragma once
// String helpers of the base library.

#include <string>
#include <string_view>

// True when the part occurs in the text, both upper-cased first (only the
// letters a to z change).
bool ContainsNoCase(std::string_view text, std::string_view part);
