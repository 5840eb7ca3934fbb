/*
 * Puts the class library's standard controls on Qt widgets while keeping the Windows message
 * interface. CreateControlWidget builds the widget from Attr.Style, and the public list, edit and
 * scroll methods mostly just send the control a message, which the DefWindowProc of its class
 * carries out on the widget. In the other direction, Qt signals become notification codes or
 * scroll messages for the parent. The signal handlers that need the window hold its handle and
 * look it up again on each signal, so a control that is gone is skipped. List and combo messages
 * run with silent_ raised, so that changes made by code are not reported as the user's.
 */
#include "platform/window/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "platform/text_codec.h"
#include "platform/window/list_window.h"
#include "platform/window/window_impl.h"

using platform::detail::FromQt;
using platform::detail::QtHandlerScope;
using platform::detail::ScrollCodeOfAction;
using platform::detail::StripMnemonic;
using platform::detail::ToQt;

namespace {

// The starting style of a control; the constructors of the derived classes below replace it as a
// whole rather than adding to it.
constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;

std::string Lower(std::string_view s) { return platform::Cp1252Lower(s); }

bool LessNoCase(const std::string& a, const std::string& b) { return Lower(a) < Lower(b); }

// The buffer's size is not known here, so the caller must provide one byte more than the text:
// "abc" writes four bytes and returns 3. A null buffer gives -1, the same value as LB_ERR and
// CB_ERR.
int CopyOut(const std::string& text, char* buffer) {
  if (!buffer) return -1;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  return static_cast<int>(text.size());
}

// Windows' search of a list: from the item after startAfter to the end, then
// from the top back to startAfter; case does not count.
template <class Get>
int FindItem(int count, Get get, std::string_view what, int startAfter, bool exact) {
  // Also keeps the modulo below from dividing by zero.
  if (count <= 0) return -1;
  const std::string key = Lower(what);
  // With 5 items and startAfter 3 the order is 4, 0, 1, 2, 3, so the item started from is tried
  // last. -1 or an index past the end starts at the top.
  int start = (startAfter < 0 || startAfter >= count) ? 0 : startAfter + 1;
  for (int n = 0; n < count; ++n) {
    const int i = (start + n) % count;
    const std::string item = Lower(get(i));
    // The inexact search compares beginnings only: "ap" finds "Apple". An item shorter than the
    // key cannot match, and an empty key matches the first item tried.
    if (exact ? item == key : item.compare(0, key.size(), key) == 0) return i;
  }
  return -1;
}

// Expects bare line feeds, as Qt's plain text has them: "a\nb" becomes "a\r\nb". Text that already
// holds "\r\n" must not be passed, as it would get a second carriage return.
std::string ToWindowsLines(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Only a carriage return directly before a line feed is dropped; one standing alone stays in the
// text.
std::string FromWindowsLines(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

// Qt calls nextCheckState on a click. With autoToggle off the click is still signalled, but the
// mark stays as it is until the program sends BM_SETCHECK, which is how the non-automatic box
// styles work.
class CheckWidget : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  bool autoToggle = true;

 protected:
  void nextCheckState() override {
    if (autoToggle) QCheckBox::nextCheckState();
  }
};

// A click can only set this button, never clear it. The others of the group are cleared by
// TRadioButton::UncheckGroupSiblings, not by Qt.
class RadioWidget : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;
  bool autoToggle = true;

 protected:
  void nextCheckState() override {
    if (autoToggle) setChecked(true);
  }
};

// Adds the open and close notices of the drop-down list, and remembers whether it is open for
// CB_GETDROPPEDSTATE.
class ComboWidget : public QComboBox {
 public:
  ComboWidget(QWidget* parent, HWND hwnd) : QComboBox(parent), hwnd_(hwnd) {}
  bool dropped = false;
  void showPopup() override {
    QtHandlerScope scope;
    // Sent before the list appears, so that a parent which fills the list on this notice has done
    // so by the time it is shown.
    Tell(CBN_DROPDOWN);
    dropped = true;
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QtHandlerScope scope;
    QComboBox::hidePopup();
    // Qt may call hidePopup with no list open; the flag makes sure that each CBN_DROPDOWN is
    // followed by at most one CBN_CLOSEUP.
    if (dropped) {
      // Cleared before the notice goes out, so a parent that asks for the dropped state while
      // handling it gets "closed".
      dropped = false;
      Tell(CBN_CLOSEUP);
    }
  }

 private:
  // Goes straight to NotifyParent and not through TControl::Notify, so silent_ does not hold these
  // notices back: CB_SHOWDROPDOWN sent by the program reports opening and closing too.
  void Tell(WORD code) {
    if (TWindow* w = platform::WindowFromHandle(hwnd_)) platform::detail::NotifyParent(*w, code);
  }
  HWND hwnd_;
};

// These three casts are unchecked. The caller must know that the control has the matching kind of
// widget; a control without a widget yields null.
QLabel* Label(const TWindow* w) { return static_cast<QLabel*>(w->Widget()); }
ComboWidget* Combo(const TWindow* w) { return static_cast<ComboWidget*>(w->Widget()); }
QAbstractButton* Button(const TWindow* w) { return static_cast<QAbstractButton*>(w->Widget()); }

// Runs f with the notification guard up: changes made by the code tell
// nobody, as on the system.
template <class F>
auto Quietly(bool& flag, F f) {
  // The old value is put back, not false, so calls can be nested: an inner one that ends leaves
  // the flag up for the outer one. The destructor does it, so it also happens on an early return
  // or an exception in f.
  const bool saved = flag;
  flag = true;
  struct Reset {
    bool& flag;
    bool saved;
    ~Reset() { flag = saved; }
  } reset{flag, saved};
  return f();
}

}  // namespace

// ---- TControl ----
TControl::TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, title, module) {
  // Attr only records what the widget is to be; CreateControlWidget reads the style from it later,
  // so the style can still be changed until then.
  Attr.Id = id;
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Style = kControlStyle;
}

TControl::TControl(TWindow* parent, int resourceId, TModule* module) : TWindow(parent, nullptr, module) {
  Attr.Id = resourceId;
  Attr.Style = kControlStyle;
}

// The default for controls that show no text of their own, such as the list box and the scroll bar
// here.
void TControl::SetControlText(const std::string&) {}
// The stored caption is enough where only the program changes the text. TEdit and TComboBox
// override this because the user can change theirs.
std::string TControl::GetControlText() const { return GetCaption(); }
// Code 0 means "nothing to report"; Notify drops it.
WORD TControl::FocusNotification(bool) const { return 0; }

void TControl::Notify(WORD code) {
  // The one place where silent_ takes effect: any notice sent through here is lost while Quietly
  // is running.
  if (code && !silent_) platform::detail::NotifyParent(*this, code);
}

