// The web-browser window library: browser views in child windows of the
// host, kept in a table of at most 249 elements, each addressed by an id
// from a counter that never hands an id out twice. A view is a window of
// its own holding the browser (a Qt WebEngine view) over its client area.
// The browser's mouse clicks and keys go through the host's message queue
// first, as the system's browser control's do, so that the host's pump can
// make them its objects' events; the browser gets them when they are
// dispatched. Plain C exports; no exception leaves the library.

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/window/controls.h"
#include "platform/window/printer.h"
#include "platform/window/printer_dc.h"
#include "platform/window/user.h"
#include "platform/window/window.h"
#include "platform/window/window_impl.h"
#include "players/webpane/web_engine_setup.h"

#define ZAV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kMaxElements = 249;
constexpr std::size_t kMaxErrorText = 260;
// The five text sizes of the zoom command, smallest (0) to largest (4).
constexpr double kZoomFactors[] = {0.6, 0.8, 1.0, 1.25, 1.5};
constexpr const char* kHomePage = "about:blank";

// The library's start-up, when it is loaded.
struct TLibraryStart {
  TLibraryStart() { webhost::PrepareWebEngine("webpane"); }
} libraryStart;

// Refuses the addresses the host would not open itself; no new windows.
class TBrowserPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return webhost::IsAllowedScheme(url.scheme().toLatin1().constData());
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

class TBrowserControl;

// Takes the browser's mouse buttons and keys before it sees them and posts
// them to the browser's window; mouse moves it lets through and reports.
class TInputFilter : public QObject {
 public:
  explicit TInputFilter(TBrowserControl& owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TBrowserControl& owner_;
};

// The browser: a control window whose Qt widget is the web view.
class TBrowserControl : public TControl {
 public:
  explicit TBrowserControl(TWindow* parent) : TControl(parent, -1, "", 0, 0, 0, 0), filter_(*this) {}

  QWebEngineView* View() const { return qobject_cast<QWebEngineView*>(Widget()); }

  bool replaying = false;

  DWORD StoreMouse(const QMouseEvent& event, QObject* target) {
    const DWORD id = nextMouseId_++;
    stored_[id] = {std::unique_ptr<QEvent>(event.clone()), target};
    return id;
  }

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
      case WM_MBUTTONDBLCLK:
        ReplayMouse(msg);
        return 0;
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP: {
        replaying = true;
        const LRESULT result = TControl::DefWindowProc(msg, wParam, lParam);
        replaying = false;
        return result;
      }
      default: return TControl::DefWindowProc(msg, wParam, lParam);
    }
  }

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override {
    auto* view = new QWebEngineView(parent);
    view->setPage(new TBrowserPage(view));
    view->installEventFilter(&filter_);
    return view;
  }

 private:
  struct TStoredMouse {
    std::unique_ptr<QEvent> event;
    QPointer<QObject> target;
  };

  // The dispatched message's own Qt event goes to the browser; events of
  // earlier messages that the pump kept for itself are dropped.
  void ReplayMouse(UINT msg) {
    const MSG* d = platform::detail::CurrentDispatch();
    if (!d || d->hwnd != GetHandle() || d->message != msg || !d->lPrivate) return;
    auto it = stored_.find(d->lPrivate);
    if (it == stored_.end()) return;
    TStoredMouse stored = std::move(it->second);
    stored_.erase(stored_.begin(), std::next(it));
    if (!stored.target) return;
    replaying = true;
    QCoreApplication::sendEvent(stored.target, stored.event.get());
    replaying = false;
  }

  TInputFilter filter_;
  std::map<DWORD, TStoredMouse> stored_;
  DWORD nextMouseId_ = 1;
};

