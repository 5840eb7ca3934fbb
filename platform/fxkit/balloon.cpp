// Balloon help: a small frameless pop-up with an icon, a bold title and the
// text, closed by its timer, a click or WM_CLOSE.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <set>

#include "platform/fxkit/fxkit.h"
#include "platform/text_codec.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace {

constexpr int kIconInformation = 32516;
constexpr int kMargin = 8;
constexpr int kIconSize = 16;
constexpr int kMaxTextWidth = 300;
constexpr UINT_PTR kCloseTimer = 1;

class TBalloonWindow;
std::set<TBalloonWindow*>& LiveBalloons() {
  static std::set<TBalloonWindow*> live;
  return live;
}

class TBalloonWindow : public TWindow {
 public:
  TBalloonWindow(TWindow* owner, std::string title, std::string text, int icon, BalloonCloseCallback onClose)
      : TWindow(owner, nullptr),
        title_(QString::fromStdString(platform::Cp1252ToUtf8(title))),
        text_(QString::fromStdString(platform::Cp1252ToUtf8(text))),
        icon_(icon),
        onClose_(onClose) {
    Attr.Style = WS_POPUP | WS_BORDER;
    Attr.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    LiveBalloons().insert(this);
  }
  // Deleted with its owner, it still closes as a balloon does.
  ~TBalloonWindow() override {
    if (GetHandle()) Destroy();
    *alive_ = false;
    LiveBalloons().erase(this);
  }

  // The size the texts need.
  TSize Measure() const {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QRect t = title_.isEmpty() ? QRect() : QFontMetrics(bold).boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, title_);
    const QRect b = QFontMetrics(QApplication::font()).boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, text_);
    const int iconW = HasIcon() ? kIconSize + kMargin : 0;
    const int w = iconW + std::max(t.width(), b.width()) + 2 * kMargin;
    const int h = std::max(kIconSize, t.height() + (t.isEmpty() ? 0 : 4) + b.height()) + 2 * kMargin;
    return TSize(w, h);
  }

  void Paint(TDC& dc, bool, TRect&) override {
    QPainter& p = dc.Painter();
    const QRect all(QPoint(0, 0), ClientWidget() ? ClientWidget()->size() : QSize());
    p.fillRect(all, QColor(255, 255, 225));
    int x = kMargin;
    if (HasIcon()) {
      const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
      p.drawPixmap(x, kMargin, icon.pixmap(kIconSize, kIconSize));
      x += kIconSize + kMargin;
    }
    p.setPen(Qt::black);
    int y = kMargin;
    if (!title_.isEmpty()) {
      QFont bold = QApplication::font();
      bold.setBold(true);
      p.setFont(bold);
      const QRect r = p.boundingRect(QRect(x, y, kMaxTextWidth, 10000), Qt::TextWordWrap, title_);
      p.drawText(r, Qt::TextWordWrap, title_);
      y = r.bottom() + 1 + 4;
    }
    p.setFont(QApplication::font());
    p.drawText(QRect(x, y, kMaxTextWidth, all.height() - y), Qt::TextWordWrap, text_);
  }

  LRESULT EvLButtonDown(WPARAM, LPARAM) {
    PostMessage(WM_CLOSE);
    return 0;
  }
  void EvTimer(UINT_PTR) {
    KillTimer(kCloseTimer);
    PostMessage(WM_CLOSE);
  }
  void CleanupWindow() override {
    KillTimer(kCloseTimer);
    const HWND self = GetHandle();
    if (BalloonCloseCallback cb = onClose_) {
      onClose_ = nullptr;
      cb(self);
    }
    // The object goes once its own message handling has returned.
    QTimer::singleShot(0, qApp, [this, alive = alive_] {
      if (*alive) delete this;
    });
  }

  DECLARE_RESPONSE_TABLE(TBalloonWindow);

 private:
  bool HasIcon() const { return icon_ == kIconInformation; }

  QString title_;
  QString text_;
  int icon_;
  BalloonCloseCallback onClose_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

DEFINE_RESPONSE_TABLE(TBalloonWindow, TWindow,
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_RBUTTONDOWN, EvLButtonDown),
  EV_TIMER(EvTimer))

}  // namespace

HWND BalloonHelp_LaunchBalloon(const char* title, const char* text, TPoint at, int iconId, UINT, HWND parent,
                               const char*, UINT displayMs, BalloonCloseCallback onClose) {
  if (!text || !*text || !qApp) return nullptr;
  TWindow* owner = platform::WindowFromHandle(parent);
  auto* balloon = new TBalloonWindow(owner, title ? title : "", text, iconId, onClose);
  const TSize size = balloon->Measure();
  balloon->Attr.X = at.x;
  balloon->Attr.Y = at.y;
  balloon->Attr.W = size.cx;
  balloon->Attr.H = size.cy;
  if (!balloon->Create()) {
    delete balloon;
    return nullptr;
  }
  // A tooltip window never takes the activation from the presentation.
  if (QWidget* w = balloon->Widget()) {
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->move(at.x, at.y);
  }
  balloon->ShowWindow(SW_SHOWNOACTIVATE);
  if (displayMs) balloon->SetTimer(kCloseTimer, displayMs);
  return balloon->GetHandle();
}

namespace platform {
int OpenBalloonCount() {
  int n = 0;
  for (TBalloonWindow* b : LiveBalloons())
    if (b->GetHandle()) ++n;
  return n;
}
}  // namespace platform
