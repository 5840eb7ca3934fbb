#include "platform/window/window_text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct TextTable {
  std::mutex lock;
  std::map<HWND, std::string> texts;
};

TextTable& Texts() {
  static TextTable table;
  return table;
}

}  // namespace

int GetWindowText(HWND window, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  auto& t = Texts();
  std::lock_guard guard(t.lock);
  auto it = t.texts.find(window);
  const std::string text = it == t.texts.end() ? std::string() : it->second;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int GetWindowTextLength(HWND window) {
  auto& t = Texts();
  std::lock_guard guard(t.lock);
  auto it = t.texts.find(window);
  return it == t.texts.end() ? 0 : static_cast<int>(it->second.size());
}

BOOL SetWindowText(HWND window, const char* text) {
  if (!window) return FALSE;
  auto& t = Texts();
  std::lock_guard guard(t.lock);
  t.texts[window] = text ? text : "";
  return TRUE;
}
