#pragma once
// Lets a test answer every modal dialog, common dialog and message box
// without a person. While a DialogAnswers object lives, each modal TDialog
// takes the next scripted answer (set texts and selections, press a
// button); a dialog with no answer left is closed with IDCANCEL, so a test
// never waits for a person. Every dialog shown is recorded. Common dialogs
// (file, colour, font, folder) take their answers from the same object;
// message boxes go to its MessageBoxRecorder.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/logfont.h"
#include "platform/message_box.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/messages.h"

class TDialog;

namespace platform {

class DialogAnswer {
 public:
  explicit DialogAnswer(std::string name) : name_(std::move(name)) {}
  // Text in Windows-1252, as the system holds it.
  DialogAnswer& SetText(int id, std::string text);
  // Sets a check box or radio button as a click would (BN_CLICKED follows).
  DialogAnswer& Check(int id, UINT state = 1);
  // Selects an item of a list or combo box, as the user would (the
  // selection notification follows).
  DialogAnswer& Select(int id, int index);
  DialogAnswer& SelectString(int id, std::string prefix);
  // Presses a button (or sends the command when no such button exists).
  DialogAnswer& Press(int id);
  DialogAnswer& Do(std::function<void(TDialog&)> step);

  const std::string& Name() const { return name_; }
  void Run(TDialog& dialog) const;

 private:
  std::string name_;
  std::vector<std::function<void(TDialog&)>> steps_;
};

struct ShownDialog {
  std::string name;     // template name
  std::string caption;  // Windows-1252
  int result = 0;
  bool answered = false;       // a scripted answer was there
  bool closedByAnswer = false;  // the answer closed it (else it was cancelled)
  std::map<int, std::string> texts;  // control texts when the answer began
};

enum class CommonDialogKind { File, Color, Font, Folder };

struct CommonDialogAnswer {
  CommonDialogKind kind = CommonDialogKind::File;
  bool ok = false;
  bool failWithError = false;  // the dialog reports an error instead of showing
  std::string path;            // file or folder, Windows form
  COLORREF color = 0;
  std::vector<std::pair<int, COLORREF>> customColors;  // custom colours the "user" defines
  LOGFONT font;
  int pointSize = 0;  // tenths of a point
};

class DialogAnswers {
 public:
  DialogAnswers();
  ~DialogAnswers();
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

  // The next modal dialog's answer; with a name, the dialog must be the one
  // of that template (a test fails visibly through Shown() otherwise).
  DialogAnswer& Answer(std::string name = {});
  void AnswerFile(std::string windowsPath);
  void AnswerFolder(std::string windowsPath);
  void AnswerColor(COLORREF color, std::vector<std::pair<int, COLORREF>> customColors = {});
  void AnswerFont(const LOGFONT& font, int pointSize, COLORREF color);
  void CancelCommon(CommonDialogKind kind);
  void FailCommon(CommonDialogKind kind);

  const std::vector<ShownDialog>& Shown() const { return shown_; }
  MessageBoxRecorder Boxes;
  // What the common dialogs were asked, as the system's code asked it.
  std::vector<FileDialogRequest> FileRequests;
  std::vector<ColorDialogRequest> ColorRequests;
  std::vector<FontDialogRequest> FontRequests;
  std::vector<FolderDialogRequest> FolderRequests;

  // Used by the dialogs.
  static DialogAnswers* Current();
  std::optional<DialogAnswer> TakeAnswer();
  void Record(ShownDialog shown) { shown_.push_back(std::move(shown)); }
  std::optional<CommonDialogAnswer> TakeCommon(CommonDialogKind kind);

 private:
  DialogAnswers* previous_;
  std::deque<DialogAnswer> answers_;
  std::deque<CommonDialogAnswer> common_;
  std::vector<ShownDialog> shown_;
};

}  // namespace platform