bool TInputFilter::eventFilter(QObject* watched, QEvent* event) {
  const HWND hwnd = owner_.GetHandle();
  switch (event->type()) {
    case QEvent::ChildAdded: {
      // The view's inner widget, which takes the input, comes with the page.
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child && child->isWidgetType()) child->installEventFilter(this);
      return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (owner_.replaying || !hwnd || watched == owner_.View()) return false;
      platform::detail::PostKeyEvent(hwnd, *static_cast<QKeyEvent*>(event), watched);
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      if (owner_.replaying || !hwnd || watched == owner_.View()) return false;
      auto* me = static_cast<QMouseEvent*>(event);
      auto* widget = qobject_cast<QWidget*>(watched);
      QPoint p = me->position().toPoint();
      if (widget && owner_.View() && widget != owner_.View()) p = widget->mapTo(owner_.View(), p);
      const Qt::MouseButton b = me->button();
      const UINT base = b == Qt::RightButton ? 3 : b == Qt::MiddleButton ? 6 : 0;
      UINT msg = WM_MOUSEMOVE;
      if (event->type() == QEvent::MouseButtonPress) msg = WM_LBUTTONDOWN + base;
      if (event->type() == QEvent::MouseButtonRelease) msg = WM_LBUTTONUP + base;
      if (event->type() == QEvent::MouseButtonDblClick) msg = WM_LBUTTONDBLCLK + base;
      // The queue takes a message's screen point from the cursor; input made
      // by a program (tests, assistive tools) has moved none.
      const QPoint global = me->globalPosition().toPoint();
      if (QCursor::pos() != global) QCursor::setPos(global);
      const WPARAM keys = platform::detail::MouseKeyState(me->buttons(), me->modifiers());
      const LPARAM at = MAKEPOINTLPARAM(p.x(), p.y());
      if (msg == WM_MOUSEMOVE) {
        platform::detail::PostInput(hwnd, msg, keys, at);
        return false;
      }
      platform::detail::PostInput(hwnd, msg, keys, at, owner_.StoreMouse(*me, watched));
      return true;
    }
    default: return false;
  }
}

class CHtmlViewId;
std::vector<CHtmlViewId*>& Elements() {
  static std::vector<CHtmlViewId*> elements;
  return elements;
}
int nextId = 0;

// One browser view: a window of its own with the browser filling it. It
// leaves the table when it goes, also when the host's window takes it
// along.
class CHtmlViewId : public TWindow {
 public:
  CHtmlViewId() : TWindow(nullptr), id(nextId++) {}
  ~CHtmlViewId() override {
    auto& e = Elements();
    e.erase(std::remove(e.begin(), e.end(), this), e.end());
    if (GetHandle()) Destroy();
  }

  const int id;
  TBrowserControl* browser = nullptr;  // a child window, owned by this one

  QWebEngineView* View() const { return browser ? browser->View() : nullptr; }

  void SetupWindow() override {
    TWindow::SetupWindow();
    browser = new TBrowserControl(this);
    browser->Attr.Style = WS_CHILD | WS_VISIBLE;
    const TRect client = GetClientRect();
    browser->Attr.W = client.Width();
    browser->Attr.H = client.Height();
    if (!browser->Create()) {
      delete browser;
      browser = nullptr;
    }
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = TWindow::WindowProc(msg, wParam, lParam);
    if (msg == WM_SIZE && browser && browser->GetHandle())
      browser->SetWindowPos(nullptr, GetClientRect(), SWP_NOZORDER | SWP_NOACTIVATE);
    return result;
  }
};

CHtmlViewId* Find(int id) {
  for (CHtmlViewId* v : Elements())
    if (v->id == id) return v;
  return nullptr;
}

// The browser's operations need the created window.
template <typename Fn>
BOOL WithView(int id, Fn fn) {
  try {
    CHtmlViewId* v = Find(id);
    if (!v) return 0;
    QWebEngineView* view = v->View();
    if (!view) return 0;
    fn(*view);
    return 1;
  } catch (...) {
    return 0;
  }
}

BOOL Zoom(int id, int level) {
  return WithView(id, [level](QWebEngineView& view) { view.setZoomFactor(kZoomFactors[level]); });
}

// What the host names: an address with its scheme, or a file name.
QUrl AddressUrl(const char* text) {
  const std::string s = text ? text : "";
  const std::size_t colon = s.find(':');
  // One letter before the colon is a drive, not a scheme.
  if (colon != std::string::npos && colon > 1 && s.find_first_of("\\/") > colon)
    return QUrl(QString::fromLatin1(s.c_str()));
  const std::string local = s.find('\\') != std::string::npos || (colon == 1) ? platform::ToLinuxPath(s) : s;
  return QUrl::fromLocalFile(QString::fromLocal8Bit(local.c_str()));
}

// Prints what the browser shows, fitted to the page.
class TViewPrintout : public TPrintout {
 public:
  explicit TViewPrintout(QWebEngineView& view) : TPrintout("HTML"), picture_(view.grab().toImage()) {}
  void PrintPage(int, TRect& rect, unsigned) override {
    if (!dc_ || picture_.isNull()) return;
    QPainter& p = dc_->Painter();
    const QSize fitted = picture_.size().scaled(rect.Width(), rect.Height(), Qt::KeepAspectRatio);
    p.drawImage(QRect(rect.left, rect.top, fitted.width(), fitted.height()), picture_);
  }

 private:
  QImage picture_;
};

}  // namespace

