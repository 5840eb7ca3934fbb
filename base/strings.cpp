#include "base/strings.h"

namespace {

std::string UpperAsciiCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

bool ContainsNoCase(std::string_view text, std::string_view part) {
  return UpperAsciiCopy(text).find(UpperAsciiCopy(part)) != std::string::npos;
}
