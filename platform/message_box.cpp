#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

#include "platform/text_codec.h"

namespace platform {
namespace {

class HeadlessPresenter : public MessageBoxPresenter {
 public:
  int Present(const MessageBoxRequest& r) override {
    std::fprintf(stderr, "[%s] %s\n", Cp1252ToUtf8(r.caption).c_str(), Cp1252ToUtf8(r.text).c_str());
    return MessageBoxDefaultButton(r.type);
  }
};

HeadlessPresenter headless;
std::atomic<MessageBoxPresenter*> current{&headless};

}  // namespace

std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int MessageBoxDefaultButton(UINT type) {
  const auto buttons = MessageBoxButtons(type);
  const std::size_t index = (type & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0];
}

MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter) {
  MessageBoxPresenter* previous = current.exchange(presenter ? presenter : &headless);
  return previous == &headless ? nullptr : previous;
}

MessageBoxRecorder::MessageBoxRecorder() : previous_(SetMessageBoxPresenter(this)) {}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxPresenter(previous_); }

int MessageBoxRecorder::Present(const MessageBoxRequest& request) {
  shown_.push_back(request);
  if (answers_.empty()) return MessageBoxDefaultButton(request.type);
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::vector<std::string> MessageBoxRecorder::TextsUtf8() const {
  std::vector<std::string> texts;
  for (const auto& r : shown_) texts.push_back(Cp1252ToUtf8(r.text));
  return texts;
}

}  // namespace platform

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
  platform::MessageBoxRequest request{owner, std::string(text), std::string(caption), type};
  return platform::current.load()->Present(request);
}

void MessageBeep(UINT) {}