ZAV_EXPORT int IEXP_AddEle() {
  try {
    if (static_cast<int>(Elements().size()) >= kMaxElements) return -1;
    auto* view = new CHtmlViewId();
    Elements().push_back(view);
    return view->id;
  } catch (...) {
    return -1;
  }
}

ZAV_EXPORT BOOL IEXP_DeleteEle(int id) {
  CHtmlViewId* v = Find(id);
  if (!v) return 0;
  try {
    delete v;
  } catch (...) {
    auto& e = Elements();
    e.erase(std::remove(e.begin(), e.end(), v), e.end());
  }
  return 1;
}

ZAV_EXPORT BOOL IEXP_Create(int id, DWORD style, const TRect* rect, HWND parent, UINT controlId) {
  CHtmlViewId* v = Find(id);
  if (!v) return 0;
  try {
    if (!style) style = WS_CHILD | WS_VISIBLE;
    const TRect r = rect ? *rect : TRect();
    if (!parent) MessageBox(nullptr, "Ung\xFCltiges Fenster", "", MB_OK);
    TWindow* host = platform::WindowFromHandle(parent);
    if (host && !v->GetHandle()) {
      v->SetParent(host);
      v->Attr.Style = (style & ~static_cast<DWORD>(WS_BORDER)) | WS_CLIPCHILDREN;
      v->Attr.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
      v->Attr.X = r.left;
      v->Attr.Y = r.top;
      v->Attr.W = r.Width();
      v->Attr.H = r.Height();
      v->Attr.Id = static_cast<int>(controlId);
      if (v->Create() && v->View()) return 1;
    }
    IEXP_DeleteEle(id);
    return 0;
  } catch (const std::exception& e) {
    MessageBox(nullptr, std::string(e.what()).substr(0, kMaxErrorText), "", MB_OK);
    IEXP_DeleteEle(id);
    return 0;
  } catch (...) {
    IEXP_DeleteEle(id);
    return 0;
  }
}

ZAV_EXPORT HWND IEXP_GetHandle(int id) {
  CHtmlViewId* v = Find(id);
  return v && ::IsWindow(v->GetHandle()) ? v->GetHandle() : nullptr;
}

ZAV_EXPORT BOOL IEXP_ShowEle(int id, BOOL show) {
  return WithView(id, [show](QWebEngineView& view) { view.setVisible(show != 0); });
}

ZAV_EXPORT BOOL IEXP_SetEleRect(int id, const TRect* rect) {
  CHtmlViewId* v = Find(id);
  if (!v || !rect) return 0;
  if (v->GetHandle())
    v->SetWindowPos(nullptr, rect->left, rect->top, rect->Width(), rect->Height(), SWP_NOZORDER);
  return 1;
}

ZAV_EXPORT BOOL IEXP_Navigate2(int id, const char* url) {
  return WithView(id, [url](QWebEngineView& view) { view.load(AddressUrl(url)); });
}

ZAV_EXPORT BOOL IEXP_GoBack(int id) {
  return WithView(id, [](QWebEngineView& view) { view.back(); });
}

ZAV_EXPORT BOOL IEXP_GoForward(int id) {
  return WithView(id, [](QWebEngineView& view) { view.forward(); });
}

ZAV_EXPORT BOOL IEXP_GoHome(int id) {
  return WithView(id, [](QWebEngineView& view) { view.load(QUrl(QString::fromLatin1(kHomePage))); });
}

ZAV_EXPORT BOOL IEXP_Refresh(int id) {
  return WithView(id, [](QWebEngineView& view) { view.reload(); });
}

ZAV_EXPORT BOOL IEXP_Stop(int id) {
  return WithView(id, [](QWebEngineView& view) { view.stop(); });
}

ZAV_EXPORT BOOL IEXP_GoSearch(int id) { return Find(id) ? 1 : 0; }

ZAV_EXPORT BOOL IEXP_Print(int id) {
  CHtmlViewId* v = Find(id);
  if (!v) return 0;
  try {
    if (QWebEngineView* view = v->View()) {
      TViewPrintout printout(*view);
      TPrinter printer;
      printer.Print(v, printout, true);
    }
  } catch (...) {
  }
  return 1;
}

ZAV_EXPORT BOOL IEXP_ViewFontsLargest(int id) { return Zoom(id, 4); }
ZAV_EXPORT BOOL IEXP_ViewFontsLarge(int id) { return Zoom(id, 3); }
ZAV_EXPORT BOOL IEXP_ViewFontsMedium(int id) { return Zoom(id, 2); }
ZAV_EXPORT BOOL IEXP_ViewFontsSmall(int id) { return Zoom(id, 1); }
ZAV_EXPORT BOOL IEXP_ViewFontsSmallest(int id) { return Zoom(id, 0); }
