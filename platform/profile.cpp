#include "platform/profile.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// One line of a profile file, with its terminator, so that writing back
// keeps every byte that is not changed.
struct Line {
  std::string text;
  std::string eol;

  bool IsSection() const { return !Trim(text).empty() && Trim(text).front() == '['; }
  std::string_view SectionName() const {
    std::string_view t = Trim(text);
    t.remove_prefix(1);
    if (auto close = t.find(']'); close != std::string_view::npos) t = t.substr(0, close);
    return Trim(t);
  }
  bool IsComment() const { return !Trim(text).empty() && Trim(text).front() == ';'; }
  bool HasKey() const { return !IsSection() && !IsComment() && text.find('=') != std::string::npos; }
  std::string_view Key() const { return Trim(std::string_view(text).substr(0, text.find('='))); }
  std::string_view Value() const {
    std::string_view v = Trim(std::string_view(text).substr(text.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      v.remove_prefix(1);
      v.remove_suffix(1);
    }
    return v;
  }
};

struct Profile {
  std::vector<Line> lines;
  bool exists = false;

  // [first, end) of the first section of that name: the header's index and
  // the index of the next header.
  std::optional<std::pair<std::size_t, std::size_t>> FindSection(std::string_view name) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].IsSection() && EqualNoCase(lines[i].SectionName(), Trim(name))) {
        std::size_t end = i + 1;
        while (end < lines.size() && !lines[end].IsSection()) ++end;
        return std::pair{i, end};
      }
    }
    return std::nullopt;
  }
  std::optional<std::size_t> FindKey(std::string_view section, std::string_view key) const {
    auto range = FindSection(section);
    if (!range) return std::nullopt;
    for (std::size_t i = range->first + 1; i < range->second; ++i)
      if (lines[i].HasKey() && EqualNoCase(lines[i].Key(), Trim(key))) return i;
    return std::nullopt;
  }
};

std::string ResolveFile(std::string_view file) {
  std::string win(file);
  if (win.find('\\') == std::string::npos && win.find('/') == std::string::npos &&
      win.find(':') == std::string::npos)
    win = WindowsFolder() + "\\" + win;
  return ToLinuxPath(win);
}

Profile Load(std::string_view file) {
  Profile p;
  const std::string path = ResolveFile(file);
  std::ifstream in(path, std::ios::binary);
  if (!in) return p;
  p.exists = true;
  std::ostringstream all;
  all << in.rdbuf();
  const std::string data = all.str();
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string::npos) {
      p.lines.push_back({data.substr(pos), ""});
      break;
    }
    std::size_t next = end + 1;
    if (data[end] == '\r' && next < data.size() && data[next] == '\n') ++next;
    p.lines.push_back({data.substr(pos, end - pos), data.substr(end, next - end)});
    pos = next;
  }
  return p;
}

bool Save(std::string_view file, const Profile& p) {
  const fs::path path = ResolveFile(file);
  std::string data;
  for (const auto& l : p.lines) data += l.text + l.eol;
  // Written beside the file and moved over it, so a failed write loses nothing.
  const fs::path tmp = path.string() + ".zavtmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

std::string Cut(std::string_view s, std::size_t bufferSize) {
  if (bufferSize == 0) return std::string(s);
  return std::string(s.substr(0, std::min(s.size(), bufferSize - 1)));
}

// Copies a zero-separated list in the Win32 form.
DWORD CopyList(const std::vector<std::string>& items, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  DWORD used = 0;
  for (const auto& item : items) {
    if (used + item.size() + 1 > size - 1) {
      // Does not fit: cut, and end with two zeros as Windows does.
      const DWORD room = size - 2 - used;
      std::memcpy(buffer + used, item.data(), std::min<DWORD>(room, item.size()));
      buffer[size - 2] = 0;
      buffer[size - 1] = 0;
      return size - 2;
    }
    std::memcpy(buffer + used, item.data(), item.size());
    used += static_cast<DWORD>(item.size());
    buffer[used++] = 0;
  }
  buffer[used] = 0;
  return used == 0 ? 0 : used;
}

DWORD CopyValue(std::string_view value, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  const std::string cut = Cut(value, size);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = 0;
  return static_cast<DWORD>(cut.size());
}

std::string DefaultOf(const char* defaultValue) {
  std::string_view d = defaultValue ? defaultValue : "";
  while (!d.empty() && IsBlank(d.back())) d.remove_suffix(1);
  return std::string(d);
}

// The locale the user chose for a category, as the C library resolves it.
std::string UserLocaleName(const char* category) {
  for (const char* var : {"LC_ALL", category, "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "C";
}

// The [intl] separators of the user's locale; nothing for the C locale.
std::optional<std::string> LocaleIntl(std::string_view key) {
  const bool numeric = EqualNoCase(key, "sDecimal");
  if (!numeric && !EqualNoCase(key, "sDate") && !EqualNoCase(key, "sTime")) return std::nullopt;
  const std::string name = UserLocaleName(numeric ? "LC_NUMERIC" : "LC_TIME");
  if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return std::nullopt;
  locale_t loc = newlocale(numeric ? LC_NUMERIC_MASK : LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
  if (!loc) return std::nullopt;
  std::string value;
  if (numeric) {
    value = nl_langinfo_l(RADIXCHAR, loc);
  } else {
    // The first character after a conversion: "%d.%m.%Y" gives ".".
    std::string_view f = nl_langinfo_l(EqualNoCase(key, "sDate") ? D_FMT : T_FMT, loc);
    for (std::size_t i = 0; i + 2 < f.size() && value.empty(); ++i)
      if (f[i] == '%' && f[i + 2] != '%') value = std::string(1, f[i + 2]);
  }
  freelocale(loc);
  if (value.empty()) return std::nullopt;
  return Utf8ToCp1252(value);
}

std::optional<std::string> LookUp(std::string_view file, std::string_view section, std::string_view key) {
  const Profile p = Load(file);
  if (auto i = p.FindKey(section, key)) return std::string(p.lines[*i].Value());
  return std::nullopt;
}

}  // namespace

std::string WinIniPath() { return WindowsFolder() + "\\win.ini"; }

std::string ReadProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t bufferSize) {
  if (auto v = LookUp(file, section, key)) return Cut(*v, bufferSize);
  return Cut(DefaultOf(std::string(defaultValue).c_str()), bufferSize);
}

int ReadProfileInt(std::string_view file, std::string_view section, std::string_view key,
                   int defaultValue) {
  const auto found = LookUp(file, section, key);
  if (!found) return defaultValue;
  std::string_view v = *found;
  int result = 0;
  const char* first = v.data();
  if (!v.empty() && v.front() == '+') ++first;
  std::from_chars(first, v.data() + v.size(), result);
  return result;
}

bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) {
  Profile p = Load(file);
  const std::string line = std::string(Trim(key)) + "=" + std::string(value);
  if (auto i = p.FindKey(section, key)) {
    p.lines[*i].text = line;
  } else if (auto range = p.FindSection(section)) {
    // After the section's last entry, before the blank lines that part it from the next.
    std::size_t at = range->second;
    while (at > range->first + 1 && Trim(p.lines[at - 1].text).empty()) --at;
    const std::string eol = p.lines[at - 1].eol.empty() ? "\r\n" : p.lines[at - 1].eol;
    if (p.lines[at - 1].eol.empty()) p.lines[at - 1].eol = eol;
    p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(at), Line{line, eol});
  } else {
    if (!p.lines.empty() && p.lines.back().eol.empty()) p.lines.back().eol = "\r\n";
    p.lines.push_back({"[" + std::string(Trim(section)) + "]", "\r\n"});
    p.lines.push_back({line, "\r\n"});
  }
  return Save(file, p);
}

