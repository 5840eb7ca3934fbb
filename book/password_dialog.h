#pragma once
// The modal dialog that asks for one line of hidden text: the password of a
// book or page, and the passwords of the transfer and order dialogs.

#include <string>

#include "platform/window/dialog.h"

// Ids of the dialog's controls.
constexpr int kPasswordPromptId = 4091;
constexpr int kPasswordEditId = 4090;

extern const TDialogTemplate kInputDia2Template;  // "IDD_INPUTDIA2"

class TInputDialogPWD : public TDialog {
 public:
  // `buffer` gives the initial text and takes the result: at most
  // bufferSize - 1 characters and a zero.
  TInputDialogPWD(TWindow* parent, const char* caption, const char* prompt, char* buffer, int bufferSize,
                  TModule* module = nullptr);

  // Centred on the screen, on top, the edit limited to bufferSize - 1.
  void SetupWindow() override;
  void TransferData(TTransferDirection direction) override;

  const std::string& Prompt() const { return prompt_; }
  char* Buffer() const { return buffer_; }
  int BufferSize() const { return bufferSize_; }

 private:
  std::string prompt_;
  char* buffer_;
  int bufferSize_;
};

// Asks for the password of a protected book or page: the dialog over the
// application's main window, the program title as caption, up to 1023
// characters. False when it is not closed with OK. The text entered does
// not stay in the dialog's buffer.
bool AskPassword(std::string& password);