// Common handling behind the derived classes' DefWindowProc, which pass on what they do not treat
// themselves.
LRESULT TControl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      // The base class has to run first, because the widget's text is then taken from
      // GetCaption(). Without a widget only the caption changes.
      TWindow::DefWindowProc(msg, wParam, lParam);
      if (Widget()) SetControlText(GetCaption());
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      const int size = static_cast<int>(wParam);
      if (!buffer || size <= 0) return 0;
      const std::string text = GetControlText();
      // One byte is kept for the closing zero: a buffer of 5 receives "abcd" from "abcdef", and
      // the answer is 4. The text is cut without an error.
      const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
      std::memcpy(buffer, text.data(), n);
      buffer[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(GetControlText().size());
    // A derived class decides through FocusNotification which code, if any, its parent gets for
    // gaining or losing the focus.
    case WM_SETFOCUS: Notify(FocusNotification(true)); return 0;
    case WM_KILLFOCUS: Notify(FocusNotification(false)); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      // Alt+F4 is meant for the window, not for the control, so the base class gets it. Other key
      // messages are replayed into the Qt widget, which does the actual editing or moving.
      if (msg == WM_SYSKEYDOWN && wParam == VK_F4) return TWindow::DefWindowProc(msg, wParam, lParam);
      platform::detail::ReplayKey(GetHandle(), msg, wParam, lParam, Widget());
      return 0;
    case WM_GETDLGCODE: return DialogCode();
    // The Qt widget paints itself and its frame, so the window's own painting must not run for
    // these messages.
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_NCPAINT:
    case WM_NCCALCSIZE: return 0;
    default: return TWindow::DefWindowProc(msg, wParam, lParam);
  }
}

// ---- TStatic ----
TStatic::TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit,
                 TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), TextLimit(textLimit) {
  // Leaves out WS_TABSTOP from the general control style, since a label is not a place for the Tab
  // key to stop at.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
}

TStatic::TStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
}

QWidget* TStatic::CreateControlWidget(QWidget* parent) {
  auto* label = new QLabel(parent);
  // Without this, QLabel would guess the format and could show text that looks like HTML as
  // markup.
  label->setTextFormat(Qt::PlainText);
  // The type is a number within the masked bits and not a set of flags, so it has to be compared
  // as a whole.
  const DWORD type = Attr.Style & SS_TYPEMASK;
  Qt::Alignment align = Qt::AlignTop | Qt::AlignLeft;
  if (type == SS_CENTER) align = Qt::AlignTop | Qt::AlignHCenter;
  if (type == SS_RIGHT) align = Qt::AlignTop | Qt::AlignRight;
  label->setAlignment(align);
  // Only the three plain text types wrap; the other static types stay on one line.
  label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
  if (Attr.Style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

void TStatic::SetControlText(const std::string& text) {
  const QString t = ToQt(text);
  // Under SS_NOPREFIX an ampersand is ordinary text and must stay visible, so the text is shown
  // unchanged.
  Label(this)->setText((Attr.Style & SS_NOPREFIX) ? t : StripMnemonic(t));
}

// ---- TEdit ----
TEdit::TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit, bool multiline,
             TModule* module)
    : TStatic(parent, id, text, x, y, w, h, textLimit, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
  if (multiline) Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
  // textLimit counts the closing zero, limit_ does not: 81 allows 80 characters. With 0 no limit
  // is set here.
  if (textLimit > 0) limit_ = static_cast<int>(textLimit) - 1;
}

TEdit::TEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TStatic(parent, resourceId, textLimit, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
  if (textLimit > 0) limit_ = static_cast<int>(textLimit) - 1;
}

QWidget* TEdit::CreateControlWidget(QWidget* parent) {
  // The handlers below capture the handle and not this: the lookup and the dynamic_cast give null
  // once the handle no longer leads to a TEdit.
  const HWND hwnd = GetHandle();
  if (Attr.Style & ES_MULTILINE) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(Attr.Style & ES_READONLY);
    // Either horizontal scrolling style turns wrapping off. The first constructor always sets
    // ES_AUTOHSCROLL, so a multiline edit made by it does not wrap unless its style is changed
    // before creation.
    edit->setLineWrapMode((Attr.Style & WS_HSCROLL) || (Attr.Style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                                                      : QPlainTextEdit::WidgetWidth);
    // Lets Tab move on to the next control instead of being typed into the text.
    edit->setTabChangesFocus(true);
    if (!(Attr.Style & WS_BORDER)) edit->setFrameStyle(QFrame::NoFrame);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [hwnd, edit] {
      QtHandlerScope scope;
      auto* self = dynamic_cast<TEdit*>(platform::WindowFromHandle(hwnd));
      if (!self) return;
      // QPlainTextEdit has no length limit of its own, so text that is too long is cut after the
      // change. A line break counts as one character here.
      if (self->limit_ > 0 && edit->toPlainText().size() > self->limit_) {
        // setPlainText raises textChanged again and so enters this handler a second time. That
        // inner run finds the text within the limit, and silent_ keeps it from reporting anything.
        // With a limit of 10, a paste that makes 12 characters is cut to 10 and then reported
        // once.
        Quietly(self->silent_, [&] {
          QString t = edit->toPlainText().left(self->limit_);
          edit->setPlainText(t);
          edit->moveCursor(QTextCursor::End);
        });
        self->Notify(EN_MAXTEXT);
      }
      // Changes made by code under Quietly do not count as edits by the user.
      if (!self->silent_) self->modified_ = true;
      // The parent hears EN_UPDATE before EN_CHANGE, the order that Windows programs expect.
      self->Notify(EN_UPDATE);
      self->Notify(EN_CHANGE);
    });
    return edit;
  }
  auto* edit = new QLineEdit(parent);
  // 32767 is also QLineEdit's own default length, used here when no limit is set.
  edit->setMaxLength(limit_ > 0 ? limit_ : 32767);
  if (Attr.Style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
  edit->setReadOnly(Attr.Style & ES_READONLY);
  edit->setFrame(Attr.Style & WS_BORDER);
  // The alignment is a number in the two lowest style bits (left 0, centre 1, right 2), hence the
  // comparison after masking.
  if ((Attr.Style & 3) == ES_CENTER) edit->setAlignment(Qt::AlignCenter);
  if ((Attr.Style & 3) == ES_RIGHT) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // textEdited is not raised by setText, so only this signal marks the text as modified.
  // textChanged below is raised for both, and therefore a single-line edit also reports text set
  // by the program.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [hwnd] {
    if (auto* self = dynamic_cast<TEdit*>(platform::WindowFromHandle(hwnd))) self->modified_ = true;
  });
  QObject::connect(edit, &QLineEdit::textChanged, edit, [hwnd] {
    QtHandlerScope scope;
    if (auto* self = dynamic_cast<TEdit*>(platform::WindowFromHandle(hwnd))) {
      self->Notify(EN_UPDATE);
      self->Notify(EN_CHANGE);
    }
  });
  return edit;
}

