/*
 * Declares a tree of control classes in which a subclass supplies its Qt widget, text access,
 * dialog code and focus notifications through protected virtuals. Many public functions are
 * one-line wrappers that send the object a message, so a call and a raw message take the same path
 * into the DefWindowProc overrides. TEdit builds on TStatic, the check box and radio button on
 * TButton, and TComboBox on TListBox, whose item functions it replaces. Style questions are
 * answered from the bits in Attr.Style. The factory at the end needs the style besides the class
 * name, because push buttons, check boxes, radio buttons and group boxes share the class "BUTTON".
 */
#pragma once
// The standard controls over Qt's widgets. Each answers the Windows control
// messages (LB_*, CB_*, EM_*, BM_*, SBM_*), so the system's code may use the
// objects' functions or raw messages on the handle alike, and each sends
// its notifications to its parent as WM_COMMAND (scroll bars as
// WM_HSCROLL / WM_VSCROLL). A control made with the id-only constructor is
// the object of a dialog template's control of that id.

#include <string>
#include <vector>

#include "platform/window/window.h"

// Only pointers to QWidget appear below, so this header needs no Qt include of its own.
class QWidget;

// Check states of the check-box functions.
constexpr UINT BF_UNCHECKED = 0;
constexpr UINT BF_CHECKED = 1;
// These values travel unchanged as the argument of BM_SETCHECK and the answer of BM_GETCHECK, so
// they must stay equal to Windows' BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE (0, 1, 2).
constexpr UINT BF_GRAYED = 2;

class TControl : public TWindow {
 public:
  TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TModule* module = nullptr);
  TControl(TWindow* parent, int resourceId, TModule* module = nullptr);

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  // The control's text as the window text (Windows-1252).
  virtual void SetControlText(const std::string& text);
  // TEdit and TComboBox, whose text the user can change by typing, override this as well as the
  // setter. TStatic, TButton and TGroupBox override the setter alone.
  virtual std::string GetControlText() const;
  // The DLGC_* bits for WM_GETDLGCODE, by which a control claims keys from its dialog or tells
  // what kind it is. 0 claims nothing.
  virtual LRESULT DialogCode() const { return 0; }
  // Notification codes for gaining and losing the focus; 0 for none.
  virtual WORD FocusNotification(bool gained) const;
  // Sends a notification to the parent unless the change came from the code.
  void Notify(WORD code);
  // Marks changes made by the code, for which Notify stays quiet. Qt widgets emit many of their
  // change signals for such changes too, so the flag has to be set around them and cleared
  // afterwards, or the user's next change would go unreported.
  bool silent_ = false;
};

class TStatic : public TControl {
 public:
  TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit = 0,
          TModule* module = nullptr);
  TStatic(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

  // The text functions go through the window text, so on a TEdit they reach its own SetControlText
  // and GetControlText.
  int GetText(char* buffer, int size) const { return GetWindowText(buffer, size); }
  int GetTextLen() const { return GetWindowTextLength(); }
  void SetText(const char* text) { SetWindowText(text); }
  void Clear() { SetText(""); }

  // A plain field: assigning it sends no message, unlike TEdit::LimitText.
  UINT TextLimit = 0;

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  void SetControlText(const std::string& text) override;
  LRESULT DialogCode() const override { return DLGC_STATIC; }
};

class TEdit : public TStatic {
 public:
  TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit = 0,
        bool multiline = false, TModule* module = nullptr);
  TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

  void LimitText(int maxChars) { SendMessage(EM_LIMITTEXT, maxChars); }
  int GetLimit() const;
  void SetReadOnly(bool readOnly) { SendMessage(EM_SETREADONLY, readOnly); }
  bool IsModified() const;
  void ClearModify();
  // Positions count from 0 and end lies after the last selected character: 1, 3 on "abcdef"
  // selects "bc". By the rules of EM_SETSEL, 0, -1 selects everything.
  void SetSelection(int start, int end) { SendMessage(EM_SETSEL, start, end); }
  void GetSelection(int& start, int& end) const;
  // Replaces the selection, or inserts at the caret when nothing is selected. TRUE asks that the
  // change can be undone.
  void Insert(const char* text) { SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text)); }
  int GetNumLines() const;
  // Answered from the style alone without asking the widget, so Attr.Style has to hold the
  // control's real style.
  bool IsMultiline() const { return Attr.Style & ES_MULTILINE; }

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  void SetControlText(const std::string& text) override;
  std::string GetControlText() const override;
  // An override is needed here, since the inherited DLGC_STATIC would describe the edit as a
  // control without input.
  LRESULT DialogCode() const override;
  WORD FocusNotification(bool gained) const override { return gained ? EN_SETFOCUS : EN_KILLFOCUS; }

 private:
  int limit_ = 0;
  bool modified_ = false;
};

