#pragma once
// Dialogs built from templates. A template is a constant table beside the
// class that uses it: caption, style, place and size in dialog units, font,
// and the controls with id, class name, text, rectangle in dialog units and
// styles. Dialog units become pixels from the font's average character
// size, as the system does (x * width / 4, y * height / 8).
//
// Execute() runs the dialog modally and returns the id of the button that
// closed it (IDCANCEL for Escape, the close box or a quit; -1 when the
// dialog could not be made). Create() makes it modeless. Enter presses the
// default button (the focused push button, else the BS_DEFPUSHBUTTON one,
// else IDOK), Escape sends IDCANCEL, Tab moves between WS_TABSTOP controls.

#include <span>

#include "platform/message_box.h"
#include "platform/window/window.h"

struct TDialogItem {
  int Id = 0;
  const char* Class = "STATIC";  // BUTTON, EDIT, STATIC, LISTBOX, COMBOBOX, SCROLLBAR
  const char* Text = "";
  short X = 0;
  short Y = 0;
  short Cx = 0;
  short Cy = 0;
  DWORD Style = 0;  // WS_CHILD is added, and WS_VISIBLE unless Hidden
  DWORD ExStyle = 0;
  bool Hidden = false;
};

struct TDialogTemplate {
  const char* Name = "";
  const char* Caption = "";
  DWORD Style = 0;
  short X = 0;
  short Y = 0;
  short Cx = 0;
  short Cy = 0;
  const char* FontFace = "MS Sans Serif";
  int PointSize = 8;
  std::span<const TDialogItem> Items;
};

class TDialog : public TWindow {
 public:
  TDialog(TWindow* parent, const TDialogTemplate& dialogTemplate, TModule* module = nullptr);
  ~TDialog() override;

  virtual int Execute();
  bool Create() override;
  void SetupWindow() override;
  void CloseWindow(int retVal = IDOK) override;
  void Destroy(int retVal = IDCANCEL) override;
  bool PreProcessMsg(MSG& msg) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  virtual void CmOk();
  virtual void CmCancel();

  const TDialogTemplate& Template() const { return *template_; }
  bool IsModal() const { return modal_; }
  // A modal dialog whose end was asked for (it goes when Execute returns).
  bool Ended() const { return modal_ && ended_; }
  // The dialog font's base units (average character width, height).
  TSize BaseUnits() const;
  TRect MapDialogRect(const TRect& units) const;
  int GetDefaultId() const;
  void SetDefaultId(int id) { defaultId_ = id; }
  // Ends a modal dialog with the result; the window goes when Execute returns.
  void EndDialog(int result);

  DECLARE_RESPONSE_TABLE(TDialog);

 protected:
  void AfterCreate() override;

 private:
  const TDialogTemplate* template_;
  bool modal_ = false;
  bool ended_ = false;
  int result_ = IDCANCEL;
  int defaultId_ = 0;
  bool focusSet_ = false;
};

// Button ids of the standard answers.
constexpr int IDHELP = 9;

namespace platform {
// The base units of a dialog font (face and points as in a template).
TSize DialogBaseUnits(const char* face, int pointSize);
// Windows' MulDiv: a * b / c rounded to the nearest integer.
int MulDiv(int a, int b, int c);
}  // namespace platform