void TEdit::SetControlText(const std::string& text) {
  QWidget* w = Widget();
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->setText(ToQt(text));
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
    // The system sends no change notice for this.
    Quietly(silent_, [&] { multi->setPlainText(ToQt(FromWindowsLines(text))); });
  }
  // Done last, so that text set by the program counts as unmodified whatever the handlers did
  // while it was being set.
  modified_ = false;
}

std::string TEdit::GetControlText() const {
  QWidget* w = Widget();
  if (auto* line = qobject_cast<QLineEdit*>(w)) return FromQt(line->text());
  // The program sees Windows line ends, so a line break counts as two characters in WM_GETTEXT and
  // WM_GETTEXTLENGTH.
  if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) return ToWindowsLines(FromQt(multi->toPlainText()));
  return GetCaption();
}

LRESULT TEdit::DialogCode() const {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  // Asks the dialog for all keys, so that Enter starts a new line instead of pressing the default
  // button.
  if ((Attr.Style & ES_MULTILINE) && (Attr.Style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
  return code;
}

// The queries take the same way as a message from outside, so DefWindowProc is the only place that
// knows the answer. The const_cast is needed because a message may in general change the window.
int TEdit::GetLimit() const { return static_cast<int>(const_cast<TEdit*>(this)->SendMessage(EM_GETLIMITTEXT)); }
bool TEdit::IsModified() const { return const_cast<TEdit*>(this)->SendMessage(EM_GETMODIFY) != 0; }
void TEdit::ClearModify() { SendMessage(EM_SETMODIFY, FALSE); }
void TEdit::GetSelection(int& start, int& end) const {
  // Both positions come packed into one value of 16 bits each, so they are exact up to 65535.
  const auto r = static_cast<DWORD>(const_cast<TEdit*>(this)->SendMessage(EM_GETSEL));
  start = LOWORD(r);
  end = HIWORD(r);
}
int TEdit::GetNumLines() const { return static_cast<int>(const_cast<TEdit*>(this)->SendMessage(EM_GETLINECOUNT)); }

LRESULT TEdit::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  QWidget* w = Widget();
  auto* line = qobject_cast<QLineEdit*>(w);
  auto* multi = qobject_cast<QPlainTextEdit*>(w);
  switch (msg) {
    // wParam is the number of characters without the closing zero, unlike the textLimit of the
    // constructors. A multiline edit applies the new limit at its next text change.
    case EM_LIMITTEXT:
      limit_ = static_cast<int>(wParam);
      if (line) line->setMaxLength(limit_ > 0 ? limit_ : 32767);
      return 0;
    case EM_GETLIMITTEXT: return limit_ > 0 ? limit_ : (multi ? 65535 : 32767);
    case EM_SETREADONLY:
      // The style is kept in step with the widget, because CreateControlWidget reads these bits
      // when it builds one.
      if (wParam) Attr.Style |= ES_READONLY;
      else Attr.Style &= ~ES_READONLY;
      if (line) line->setReadOnly(wParam);
      if (multi) multi->setReadOnly(wParam);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      // Only zero or not zero matters; the character passed is not used, since Qt draws its own
      // mask.
      if (wParam) Attr.Style |= ES_PASSWORD;
      else Attr.Style &= ~ES_PASSWORD;
      if (line) line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
      return 0;
    case EM_GETMODIFY: return modified_;
    case EM_SETMODIFY: modified_ = wParam != 0; return 0;
    case EM_SETSEL: {
      const int len = static_cast<int>(GetControlText().size());
      int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
      int end = static_cast<int>(lParam);
      if (start < 0) {  // -1 removes the selection
        if (line) line->deselect();
        return 0;
      }
      // An end of -1 means the end of the text: in a single-line "hello", start 0 and end -1
      // select all five characters.
      if (end < 0 || end > len) end = len;
      start = std::min(start, len);
      if (line) line->setSelection(start, end - start);
      if (multi) {
        QTextCursor c = multi->textCursor();
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        multi->setTextCursor(c);
      }
      return 0;
    }
    case EM_GETSEL: {
      int start = 0;
      int end = 0;
      if (line) {
        // With nothing selected QLineEdit gives -1 for both ends, so the cursor position stands in
        // and start equals end.
        start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        end = line->hasSelectedText() ? line->selectionEnd() : start;
      }
      if (multi) {
        start = multi->textCursor().selectionStart();
        end = multi->textCursor().selectionEnd();
      }
      return MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    // Inserting replaces the selected text, so a null pointer, taken as empty text, deletes the
    // selection. This does not run under Quietly, so the parent is told of the change.
    case EM_REPLACESEL: {
      const QString t = ToQt(lParam ? FromWindowsLines(reinterpret_cast<const char*>(lParam)) : std::string());
      if (line) line->insert(t);
      if (multi) multi->insertPlainText(t);
      return 0;
    }
    // Counts paragraphs, so a wrapped one counts once; empty text still has one line.
    case EM_GETLINECOUNT: return multi ? std::max(1, multi->document()->blockCount()) : 1;
    default: return TControl::DefWindowProc(msg, wParam, lParam);
  }
}

// ---- TButton ----
TButton::TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault,
                 TModule* module)
    : TControl(parent, id, text, x, y, w, h, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

TButton::TButton(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
}

QWidget* TButton::CreateControlWidget(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setDefault(IsDefault());
  // Otherwise Qt would make a button in a dialog the default one as soon as it gets the focus,
  // whatever its style says.
  button->setAutoDefault(false);
  const HWND hwnd = GetHandle();
  // Notifies the parent directly, without asking silent_. A BM_CLICK from the program is therefore
  // reported like a click of the mouse.
  QObject::connect(button, &QAbstractButton::clicked, button, [hwnd] {
    QtHandlerScope scope;
    if (TWindow* w = platform::WindowFromHandle(hwnd)) platform::detail::NotifyParent(*w, BN_CLICKED);
  });
  return button;
}

// The ampersand marks the shortcut letter in Qt as it does on Windows, so the text is passed on
// unstripped.
void TButton::SetControlText(const std::string& text) { Button(this)->setText(ToQt(text)); }

void TButton::SetDefault(bool isDefault) {
  SendMessage(BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// Tells the dialog whether this is its default button, so that it can move that role when the
// focus changes.
LRESULT TButton::DialogCode() const { return DLGC_BUTTON | (IsDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON); }

LRESULT TButton::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_CLICK:
      // click() runs through the same signal as a real click. A disabled button ignores the
      // message.
      if (Widget() && Widget()->isEnabled()) Button(this)->click();
      return 0;
    case BM_SETSTYLE: {
      const DWORD type = static_cast<DWORD>(wParam) & BS_TYPEMASK;
      // Only plain and default push buttons, types 0 and 1, can be turned into each other. Check
      // boxes and radio buttons inherit this handler, and the test keeps a default-button change
      // from altering their type.
      if ((Attr.Style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON && type <= BS_DEFPUSHBUTTON) {
        Attr.Style = (Attr.Style & ~BS_TYPEMASK) | type;
        if (auto* p = qobject_cast<QPushButton*>(Widget())) p->setDefault(type == BS_DEFPUSHBUTTON);
      }
      return 0;
    }
    case BM_GETSTATE: return Widget() && Button(this)->isDown() ? 0x4 : 0;
    case BM_SETSTATE:
      if (Widget()) Button(this)->setDown(wParam != 0);
      return 0;
    default: return TControl::DefWindowProc(msg, wParam, lParam);
  }
}

// ---- TCheckBox and TRadioButton ----
TCheckBox::TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TWindow*,
                     TModule* module)
    : TButton(parent, id, title, x, y, w, h, false, module) {
  // Replaces the push button style that the TButton constructor has just set.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TWindow*, TModule* module) : TButton(parent, resourceId, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
}

QWidget* TCheckBox::CreateControlWidget(QWidget* parent) {
  auto* box = new CheckWidget(parent);
  const DWORD type = Attr.Style & BS_TYPEMASK;
  // Only the automatic types change their own mark on a click; for the others the parent does it
  // after BN_CLICKED.
  box->autoToggle = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE;
  box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
  // A right-to-left layout puts the text on the left of the box.
  if (Attr.Style & BS_LEFTTEXT) box->setLayoutDirection(Qt::RightToLeft);
  const HWND hwnd = GetHandle();
  // Qt has already changed the mark when clicked is raised, so the parent reads the new state
  // while handling BN_CLICKED.
  QObject::connect(box, &QAbstractButton::clicked, box, [hwnd] {
    QtHandlerScope scope;
    if (TWindow* w = platform::WindowFromHandle(hwnd)) platform::detail::NotifyParent(*w, BN_CLICKED);
  });
  return box;
}

void TCheckBox::AfterCreate() {
  // Carries over a state that was set while there was no widget yet; BM_SETCHECK kept it in
  // check_.
  if (check_ != BF_UNCHECKED) SendMessage(BM_SETCHECK, check_);
}

LRESULT TCheckBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // A click by the user changes the widget but not check_, so the widget is asked whenever there
    // is one. QCheckBox has to be tested first, because it is a QAbstractButton too and would lose
    // its third state in the second branch.
    case BM_GETCHECK: {
      if (auto* c = qobject_cast<QCheckBox*>(Widget())) {
        const Qt::CheckState s = c->checkState();
        return s == Qt::Checked ? BST_CHECKED : s == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
      }
      if (auto* b = qobject_cast<QAbstractButton*>(Widget())) return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
      return check_;
    }
    case BM_SETCHECK: {
      check_ = static_cast<UINT>(wParam);
      if (auto* c = qobject_cast<QCheckBox*>(Widget())) {
        // The box keeps its third state from here on, so later clicks on an automatic box can
        // reach it as well.
        if (check_ == BST_INDETERMINATE && !c->isTristate()) c->setTristate(true);
        c->setCheckState(check_ == BST_CHECKED ? Qt::Checked
                         : check_ == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
      } else if (auto* b = qobject_cast<QAbstractButton*>(Widget())) {
        // Setting the mark from code does not raise clicked, so the parent gets no BN_CLICKED.
        b->setChecked(check_ == BST_CHECKED);
      }
      return 0;
    }
    default: return TButton::DefWindowProc(msg, wParam, lParam);
  }
}

TRadioButton::TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TWindow* group,
                           TModule* module)
    : TCheckBox(parent, id, title, x, y, w, h, group, module) {
  // WS_GROUP is left out on purpose of the grouping below: it marks the start of a group, so the
  // caller has to add it to the first button of each.
  Attr.Style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TWindow* group, TModule* module)
    : TCheckBox(parent, resourceId, group, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
}