bool DeleteProfileKey(std::string_view file, std::string_view section, std::string_view key) {
  Profile p = Load(file);
  auto i = p.FindKey(section, key);
  if (!i) return p.exists;
  p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(*i));
  return Save(file, p);
}

bool DeleteProfileSection(std::string_view file, std::string_view section) {
  Profile p = Load(file);
  auto range = p.FindSection(section);
  if (!range) return p.exists;
  p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                p.lines.begin() + static_cast<std::ptrdiff_t>(range->second));
  return Save(file, p);
}

std::vector<std::string> ProfileSectionNames(std::string_view file) {
  std::vector<std::string> names;
  for (const auto& l : Load(file).lines)
    if (l.IsSection()) names.emplace_back(l.SectionName());
  return names;
}

std::vector<std::string> ProfileKeys(std::string_view file, std::string_view section) {
  std::vector<std::string> keys;
  const Profile p = Load(file);
  if (auto range = p.FindSection(section))
    for (std::size_t i = range->first + 1; i < range->second; ++i)
      if (p.lines[i].HasKey()) keys.emplace_back(p.lines[i].Key());
  return keys;
}

std::vector<std::string> ProfileSection(std::string_view file, std::string_view section) {
  std::vector<std::string> entries;
  const Profile p = Load(file);
  if (auto range = p.FindSection(section))
    for (std::size_t i = range->first + 1; i < range->second; ++i)
      if (p.lines[i].HasKey())
        entries.push_back(std::string(p.lines[i].Key()) + "=" +
                          std::string(Trim(std::string_view(p.lines[i].text).substr(p.lines[i].text.find('=') + 1))));
  return entries;
}

}  // namespace platform

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file) {
  if (!file) file = "win.ini";
  if (!section) return platform::CopyList(platform::ProfileSectionNames(file), buffer, size);
  if (!key) return platform::CopyList(platform::ProfileKeys(file, section), buffer, size);
  const std::string v = platform::ReadProfileString(file, section, key, defaultValue ? defaultValue : "", size);
  return platform::CopyValue(v, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
  return static_cast<UINT>(platform::ReadProfileInt(file ? file : "win.ini", section ? section : "",
                                                    key ? key : "", defaultValue));
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
  if (!section) return FALSE;
  if (!file) file = "win.ini";
  if (!key) return platform::DeleteProfileSection(file, section);
  if (!value) return platform::DeleteProfileKey(file, section, key);
  return platform::WriteProfileValue(file, section, key, value);
}

DWORD GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                       DWORD size) {
  const std::string winIni = platform::WinIniPath();
  if (section && key && platform::EqualNoCase(section, "intl")) {
    // The file first, then the user's locale, then the caller's default.
    auto v = platform::LookUp(winIni, section, key);
    if (!v) v = platform::LocaleIntl(key);
    return platform::CopyValue(v ? *v : platform::DefaultOf(defaultValue), buffer, size);
  }
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, winIni.c_str());
}

UINT GetProfileInt(const char* section, const char* key, int defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, platform::WinIniPath().c_str());
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileString(section, key, value, platform::WinIniPath().c_str());
}
