#pragma once
// The system's default language as a Windows language id, taken from the
// locale of the environment (LC_ALL, LC_MESSAGES, LANG), read at each call.

#include <string_view>

#include "platform/win_types.h"

using LANGID = WORD;

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_GERMAN = 0x07;
constexpr WORD LANG_ENGLISH = 0x09;

constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID id) { return id & 0x3FF; }
constexpr WORD SUBLANGID(LANGID id) { return id >> 10; }

LANGID GetSystemDefaultLangID();

namespace platform {

// The id of a POSIX locale name such as "de_CH.UTF-8"; English (United
// States) for "C", "POSIX", an empty name and languages the table lacks.
LANGID LangIdFromLocaleName(std::string_view name);

}  // namespace platform