QWidget* TRadioButton::CreateControlWidget(QWidget* parent) {
  auto* radio = new RadioWidget(parent);
  // Qt would treat all radio buttons with the same parent widget as one group. Here the groups
  // follow WS_GROUP, so a parent can hold several.
  radio->setAutoExclusive(false);
  radio->autoToggle = (Attr.Style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
  if (Attr.Style & BS_LEFTTEXT) radio->setLayoutDirection(Qt::RightToLeft);
  const HWND hwnd = GetHandle();
  QObject::connect(radio, &QAbstractButton::clicked, radio, [hwnd] {
    QtHandlerScope scope;
    auto* self = dynamic_cast<TRadioButton*>(platform::WindowFromHandle(hwnd));
    if (!self) return;
    // The others are cleared before the parent is told, so it finds just one button of the group
    // checked. For a non-automatic button the program does this itself.
    if ((self->Attr.Style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) self->UncheckGroupSiblings();
    platform::detail::NotifyParent(*self, BN_CLICKED);
  });
  return radio;
}

// A group runs from the nearest child with WS_GROUP, at or before this button, up to the next
// child with it, in the order of the parent's Children(). For A (WS_GROUP), B, C, D (WS_GROUP), a
// click on C clears A and B but not D.
void TRadioButton::UncheckGroupSiblings() {
  TWindow* parent = GetParent();
  if (!parent) return;
  const auto& all = parent->Children();
  const auto self = std::find(all.begin(), all.end(), this);
  if (self == all.end()) return;
  // If this button has WS_GROUP itself, the walk back stops at once; if no child before it has the
  // style, the group starts at the first child.
  auto first = self;
  while (first != all.begin() && !((*first)->Attr.Style & WS_GROUP)) --first;
  // Starts one further on, as this button's own WS_GROUP would otherwise end the group
  // immediately.
  auto last = self + 1;
  while (last != all.end() && !((*last)->Attr.Style & WS_GROUP)) ++last;
  // The group may hold other kinds of controls, which the cast skips, and radio buttons without a
  // handle, which are left alone.
  for (auto it = first; it != last; ++it)
    if (*it != this)
      if (auto* radio = dynamic_cast<TRadioButton*>(*it); radio && radio->GetHandle()) radio->Uncheck();
}

// ---- TGroupBox ----
TGroupBox::TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
}

TGroupBox::TGroupBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
}

