#pragma once
// The message-box service. The system's code calls MessageBox with the
// Windows flags; a presenter shows the box and answers the button pressed.
// Without a window system the headless presenter writes the box to standard
// error and answers the default button. Tests install a MessageBoxRecorder,
// which records every box and answers from a script.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

// Buttons.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
// Icons.
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
// Modality and placement.
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);
void MessageBeep(UINT type);

namespace platform {

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;     // Windows-1252
  std::string caption;  // Windows-1252
  UINT type = MB_OK;

  UINT Buttons() const { return type & MB_TYPEMASK; }
  UINT Icon() const { return type & MB_ICONMASK; }
};

// The buttons of a box in order, and the one a plain Enter would press.
std::vector<int> MessageBoxButtons(UINT type);
int MessageBoxDefaultButton(UINT type);

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  virtual int Present(const MessageBoxRequest& request) = 0;
};

// Installs the presenter that shows boxes (the window system installs its
// own); null returns to the headless one. Returns the previous presenter.
MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// Records every box while it lives and answers each from its script; a box
// with no scripted answer gets its default button.
class MessageBoxRecorder : public MessageBoxPresenter {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder() override;
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  void Answer(int button) { answers_.push_back(button); }
  const std::vector<MessageBoxRequest>& Shown() const { return shown_; }
  // The texts shown, in UTF-8, for readable test expectations.
  std::vector<std::string> TextsUtf8() const;
  void Clear() { shown_.clear(); }

  int Present(const MessageBoxRequest& request) override;

 private:
  MessageBoxPresenter* previous_;
  std::deque<int> answers_;
  std::vector<MessageBoxRequest> shown_;
};

}  // namespace platform
