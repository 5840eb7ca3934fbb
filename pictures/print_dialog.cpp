/*
 * Lets the user set up a picture's print page and hands the result back to the caller. SetupWindow
 * fills the controls from work_, the handlers keep the fields consistent while they are edited,
 * and CmOk reads the controls into work_ and copies that to info_. Between those two steps the
 * controls hold the current values, except for the fonts, which are kept in work_. Texts that the
 * dialog sets itself raise the same change notifications as typing, so the handlers must cope with
 * being entered again from their own SetText calls.
 */
#include "pictures/print_dialog.h"

#include <cstdio>
#include <cstdlib>

#include "base/common_dialogs.h"
#include "platform/window/printer.h"
#include "platform/window/user.h"
#include "platform/window/window_text.h"

namespace {

using D = TBasePrintInfoDialog;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

// The order matters: automatic radio buttons clear each other within a group, which runs from one
// WS_GROUP item to the next. Orientation, title alignment, number alignment and picture size each
// start a group of their own, so choosing one leaves the others alone. In the strings a hex escape
// swallows all hex digits after it, so a letter from a to f directly behind one needs a split
// literal.
constexpr TDialogItem kBmpPrintItems[] = {
    {-1, "BUTTON", "Papier", 6, 4, 248, 24, BS_GROUPBOX},
    {D::kPortrait, "BUTTON", "Hoch", 14, 14, 50, 10, kRadio | WS_GROUP},
    {D::kLandscape, "BUTTON", "Quer", 70, 14, 50, 10, kRadio},
    {-1, "BUTTON", "Titel", 6, 30, 248, 40, BS_GROUPBOX},
    {D::kTitle, "EDIT", "", 14, 40, 150, 12, kEdit},
    {D::kShowTitle, "BUTTON", "Titel zeigen", 170, 41, 76, 10, kCheck},
    {D::kTitleFont, "BUTTON", "Schrift", 14, 55, 40, 12, kPush},
    {D::kTitleLeft, "BUTTON", "Links", 62, 56, 40, 10, kRadio | WS_GROUP},
    {D::kTitleCentre, "BUTTON", "Zentriert", 104, 56, 50, 10, kRadio},
    {D::kTitleRight, "BUTTON", "Rechts", 158, 56, 40, 10, kRadio},
    {-1, "BUTTON", "Seitenzahl", 6, 72, 248, 26, BS_GROUPBOX},
    {D::kShowNumber, "BUTTON", "Seitenzahl zeigen", 14, 83, 80, 10, kCheck | WS_GROUP},
    {D::kNumberFont, "BUTTON", "Schrift", 96, 81, 40, 12, kPush},
    {D::kNumberLeft, "BUTTON", "Links", 142, 83, 34, 10, kRadio | WS_GROUP},
    {D::kNumberCentre, "BUTTON", "Zentriert", 176, 83, 44, 10, kRadio},
    {D::kNumberRight, "BUTTON", "Rechts", 220, 83, 32, 10, kRadio},
    {-1, "BUTTON", "Seitenr\xE4nder (mm)", 6, 100, 248, 40, BS_GROUPBOX},
    {-1, "STATIC", "Links:", 14, 112, 30, 10},
    {D::kLeft, "EDIT", "", 46, 110, 40, 12, kEdit},
    {-1, "STATIC", "Oben:", 134, 112, 30, 10},
    {D::kTop, "EDIT", "", 166, 110, 40, 12, kEdit},
    {-1, "STATIC", "Rechts:", 14, 126, 30, 10},
    {D::kRight, "EDIT", "", 46, 124, 40, 12, kEdit},
    {-1, "STATIC", "Unten:", 134, 126, 30, 10},
    {D::kBottom, "EDIT", "", 166, 124, 40, 12, kEdit},
    {D::kPictureGroup, "BUTTON", "Bildoptionen", 6, 142, 248, 62, BS_GROUPBOX},
    {D::kFillPage, "BUTTON", "Seitenf\xFCllend", 14, 154, 70, 10, kRadio | WS_GROUP},
    {D::kFixedSize, "BUTTON", "Feste Werte", 14, 168, 70, 10, kRadio},
    {D::kTargetLabel, "STATIC", "Zielgr\xF6sse:", 96, 154, 50, 10},
    {D::kWidthLabel, "STATIC", "Breite in (mm):", 96, 168, 60, 10},
    {D::kWidth, "EDIT", "", 160, 166, 50, 12, kEdit},
    {D::kHeightLabel, "STATIC", "H\xF6he in (mm):", 96, 182, 60, 10},
    {D::kHeight, "EDIT", "", 160, 180, 50, 12, kEdit},
    {D::kKeepAspect, "BUTTON", "Seitenverh\xE4ltnis (Aspect Ratio) beachten", 14, 192, 200, 10, kCheck},
    {IDOK, "BUTTON", "OK", 76, 210, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Abbruch", 134, 210, 50, 14, kPush},
};

// Text without a leading number, such as an empty field, counts as 0. Parsing stops at the first
// character that does not fit, so 1.2.3 gives 1.2.
double ReadNumber(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? 0.0 : v;
}

// A control's rectangle in the dialog's client coordinates.
TRect ControlRect(const TDialog& dialog, int id) {
  TRect r;
  ::GetWindowRect(dialog.GetDlgItem(id), &r);
  TPoint topLeft(r.left, r.top);
  // Converts the corner in place; the size still comes from the screen rectangle, which the shift
  // does not change.
  dialog.ScreenToClient(topLeft);
  return TRect(topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height());
}

std::string Format2(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

}  // namespace

const TDialogTemplate kBmpPrintTemplate{
    "IDD_BMP_PRINT", "Druckseite einrichten", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 260, 230,
    "MS Sans Serif", 8, kBmpPrintItems};

DEFINE_RESPONSE_TABLE(TBasePrintInfoDialog, TDialog,
  EV_COMMAND(TBasePrintInfoDialog::kFillPage, CheckFixedOrFill),
  EV_COMMAND(TBasePrintInfoDialog::kFixedSize, CheckFixedOrFill),
  EV_COMMAND(TBasePrintInfoDialog::kKeepAspect, AspectClicked),
  EV_COMMAND(TBasePrintInfoDialog::kTitleFont, TitleFont),
  EV_COMMAND(TBasePrintInfoDialog::kNumberFont, NumberFont),
  EV_CHILD_NOTIFY(TBasePrintInfoDialog::kWidth, EN_CHANGE, WidthChanged),
  EV_CHILD_NOTIFY(TBasePrintInfoDialog::kHeight, EN_CHANGE, HeightChanged),
  EV_CHILD_NOTIFY(TBasePrintInfoDialog::kLeft, EN_CHANGE, LeftChanged),
  EV_CHILD_NOTIFY(TBasePrintInfoDialog::kTop, EN_CHANGE, TopChanged),
  EV_CHILD_NOTIFY(TBasePrintInfoDialog::kRight, EN_CHANGE, RightChanged),
  EV_CHILD_NOTIFY(TBasePrintInfoDialog::kBottom, EN_CHANGE, BottomChanged))

TBasePrintInfoDialog::TBasePrintInfoDialog(TWindow* parent, TBasePrintOutInfo& info, const TDib* picture,
                                           TPrinter* printer)
    : TDialog(parent, kBmpPrintTemplate), info_(info), work_(info), printer_(printer) {
  // Without a usable picture the ratio stays 0, which the size handlers take as unknown and then
  // leave width and height independent. A picture of 800 by 400 gives 2.0.
  if (picture && picture->IsOK() && picture->Height() > 0)
    ratio_ = static_cast<double>(picture->Width()) / picture->Height();
}

bool TBasePrintInfoDialog::Checked(int id) const {
  return const_cast<TBasePrintInfoDialog*>(this)->SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED;
}

void TBasePrintInfoDialog::SetCheck(int id, bool on) { SendDlgItemMessage(id, BM_SETCHECK, on ? BST_CHECKED : 0); }

std::string TBasePrintInfoDialog::Text(int id) const {
  // Longer texts are cut to 255 characters and the terminating null.
  char buffer[256] = {};
  ::GetWindowText(GetDlgItem(id), buffer, sizeof buffer);
  return buffer;
}

void TBasePrintInfoDialog::SetText(int id, const std::string& text) { ::SetWindowText(GetDlgItem(id), text.c_str()); }

void TBasePrintInfoDialog::SetupWindow() {
  TDialog::SetupWindow();
  // The edit limits hold for typing only, not for texts set by the program, so CmOk cuts the title
  // again.
  SendDlgItemMessage(kTitle, EM_LIMITTEXT, 64);
  for (int id : {kLeft, kTop, kRight, kBottom}) SendDlgItemMessage(id, EM_LIMITTEXT, 7);
  for (int id : {kWidth, kHeight}) SendDlgItemMessage(id, EM_LIMITTEXT, 8);
  if (work_.Options & TBasePrintOutInfo::kHidePictureOptions) {
    // All three rectangles are taken before anything moves, since the new places and the saved
    // height are worked out from the old layout.
    const TRect group = ControlRect(*this, kPictureGroup);
    const TRect ok = ControlRect(*this, IDOK);
    const TRect cancel = ControlRect(*this, IDCANCEL);
    for (int id : {kFillPage, kFixedSize, kKeepAspect, kWidth, kHeight, kTargetLabel, kPictureGroup, kWidthLabel,
                   kHeightLabel})
      ::ShowWindow(GetDlgItem(id), SW_HIDE);
    const int top = group.top + 5;
    // The buttons move up into the place of the hidden group, and the window loses the same
    // height. With the group at 240 and OK at 350 pixels, the buttons go to 245 and the window
    // gets 105 pixels shorter.
    const int freed = ok.top - top;
    ::MoveWindow(GetDlgItem(IDOK), ok.left, top, ok.Width(), ok.Height(), TRUE);
    ::MoveWindow(GetDlgItem(IDCANCEL), cancel.left, top, cancel.Width(), cancel.Height(), TRUE);
    const TRect frame = GetWindowRect();
    MoveWindow(frame.left, frame.top, frame.Width(), frame.Height() - freed, true);
  }
  SetCheck(work_.Landscape ? kLandscape : kPortrait, true);
  SetText(kTitle, work_.Title);
  SetCheck(kShowTitle, work_.ShowTitle);
  SetCheck(kShowNumber, work_.ShowPageNumber);
  const int titleIds[] = {kTitleLeft, kTitleCentre, kTitleRight};
  const int numberIds[] = {kNumberLeft, kNumberCentre, kNumberRight};
  // An alignment outside 0 to 2 checks no button; CmOk then finds none checked and keeps the
  // stored value.
  if (work_.TitleAlignment >= 0 && work_.TitleAlignment <= 2) SetCheck(titleIds[work_.TitleAlignment], true);
  if (work_.PageNumberAlignment >= 0 && work_.PageNumberAlignment <= 2)
    SetCheck(numberIds[work_.PageNumberAlignment], true);
  SetText(kLeft, Format2(work_.LeftMargin));
  SetText(kTop, Format2(work_.TopMargin));
  SetText(kRight, Format2(work_.RightMargin));
  SetText(kBottom, Format2(work_.BottomMargin));
  SetCheck(work_.Options & TBasePrintOutInfo::kFillPage ? kFillPage : kFixedSize, true);
  // Must be set before the sizes are written, because the size handlers look at it. With the
  // aspect kept and a ratio of 2, a stored 100 by 80 first shows 100.00 by 50.00; writing the
  // height 80.00 then changes the width to 160.00, so the stored height decides.
  SetCheck(kKeepAspect, work_.Options & TBasePrintOutInfo::kKeepAspect);
  SetText(kWidth, Format2(work_.TargetWidth));
  SetText(kHeight, Format2(work_.TargetHeight));
  EnableSizes();
}

// The sizes can be edited only for a fixed size. When the aspect is to be kept but no ratio is
// known, the height stays disabled as well, as it could not be matched to the width.
void TBasePrintInfoDialog::EnableSizes() {
  const bool fixed = Checked(kFixedSize);
  ::EnableWindow(GetDlgItem(kWidth), fixed);
  ::EnableWindow(GetDlgItem(kHeight), fixed && (ratio_ > 0 || !Checked(kKeepAspect)));
}

void TBasePrintInfoDialog::CheckFixedOrFill() { EnableSizes(); }

void TBasePrintInfoDialog::AspectClicked() {
  EnableSizes();
  // The width goes first, so switching the box on fits the height to the width; the second call
  // finds the pair already matched, or settles what rounding to two places left over.
  WidthChanged();
  HeightChanged();
}

// Unclean text is replaced and false returned, so the caller stops there: the notification raised
// by SetText has already run the handler with the clean text. A minus sign is dropped too, so
// typed values cannot be negative.
bool TBasePrintInfoDialog::FilterNumber(int id) {
  const std::string text = Text(id);
  std::string clean;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') clean += c;
  if (clean == text) return true;
  SetText(id, clean);  // notifies again with the clean text
  return false;
}

void TBasePrintInfoDialog::MarginChanged(int id) { FilterNumber(id); }

// Writing the height raises HeightChanged, which may write the width in turn; comparing before
// writing ends the exchange. With a ratio of 2, typing 100 sets the height to 50.00, that sets the
// width to 100.00, and the next pass finds 50.00 in place and stops.
void TBasePrintInfoDialog::WidthChanged() {
  if (!FilterNumber(kWidth) || !Checked(kKeepAspect) || ratio_ <= 0) return;
  const std::string height = Format2(ReadNumber(Text(kWidth)) / ratio_);
  if (Text(kHeight) != height) SetText(kHeight, height);
}

void TBasePrintInfoDialog::HeightChanged() {
  if (!FilterNumber(kHeight) || !Checked(kKeepAspect) || ratio_ <= 0) return;
  const std::string width = Format2(ratio_ * ReadNumber(Text(kHeight)));
  if (Text(kWidth) != width) SetText(kWidth, width);
}

// No control shows the chosen font, so the dialog gets the record in work_ and CmOk has nothing to
// read back for it.
void TBasePrintInfoDialog::TitleFont() { RunFontDialog(this, work_.TitleFont); }
void TBasePrintInfoDialog::NumberFont() { RunFontDialog(this, work_.PageNumberFont); }

void TBasePrintInfoDialog::CmOk() {
  work_.Title = Text(kTitle).substr(0, 63);
  work_.LeftMargin = ReadNumber(Text(kLeft));
  work_.TopMargin = ReadNumber(Text(kTop));
  work_.RightMargin = ReadNumber(Text(kRight));
  work_.BottomMargin = ReadNumber(Text(kBottom));
  work_.ShowTitle = Checked(kShowTitle);
  work_.ShowPageNumber = Checked(kShowNumber);
  const int titleIds[] = {kTitleLeft, kTitleCentre, kTitleRight};
  const int numberIds[] = {kNumberLeft, kNumberCentre, kNumberRight};
  // The index in the arrays is the stored alignment: 0 left, 1 centre, 2 right.
  for (int i = 0; i < 3; ++i) {
    if (Checked(titleIds[i])) work_.TitleAlignment = i;
    if (Checked(numberIds[i])) work_.PageNumberAlignment = i;
  }
  // An empty or zero field becomes 0.1 mm, so the stored target size stays above 0.
  work_.TargetWidth = std::max(ReadNumber(Text(kWidth)), 0.1);
  work_.TargetHeight = std::max(ReadNumber(Text(kHeight)), 0.1);
  // Only the three bits shown by the controls are rebuilt; others, such as kHidePictureOptions,
  // pass through unchanged.
  std::int32_t options = work_.Options & ~(TBasePrintOutInfo::kFillPage | TBasePrintOutInfo::kFixedSize |
                                           TBasePrintOutInfo::kKeepAspect);
  options |= Checked(kFillPage) ? TBasePrintOutInfo::kFillPage : TBasePrintOutInfo::kFixedSize;
  if (Checked(kKeepAspect)) options |= TBasePrintOutInfo::kKeepAspect;
  work_.Options = options;
  work_.Landscape = Checked(kLandscape);
  if (printer_) {
    const int orientation = work_.Landscape ? TPrinter::kLandscape : TPrinter::kPortrait;
    if (printer_->GetOrientation() != orientation) printer_->SetOrientation(orientation);
  }
  // info_ refers to the caller's record, which therefore has to outlive the dialog.
  info_ = work_;
  TDialog::CmOk();
}
