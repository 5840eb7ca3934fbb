/*
 * Runs the page's input field, a Qt edit driven by window messages that shows a database field's
 * value in display form and writes it back in stored form. SetContent converts the stored value
 * for the edit; CommitInput, called when the focus leaves and after a date is picked, converts the
 * text back and writes it if it changed. ApplyData carries the record's flags, colours and font
 * over to the widget, and the calendar button exists only while the bound field holds a date. Keys
 * go to the edit if EditGetsKey allows it, and most then go on to the object manager.
 */
#include "objects/text_input_object.h"

#include <QChar>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "book/object_manager.h"
#include "book/open_book.h"
#include "objects/list_database.h"
#include "platform/fxkit/fxkit.h"
#include "platform/gdi/gdi.h"
#include "platform/text_codec.h"
#include "platform/window/user.h"

namespace {

constexpr UINT kNcHitTest = 0x0084;  // WM_NCHITTEST
// The value of HTTRANSPARENT, which passes the mouse on to the window beneath.
constexpr LRESULT kHitTransparent = -1;
constexpr std::uint32_t kPropHScroll = 0x4000;
constexpr std::uint32_t kPropVScroll = 0x8000;
// The system's window colour, which the record may ask for.
constexpr COLORREF kSystemWindowColour = RGB(255, 255, 255);

bool IsDateType(int type) {
  return type == TDatabaseField::kDateTime || type == TDatabaseField::kDate || type == TDatabaseField::kTime;
}

bool IsLetter(UINT code) {
  // The code is taken as a Windows-1252 character, so 0xE9 (é) is a letter too; codes from 256 up
  // are not.
  return code < 256 && QChar(platform::Cp1252ToCodePoint(static_cast<unsigned char>(code))).isLetter();
}

void MirrorScrollFlags(TObjectElement& object, const TTextDocData& record) {
  std::uint32_t& flags = object.Property().Flags;
  flags = (record.Flags & TTextDocData::DocFlagHScroll) ? flags | kPropHScroll : flags & ~kPropHScroll;
  flags = (record.Flags & TTextDocData::DocFlagVScroll) ? flags | kPropVScroll : flags & ~kPropVScroll;
}

// The display form of a stored value and back, through the database's
// value formatting when it is there.
std::string ToDisplay(const TDatabaseField& field, const std::string& stored) {
  TListDatabaseSource* source = ListDatabaseSource();
  return source ? source->ToDisplayText(field, stored) : stored;
}
std::string ToStored(const TDatabaseField& field, const std::string& shown) {
  TListDatabaseSource* source = ListDatabaseSource();
  return source ? source->ToStoredText(field, shown) : shown;
}

// Paints the month picture over the edit's right edge and keeps to that
// edge; the edit itself takes the clicks.
class CalendarButton : public QWidget {
 public:
  explicit CalendarButton(QWidget* edit) : QWidget(edit) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button is a child and gets no resize event when only the edit changes size, so it
    // watches the edit's events.
    edit->installEventFilter(this);
    Follow();
    show();
  }
  void Follow() {
    const QWidget* edit = parentWidget();
    // In an edit narrower than the button this gives x 0 and the edit's own width, so the button
    // does not stick out.
    setGeometry(std::max(0, edit->width() - TTextInputObject::kCalendarWidth), 0,
                std::min(edit->width(), TTextInputObject::kCalendarWidth), edit->height());
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) Follow();
    // False lets the edit go on to handle its own event.
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Stretches the small picture over the whole button, which is as high as the edit.
    painter.drawImage(rect(), MonthCalendarBitmap());
  }
};

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

// --- the stored dates and the calendar picture ----------------------------------------

std::string SystemTimeToStoredDate(const SYSTEMTIME& t) {
  // Day first and without leading zeros: 5 March 2024, 14:07:09 becomes "5.3.2024.14.7.9.0". Seven
  // values of at most five digits and six dots make 41 characters, so the buffer is large enough.
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u.%u.%u.%u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond,
                t.wMilliseconds);
  return text;
}

