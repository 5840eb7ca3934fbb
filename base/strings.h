#pragma once
// String helpers of the base library and the string list TUSStrings. Texts
// are Windows-1252 bytes; whole strings compare exactly unless said otherwise.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

// A list of strings with a switch that refuses strings it holds already.
class TUSStrings {
 public:
  explicit TUSStrings(bool allowDuplicates = true) : allowDuplicates_(allowDuplicates) {}
  // Cuts the text at the separator. At most `maxCount` items are cut off
  // (-1: no limit), the rest stays in the last one; `trim` removes blanks
  // around each item; `addEmpty` adds an empty item after each separator's
  // item. The last item is always trimmed and only added when not empty.
  TUSStrings(std::string_view text, char separator, int maxCount, bool trim, bool addEmpty);
  TUSStrings(std::string_view text, char separator) : TUSStrings(text, separator, -1, true, false) {}
  TUSStrings(const TUSStrings& other) = default;
  explicit TUSStrings(const std::vector<std::string>& strings) : items_(strings) {}
  TUSStrings& operator=(const TUSStrings& other) = default;

  // -1 when duplicates are refused and the string is there; otherwise the
  // index of the first string equal to it (after appending it).
  int Add(std::string_view s);
  // The string at the index, or a shared empty string outside the list.
  const std::string& GetAt(int index) const;
  void Assign(const TUSStrings& other);
  void Assign(const std::vector<std::string>& other);
  void Append(const TUSStrings& other);
  void Append(const std::vector<std::string>& other);

  int Count() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  void Flush() { items_.clear(); }
  bool AllowDuplicates() const { return allowDuplicates_; }
  void SetAllowDuplicates(bool allow) { allowDuplicates_ = allow; }
  const std::vector<std::string>& Items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::string> items_;
  bool allowDuplicates_ = true;
};

// The string at an index of a plain array, or the shared empty string.
const std::string& GetStringAt(const std::vector<std::string>& strings, int index);

// Raised by LoadStringFromModule when asked to.
class TEasyThrow : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool IsFlagSet(DWORD flags, DWORD mask);
std::string LoadResString(int id);
std::string LoadStringFromModule(UINT id, HMODULE module, bool throwWhenMissing);

// Both upper-cased first (only the letters a to z change).
bool ContainsNoCase(std::string_view text, std::string_view part);
// True when the first occurrence of `end` in the text is at its last
// possible place: "a.bmp.bmp" does not end with ".BMP".
bool EndsWithNoCase(std::string_view text, std::string_view end);
// The first occurrence at or after `start`, or -1 (also for a null text or
// pattern). Without case sensitivity both are lower-cased with the code
// page's rules, accented letters included.
int FindSubstring(const char* text, const char* pattern, bool caseSensitive, int start);

void RemoveChar(std::string_view source, std::string& out, char c);
void ReplaceChar(std::string_view source, std::string& out, char from, char to);
int CountChar(std::string_view text, char c);
int CountCarriageReturns(std::string_view text);
void CutAtCarriageReturn(std::string_view source, std::string& out);
// Replaces the first occurrence, or with `all` every one; the search goes
// on after the inserted text, so a replacement holding the search text ends.
void ReplaceText(std::string_view source, std::string& out, std::string_view search, std::string_view replacement,
                 bool caseSensitive, bool all);

// The value in fixed notation with `decimals` digits, rounded; with the
// locale separator every "." becomes the first character of win.ini's
// [intl] sDecimal (read once per process). The text is cut to the buffer.
char* FormatNumber(char* out, std::size_t size, long double value, int decimals, bool localeSeparator);

// FormatNumber with the locale separator as the window's text, and back:
// the text (up to 127 characters) with commas read as points, leading
// blanks skipped, up to the first character that cannot continue the
// number (0 when none), rounded to the decimals.
void SetWindowNumber(long double value, int decimals, HWND window);
long double GetWindowNumber(int decimals, HWND window);

void DebugPrint(const char* format, ...);

// A text file as a list of trimmed lines.
class TLineFile {
 public:
  explicit TLineFile(std::string_view fileName) : fileName_(fileName) { Load(); }

  // Empties the lines, then reads the file without its carriage returns,
  // cut at line feeds into trimmed lines (an empty last line is dropped).
  bool Load();
  // The lines joined by "\r\n", none after the last.
  bool Save();
  // The first line the pattern matches (no case, not anchored), with the
  // start and length of the match; -1 for a null or empty pattern or none.
  int FindLine(const char* pattern, int& start, int& length) const;

  const std::string& FileName() const { return fileName_; }
  TUSStrings& Lines() { return lines_; }
  const TUSStrings& Lines() const { return lines_; }

 private:
  std::string fileName_;
  TUSStrings lines_{true};
};

// The wildcard search of a line file: "*" stands for any text. Gives the
// start and length of the match in the text.
bool MatchWildcardPattern(std::string_view pattern, std::string_view text, bool caseSensitive, bool anchored,
                          int& start, int& length);
