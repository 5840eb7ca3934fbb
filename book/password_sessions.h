#pragma once
// The passwords entered correctly during this program run, one per book
// (id kBookSessionId) or page (its page id), so that each asks only once.
// The texts are wiped from memory when the list is emptied and at exit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr std::int32_t kBookSessionId = 0x7FFFFFFF;
constexpr std::int32_t kNoSessionId = -1;
// An entry, and the password dialog's input, hold at most this many characters.
constexpr std::size_t kMaxPasswordLength = 1023;

struct TPassWordSessionEntry {
  TPassWordSessionEntry() = default;
  ~TPassWordSessionEntry();
  TPassWordSessionEntry(const TPassWordSessionEntry&) = delete;
  TPassWordSessionEntry& operator=(const TPassWordSessionEntry&) = delete;

  // Overwrites the whole buffer, then takes the text (cut to 1023 characters).
  void SetText(std::string_view text);

  char Text[kMaxPasswordLength + 1] = {};
  std::int32_t Id = 0;
};

class TPassWordSessionManager {
 public:
  TPassWordSessionManager() = default;
  ~TPassWordSessionManager() { Empty(); }
  TPassWordSessionManager(const TPassWordSessionManager&) = delete;
  TPassWordSessionManager& operator=(const TPassWordSessionManager&) = delete;

  // Removes (and wipes) every entry.
  void Empty();
  // Index of the entry for the id, or -1; on a hit its text goes to `text`.
  int Lookup(std::int32_t id, std::string& text) const;
  // Replaces the text of the id's entry, or appends an entry.
  void Store(std::int32_t id, std::string_view text);
  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  // Entries never move, so no copy of a text is left behind in freed memory.
  std::vector<std::unique_ptr<TPassWordSessionEntry>> entries_;
};

// The program-wide list: built before main runs, destroyed after it ends.
extern TPassWordSessionManager PassWordSessions;