// Accepts three to seven numbers with single dots between them. Any other text, or a number
// outside its range, gives the current local time instead of an error, so callers cannot tell the
// two apart.
SYSTEMTIME StoredDateToSystemTime(const std::string& text) {
  std::vector<int> parts(1, 0);
  bool digits = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // The cap lies above every range tested below, so a long run of digits cannot overflow and
      // is still refused: 99999999 ends as 100000.
      parts.back() = std::min(parts.back() * 10 + (c - '0'), 100000);
      digits = true;
    } else if (c == '.' && digits && parts.size() < 7) {
      parts.push_back(0);
      // Each part needs a digit of its own before the next dot or the end, which refuses "5..2024"
      // and "5.3.2024." alike.
      digits = false;
    } else {
      // The empty list fails the size test below; an eighth number ends up here too.
      parts.clear();
      break;
    }
  }
  SYSTEMTIME t;
  // The size test stands first because the others index into parts. 1601 to 30827 are the years a
  // SYSTEMTIME can hold.
  if (parts.size() < 3 || !digits || !InRange(parts[0], 1, 31) || !InRange(parts[1], 1, 12) ||
      !InRange(parts[2], 1601, 30827)) {
    GetLocalTime(&t);
    return t;
  }
  // Missing time parts become 0, so "5.3.2024" means midnight of that day.
  parts.resize(7, 0);
  if (!InRange(parts[3], 0, 23) || !InRange(parts[4], 0, 59) || !InRange(parts[5], 0, 59) ||
      !InRange(parts[6], 0, 999)) {
    GetLocalTime(&t);
    return t;
  }
  t.wDay = static_cast<WORD>(parts[0]);
  t.wMonth = static_cast<WORD>(parts[1]);
  t.wYear = static_cast<WORD>(parts[2]);
  t.wHour = static_cast<WORD>(parts[3]);
  t.wMinute = static_cast<WORD>(parts[4]);
  t.wSecond = static_cast<WORD>(parts[5]);
  t.wMilliseconds = static_cast<WORD>(parts[6]);
  return t;
}

QImage MonthCalendarBitmap() {
  // Four rows of five white squares, each 2 by 2 pixels with a black line between. The last column
  // covers x 13 and 14 and the last row y 11 and 12, which leaves one black pixel at the right and
  // bottom edges.
  QImage image(16, 14, QImage::Format_RGB32);
  image.fill(Qt::black);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 5; ++column)
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) image.setPixel(1 + column * 3 + dx, 2 + row * 3 + dy, qRgb(255, 255, 255));
  return image;
}

// --- the object ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE(TTextInputObject, TPageEdit,
  EV_MESSAGE(kNcHitTest, EvNcHitTest),
  EV_MOUSE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_KEY(WM_SYSKEYDOWN, EvSysKeyDown),
  EV_KEY(WM_KEYDOWN, EvKeyDown),
  EV_KEY(WM_CHAR, EvChar),
  EV_MESSAGE(WM_KILLFOCUS, EvKillFocus))

TTextInputObject::TTextInputObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TPageEdit(parent, info, data ? data : new TTextDocData(), 0x7FFFFFFF, true) {
  // Has to come before the flags are mirrored: for number, boolean and date fields InputStyle
  // clears the record's vertical scroll flag, and the bars below are taken from the mirrored
  // properties.
  DWORD style = InputStyle(WS_CHILD | WS_VISIBLE);
  if (const TTextDocData* record = GetTextDocData()) MirrorScrollFlags(*this, *record);
  if (Property().Flags & kPropHScroll) style |= WS_HSCROLL;
  if (Property().Flags & kPropVScroll) style |= WS_VSCROLL;
  // On a running page the field is created hidden.
  if (!DesignMode) style &= ~WS_VISIBLE;
  Attr.Style = style;
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
}

TTextInputObject::~TTextInputObject() {
  if (HasOwnWindow()) TObjectElement::Hide(false, false);
  Release();
}

int TTextInputObject::BoundType() const {
  const TDatabaseField* field = GetBoundField();
  // -1 stands for no bound field, so such an input gets neither a forced alignment nor a calendar.
  return field ? field->Type : -1;
}

bool TTextInputObject::HasCalendar() const {
  const int type = BoundType();
  return type == TDatabaseField::kDateTime || type == TDatabaseField::kDate;
}

