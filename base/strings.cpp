#include "base/strings.h"

#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/serializers.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "platform/window/window_text.h"

namespace {

std::string UpperAsciiCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerAsciiCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

const std::string& SharedEmpty() {
  static const std::string empty;
  return empty;
}

// Numbers are written and read with a point whatever the process's locale.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

char DecimalSeparator() {
  static const char separator = [] {
    char buffer[2] = {};
    GetProfileString("intl", "sDecimal", ",", buffer, sizeof buffer);
    return buffer[0] ? buffer[0] : ',';
  }();
  return separator;
}

}  // namespace

TUSStrings::TUSStrings(std::string_view text, char separator, int maxCount, bool trim, bool addEmpty) {
  std::string current;
  for (char c : text) {
    if (c != separator || (maxCount != -1 && Count() >= maxCount)) {
      current += c;
      continue;
    }
    Add(trim ? TrimBlanks(current) : current);
    if (addEmpty) Add("");
    current.clear();
  }
  current = TrimBlanks(current);
  if (!current.empty()) Add(current);
}

int TUSStrings::Add(std::string_view s) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == s) {
      if (!allowDuplicates_) return -1;
      items_.emplace_back(s);
      return static_cast<int>(i);
    }
  }
  items_.emplace_back(s);
  return static_cast<int>(items_.size() - 1);
}

const std::string& TUSStrings::GetAt(int index) const { return GetStringAt(items_, index); }

void TUSStrings::Assign(const TUSStrings& other) { Assign(other.items_); }

void TUSStrings::Assign(const std::vector<std::string>& other) {
  if (&other == &items_) return;
  items_.clear();
  Append(other);
}

void TUSStrings::Append(const TUSStrings& other) { Append(other.items_); }

void TUSStrings::Append(const std::vector<std::string>& other) {
  const std::vector<std::string> copy = other;  // the source may be this list
  for (const auto& s : copy) Add(s);
}

const std::string& GetStringAt(const std::vector<std::string>& strings, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= strings.size()) return SharedEmpty();
  return strings[static_cast<std::size_t>(index)];
}

bool IsFlagSet(DWORD flags, DWORD mask) { return (flags & mask) != 0; }

std::string LoadResString(int id) { return platform::LoadResString(id); }

std::string LoadStringFromModule(UINT id, HMODULE module, bool throwWhenMissing) {
  std::vector<char> buffer(4096, '\0');
  const int n = LoadString(module, id, buffer.data(), static_cast<int>(buffer.size()));
  if (n <= 0) {
    if (throwWhenMissing) throw TEasyThrow("string " + std::to_string(id) + " missing");
    return {};
  }
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  return UpperAsciiCopy(text).find(UpperAsciiCopy(part)) != std::string::npos;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (end.size() > text.size()) return false;
  const std::size_t first = UpperAsciiCopy(text).find(UpperAsciiCopy(end));
  return first != std::string::npos && first == text.size() - end.size();
}

