#include "platform/window/dialog.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/window/application.h"
#include "platform/window/controls.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/window_impl.h"

namespace platform {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const long long ap = p < 0 ? -p : p;
  const long long ac = c < 0 ? -static_cast<long long>(c) : c;
  const long long q = (ap + ac / 2) / ac;
  return static_cast<int>(negative ? -q : q);
}

namespace {

int LogPixelsY() {
  QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
}

// The system's dialog faces have metric-compatible or sans-serif stand-ins.
QFont DialogFont(const char* face, int pointSize) {
  QString family = QString::fromUtf8(face && *face ? face : "MS Sans Serif");
  if (!QFontDatabase::hasFamily(family)) {
    for (const char* f : {"Liberation Sans", "DejaVu Sans"})
      if (QFontDatabase::hasFamily(QString::fromUtf8(f))) {
        family = QString::fromUtf8(f);
        break;
      }
  }
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, MulDiv(pointSize > 0 ? pointSize : 8, LogPixelsY(), 72)));
  return font;
}

}  // namespace

TSize DialogBaseUnits(const char* face, int pointSize) {
  const QFontMetrics fm(DialogFont(face, pointSize));
  const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(width / 26 + 1) / 2, fm.height()};
}

}  // namespace platform

TDialog::TDialog(TWindow* parent, const TDialogTemplate& t, TModule* module)
    : TWindow(parent, t.Caption, module), template_(&t) {
  Attr.Style = (t.Style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  if (t.Style & WS_CHILD) Attr.Style = t.Style;
  if (t.Style & DS_MODALFRAME) Attr.ExStyle |= WS_EX_DLGMODALFRAME;
  Attr.Param = reinterpret_cast<void*>(1);  // a dialog window
}

TDialog::~TDialog() {
  if (GetHandle()) TWindow::Destroy(0);
}

DEFINE_RESPONSE_TABLE(TDialog, TWindow,
  EV_COMMAND(IDOK, CmOk),
  EV_COMMAND(IDCANCEL, CmCancel))

TSize TDialog::BaseUnits() const { return platform::DialogBaseUnits(template_->FontFace, template_->PointSize); }

TRect TDialog::MapDialogRect(const TRect& u) const {
  const TSize b = BaseUnits();
  const int x = platform::MulDiv(u.left, b.cx, 4);
  const int y = platform::MulDiv(u.top, b.cy, 8);
  return TRect(x, y, x + platform::MulDiv(u.Width(), b.cx, 4), y + platform::MulDiv(u.Height(), b.cy, 8));
}

bool TDialog::Create() {
  if (GetHandle()) return true;
  const TDialogTemplate& t = *template_;
  const TRect r = MapDialogRect(TRect(t.X, t.Y, t.X + t.Cx, t.Y + t.Cy));
  int x = r.left;
  int y = r.top;
  if (!(t.Style & DS_ABSALIGN) && GetParent() && GetParent()->GetHandle() && !(Attr.Style & WS_CHILD)) {
    TPoint origin;
    GetParent()->ClientToScreen(origin);
    x += origin.x;
    y += origin.y;
  }
  if (t.Style & DS_CENTER) {
    x = (GetSystemMetrics(SM_CXFULLSCREEN) - r.Width()) / 2;
    y = (GetSystemMetrics(SM_CYFULLSCREEN) - r.Height()) / 2;
  }
  Attr.X = x;
  Attr.Y = y;
  Attr.W = r.Width();
  Attr.H = r.Height();
  if (t.Style & WS_VISIBLE) Attr.Style |= WS_VISIBLE;
  if (modal_) Attr.Style &= ~WS_VISIBLE;
  return TWindow::Create();
}

void TDialog::AfterCreate() {
  const TDialogTemplate& t = *template_;
  if (QWidget* client = ClientWidget()) {
    client->setFont(platform::DialogFont(t.FontFace, t.PointSize));
    if (QWidget* frame = Widget()) frame->setFont(client->font());
  }
  if (modal_ && Widget()) Widget()->setWindowModality(GetParent() ? Qt::WindowModal : Qt::ApplicationModal);
  for (const TDialogItem& item : t.Items) {
    TWindow* control = nullptr;
    for (TWindow* c : Children())
      if (c->GetId() == item.Id && !c->GetHandle() && item.Id != -1) {
        control = c;
        break;
      }
    if (!control) control = platform::MakeTemplateControl(this, item.Class, item.Style, item.Id);
    if (!control) {
      // A class of the program's own: a placeholder whose place a window takes.
      control = new TWindow(this);
      control->Attr.Id = item.Id;
    }
    const TRect pr = MapDialogRect(TRect(item.X, item.Y, item.X + item.Cx, item.Y + item.Cy));
    control->Attr.X = pr.left;
    control->Attr.Y = pr.top;
    control->Attr.W = pr.Width();
    control->Attr.H = pr.Height();
    control->Attr.Style = item.Style | WS_CHILD | (item.Hidden ? 0 : WS_VISIBLE);
    control->Attr.ExStyle = item.ExStyle;
    control->SetCaption(item.Text);
    control->Create();
  }
}

void TDialog::SetupWindow() {
  TWindow::SetupWindow();
  TransferData(tdSetData);
}

int TDialog::Execute() {
  modal_ = true;
  ended_ = false;
  result_ = IDCANCEL;
  if (!Create()) {
    modal_ = false;
    return -1;
  }
  TWindow* owner = GetParent();
  QWidget* ownerTop = owner && owner->Widget() ? owner->Widget()->window() : nullptr;
  const bool ownerWasEnabled = ownerTop && ownerTop->isEnabled();
  ShowWindow(SW_SHOW);
  // The first control that takes Tab gets the focus, as on the system.
  if (GetFocus() == nullptr || !IsChild(GetHandle(), GetFocus()))
    for (TWindow* c : Children())
      if ((c->Attr.Style & WS_TABSTOP) && c->IsWindowVisible() && c->IsWindowEnabled()) {
        c->SetFocus();
        break;
      }

  platform::DialogAnswers* answers = platform::DialogAnswers::Current();
  std::optional<platform::DialogAnswer> answer;
  platform::ShownDialog shown;
  shown.name = template_->Name ? template_->Name : "";
  shown.caption = GetCaption();
  bool answeredYet = false;
  const HWND self = GetHandle();

  while (!ended_ && ::IsWindow(self)) {
    TApplication* app = TApplication::Current();
    bool any = false;
    if (app) {
      any = app->PumpWaitingMessages();
      if (app->BreakMessageLoop) break;
    } else {
      any = platform::PumpWaitingMessages() > 0;
      MSG quit;
      if (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) break;
    }
    if (ended_ || !::IsWindow(self)) break;
    if (answers && !answeredYet) {
      answeredYet = true;
      answer = answers->TakeAnswer();
      for (TWindow* c : Children())
        if (c->GetHandle()) shown.texts[c->GetId()] = c->GetWindowText();
      if (answer) {
        shown.answered = true;
        answer->Run(*this);
        shown.closedByAnswer = ended_;
      }
      // Nobody is there to answer: the dialog is cancelled.
      if (!ended_ && ::IsWindow(self)) EndDialog(IDCANCEL);
      continue;
    }
    if (!any) WaitMessage();
  }
  if (!ended_) result_ = IDCANCEL;
  if (ownerTop && ownerWasEnabled) ownerTop->setEnabled(true);
  if (::IsWindow(self)) TWindow::Destroy(result_);
  modal_ = false;
  if (answers) {
    shown.result = result_;
    answers->Record(std::move(shown));
  }
  return result_;
}

void TDialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (Widget()) Widget()->hide();
}