// Does more than compute a style: for number, boolean and date fields it also makes the record
// single-line and takes away its vertical bar. Read the record's flags after this call, not
// before.
DWORD TTextInputObject::InputStyle(DWORD style) {
  // The bits decided here are cleared first, so the function can be applied again to the style of
  // an existing window.
  style &= ~static_cast<DWORD>(ES_CENTER | ES_RIGHT | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                               ES_WANTRETURN | WS_HSCROLL | WS_VSCROLL);
  TTextDocData* record = GetTextDocData();
  const int type = BoundType();
  if (type == TDatabaseField::kNumber || type == TDatabaseField::kBoolean || IsDateType(type)) {
    style |= type == TDatabaseField::kNumber ? ES_RIGHT : ES_CENTER;
    if (record) {
      record->Flags |= TTextDocData::DocFlagSingleLine;
      record->Flags &= ~TTextDocData::DocFlagVScroll;
    }
  }
  if (record && (record->Flags & TTextDocData::DocFlagSingleLine)) {
    style |= ES_AUTOHSCROLL;
  } else {
    style |= ES_MULTILINE | ES_WANTRETURN;
    if (record && (record->Flags & TTextDocData::DocFlagWrap)) style |= ES_AUTOVSCROLL;
  }
  return style;
}

void TTextInputObject::SetupWindow() {
  TPageEdit::SetupWindow();
  ApplyData();
  const TTextDocData* record = GetTextDocData();
  // An unbound input has no field to write to and is disabled. The address bar is enabled again
  // because its text goes to another object.
  if (!(Property().Flags2 & TProperty::kBoundToField)) EnableWindow(false);
  if (record && (record->Flags & TTextDocData::DocFlagAddressBar)) EnableWindow(true);
}

void TTextInputObject::ApplyData() {
  TTextDocData* record = GetTextDocData();
  if (!record || !TWindow::GetHandle()) return;
  // May change the record's flags, so it runs before they are mirrored and read below.
  const DWORD style = InputStyle(GetStyle());
  SetStyle(style);
  MirrorScrollFlags(*this, *record);
  QWidget* widget = Widget();
  if (!widget) return;
  if (record->FontObject) widget->setFont(record->FontObject->GetQFont());
  const COLORREF back = (record->Flags & TTextDocData::DocFlagSystemColor) ? kSystemWindowColour : record->BackColor;
  const COLORREF text = record->Font.Color;
  QPalette palette = widget->palette();
  // All three groups are set because Qt would otherwise draw a disabled input, as an unbound one
  // is, in its own disabled colours.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
    palette.setColor(group, QPalette::Text, QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
  }
  widget->setPalette(palette);

  const bool singleLine = record->Flags & TTextDocData::DocFlagSingleLine;
  const bool wraps = record->Flags & TTextDocData::DocFlagWrap;
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    const DWORD align = style & (ES_CENTER | ES_RIGHT);
    line->setAlignment((align == ES_RIGHT    ? Qt::AlignRight
                        : align == ES_CENTER ? Qt::AlignHCenter
                                             : Qt::AlignLeft) |
                       Qt::AlignVCenter);
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
    multi->setVerticalScrollBarPolicy((record->Flags & TTextDocData::DocFlagVScroll) ? Qt::ScrollBarAlwaysOn
                                                                                    : Qt::ScrollBarAlwaysOff);
    // A horizontal bar needs lines that do not wrap. Without the bar the text wraps at the
    // widget's width, even when DocFlagWrap is off, so no part of a line is out of reach.
    const bool hBar = !singleLine && !wraps && (record->Flags & TTextDocData::DocFlagHScroll);
    multi->setHorizontalScrollBarPolicy(hBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    multi->setLineWrapMode(hBar ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    // Tab leaves the widget unless the record wants tabs in its text.
    multi->setTabChangesFocus(!(record->Flags & TTextDocData::DocFlagTabInText));
  }
  // Comes before the margin, which leaves room for the button only if it exists.
  ShowCalendarButton();
  ApplyMargin();
}

void TTextInputObject::ShowCalendarButton() {
  QWidget* widget = Widget();
  if (!widget) return;
  if (HasCalendar() && !calendarButton_) calendarButton_ = new CalendarButton(widget);
  if (!HasCalendar() && calendarButton_) {
    delete calendarButton_;
    // Null means no button to ApplyMargin and CalendarHitTest, so the pointer must not outlive the
    // widget.
    calendarButton_ = nullptr;
  }
}

// The text keeps the record's margin from the edges, and the calendar
// button's width from the right one.
void TTextInputObject::ApplyMargin() {
  const TTextDocData* record = GetTextDocData();
  QWidget* widget = Widget();
  if (!record || !widget) return;
  const int m = record->Margin;
  const int button = calendarButton_ ? kCalendarWidth : 0;
  // Only the line edit makes room for the button; that is enough, as InputStyle makes every date
  // field single-line.
  if (auto* line = qobject_cast<QLineEdit*>(widget)) line->setTextMargins(m, m, m + button, m);
  if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) multi->document()->setDocumentMargin(m);
}

void TTextInputObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  ApplyData();
}

void TTextInputObject::Show(bool updateNow, bool force) {
  TObjectElement::Show(updateNow, force);
  ApplyMargin();
}

HBRUSH TTextInputObject::CtlColor(TDC& dc) {
  TTextDocData* record = GetTextDocData();
  if (!record || !record->BackBrush) return reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  // The same choice of colour as in the record's BackBrush, so the ground behind the text matches
  // the rest of the field.
  dc.SetBkColor((record->Flags & TTextDocData::DocFlagSystemColor) ? kSystemWindowColour : record->BackColor);
  dc.SetTextColor(record->Font.Color);
  return record->BackBrush.get();
}

void TTextInputObject::Paint(PaintInfo& info) {
  if (!IsVisible() && !(info.Flags & PaintInfo::kPaintInvisible)) return;
  TObjectElement::Paint(info);
}

void TTextInputObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  // Kept in stored form because CommitInput compares after converting back; compared with the
  // display form, an untouched field could look changed.
  CommittedText = text;
  const TDatabaseField* field = GetBoundField();
  EditText = field ? ToDisplay(*field, text) : text;
  if (TWindow::GetHandle()) SetWindowText(EditText.c_str());
  KindByte = 0;
}

// True only when the field was written. If the write fails, KindByte stays 1 and CommittedText
// keeps its old value, so the next call tries again.
bool TTextInputObject::CommitInput() {
  const TDatabaseField* field = GetBoundField();
  // Without a window the last known text is used.
  EditText = TWindow::GetHandle() ? GetWindowText() : EditText;
  if (field) EditText = ToStored(*field, EditText);
  if (EditText != CommittedText) KindByte = 1;
  if (KindByte && field && WriteBoundField(EditText)) {
    KindByte = 0;
    CommittedText = EditText;
    return true;
  }
  return false;
}

// --- the calendar button ------------------------------------------------------------

LRESULT TTextInputObject::CalendarHitTest(const TPoint& point) const {
  // The point is in client coordinates. The right and bottom edges are exclusive: in a client area
  // 200 wide, x 199 still hits the button and 200 does not.
  if (DesignMode || !calendarButton_) return 0;
  const TRect client = GetClientRect();
  return point.x >= client.right - kCalendarWidth && point.x < client.right && point.y >= client.top &&
                 point.y < client.bottom
             ? kCalendarHit
             : 0;
}

void TTextInputObject::PickDate() {
  const TDatabaseField* field = GetBoundField();
  if (!field) return;
  // The shown text goes through its stored form, the only one StoredDateToSystemTime can read. A
  // text that is no date opens the calendar at the current day.
  const std::string stored = ToStored(*field, GetWindowText());
  SYSTEMTIME chosen = StoredDateToSystemTime(stored);
  const SYSTEMTIME before = StoredDateToSystemTime(stored);
  // On false the input keeps its text and nothing is committed.
  if (!OpenCalendar(TWindow::GetHandle(), &chosen)) return;
  // The calendar picks a day; the time of day stays the field's.
  chosen.wHour = before.wHour;
  chosen.wMinute = before.wMinute;
  chosen.wSecond = before.wSecond;
  chosen.wMilliseconds = before.wMilliseconds;
  SetWindowText(ToDisplay(*field, SystemTimeToStoredDate(chosen)).c_str());
  // Setting the text stores nothing by itself, so the date is written at once instead of when the
  // focus leaves.
  CommitInput();
}

// --- messages -----------------------------------------------------------------------

LRESULT TTextInputObject::EvNcHitTest(WPARAM, LPARAM lParam) {
  // In design mode the mouse goes to the window beneath instead of the input.
  if (DesignMode) return kHitTransparent;
  // The coordinates are signed, since a monitor left of or above the main one has negative ones:
  // 0xFFF6 must become -10, not 65526.
  TPoint point(static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam)));
  ::ScreenToClient(TWindow::GetHandle(), &point);
  if (const LRESULT hit = CalendarHitTest(point)) return hit;
  return DefaultProcessing();
}

