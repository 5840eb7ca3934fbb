#include "base/control_text.h"

#include <vector>

#include "platform/window/window_text.h"

namespace {

void SetText(std::string_view text, HWND window) { SetWindowText(window, std::string(text).c_str()); }

void GetText(std::string& text, HWND window) {
  const int length = GetWindowTextLength(window);
  std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  const int got = GetWindowText(window, buffer.data(), static_cast<int>(buffer.size()));
  text.assign(buffer.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}

}  // namespace

void SetEditText(std::string_view text, HWND edit) { SetText(text, edit); }
void GetEditText(std::string& text, HWND edit) { GetText(text, edit); }
void SetComboText(std::string_view text, HWND combo) { SetText(text, combo); }
void GetComboText(std::string& text, HWND combo) { GetText(text, combo); }
