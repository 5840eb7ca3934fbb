#include "platform/system_language.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

struct Language {
  const char* code;
  WORD primary;
};

constexpr Language kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D},
    {"tr", 0x1F}, {"sl", 0x24},
};

struct Region {
  WORD primary;
  const char* country;
  WORD sub;
};

// Sub-languages that differ from the first one of their language.
constexpr Region kRegions[] = {
    {0x07, "CH", 2}, {0x07, "AT", 3}, {0x07, "LU", 4}, {0x07, "LI", 5},
    {0x09, "GB", 2}, {0x09, "AU", 3}, {0x09, "CA", 4}, {0x09, "NZ", 5}, {0x09, "IE", 6},
    {0x0C, "BE", 2}, {0x0C, "CA", 3}, {0x0C, "CH", 4}, {0x0C, "LU", 5},
    {0x10, "CH", 2}, {0x13, "BE", 2}, {0x16, "BR", 1}, {0x16, "PT", 2},
};

}  // namespace

LANGID LangIdFromLocaleName(std::string_view name) {
  const LANGID fallback = MAKELANGID(LANG_ENGLISH, 1);
  const std::size_t sep = name.find_first_of("_.@");
  const std::string_view language = name.substr(0, sep);
  std::string_view country;
  if (sep != std::string_view::npos && name[sep] == '_') {
    country = name.substr(sep + 1);
    country = country.substr(0, country.find_first_of(".@"));
  }
  for (const auto& l : kLanguages) {
    if (language != l.code) continue;
    WORD sub = 1;
    for (const auto& r : kRegions)
      if (r.primary == l.primary && country == r.country) sub = r.sub;
    return MAKELANGID(l.primary, sub);
  }
  return fallback;
}

}  // namespace platform

LANGID GetSystemDefaultLangID() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return platform::LangIdFromLocaleName(v);
  return platform::LangIdFromLocaleName("");
}
