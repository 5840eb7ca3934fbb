#include "book/password_dialog.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <array>

#include "base/window_helpers.h"
#include "book/password_sessions.h"
#include "book/program_title.h"
#include "platform/resource_strings.h"
#include "platform/window/application.h"
#include "platform/window/frame_window.h"
#include "platform/window/window_text.h"

namespace {

constexpr int kPasswordPromptString = 2382;

constexpr TDialogItem kInputDia2Items[] = {
    {kPasswordPromptId, "STATIC", "", 10, 8, 160, 10, SS_LEFT},
    {kPasswordEditId, "EDIT", "", 10, 20, 160, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDOK, "BUTTON", "OK", 47, 42, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Cancel", 93, 42, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

}  // namespace

const TDialogTemplate kInputDia2Template{
    "IDD_INPUTDIA2", "", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 24, 180, 64, "MS Sans Serif", 8,
    kInputDia2Items};

TInputDialogPWD::TInputDialogPWD(TWindow* parent, const char* caption, const char* prompt, char* buffer,
                                 int bufferSize, TModule* module)
    : TDialog(parent, kInputDia2Template, module),
      prompt_(prompt ? prompt : ""),
      buffer_(buffer),
      bufferSize_(bufferSize) {
  SetCaption(caption ? caption : "");
}

void TInputDialogPWD::SetupWindow() {
  TDialog::SetupWindow();
  CenterWindow(this, nullptr);
  BringWindowToTop();
  SendDlgItemMessage(kPasswordEditId, EM_LIMITTEXT, std::max(bufferSize_ - 1, 0));
}

void TInputDialogPWD::TransferData(TTransferDirection direction) {
  if (direction == tdSetData) {
    ::SetWindowText(GetDlgItem(kPasswordPromptId), prompt_.c_str());
    ::SetWindowText(GetDlgItem(kPasswordEditId), buffer_ && bufferSize_ > 0 ? buffer_ : "");
  } else if (direction == tdGetData && buffer_ && bufferSize_ > 0) {
    ::GetWindowText(GetDlgItem(kPasswordEditId), buffer_, bufferSize_);
  }
}

bool AskPassword(std::string& password) {
  std::array<char, kMaxPasswordLength + 1> buffer{};
  TApplication* app = TApplication::Current();
  TWindow* parent = app ? app->GetMainWindow() : nullptr;
  const std::string prompt = platform::LoadResString(kPasswordPromptString);
  TInputDialogPWD dialog(parent, ProgramTitle.c_str(), prompt.c_str(), buffer.data(), static_cast<int>(buffer.size()));
  const bool ok = dialog.Execute() == IDOK;
  if (ok) password = buffer.data();
  explicit_bzero(buffer.data(), buffer.size());
  return ok;
}