QWidget* TGroupBox::CreateControlWidget(QWidget* parent) {
  auto* box = new QGroupBox(parent);
  // A group box is only a frame and a title, so neither a click nor Tab may give it the focus.
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

void TGroupBox::SetControlText(const std::string& text) { static_cast<QGroupBox*>(Widget())->setTitle(ToQt(text)); }

// ---- TListBox ----
TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  // LBS_STANDARD includes LBS_SORT, so AddString puts items in order unless the style is changed.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_STANDARD;
}

TListBox::TListBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_STANDARD;
}

QWidget* TListBox::CreateControlWidget(QWidget* parent) {
  auto* list = new QListWidget(parent);
  // The extended style is tested first and wins when both are set.
  if (Attr.Style & LBS_EXTENDEDSEL) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  else if (Attr.Style & LBS_MULTIPLESEL) list->setSelectionMode(QAbstractItemView::MultiSelection);
  else list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setFrameStyle((Attr.Style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  list->setVerticalScrollBarPolicy((Attr.Style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy((Attr.Style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  const HWND hwnd = GetHandle();
  // Raised for mouse and keyboard alike. Selections made through messages raise it too, but
  // silent_ is up then and Notify drops the code.
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [hwnd] {
    QtHandlerScope scope;
    auto* self = dynamic_cast<TListBox*>(platform::WindowFromHandle(hwnd));
    if (self && self->Notifies()) self->Notify(LBN_SELCHANGE);
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [hwnd] {
    QtHandlerScope scope;
    auto* self = dynamic_cast<TListBox*>(platform::WindowFromHandle(hwnd));
    if (self && self->Notifies()) self->Notify(LBN_DBLCLK);
  });
  return list;
}

WORD TListBox::FocusNotification(bool gained) const {
  if (!Notifies()) return 0;
  return gained ? LBN_SETFOCUS : LBN_KILLFOCUS;
}

// The methods from here on wrap one message each. TComboBox needs its own set, because combo boxes
// use other message numbers for the same work.
int TListBox::AddString(const char* t) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t))); }
int TListBox::InsertString(const char* t, int i) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t)));
}
int TListBox::DeleteString(int i) { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(i))); }
void TListBox::ClearList() { SendMessage(LB_RESETCONTENT); }
int TListBox::GetCount() const { return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETCOUNT)); }
// The search begins after item start and wraps round; -1 searches from the top.
int TListBox::FindString(const char* p, int start) const {
  return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(p)));
}
int TListBox::FindExactString(const char* p, int start) const {
  return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(p)));
}
// The buffer must hold GetStringLen(i) + 1 bytes; nothing checks its size.
int TListBox::GetString(char* b, int i) const {
  return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(b)));
}
// Asks for the length first, then copies into a string one byte longer, since the closing zero is
// written too, and cuts that byte off again. "abc" needs 4 bytes and ends with size 3. A bad index
// gives an empty string.
std::string TListBox::GetString(int i) const {
  const int len = GetStringLen(i);
  if (len < 0) return {};
  std::string s(static_cast<std::size_t>(len) + 1, '\0');
  GetString(s.data(), i);
  s.resize(static_cast<std::size_t>(len));
  return s;
}
int TListBox::GetStringLen(int i) const {
  return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i)));
}
LPARAM TListBox::GetItemData(int i) const { return const_cast<TListBox*>(this)->SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i)); }
int TListBox::SetItemData(int i, LPARAM d) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(i), d)); }
int TListBox::GetSelIndex() const { return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETCURSEL)); }
int TListBox::SetSelIndex(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i))); }
int TListBox::SetSelString(const char* p, int start) {
  return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(p)));
}
int TListBox::GetSelCount() const { return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETSELCOUNT)); }
std::vector<int> TListBox::GetSelIndexes() const {
  // A single-selection list answers LB_ERR, which is negative and so ends in an empty vector.
  const int n = GetSelCount();
  std::vector<int> out(static_cast<std::size_t>(std::max(0, n)));
  if (n > 0) const_cast<TListBox*>(this)->SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(out.data()));
  return out;
}
// Unlike the other messages, LB_SETSEL takes the flag first and the index second. Index -1 means
// all items.
int TListBox::SetSel(int i, bool select) { return static_cast<int>(SendMessage(LB_SETSEL, select, i)); }
// LB_ERR is negative, so a bad index reads as not selected.
bool TListBox::GetSel(int i) const { return const_cast<TListBox*>(this)->SendMessage(LB_GETSEL, static_cast<WPARAM>(i)) > 0; }
int TListBox::GetCaretIndex() const { return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETCARETINDEX)); }
int TListBox::SetCaretIndex(int i) { return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(i))); }
int TListBox::GetTopIndex() const { return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETTOPINDEX)); }
int TListBox::SetTopIndex(int i) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(i))); }
int TListBox::GetHorizontalExtent() const {
  return static_cast<int>(const_cast<TListBox*>(this)->SendMessage(LB_GETHORIZONTALEXTENT));
}
void TListBox::SetHorizontalExtent(int e) { SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(e)); }