int FindSubstring(const char* text, const char* pattern, bool caseSensitive, int start) {
  if (!text || !pattern) return -1;
  const std::size_t length = std::strlen(text);
  if (start < 0 || static_cast<std::size_t>(start) > length) return -1;
  const std::string haystack = caseSensitive ? std::string(text, length) : platform::Cp1252Lower(text);
  const std::string needle = caseSensitive ? std::string(pattern) : platform::Cp1252Lower(pattern);
  const std::size_t at = haystack.find(needle, static_cast<std::size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

void RemoveChar(std::string_view source, std::string& out, char c) {
  std::string result;
  for (char s : source)
    if (s != c) result += s;
  out = std::move(result);
}

void ReplaceChar(std::string_view source, std::string& out, char from, char to) {
  std::string result(source);
  for (char& s : result)
    if (s == from) s = to;
  out = std::move(result);
}

int CountChar(std::string_view text, char c) {
  int n = 0;
  for (char s : text) n += s == c;
  return n;
}

int CountCarriageReturns(std::string_view text) { return CountChar(text, '\r'); }

void CutAtCarriageReturn(std::string_view source, std::string& out) {
  out = std::string(source.substr(0, source.find('\r')));
}

void ReplaceText(std::string_view source, std::string& out, std::string_view search, std::string_view replacement,
                 bool caseSensitive, bool all) {
  std::string copy(source);
  // An empty search text occurs everywhere; replacing it would never end.
  if (!search.empty()) {
    const std::string pattern(search);
    int at = FindSubstring(copy.c_str(), pattern.c_str(), caseSensitive, 0);
    while (at >= 0) {
      copy.replace(static_cast<std::size_t>(at), search.size(), replacement);
      if (!all) break;
      at = FindSubstring(copy.c_str(), pattern.c_str(), caseSensitive, at + static_cast<int>(replacement.size()));
    }
  }
  out = std::move(copy);
}

char* FormatNumber(char* out, std::size_t size, long double value, int decimals, bool localeSeparator) {
  if (!out || size == 0) return out;
  const locale_t previous = uselocale(CLocale());
  std::snprintf(out, size, "%.*Lf", decimals, value);
  uselocale(previous);
  if (localeSeparator) {
    const char separator = DecimalSeparator();
    for (char* p = out; *p; ++p)
      if (*p == '.') *p = separator;
  }
  return out;
}

void SetWindowNumber(long double value, int decimals, HWND window) {
  char buffer[128];
  SetWindowText(window, FormatNumber(buffer, sizeof buffer, value, decimals, true));
}

long double GetWindowNumber(int decimals, HWND window) {
  char text[128] = {};
  GetWindowText(window, text, sizeof text);
  for (char& c : text)
    if (c == ',') c = '.';
  const long double value = strtold_l(text, nullptr, CLocale());
  char rounded[128];
  return strtold_l(FormatNumber(rounded, sizeof rounded, value, decimals, false), nullptr, CLocale());
}

void DebugPrint(const char*, ...) {}

bool TLineFile::Load() {
  lines_.Flush();
  std::string text;
  if (!ReadTextFile(fileName_, text)) return false;
  RemoveChar(text, text, '\r');
  lines_.Assign(TUSStrings(text, '\n', -1, true, false));
  return true;
}

bool TLineFile::Save() {
  const int handle = platform::FileOpen(fileName_, platform::kOpenWrite | platform::kOpenCreate | platform::kOpenTruncate);
  if (handle < 0) return false;
  std::string text;
  for (int i = 0; i < lines_.Count(); ++i) {
    if (i) text += "\r\n";
    text += lines_.GetAt(i);
  }
  const bool written = platform::FileWrite(handle, text.data(), text.size()) == static_cast<long>(text.size());
  return platform::FileClose(handle) && written;
}

int TLineFile::FindLine(const char* pattern, int& start, int& length) const {
  if (!pattern || !*pattern) return -1;
  for (int i = 0; i < lines_.Count(); ++i)
    if (MatchWildcardPattern(pattern, lines_.GetAt(i), false, false, start, length)) return i;
  return -1;
}

bool MatchWildcardPattern(std::string_view pattern, std::string_view text, bool caseSensitive, bool anchored,
                          int& start, int& length) {
  if (text.empty()) return false;
  // A star shows as an empty piece.
  const TUSStrings pieces(pattern, '*', -1, false, true);
  const std::string subject = caseSensitive ? std::string(text) : LowerAsciiCopy(text);
  int p = 0;
  int matchStart = -1;
  int matchEnd = 0;
  bool afterStar = false;
  for (int i = 0; i < pieces.Count(); ++i) {
    const bool last = i + 1 == pieces.Count();
    const std::string piece = caseSensitive ? pieces.GetAt(i) : LowerAsciiCopy(pieces.GetAt(i));
    if (piece.empty()) {
      if (last)
        matchEnd = static_cast<int>(subject.size());
      else
        afterStar = true;
      continue;
    }
    const int at = FindSubstring(subject.c_str(), piece.c_str(), true, p);
    if (at < 0) return false;
    if (matchStart < 0) {
      if (anchored && !afterStar && at != 0) return false;
      matchStart = at;
    }
    p = at + static_cast<int>(piece.size());
    matchEnd = p;
    afterStar = false;
    if (anchored && last && p != static_cast<int>(subject.size())) return false;
  }
  if (matchStart < 0) return false;
  start = matchStart;
  length = matchEnd - matchStart;
  return true;
}
