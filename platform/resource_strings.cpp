#include "platform/resource_strings.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/text_codec.h"

extern const char kStringTableTsv[];
extern const std::size_t kStringTableTsvSize;

namespace platform {
namespace {

const std::unordered_map<int, std::string>& Table() {
  static const auto table = [] {
    std::unordered_map<int, std::string> t;
    std::string_view all(kStringTableTsv, kStringTableTsvSize);
    while (!all.empty()) {
      std::size_t end = all.find('\n');
      std::string_view line = all.substr(0, end);
      all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) continue;
      int id = 0;
      auto [ptr, ec] = std::from_chars(line.data(), line.data() + tab, id);
      if (ec != std::errc() || ptr != line.data() + tab) continue;
      t.emplace(id, Utf8ToCp1252(UnescapeControls(line.substr(tab + 1))));
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string LoadResString(int id) {
  const auto& t = Table();
  auto it = t.find(id);
  return it == t.end() ? std::string() : it->second;
}

bool HasResString(int id) { return Table().count(id) != 0; }

}  // namespace platform

int LoadString(HINSTANCE, UINT id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const std::string text = platform::LoadResString(static_cast<int>(id));
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}