LRESULT TListBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  QListWidget* list = qobject_cast<QListWidget*>(Widget());
  // Relies on the list messages forming one run of numbers. Everything else, and every message
  // while there is no widget, goes to TControl.
  if (!list || msg < LB_ADDSTRING || msg > LB_FINDSTRINGEXACT) return TControl::DefWindowProc(msg, wParam, lParam);
  // Through the signed type, so that a -1 passed in the unsigned wParam is still -1.
  const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  // Taken before any change; that is why deleting an item answers count - 1.
  const int count = list->count();
  auto text = [&](int i) { return FromQt(list->item(i)->text()); };
  auto str = [&] { return lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string(); };
  return Quietly(silent_, [&]() -> LRESULT {
    switch (msg) {
      case LB_ADDSTRING:
      case LB_INSERTSTRING: {
        const std::string s = str();
        int at = msg == LB_INSERTSTRING ? index : count;
        // LB_INSERTSTRING with -1 adds at the end, and so does any other index out of range.
        if (at < 0 || at > count) at = count;
        // Only LB_ADDSTRING sorts; an explicit insert keeps the place asked for. The new item goes
        // before the first greater one, thus behind equal ones: "Pear" added to "apple", "pear",
        // "zoo" gets index 2.
        if (msg == LB_ADDSTRING && (Attr.Style & LBS_SORT)) {
          at = 0;
          while (at < count && !LessNoCase(s, text(at))) ++at;
        }
        auto* item = new QListWidgetItem(ToQt(s));
        // The program's value for the item is kept under Qt::UserRole and reads 0 until
        // LB_SETITEMDATA sets it.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(0));
        list->insertItem(at, item);
        return at;
      }
      case LB_DELETESTRING:
        if (index < 0 || index >= count) return LB_ERR;
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete list->takeItem(index);
        return count - 1;
      case LB_RESETCONTENT: list->clear(); return 0;
      case LB_GETCOUNT: return count;
      case LB_GETTEXT:
        if (index < 0 || index >= count) return LB_ERR;
        return CopyOut(text(index), reinterpret_cast<char*>(lParam));
      case LB_GETTEXTLEN:
        if (index < 0 || index >= count) return LB_ERR;
        return static_cast<LRESULT>(text(index).size());
      case LB_GETITEMDATA:
        if (index < 0 || index >= count) return LB_ERR;
        return static_cast<LRESULT>(list->item(index)->data(Qt::UserRole).toLongLong());
      case LB_SETITEMDATA:
        if (index < 0 || index >= count) return LB_ERR;
        list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(lParam));
        return LB_OKAY;
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
      case LB_SELECTSTRING: {
        const int found = FindItem(count, text, str(), index, msg == LB_FINDSTRINGEXACT);
        if (found < 0) return LB_ERR;
        if (msg == LB_SELECTSTRING && !IsMultipleSelection()) {
          list->setCurrentRow(found);
          list->scrollToItem(list->item(found));
        }
        return found;
      }
      case LB_SETCURSEL:
        // Lists with multiple selection are changed with LB_SETSEL instead.
        if (IsMultipleSelection()) return LB_ERR;
        if (index < 0 || index >= count) {
          // Any index out of range clears the selection, but only -1 counts as a request to do so
          // and is answered with 0.
          list->clearSelection();
          list->setCurrentRow(-1);
          return index == -1 ? 0 : LB_ERR;
        }
        list->setCurrentRow(index);
        list->scrollToItem(list->item(index));
        return index;
      case LB_GETCURSEL: {
        // With multiple selection the answer is the item with the focus, or 0 if there is none.
        if (IsMultipleSelection()) return list->currentRow() >= 0 ? list->currentRow() : 0;
        // The selection is asked and not the current row, because a row can be current without
        // being selected.
        const auto sel = list->selectedItems();
        return sel.isEmpty() ? LB_ERR : list->row(sel.front());
      }
      case LB_SETSEL: {
        if (!IsMultipleSelection()) return LB_ERR;
        const int i = static_cast<int>(lParam);
        if (i == -1) {
          for (int k = 0; k < count; ++k) list->item(k)->setSelected(wParam != 0);
          return 0;
        }
        if (i < 0 || i >= count) return LB_ERR;
        list->item(i)->setSelected(wParam != 0);
        return 0;
      }
      case LB_GETSEL:
        if (index < 0 || index >= count) return LB_ERR;
        return list->item(index)->isSelected() ? 1 : 0;
      case LB_GETSELCOUNT: {
        if (!IsMultipleSelection()) return LB_ERR;
        return list->selectedItems().size();
      }
      case LB_GETSELITEMS: {
        if (!IsMultipleSelection()) return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // wParam is the room in the caller's array. With rows 1, 3 and 4 selected and room for 2,
        // it writes 1 and 3 and returns 2.
        for (int k = 0; k < count && n < index; ++k)
          if (list->item(k)->isSelected()) out[n++] = k;
        return n;
      }
      case LB_GETCARETINDEX: return list->currentRow() >= 0 ? list->currentRow() : 0;
      case LB_SETCARETINDEX:
        if (index < 0 || index >= count) return LB_ERR;
        // NoUpdate moves the focus to the row without touching the selection.
        list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
        return 0;
      case LB_GETTOPINDEX: {
        // The row under a point just inside the top left corner is the first visible one; an empty
        // list has none there and gives 0.
        const QModelIndex top = list->indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
      }
      case LB_SETTOPINDEX:
        if (index < 0 || index >= count) return LB_ERR;
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
      case LB_GETHORIZONTALEXTENT: return extent_;
      case LB_SETHORIZONTALEXTENT: extent_ = index; return 0;
      default: return TControl::DefWindowProc(msg, wParam, lParam);
    }
  });
}

// ---- TComboBox ----
TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit, TModule* module)
    : TListBox(parent, id, x, y, w, h, module), TextLimit(textLimit) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | style;
}

TComboBox::TComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TListBox(parent, resourceId, module), TextLimit(textLimit) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN;
}

QWidget* TComboBox::CreateControlWidget(QWidget* parent) {
  const HWND hwnd = GetHandle();
  auto* combo = new ComboWidget(parent, hwnd);
  // The combo types are numbers in the masked bits, not flags, so the whole field is compared.
  // Only the plain drop-down list has no edit line.
  const bool editable = (Attr.Style & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
  combo->setEditable(editable);
  // By default Qt would add the typed text as a new item when Enter is pressed.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMaxVisibleItems(12);
  // TextLimit counts the closing zero, so one less is allowed to be typed.
  if (editable && TextLimit > 0) combo->lineEdit()->setMaxLength(static_cast<int>(TextLimit) - 1);
  // Raised for changes by code as well; those made through messages are muted by silent_.
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [hwnd] {
    QtHandlerScope scope;
    if (auto* self = dynamic_cast<TComboBox*>(platform::WindowFromHandle(hwnd))) self->Notify(CBN_SELCHANGE);
  });
  // activated is raised for a choice by the user only, even when the same item is chosen again and
  // the index does not change.
  QObject::connect(combo, &QComboBox::activated, combo, [hwnd] {
    QtHandlerScope scope;
    if (auto* self = dynamic_cast<TComboBox*>(platform::WindowFromHandle(hwnd))) self->Notify(CBN_SELENDOK);
  });
  if (editable) {
    // Only typing raises textEdited, so picking an item from the list does not send the edit
    // notices.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [hwnd] {
      QtHandlerScope scope;
      if (auto* self = dynamic_cast<TComboBox*>(platform::WindowFromHandle(hwnd))) {
        self->Notify(CBN_EDITUPDATE);
        self->Notify(CBN_EDITCHANGE);
      }
    });
  }
  return combo;
}

void TComboBox::SetControlText(const std::string& text) {
  ComboWidget* combo = Combo(this);
  Quietly(silent_, [&] {
    if (combo->isEditable()) {
      combo->setEditText(ToQt(text));
    } else {
      // Without an edit line the text can only pick an existing item, compared in full but without
      // regard to case. If none matches, the selection stays as it is.
      const int i = FindItem(combo->count(), [&](int k) { return FromQt(combo->itemText(k)); }, text, -1, true);
      if (i >= 0) combo->setCurrentIndex(i);
    }
  });
}

std::string TComboBox::GetControlText() const {
  ComboWidget* combo = Combo(this);
  if (!combo) return GetCaption();
  return FromQt(combo->currentText());
}