void TTextInputObject::EvLButtonDown(UINT keys, const TPoint& point) {
  // The button lies outside the text: a press there is the button's alone.
  if (CalendarHitTest(point) == kCalendarHit) {
    DefaultProcessing();
    PickDate();
    return;
  }
  TPageEdit::EvLButtonDown(keys, point);
}

void TTextInputObject::EvSysKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* m = Manager()) m->SysKeyDown(key, repeatCount, flags);
}

// Decides for key presses and characters alike, so that the edit does not get one half of a
// keystroke without the other. Tab gets in only if the object is no tab stop, the record is
// multi-line and DocFlagTabInText is set; date fields refuse letters.
bool TTextInputObject::EditGetsKey(UINT key, bool isChar) const {
  if (DesignMode) return false;
  const TTextDocData* record = GetTextDocData();
  const std::uint32_t flags = record ? record->Flags : 0;
  const UINT tab = isChar ? '\t' : VK_TAB;
  if (key == tab) {
    if (Property().Flags & TProperty::kTabStop) return false;
    if (flags & TTextDocData::DocFlagSingleLine) return false;
    if (!(flags & TTextDocData::DocFlagTabInText)) return false;
  }
  return !(IsDateType(BoundType()) && IsLetter(key));
}

void TTextInputObject::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
  const TTextDocData* record = GetTextDocData();
  const std::uint32_t docFlags = record ? record->Flags : 0;
  if (!DesignMode && key == VK_RETURN && (docFlags & TTextDocData::DocFlagAddressBar)) {
    DefaultProcessing();
    if (TObjectManager* m = Manager()) {
      // The record cannot be null here: without one docFlags is 0 and the address bar test above
      // fails.
      TObjectElement* target = m->FindObject(record->TargetObjectId);
      // Only an object of the HTML type takes the address; with another target, or none, the
      // Return is still used up.
      if (target && target->Info.Type == kHtmlType) target->SetContent(GetWindowText());
    }
    return;
  }
  // Return in a single-line input acts as Tab, for the edit and the manager alike; EvChar makes
  // the same change to the character.
  if ((docFlags & TTextDocData::DocFlagSingleLine) && key == VK_RETURN) key = VK_TAB;
  const bool multiLine = !(docFlags & TTextDocData::DocFlagSingleLine);
  if (EditGetsKey(key, false)) DefWindowProc(WM_KEYDOWN, key, MAKELPARAM(repeatCount, flags));
  // A Tab meant as text stops here; the manager would take it as a key of its own.
  if (key == VK_TAB && multiLine && (docFlags & TTextDocData::DocFlagTabInText)) return;
  if (TObjectManager* m = Manager()) m->KeyDown(key, repeatCount, flags);
}

void TTextInputObject::EvChar(UINT character, UINT repeatCount, UINT flags) {
  const TTextDocData* record = GetTextDocData();
  const std::uint32_t docFlags = record ? record->Flags : 0;
  // The address bar sent its text at the key's press already.
  if (!DesignMode && character == '\r' && (docFlags & TTextDocData::DocFlagAddressBar)) {
    DefaultProcessing();
    return;
  }
  if ((docFlags & TTextDocData::DocFlagSingleLine) && character == '\r') character = '\t';
  if (EditGetsKey(character, true)) DefWindowProc(WM_CHAR, character, MAKELPARAM(repeatCount, flags));
  // The manager has had its chance at the Tab in EvKeyDown, so passing it on here would make it
  // count twice.
  if (character == '\t') return;
  // A typed character has reached the page as its key already; passed on
  // again its code would read as another key ('p' is F1, '!' Page Up) and
  // could end the presentation or leave the page while the user types.
  if (character >= 0x20) return;
  if (TObjectManager* m = Manager()) m->KeyDown(character, repeatCount, flags);
}

LRESULT TTextInputObject::EvKillFocus(WPARAM, LPARAM) {
  // The edit deals with losing the focus first, then its text is written.
  DefaultProcessing();
  CommitInput();
  return 0;
}

// --- the factory --------------------------------------------------------------------

TObjectElement* CreateTextInputObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  auto* object = new TTextInputObject(parent, info, data);
  if (object->Create()) return object;
  // On failure the caller's record is detached before the delete, so the object's Release cannot
  // reach it and the caller still has it. A record the constructor made for a null data stays
  // attached.
  if (object->Data == data) object->Data = nullptr;
  delete object;
  return nullptr;
}