class TButton : public TControl {
 public:
  TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault = false,
          TModule* module = nullptr);
  TButton(TWindow* parent, int resourceId, TModule* module = nullptr);

  // Button types are numbers in the low four bits, not flags, so the whole field is compared.
  // BS_AUTOCHECKBOX is 3 and BS_DEFPUSHBUTTON is 1: testing 3 & 1 would take a check box for a
  // default button.
  bool IsDefault() const { return (Attr.Style & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }
  void SetDefault(bool isDefault);
  // Goes through BM_CLICK, so the parent is notified as for a click by the user.
  void Click() { SendMessage(BM_CLICK); }

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  void SetControlText(const std::string& text) override;
  LRESULT DialogCode() const override;
};

class TCheckBox : public TButton {
 public:
  TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TWindow* group = nullptr,
            TModule* module = nullptr);
  TCheckBox(TWindow* parent, int resourceId, TWindow* group = nullptr, TModule* module = nullptr);

  // The const_cast is there because SendMessage is not const; BM_GETCHECK only reads the state.
  UINT GetCheck() const { return static_cast<UINT>(const_cast<TCheckBox*>(this)->SendMessage(BM_GETCHECK)); }
  void SetCheck(UINT state) { SendMessage(BM_SETCHECK, state); }
  void Check() { SetCheck(BF_CHECKED); }
  void Uncheck() { SetCheck(BF_UNCHECKED); }
  // Works on two states: 0 becomes 1 and 1 becomes 0, while BF_GRAYED (2) counts as not checked
  // and becomes 1.
  void Toggle() { SetCheck(GetCheck() == BF_CHECKED ? BF_UNCHECKED : BF_CHECKED); }

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  // Without the push-button bits, a dialog does not take a check box for a button that can become
  // the default.
  LRESULT DialogCode() const override { return DLGC_BUTTON; }
  void AfterCreate() override;
  UINT check_ = BF_UNCHECKED;
};

// A check box whose group holds one choice. With buttons A, B, C, D in order and WS_GROUP on A and
// C, the groups are A, B and C, D, so UncheckGroupSiblings on B touches A but not C or D.
class TRadioButton : public TCheckBox {
 public:
  TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TWindow* group = nullptr,
               TModule* module = nullptr);
  TRadioButton(TWindow* parent, int resourceId, TWindow* group = nullptr, TModule* module = nullptr);

  // Unchecks the other radio buttons of this one's group (WS_GROUP marks
  // the first control of a group, as in dialog templates).
  void UncheckGroupSiblings();

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  LRESULT DialogCode() const override { return DLGC_BUTTON | DLGC_RADIOBUTTON; }
};

// Draws a titled frame and does not itself form a radio group; WS_GROUP on the controls does that.
class TGroupBox : public TControl {
 public:
  TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module = nullptr);
  TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr);

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  void SetControlText(const std::string& text) override;
};

// Also the base of TComboBox. The virtual item functions are those that a combo box answers in its
// own way; the non-virtual ones, for multiple selection, caret, top index and horizontal extent,
// are meant for list boxes.
class TListBox : public TControl {
 public:
  TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TListBox(TWindow* parent, int resourceId, TModule* module = nullptr);