int TComboBox::AddString(const char* t) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t))); }
int TComboBox::InsertString(const char* t, int i) {
  return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t)));
}
int TComboBox::DeleteString(int i) { return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(i))); }
void TComboBox::ClearList() { SendMessage(CB_RESETCONTENT); }
int TComboBox::GetCount() const { return static_cast<int>(const_cast<TComboBox*>(this)->SendMessage(CB_GETCOUNT)); }
int TComboBox::FindString(const char* p, int start) const {
  return static_cast<int>(const_cast<TComboBox*>(this)->SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(p)));
}
int TComboBox::FindExactString(const char* p, int start) const {
  return static_cast<int>(const_cast<TComboBox*>(this)->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(p)));
}
int TComboBox::GetString(char* b, int i) const {
  return static_cast<int>(const_cast<TComboBox*>(this)->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(b)));
}
std::string TComboBox::GetString(int i) const {
  const int len = GetStringLen(i);
  if (len < 0) return {};
  std::string s(static_cast<std::size_t>(len) + 1, '\0');
  GetString(s.data(), i);
  s.resize(static_cast<std::size_t>(len));
  return s;
}
int TComboBox::GetStringLen(int i) const {
  return static_cast<int>(const_cast<TComboBox*>(this)->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i)));
}
LPARAM TComboBox::GetItemData(int i) const { return const_cast<TComboBox*>(this)->SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i)); }
int TComboBox::SetItemData(int i, LPARAM d) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), d)); }
int TComboBox::GetSelIndex() const { return static_cast<int>(const_cast<TComboBox*>(this)->SendMessage(CB_GETCURSEL)); }
int TComboBox::SetSelIndex(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
int TComboBox::SetSelString(const char* p, int start) {
  return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(p)));
}
bool TComboBox::GetDroppedState() const { return const_cast<TComboBox*>(this)->SendMessage(CB_GETDROPPEDSTATE) != 0; }

LRESULT TComboBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboWidget* combo = dynamic_cast<ComboWidget*>(Widget());
  // As in the list box: the combo messages form one run of numbers, and the rest goes to TControl.
  // TListBox is passed over, since its messages do not fit this widget.
  if (!combo || msg < CB_GETEDITSEL || msg > CB_FINDSTRINGEXACT) return TControl::DefWindowProc(msg, wParam, lParam);
  const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  const int count = combo->count();
  auto text = [&](int i) { return FromQt(combo->itemText(i)); };
  auto str = [&] { return lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string(); };
  return Quietly(silent_, [&]() -> LRESULT {
    switch (msg) {
      case CB_ADDSTRING:
      case CB_INSERTSTRING: {
        const std::string s = str();
        int at = msg == CB_INSERTSTRING ? index : count;
        if (at < 0 || at > count) at = count;
        if (msg == CB_ADDSTRING && (Attr.Style & CBS_SORT)) {
          at = 0;
          while (at < count && !LessNoCase(s, text(at))) ++at;
        }
        // Qt selects the first item by itself when it is inserted into an empty box, so the state
        // before has to be remembered.
        const int current = combo->currentIndex();
        // That automatic selection would also overwrite what the user has typed, so the text is
        // saved and put back below.
        const QString edit = combo->isEditable() ? combo->currentText() : QString();
        combo->insertItem(at, ToQt(s), QVariant::fromValue<qlonglong>(0));
        // A list that had no selection keeps none, as on the system.
        if (current < 0) combo->setCurrentIndex(-1);
        if (combo->isEditable() && current < 0) combo->setEditText(edit);
        return at;
      }
      case CB_DELETESTRING:
        if (index < 0 || index >= count) return CB_ERR;
        combo->removeItem(index);
        return count - 1;
      case CB_RESETCONTENT: combo->clear(); return CB_OKAY;
      case CB_GETCOUNT: return count;
      // Qt's -1 for no selection is the same value as CB_ERR.
      case CB_GETCURSEL: return combo->currentIndex();
      case CB_SETCURSEL:
        // -1 is the usual way to clear the selection, and it too is answered with CB_ERR.
        if (index < 0 || index >= count) {
          combo->setCurrentIndex(-1);
          return CB_ERR;
        }
        combo->setCurrentIndex(index);
        return index;
      case CB_GETLBTEXT:
        if (index < 0 || index >= count) return CB_ERR;
        return CopyOut(text(index), reinterpret_cast<char*>(lParam));
      case CB_GETLBTEXTLEN:
        if (index < 0 || index >= count) return CB_ERR;
        return static_cast<LRESULT>(text(index).size());
      case CB_GETITEMDATA:
        if (index < 0 || index >= count) return CB_ERR;
        return static_cast<LRESULT>(combo->itemData(index).toLongLong());
      case CB_SETITEMDATA:
        if (index < 0 || index >= count) return CB_ERR;
        combo->setItemData(index, QVariant::fromValue<qlonglong>(lParam));
        return CB_OKAY;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
      case CB_SELECTSTRING: {
        const int found = FindItem(count, text, str(), index, msg == CB_FINDSTRINGEXACT);
        if (found < 0) return CB_ERR;
        if (msg == CB_SELECTSTRING) combo->setCurrentIndex(found);
        return found;
      }
      case CB_SHOWDROPDOWN:
        if (wParam) combo->showPopup();
        else combo->hidePopup();
        return TRUE;
      case CB_GETDROPPEDSTATE: return combo->dropped;
      case CB_LIMITTEXT:
        // wParam leaves out the closing zero, while TextLimit includes it: a limit of 20 is stored
        // as 21.
        TextLimit = static_cast<UINT>(wParam) + 1;
        if (combo->isEditable()) combo->lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
        return TRUE;
      case CB_GETEDITSEL:
        if (!combo->isEditable()) return CB_ERR;
        return MAKELRESULT(static_cast<WORD>(combo->lineEdit()->selectionStart()),
                           static_cast<WORD>(combo->lineEdit()->selectionEnd()));
      case CB_SETEDITSEL:
        if (!combo->isEditable()) return CB_ERR;
        // lParam holds the start in its low word and the end in its high word, but Qt wants a
        // length: 2 and 5 become start 2, length 3.
        combo->lineEdit()->setSelection(static_cast<std::int16_t>(LOWORD(lParam)),
                                        static_cast<std::int16_t>(HIWORD(lParam)) - static_cast<std::int16_t>(LOWORD(lParam)));
        return TRUE;
      default: return TControl::DefWindowProc(msg, wParam, lParam);
    }
  });
}

// ---- TScrollBar ----
TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isHScrollBar ? SBS_HORZ : SBS_VERT);
  // A thickness of 0 asks for the system's usual scroll bar size.
  if (isHScrollBar && h == 0) Attr.H = GetSystemMetrics(SM_CYHSCROLL);
  if (!isHScrollBar && w == 0) Attr.W = GetSystemMetrics(SM_CXVSCROLL);
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ;
}

