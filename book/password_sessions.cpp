#include "book/password_sessions.h"

#include <algorithm>
#include <cstring>

#include <string.h>  // explicit_bzero

TPassWordSessionManager PassWordSessions;

TPassWordSessionEntry::~TPassWordSessionEntry() { explicit_bzero(Text, sizeof Text); }

void TPassWordSessionEntry::SetText(std::string_view text) {
  explicit_bzero(Text, sizeof Text);
  const std::size_t n = std::min(text.size(), kMaxPasswordLength);
  std::memcpy(Text, text.data(), n);
}

void TPassWordSessionManager::Empty() { entries_.clear(); }

int TPassWordSessionManager::Lookup(std::int32_t id, std::string& text) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->Id == id) {
      text = entries_[i]->Text;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void TPassWordSessionManager::Store(std::int32_t id, std::string_view text) {
  for (auto& entry : entries_) {
    if (entry->Id == id) {
      entry->SetText(text);
      return;
    }
  }
  auto entry = std::make_unique<TPassWordSessionEntry>();
  entry->Id = id;
  entry->SetText(text);
  entries_.push_back(std::move(entry));
}