  // Indexes are 0-based; failures answer -1 (LB_ERR / CB_ERR).
  virtual int AddString(const char* text);
  // By the rules of LB_INSERTSTRING, index -1 appends at the end, and the text goes where it is
  // told even in a sorted list.
  virtual int InsertString(const char* text, int index);
  virtual int DeleteString(int index);
  virtual void ClearList();
  virtual int GetCount() const;
  // The search begins after startAfter and wraps round: with five items and startAfter 3 the order
  // is 4, 0, 1, 2, 3. The default -1 begins at the first item.
  virtual int FindString(const char* prefix, int startAfter = -1) const;
  virtual int FindExactString(const char* text, int startAfter = -1) const;
  // No size is passed, so the buffer must hold GetStringLen(index) + 1 bytes, the last for the
  // terminating null.
  virtual int GetString(char* buffer, int index) const;
  virtual std::string GetString(int index) const;
  virtual int GetStringLen(int index) const;
  // An item may itself hold -1, which looks the same as a failure; check the index against
  // GetCount where that matters.
  virtual LPARAM GetItemData(int index) const;
  virtual int SetItemData(int index, LPARAM data);
  virtual int GetSelIndex() const;
  virtual int SetSelIndex(int index);
  virtual int SetSelString(const char* prefix, int startAfter = -1);
  int GetSelCount() const;
  std::vector<int> GetSelIndexes() const;
  int SetSel(int index, bool select);
  bool GetSel(int index) const;
  int GetCaretIndex() const;
  int SetCaretIndex(int index);
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int GetHorizontalExtent() const;
  void SetHorizontalExtent(int extent);
  // True if either bit is set: style 0x801 (LBS_EXTENDEDSEL with LBS_NOTIFY) masked with 0x808
  // leaves 0x800.
  bool IsMultipleSelection() const { return Attr.Style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  // Keeps the arrow keys and typed characters for the list, while Tab and Enter stay with the
  // dialog. TComboBox inherits this answer.
  LRESULT DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  WORD FocusNotification(bool gained) const override;
  // The notification style bit (LBS_NOTIFY); combo boxes always notify.
  virtual bool Notifies() const { return Attr.Style & LBS_NOTIFY; }

 private:
  int extent_ = 0;
};

// Being a TListBox, it lacks the text functions of TStatic and declares its own GetText, SetText
// and TextLimit.
class TComboBox : public TListBox {
 public:
  TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit = 0,
            TModule* module = nullptr);
  TComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

  int AddString(const char* text) override;
  int InsertString(const char* text, int index) override;
  int DeleteString(int index) override;
  void ClearList() override;
  int GetCount() const override;
  int FindString(const char* prefix, int startAfter = -1) const override;
  int FindExactString(const char* text, int startAfter = -1) const override;
  int GetString(char* buffer, int index) const override;
  // Both GetString overloads are overridden together; declaring just one here would hide the other
  // from callers holding a TComboBox.
  std::string GetString(int index) const override;
  int GetStringLen(int index) const override;
  LPARAM GetItemData(int index) const override;
  int SetItemData(int index, LPARAM data) override;
  int GetSelIndex() const override;
  int SetSelIndex(int index) override;
  int SetSelString(const char* prefix, int startAfter = -1) override;
  int GetText(char* buffer, int size) const { return GetWindowText(buffer, size); }
  void SetText(const char* text) { SetWindowText(text); }
  void ShowList(bool show = true) { SendMessage(CB_SHOWDROPDOWN, show); }
  void HideList() { ShowList(false); }
  bool GetDroppedState() const;

  UINT TextLimit = 0;

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  void SetControlText(const std::string& text) override;
  std::string GetControlText() const override;
  WORD FocusNotification(bool gained) const override { return gained ? CBN_SETFOCUS : CBN_KILLFOCUS; }
  // The list box's test cannot serve here, because the same bit belongs to the combo box's kind:
  // CBS_DROPDOWN is 2, and 2 & LBS_NOTIFY (1) is 0, which would silence it.
  bool Notifies() const override { return true; }
};

class TScrollBar : public TControl {
 public:
  TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar, TModule* module = nullptr);
  TScrollBar(TWindow* parent, int resourceId, TModule* module = nullptr);

  // Step sizes in units of the range, not in pixels.
  int LineMagnitude = 1;
  int PageMagnitude = 10;

  void GetRange(int& minValue, int& maxValue) const;
  void SetRange(int minValue, int maxValue);
  int GetPosition() const;
  void SetPosition(int pos);
  int DeltaPos(int delta);

  // What the bar does with its own requests before the parent hears of them.
  virtual void SBLineUp();
  virtual void SBLineDown();
  virtual void SBPageUp();
  virtual void SBPageDown();
  virtual void SBThumbPosition(int pos);
  virtual void SBThumbTrack(int pos);
  virtual void SBTop();
  virtual void SBBottom();
  // Releasing the bar moves nothing; the empty body is a hook for subclasses.
  virtual void SBEndScroll() {}

  // Gives the bar first sight of its own scroll message, which is where the SB functions above get
  // their turn ahead of the parent.
  bool NotifyAtChild(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int pos_ = 0;
};

namespace platform {
// Makes the object for a dialog template control of a class name
// ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR", "SysListView32")
// and style.
TControl* MakeTemplateControl(TWindow* parent, const char* className, DWORD style, int id);
}  // namespace platform