void TDialog::Destroy(int retVal) {
  if (modal_) {
    EndDialog(retVal);
    return;
  }
  TWindow::Destroy(retVal);
}

void TDialog::CloseWindow(int retVal) {
  if (CanClose()) {
    TransferData(tdGetData);
    Destroy(retVal);
  }
}

void TDialog::CmOk() { CloseWindow(IDOK); }
void TDialog::CmCancel() { Destroy(IDCANCEL); }

int TDialog::GetDefaultId() const {
  if (defaultId_) return defaultId_;
  for (TWindow* c : Children())
    if (auto* b = dynamic_cast<TButton*>(c); b && !dynamic_cast<TCheckBox*>(c) && b->IsDefault()) return b->GetId();
  return IDOK;
}

LRESULT TDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
      return 0;
    case DM_GETDEFID: return MAKELRESULT(static_cast<WORD>(GetDefaultId()), DC_HASDEFID);
    case DM_SETDEFID: defaultId_ = static_cast<int>(wParam); return TRUE;
    default: return TWindow::DefWindowProc(msg, wParam, lParam);
  }
}

bool TDialog::PreProcessMsg(MSG& msg) {
  if (msg.message != WM_KEYDOWN || !GetHandle()) return false;
  if (msg.hwnd != GetHandle() && !IsChild(GetHandle(), msg.hwnd)) return false;
  const LRESULT code = msg.hwnd == GetHandle() ? 0 : ::SendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam, 0);
  if (code & DLGC_WANTALLKEYS) return false;
  auto* combo = dynamic_cast<TComboBox*>(platform::WindowFromHandle(msg.hwnd));
  switch (msg.wParam) {
    case VK_RETURN: {
      if (combo && combo->GetDroppedState()) return false;
      int id = GetDefaultId();
      if ((code & DLGC_BUTTON) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) id = GetDlgCtrlID(msg.hwnd);
      const HWND button = GetDlgItem(id);
      if (button && !::IsWindowEnabled(button)) return true;
      SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return true;
    }
    case VK_ESCAPE:
      if (combo && combo->GetDroppedState()) return false;
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
      return true;
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      std::vector<TWindow*> stops;
      for (TWindow* c : Children())
        if ((c->Attr.Style & WS_TABSTOP) && c->IsWindowVisible() && c->IsWindowEnabled()) stops.push_back(c);
      if (stops.empty()) return true;
      const bool back = GetKeyState(VK_SHIFT) < 0;
      auto it = std::find_if(stops.begin(), stops.end(), [&](TWindow* c) { return c->GetHandle() == msg.hwnd; });
      std::size_t i = 0;
      if (it != stops.end()) {
        const std::size_t at = static_cast<std::size_t>(it - stops.begin());
        i = back ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
      } else if (back) {
        i = stops.size() - 1;
      }
      stops[i]->SetFocus();
      if (auto* edit = dynamic_cast<TEdit*>(stops[i]); edit && !edit->IsMultiline()) edit->SetSelection(0, -1);
      return true;
    }
    default: return false;
  }
}