QWidget* TScrollBar::CreateControlWidget(QWidget* parent) {
  const bool vertical = Attr.Style & SBS_VERT;
  auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, parent);
  // Range and position may have been set before the widget existed; the members kept them.
  bar->setRange(min_, max_);
  bar->setValue(pos_);
  const HWND hwnd = GetHandle();
  const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  // Qt raises this signal when the slider position has moved but the value has not yet followed,
  // so the move can still be taken back here.
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [hwnd, msg, bar](int action) {
    QtHandlerScope scope;
    auto* self = dynamic_cast<TScrollBar*>(platform::WindowFromHandle(hwnd));
    if (!self || !self->GetParent()) return;
    WORD code = SB_ENDSCROLL;
    if (!ScrollCodeOfAction(action, code)) return;
    const int pos = bar->sliderPosition();
    // Puts the slider back, so that a line or page step moves the bar only when SetPosition is
    // called. While the thumb is dragged it has to follow the mouse and is left alone. The
    // position to report was read before this.
    if (code != SB_THUMBTRACK) bar->setSliderPosition(self->pos_);
    ::SendMessage(self->GetParentH(), msg, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
  });
  // Letting go of the thumb sends its final position first and then the end of scrolling.
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [hwnd, msg, bar] {
    QtHandlerScope scope;
    auto* self = dynamic_cast<TScrollBar*>(platform::WindowFromHandle(hwnd));
    if (!self || !self->GetParent()) return;
    ::SendMessage(self->GetParentH(), msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(bar->sliderPosition())),
                  reinterpret_cast<LPARAM>(hwnd));
    ::SendMessage(self->GetParentH(), msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
  });
  return bar;
}

void TScrollBar::GetRange(int& lo, int& hi) const {
  const_cast<TScrollBar*>(this)->SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
}
void TScrollBar::SetRange(int lo, int hi) { SendMessage(SBM_SETRANGE, static_cast<WPARAM>(lo), hi); }
int TScrollBar::GetPosition() const { return static_cast<int>(const_cast<TScrollBar*>(this)->SendMessage(SBM_GETPOS)); }
void TScrollBar::SetPosition(int pos) { SendMessage(SBM_SETPOS, static_cast<WPARAM>(pos), TRUE); }
// Returns how far the bar really moved: at 95 in a range up to 100, a delta of 10 gives 5.
int TScrollBar::DeltaPos(int delta) {
  const int old = GetPosition();
  SetPosition(old + delta);
  return GetPosition() - old;
}

void TScrollBar::SBLineUp() { DeltaPos(-LineMagnitude); }
void TScrollBar::SBLineDown() { DeltaPos(LineMagnitude); }
void TScrollBar::SBPageUp() { DeltaPos(-PageMagnitude); }
void TScrollBar::SBPageDown() { DeltaPos(PageMagnitude); }
void TScrollBar::SBThumbPosition(int pos) { SetPosition(pos); }
void TScrollBar::SBThumbTrack(int pos) { SetPosition(pos); }
void TScrollBar::SBTop() { SetPosition(min_); }
void TScrollBar::SBBottom() { SetPosition(max_); }

// Carries out the scroll codes by moving the bar. The line and page codes have the same numbers
// for both directions, so up also means left and down also means right.
bool TScrollBar::NotifyAtChild(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
    // The position travels in 16 bits; the signed cast keeps negative ones, within -32768 to
    // 32767.
    const int pos = static_cast<std::int16_t>(HIWORD(wParam));
    switch (LOWORD(wParam)) {
      case SB_LINEUP: SBLineUp(); break;
      case SB_LINEDOWN: SBLineDown(); break;
      case SB_PAGEUP: SBPageUp(); break;
      case SB_PAGEDOWN: SBPageDown(); break;
      case SB_THUMBPOSITION: SBThumbPosition(pos); break;
      case SB_THUMBTRACK: SBThumbTrack(pos); break;
      case SB_TOP: SBTop(); break;
      case SB_BOTTOM: SBBottom(); break;
      case SB_ENDSCROLL: SBEndScroll(); break;
      default: break;
    }
  }
  return TControl::NotifyAtChild(msg, wParam, lParam);
}

// min_, max_ and pos_ are the real state and the widget follows them, so these messages also work
// before it exists.
LRESULT TScrollBar::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* bar = qobject_cast<QScrollBar*>(Widget());
  switch (msg) {
    case SBM_SETPOS: {
      const int old = pos_;
      // std::clamp needs its lower bound not above the upper one. If max_ is below min_, both
      // bounds become min_.
      pos_ = std::clamp(static_cast<int>(static_cast<std::intptr_t>(wParam)), min_, std::max(min_, max_));
      if (bar) {
        // Keeps the bar from signalling a change that the program made itself.
        const QSignalBlocker block(bar);
        bar->setValue(pos_);
      }
      return old;
    }
    case SBM_GETPOS: return pos_;
    case SBM_SETRANGE: {
      min_ = static_cast<int>(static_cast<std::intptr_t>(wParam));
      max_ = static_cast<int>(lParam);
      // A narrower range pulls the position in: 80 becomes 50 when the range is set to 0 to 50.
      pos_ = std::clamp(pos_, min_, std::max(min_, max_));
      if (bar) {
        const QSignalBlocker block(bar);
        bar->setRange(min_, max_);
        bar->setValue(pos_);
      }
      return pos_;
    }
    case SBM_GETRANGE:
      // Either pointer may be null if the caller wants just one end.
      if (wParam) *reinterpret_cast<int*>(wParam) = min_;
      if (lParam) *reinterpret_cast<int*>(lParam) = max_;
      return 0;
    default: return TControl::DefWindowProc(msg, wParam, lParam);
  }
}

// ---- template controls ----
namespace platform {

// Chooses the control class for a window class name, without regard to case; a null name matches
// none. style only helps with the choice and is not stored in the new control, which starts with
// its constructor's own style. The caller must expect null for an unknown name.
TControl* MakeTemplateControl(TWindow* parent, const char* className, DWORD style, int id) {
  auto is = [&](const char* name) { return EqualNoCase(className ? className : "", name); };
  if (is("BUTTON")) {
    // Windows has a single class for all buttons, so the type bits of the style tell them apart.
    // Types not listed become push buttons.
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: return new TCheckBox(parent, id);
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return new TRadioButton(parent, id);
      case BS_GROUPBOX: return new TGroupBox(parent, id);
      default: return new TButton(parent, id);
    }
  }
  if (is("EDIT")) return new TEdit(parent, id);
  if (is("STATIC")) return new TStatic(parent, id);
  if (is("LISTBOX")) return new TListBox(parent, id);
  if (is("COMBOBOX")) return new TComboBox(parent, id);
  if (is("SCROLLBAR")) return new TScrollBar(parent, id);
  if (is("SysListView32")) return new TListWindow(parent, id);
  return nullptr;
}

}  // namespace platform
