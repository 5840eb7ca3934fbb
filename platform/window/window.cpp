// TWindow, the widgets behind it and the Win32-shaped functions on handles.
#include "platform/window/window.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/window/application.h"
#include "platform/window/cursors.h"
#include "platform/window/menus.h"
#include "platform/window/frame_window.h"
#include "platform/window/window_impl.h"

namespace platform::detail {
namespace {

HWND captureHwnd = nullptr;
HWND lastFocusHwnd = nullptr;
HCURSOR currentCursor = nullptr;
QPointer<QWidget> lastMouseWidget;
bool replaying = false;

constexpr std::uintptr_t kCursorBase = 0x20000;

bool HasApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// ---- stored key events ----
struct StoredKey {
  QEvent::Type type = QEvent::KeyPress;
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;
  bool autoRepeat = false;
  QPointer<QObject> target;
};
std::map<DWORD, StoredKey>& StoredKeys() {
  static std::map<DWORD, StoredKey> map;
  return map;
}
DWORD nextKeyId = 1;

// Windows-style: the control's Qt widgets see keys only once the message is
// dispatched, so a pump can take them first.
class ControlFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QtHandlerScope scope;
    const HWND hwnd = HandleOfWidget(watched);
    TWindow* w = platform::WindowFromHandle(hwnd);
    if (!w || !w->Impl()) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (replaying) return false;
        PostKeyEvent(hwnd, *static_cast<QKeyEvent*>(event), watched);
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        // The control does the work; its window still hears of the input.
        auto* me = static_cast<QMouseEvent*>(event);
        auto* ww = qobject_cast<QWidget*>(watched);
        QPoint p = me->position().toPoint();
        if (ww && ww != w->Widget()) p = ww->mapTo(w->Widget(), p);
        UINT msg = WM_MOUSEMOVE;
        const Qt::MouseButton b = me->button();
        const int base = b == Qt::RightButton ? 3 : b == Qt::MiddleButton ? 6 : 0;
        if (event->type() == QEvent::MouseButtonPress) msg = WM_LBUTTONDOWN + base;
        if (event->type() == QEvent::MouseButtonRelease) msg = WM_LBUTTONUP + base;
        if (event->type() == QEvent::MouseButtonDblClick) msg = WM_LBUTTONDBLCLK + base;
        PostInput(hwnd, msg, MouseKeyState(me->buttons(), me->modifiers()), MAKEPOINTLPARAM(p.x(), p.y()));
        return false;
      }
      case QEvent::FocusIn: {
        if (!w->Impl()->controlFocused) {
          w->Impl()->controlFocused = true;
          const HWND prev = lastFocusHwnd;
          lastFocusHwnd = hwnd;
          Deliver(*w, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
        }
        return false;
      }
      case QEvent::FocusOut: {
        const HWND next = HandleOfWidget(QApplication::focusWidget());
        if (next != hwnd && w->Impl()->controlFocused) {
          w->Impl()->controlFocused = false;
          Deliver(*w, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
        }
        return false;
      }
      default: return false;
    }
  }
};

ControlFilter& TheControlFilter() {
  static ControlFilter* filter = new ControlFilter;
  return *filter;
}

// ---- our own widgets ----
class FrameWidget : public QWidget {
 public:
  FrameWidget(WindowImpl* impl, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), impl_(impl) {}
  WindowImpl* impl_;

 protected:
  bool event(QEvent* e) override {
    QtHandlerScope scope;
    if (!impl_) return QWidget::event(e);
    TWindow& w = impl_->Owner();
    switch (e->type()) {
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        impl_->Layout(e->type() == QEvent::WindowStateChange);
        break;
      case QEvent::Move: {
        const QPoint p = isWindow() ? geometry().topLeft() : pos();
        Deliver(w, WM_MOVE, 0, MAKEPOINTLPARAM(p.x(), p.y()));
        break;
      }
      case QEvent::Close:
        e->ignore();
        SendMessage(w.GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      case QEvent::WindowActivate:
        Deliver(w, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
      case QEvent::WindowDeactivate:
        Deliver(w, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        PostKeyEvent(w.GetHandle(), *static_cast<QKeyEvent*>(e), this);
        return true;
      default: break;
    }
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    QtHandlerScope scope;
    if (!impl_) return;
    QPainter p(this);
    TDC dc(p);
    impl_->ncPainter = &p;
    impl_->ncDC = &dc;
    Deliver(impl_->Owner(), WM_NCPAINT, 1, 0);
    impl_->ncPainter = nullptr;
    impl_->ncDC = nullptr;
  }
};

class ClientWidget : public QWidget {
 public:
  ClientWidget(WindowImpl* impl, QWidget* parent) : QWidget(parent), impl_(impl) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }
  WindowImpl* impl_;

 protected:
  bool event(QEvent* e) override {
    QtHandlerScope scope;
    if (!impl_) return QWidget::event(e);
    TWindow& w = impl_->Owner();
    const HWND hwnd = w.GetHandle();
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        const Qt::MouseButton b = me->button();
        const UINT base = b == Qt::RightButton ? 3 : b == Qt::MiddleButton ? 6 : 0;
        UINT msg = WM_MOUSEMOVE;
        if (e->type() == QEvent::MouseButtonPress) msg = WM_LBUTTONDOWN + base;
        if (e->type() == QEvent::MouseButtonRelease) msg = WM_LBUTTONUP + base;
        if (e->type() == QEvent::MouseButtonDblClick) msg = WM_LBUTTONDBLCLK + base;
        lastMouseWidget = this;
        if (msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP)
          Deliver(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
        PostInput(hwnd, msg, MouseKeyState(me->buttons(), me->modifiers()), MAKEPOINTLPARAM(p.x(), p.y()));
        e->accept();
        return true;
      }
      case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        const QPoint g = we->globalPosition().toPoint();
        const int delta = we->angleDelta().y();
        PostInput(hwnd, WM_MOUSEWHEEL,
                  MAKEWPARAM(static_cast<WORD>(MouseKeyState(we->buttons(), we->modifiers())),
                             static_cast<WORD>(static_cast<std::int16_t>(delta))),
                  MAKEPOINTLPARAM(g.x(), g.y()));
        return true;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        PostKeyEvent(hwnd, *static_cast<QKeyEvent*>(e), this);
        return true;
      case QEvent::FocusIn: {
        const HWND prev = lastFocusHwnd;
        lastFocusHwnd = hwnd;
        Deliver(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
        return true;
      }
      case QEvent::FocusOut:
        Deliver(w, WM_KILLFOCUS, reinterpret_cast<WPARAM>(HandleOfWidget(QApplication::focusWidget())), 0);
        return true;
      case QEvent::ShortcutOverride:
        // Keys belong to the window, not to Qt's shortcuts.
        e->accept();
        return true;
      default: break;
    }
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent* e) override {
    QtHandlerScope scope;
    if (!impl_) return;
    TWindow& w = impl_->Owner();
    QPainter p(this);
    TDC dc(p);
    impl_->painter = &p;
    impl_->paintDC = &dc;
    const QRect r = e->rect();
    impl_->paintRect = TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    const bool erase = !impl_->invalidatedByCall || impl_->eraseRequested;
    impl_->invalidatedByCall = false;
    impl_->eraseRequested = false;
    impl_->paintErase = false;
    if (erase) impl_->paintErase = Deliver(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0) == 0;
    if (impl_) Deliver(w, WM_PAINT, 0, 0);
    if (impl_) {
      impl_->painter = nullptr;
      impl_->paintDC = nullptr;
    }
  }
};

}  // namespace

// ---- keys ----
DWORD StoreKeyEvent(const QKeyEvent& e, QObject* target) {
  auto& keys = StoredKeys();
  while (keys.size() > 256) keys.erase(keys.begin());
  const DWORD id = nextKeyId++;
  if (nextKeyId == 0) nextKeyId = 1;
  keys[id] = StoredKey{e.type(), e.key(), e.modifiers(), e.text(), e.isAutoRepeat(), target};
  return id;
}

std::string KeyText(DWORD id) {
  auto it = StoredKeys().find(id);
  if (it == StoredKeys().end()) return {};
  return FromQt(it->second.text);
}

void PostKeyEvent(HWND hwnd, QKeyEvent& e, QObject* target) {
  const bool press = e.type() == QEvent::KeyPress;
  const Qt::KeyboardModifiers mods = e.modifiers();
  UINT vk = VirtualKeyFromQt(e.key(), mods);
  if (vk == 0 && e.text().isEmpty()) return;
  const bool alt = mods.testFlag(Qt::AltModifier);
  const bool sys = (alt && !mods.testFlag(Qt::ControlModifier)) || vk == VK_F10;
  LPARAM l = 1 | (static_cast<LPARAM>(e.nativeScanCode() & 0xFF) << 16);
  if (alt) l |= KF_ALTDOWN_BIT;
  if (!press) l |= KF_REPEAT_BIT | KF_UP_BIT;
  else if (e.isAutoRepeat()) l |= KF_REPEAT_BIT;
  if (mods.testFlag(Qt::KeypadModifier) && e.key() == Qt::Key_Enter) l |= KF_EXTENDED_BIT;
  const UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  PostInput(hwnd, msg, vk, l, StoreKeyEvent(e, target));
  e.accept();
}

bool ReplayKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, QWidget* fallback) {
  QWidget* target = fallback;
  QWidget* focus = QApplication::focusWidget();
  if (focus && HandleOfWidget(focus) == hwnd) target = focus;
  if (!target) return false;
  const MSG* d = CurrentDispatch();
  const StoredKey* stored = nullptr;
  if (d && d->message == msg && d->wParam == wParam && d->lParam == lParam && d->lPrivate) {
    auto it = StoredKeys().find(d->lPrivate);
    if (it != StoredKeys().end()) stored = &it->second;
  }
  Qt::KeyboardModifiers mods;
  if (GetKeyState(VK_SHIFT) < 0) mods |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) mods |= Qt::ControlModifier;
  if (GetKeyState(VK_MENU) < 0) mods |= Qt::AltModifier;
  if (stored) mods = stored->modifiers;
  replaying = true;
  if (msg == WM_CHAR || msg == WM_SYSCHAR) {
    const unsigned char c = static_cast<unsigned char>(wParam);
    if (c >= 32 && c != 127) {
      QKeyEvent ev(QEvent::KeyPress, 0, mods, ToQt(std::string(1, static_cast<char>(c))));
      QCoreApplication::sendEvent(target, &ev);
    }
  } else {
    const bool press = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    const int key = stored ? stored->key : QtKeyFromVirtualKey(static_cast<UINT>(wParam));
    QKeyEvent ev(press ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, QString(),
                 stored ? stored->autoRepeat : false);
    QCoreApplication::sendEvent(target, &ev);
  }
  replaying = false;
  return true;
}

namespace {
struct KeyPair {
  int qt;
  UINT vk;
};
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU}, {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP}, {Qt::Key_Meta, VK_LWIN}, {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7}, {Qt::Key_Adiaeresis, VK_OEM_7}, {Qt::Key_Odiaeresis, VK_OEM_3},
    {Qt::Key_Udiaeresis, VK_OEM_1}, {Qt::Key_ssharp, VK_OEM_4},
};
}  // namespace

UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods) {
  if (mods.testFlag(Qt::KeypadModifier)) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  for (const auto& k : kKeys)
    if (k.qt == key) return k.vk;
  return 0;
}

int QtKeyFromVirtualKey(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
  for (const auto& k : kKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

WPARAM MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM w = 0;
  if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
  if (buttons & Qt::RightButton) w |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) w |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) w |= MK_SHIFT;
  if (mods & Qt::ControlModifier) w |= MK_CONTROL;
  return w;
}

bool ScrollCodeOfAction(int action, WORD& code) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; return true;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; return true;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; return true;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; return true;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; return true;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; return true;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; return true;
    default: return false;
  }
}

void NotifyParent(TWindow& control, WORD code) {
  TWindow* parent = control.GetParent();
  if (!parent || !parent->GetHandle()) return;
  SendMessage(parent->GetHandle(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control.GetId()), code),
              reinterpret_cast<LPARAM>(control.GetHandle()));
}

// ---- WindowImpl ----
WindowImpl::~WindowImpl() { Tear(); }

void WindowImpl::Build(QWidget* parentClient, QWidget* controlWidget) {
  const HWND hwnd = owner_.GetHandle();
  const DWORD style = owner_.Attr.Style;
  const DWORD ex = owner_.Attr.ExStyle;
  if (controlWidget) {
    control_ = true;
    frame_ = controlWidget;
    client_ = controlWidget;
    MapWidget(controlWidget, hwnd);
    controlWidget->installEventFilter(&TheControlFilter());
    for (QWidget* child : controlWidget->findChildren<QWidget*>()) child->installEventFilter(&TheControlFilter());
    return;
  }
  Qt::WindowFlags flags;
  QWidget* parent = nullptr;
  if (style & WS_CHILD) {
    parent = parentClient;
  } else {
    flags = Qt::Window;
    if ((ex & WS_EX_DLGMODALFRAME) || owner_.Attr.Param == reinterpret_cast<void*>(1)) flags = Qt::Dialog;
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
    if (ex & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
    if (ex & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (TWindow* owner = owner_.GetParent(); owner && owner->Widget()) parent = owner->Widget()->window();
  }
  auto* frame = new FrameWidget(this, parent, flags);
  frame_ = frame;
  client_ = new ClientWidget(this, frame);
  MapWidget(frame_, hwnd);
  MapWidget(client_, hwnd);
  for (int i = 0; i < 2; ++i) {
    const int which = i == 0 ? SB_HORZ : SB_VERT;
    auto* bar = new QScrollBar(i == 0 ? Qt::Horizontal : Qt::Vertical, frame);
    bar->hide();
    bar->setFocusPolicy(Qt::NoFocus);
    (i == 0 ? hbar_ : vbar_) = bar;
    bars_[i].shown = (style & (i == 0 ? WS_HSCROLL : WS_VSCROLL)) != 0;
    bars_[i].max = 100;
    const UINT msg = i == 0 ? WM_HSCROLL : WM_VSCROLL;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [hwnd, which, msg, bar](int action) {
      QtHandlerScope scope;
      TWindow* w = platform::WindowFromHandle(hwnd);
      if (!w || !w->Impl()) return;
      ScrollState& st = w->Impl()->Bar(which);
      WORD code = SB_ENDSCROLL;
      if (!ScrollCodeOfAction(action, code)) return;
      const int pos = bar->sliderPosition();
      // The window moves its bars itself, as on the system.
      if (code != SB_THUMBTRACK) bar->setSliderPosition(st.pos);
      Deliver(*w, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [hwnd, msg, bar, which] {
      QtHandlerScope scope;
      TWindow* w = platform::WindowFromHandle(hwnd);
      if (!w || !w->Impl()) return;
      Deliver(*w, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(bar->sliderPosition())), 0);
      Deliver(*w, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      if (w->Impl()) w->Impl()->ApplyBar(which);
    });
  }
}

void WindowImpl::Tear() {
  if (!frame_) return;
  DropMenuBar(owner_.GetHandle());
  QWidget* frame = frame_;
  if (!control_) {
    static_cast<FrameWidget*>(frame)->impl_ = nullptr;
    if (client_) static_cast<ClientWidget*>(client_.data())->impl_ = nullptr;
  }
  UnmapWidget(frame);
  if (client_) UnmapWidget(client_);
  if (lastMouseWidget == client_) lastMouseWidget = nullptr;
  frame_ = nullptr;
  client_ = nullptr;
  if (QtHandlerScope::Depth() == 0) {
    delete frame;
  } else {
    frame->hide();
    frame->deleteLater();
  }
}

void WindowImpl::Layout(bool sendSize) {
  if (!frame_ || control_) return;
  QWidget* frame = frame_;
  NCCALCSIZE_PARAMS params;
  const QRect g = frame->isWindow() ? frame->geometry() : frame->geometry();
  params.rgrc[0] = TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
  params.rgrc[1] = params.rgrc[0];
  params.rgrc[2] = params.rgrc[0];
  Deliver(owner_, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  if (!frame_) return;
  TRect c = params.rgrc[0].OffsetBy(-g.left(), -g.top());
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  clientInFrame_ = c;
  client_->setGeometry(c.left, c.top, c.Width(), c.Height());
  PlaceMenuBar(owner_.GetHandle(), g.width());
  const int extent = GetSystemMetrics(SM_CXVSCROLL);
  if (bars_[1].shown) {
    vbar_->setGeometry(c.right, c.top, extent, c.Height());
    vbar_->show();
  } else {
    vbar_->hide();
  }
  if (bars_[0].shown) {
    hbar_->setGeometry(c.left, c.bottom, c.Width(), extent);
    hbar_->show();
  } else {
    hbar_->hide();
  }
  const TSize size(c.Width(), c.Height());
  if (sendSize || size != lastClientSize) {
    lastClientSize = size;
    WPARAM kind = SIZE_RESTORED;
    if (frame->isWindow() && frame->isMinimized()) kind = SIZE_MINIMIZED;
    if (frame->isWindow() && frame->isMaximized()) kind = SIZE_MAXIMIZED;
    Deliver(owner_, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
  }
}

void WindowImpl::ApplyBar(int bar) {
  QScrollBar* b = BarWidget(bar);
  if (!b) return;
  const ScrollState& st = Bar(bar);
  const QSignalBlocker block(b);
  const int page = st.page > 0 ? st.page : 0;
  b->setRange(st.min, std::max(st.min, page > 0 ? st.max - page + 1 : st.max));
  b->setPageStep(page > 0 ? page : std::max(1, (st.max - st.min) / 10));
  b->setSingleStep(1);
  b->setValue(st.pos);
}

}  // namespace platform::detail

using namespace platform::detail;

// ---- delivery and response tables ----
namespace platform::detail {

LRESULT Deliver(TWindow& window, UINT msg, WPARAM wParam, LPARAM lParam) {
  const MSG saved = window.current_;
  window.current_ = MSG{window.handle_, msg, wParam, lParam, 0, {}, 0};
  const HWND h = window.handle_;
  const LRESULT result = window.WindowProc(msg, wParam, lParam);
  // The window may be gone now; touch it only while its handle lives.
  if (h && platform::WindowFromHandle(h) == &window) window.current_ = saved;
  return result;
}

namespace {

bool EntryMatches(const platform::TResponseEntry& e, UINT msg, WPARAM w, LPARAM l) {
  using E = platform::TResponseEntry;
  if (e.msg != msg) return false;
  switch (e.kind) {
    case E::Message: return true;
    case E::Command:
      return LOWORD(w) == e.first && (l == 0 || HIWORD(w) == BN_CLICKED);
    case E::CommandRange:
      return LOWORD(w) >= e.first && LOWORD(w) <= e.last && (l == 0 || HIWORD(w) == BN_CLICKED);
    case E::ChildNotify:
      return l != 0 && LOWORD(w) == e.first && (e.code < 0 || HIWORD(w) == e.code);
    case E::NotifyAtChild: return false;
  }
  return false;
}

}  // namespace
}  // namespace platform::detail

const platform::TResponseTable& TWindow::ClassResponseTable() {
  static const platform::TResponseTable table(nullptr, {});
  return table;
}

bool TWindow::NotifyAtChild(UINT msg, WPARAM wParam, LPARAM) {
  const int code = msg == WM_COMMAND ? HIWORD(wParam) : LOWORD(wParam);
  for (const auto* t = &GetResponseTable(); t; t = t->Base())
    for (const auto& e : t->Entries())
      if (e.kind == platform::TResponseEntry::NotifyAtChild && e.msg == msg && (e.code < 0 || e.code == code)) {
        e.thunk(*this, wParam, 0);
        return true;
      }
  return false;
}

LRESULT TWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_COMMAND || msg == WM_HSCROLL || msg == WM_VSCROLL) && lParam) {
    TWindow* control = platform::WindowFromHandle(reinterpret_cast<HWND>(lParam));
    if (control && control != this && control->NotifyAtChild(msg, wParam, lParam)) return 0;
    if (!platform::WindowFromHandle(handle_) && handle_) return 0;
  }
  for (const auto* t = &GetResponseTable(); t; t = t->Base())
    for (const auto& e : t->Entries())
      if (EntryMatches(e, msg, wParam, lParam)) return e.thunk(*this, wParam, lParam);
  return DefWindowProc(msg, wParam, lParam);
}

LRESULT TWindow::DefaultProcessing() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      CloseWindow();
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(WM_CLOSE);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
        TWindow* top = this;
        while (top->GetParent() && (top->Attr.Style & WS_CHILD)) top = top->GetParent();
        top->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
      }
      return 0;
    case WM_PAINT:
      if (impl_ && impl_->paintDC) {
        TRect r = impl_->paintRect;
        Paint(*impl_->paintDC, impl_->paintErase, r);
      } else {
        Invalidate(false);
      }
      return 0;
    case WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<TDC*>(wParam);
      if (dc && impl_ && impl_->Client()) {
        QWidget* c = impl_->Client();
        dc->Painter().fillRect(c->rect(), c->palette().color(QPalette::Window));
      }
      return 1;
    }
    case WM_NCCALCSIZE: {
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
      if (!p || !impl_) return 0;
      TRect& r = p->rgrc[0];
      if (Attr.Style & WS_CHILD) {
        if (Attr.Style & WS_BORDER) r.Inflate(-1, -1);
        if (Attr.ExStyle & WS_EX_CLIENTEDGE) r.Inflate(-2, -2);
      } else {
        r.top += platform::detail::MenuBarHeight(GetHandle());
      }
      const int extent = GetSystemMetrics(SM_CXVSCROLL);
      if (impl_->Bar(SB_VERT).shown) r.right -= extent;
      if (impl_->Bar(SB_HORZ).shown) r.bottom -= extent;
      r.right = std::max(r.right, r.left);
      r.bottom = std::max(r.bottom, r.top);
      return 0;
    }
    case WM_NCPAINT: {
      if (!impl_ || !impl_->ncPainter || !impl_->Frame()) return 0;
      QPainter& p = *impl_->ncPainter;
      QWidget* f = impl_->Frame();
      const TRect c = impl_->ClientInFrame();
      QRegion outside = QRegion(f->rect()).subtracted(QRegion(c.left, c.top, c.Width(), c.Height()));
      p.setClipRegion(outside);
      p.fillRect(f->rect(), f->palette().color(QPalette::Window));
      if ((Attr.Style & WS_CHILD) && (Attr.Style & WS_BORDER)) {
        p.setPen(QColor(0, 0, 0));
        p.drawRect(f->rect().adjusted(0, 0, -1, -1));
      }
      if ((Attr.Style & WS_CHILD) && (Attr.ExStyle & WS_EX_CLIENTEDGE)) {
        const int inset = (Attr.Style & WS_BORDER) ? 1 : 0;
        const QRect r = f->rect().adjusted(inset, inset, -1 - inset, -1 - inset);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QColor(255, 255, 255));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
      }
      p.setClipping(false);
      return 0;
    }
    case WM_SETCURSOR:
      if (GetParent() && (Attr.Style & WS_CHILD) && GetParent()->GetHandle() &&
          GetParent()->SendMessage(WM_SETCURSOR, wParam, lParam))
        return TRUE;
      if (LOWORD(lParam) == HTCLIENT && classCursor_) {
        ::SetCursor(classCursor_);
        return TRUE;
      }
      return FALSE;
    case WM_SETTEXT: {
      title_ = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (impl_ && impl_->Frame() && impl_->Frame()->isWindow())
        impl_->Frame()->setWindowTitle(StripMnemonic(ToQt(title_)).isEmpty() ? QString(" ") : ToQt(title_));
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      const int size = static_cast<int>(wParam);
      if (!buffer || size <= 0) return 0;
      const int n = std::min<int>(static_cast<int>(title_.size()), size - 1);
      std::memcpy(buffer, title_.data(), n);
      buffer[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(title_.size());
    case WM_MOUSEWHEEL:
      if (GetParent() && GetParent()->GetHandle() && (Attr.Style & WS_CHILD))
        return GetParent()->SendMessage(msg, wParam, lParam);
      return 0;
    default: return 0;
  }
}

// ---- TWindow ----
TWindow::TWindow(TWindow* parent, const char* title, TModule*) : parent_(parent), title_(title ? title : "") {
  if (parent_) parent_->children_.push_back(this);
  classCursor_ = LoadCursor(nullptr, IDC_ARROW);
}

TWindow::~TWindow() {
  if (handle_) DestroyHandle();
  while (!children_.empty()) delete children_.back();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TWindow::SetParent(TWindow* parent) {
  if (parent_ == parent) return;
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (impl_ && impl_->Frame() && (Attr.Style & WS_CHILD) && parent_ && parent_->ClientWidget()) {
    const bool visible = impl_->Frame()->isVisibleTo(impl_->Frame()->parentWidget());
    impl_->Frame()->setParent(parent_->ClientWidget());
    impl_->Frame()->setVisible(visible);
  }
}

bool TWindow::IsWindow() const { return handle_ && platform::WindowFromHandle(handle_) == this; }
HWND TWindow::GetParentH() const { return parent_ ? parent_->handle_ : nullptr; }

TWindow* TWindow::ChildWithId(int id) const {
  for (TWindow* c : children_)
    if (c->Attr.Id == id) return c;
  return nullptr;
}

TWindow* TWindow::GetApplicationMainWindow() const {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

QWidget* TWindow::CreateControlWidget(QWidget*) { return nullptr; }

bool TWindow::Create() {
  if (handle_) return true;
  if (parent_ && (Attr.Style & WS_CHILD) && !parent_->handle_) return false;
  impl_ = std::make_unique<platform::detail::WindowImpl>(*this);
  handle_ = RegisterWindow(*this);
  const HWND self = handle_;
  if (HasApplication()) {
    QWidget* parentClient = parent_ ? parent_->ClientWidget() : nullptr;
    QWidget* control = CreateControlWidget((Attr.Style & WS_CHILD) ? parentClient : nullptr);
    impl_->Build(parentClient, control);
    QWidget* f = impl_->Frame();
    const int x = Attr.X == CW_USEDEFAULT ? 0 : Attr.X;
    const int y = Attr.Y == CW_USEDEFAULT ? 0 : Attr.Y;
    const int w = Attr.W == CW_USEDEFAULT ? 640 : std::max(0, Attr.W);
    const int h = Attr.H == CW_USEDEFAULT ? 480 : std::max(0, Attr.H);
    if (f->isWindow()) {
      f->move(x, y);
      f->resize(w, h);
    } else {
      f->setGeometry(x, y, w, h);
    }
    f->setEnabled(!(Attr.Style & WS_DISABLED));
  }
  if (!title_.empty()) Deliver(*this, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title_.c_str()));
  AfterCreate();
  if (impl_) impl_->Layout(false);
  Deliver(*this, WM_CREATE, 0, 0);
  if (!::IsWindow(self)) return false;
  SetupWindow();
  if (!::IsWindow(self)) return false;
  if ((Attr.Style & WS_VISIBLE) && impl_ && impl_->Frame()) impl_->Frame()->show();
  return true;
}

void TWindow::CreateChildren() {
  const std::vector<TWindow*> children = children_;
  for (TWindow* c : children)
    if (c->autoCreate_ && !c->handle_) c->Create();
}

void TWindow::SetupWindow() { CreateChildren(); }
void TWindow::CleanupWindow() {}
void TWindow::Paint(TDC&, bool, TRect&) {}
bool TWindow::PreProcessMsg(MSG&) { return false; }
UINT TWindow::Transfer(void*, TTransferDirection) { return 0; }
void TWindow::TransferData(TTransferDirection) {}
bool TWindow::CanClose() {
  for (TWindow* c : children_)
    if (c->handle_ && !c->CanClose()) return false;
  return true;
}

void TWindow::CloseWindow(int retVal) {
  if (CanClose()) Destroy(retVal);
}

void TWindow::Destroy(int) {
  if (handle_) DestroyHandle();
}

void TWindow::DestroyHandle() {
  const HWND h = handle_;
  if (!h) return;
  CleanupWindow();
  Deliver(*this, WM_DESTROY, 0, 0);
  const std::vector<TWindow*> children = children_;
  for (TWindow* c : children)
    if (c->handle_) c->DestroyHandle();
  if (platform::detail::captureHwnd == h) ::ReleaseCapture();
  if (platform::detail::lastFocusHwnd == h) platform::detail::lastFocusHwnd = nullptr;
  UnregisterWindow(h);
  if (impl_) impl_->Tear();
  impl_.reset();
  handle_ = nullptr;
  if (TApplication* app = TApplication::Current(); app && app->GetMainWindow() == this) PostQuitMessage(0);
}

void TWindow::SetCaption(const char* title) {
  title_ = title ? title : "";
  if (handle_) Deliver(*this, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title_.c_str()));
}

int TWindow::GetWindowText(char* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  if (!handle_) {
    const int n = std::min<int>(static_cast<int>(title_.size()), size - 1);
    std::memcpy(buffer, title_.data(), n);
    buffer[n] = 0;
    return n;
  }
  return static_cast<int>(::SendMessage(handle_, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
}

std::string TWindow::GetWindowText() const {
  const int len = GetWindowTextLength();
  std::string s(static_cast<std::size_t>(len) + 1, '\0');
  const int n = GetWindowText(s.data(), len + 1);
  s.resize(static_cast<std::size_t>(std::max(0, n)));
  return s;
}

void TWindow::SetWindowText(const char* text) { SetCaption(text); }

int TWindow::GetWindowTextLength() const {
  if (!handle_) return static_cast<int>(title_.size());
  return static_cast<int>(::SendMessage(handle_, WM_GETTEXTLENGTH));
}

DWORD TWindow::GetStyle() const { return Attr.Style; }
DWORD TWindow::GetExStyle() const { return Attr.ExStyle; }
DWORD TWindow::SetExStyle(DWORD style) {
  const DWORD old = Attr.ExStyle;
  Attr.ExStyle = style;
  return old;
}

DWORD TWindow::SetStyle(DWORD style) {
  const DWORD old = Attr.Style;
  Attr.Style = style;
  if (impl_ && impl_->Frame()) {
    QWidget* f = impl_->Frame();
    if ((old ^ style) & WS_DISABLED) f->setEnabled(!(style & WS_DISABLED));
    if ((old ^ style) & WS_VISIBLE) f->setVisible(style & WS_VISIBLE);
    if (!impl_->IsControl() && ((old ^ style) & (WS_HSCROLL | WS_VSCROLL))) {
      impl_->Bar(SB_HORZ).shown = style & WS_HSCROLL;
      impl_->Bar(SB_VERT).shown = style & WS_VSCROLL;
      impl_->Layout(false);
    }
  }
  return old;
}

bool TWindow::ModifyStyle(DWORD remove, DWORD add) {
  const DWORD old = Attr.Style;
  SetStyle((old & ~remove) | add);
  return old != Attr.Style;
}

bool TWindow::ShowWindow(int command) {
  const bool was = IsWindowVisible();
  if (command == SW_HIDE) Attr.Style &= ~WS_VISIBLE;
  else Attr.Style |= WS_VISIBLE;
  QWidget* f = impl_ ? impl_->Frame() : nullptr;
  if (!f) return was;
  switch (command) {
    case SW_HIDE: f->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (f->isWindow()) f->showMinimized(); else f->show();
      break;
    case SW_SHOWMAXIMIZED:
      if (f->isWindow()) f->showMaximized(); else f->show();
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      f->setAttribute(Qt::WA_ShowWithoutActivating, true);
      f->show();
      f->setAttribute(Qt::WA_ShowWithoutActivating, false);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (f->isWindow()) f->showNormal(); else f->show();
      break;
    default: f->show(); break;
  }
  return was;
}

bool TWindow::IsWindowVisible() const {
  if (impl_ && impl_->Frame()) return impl_->Frame()->isVisible();
  return handle_ && (Attr.Style & WS_VISIBLE);
}

bool TWindow::SetWindowPos(HWND after, int x, int y, int w, int h, UINT flags) {
  if (!handle_) return false;
  QWidget* f = impl_ ? impl_->Frame() : nullptr;
  if (!(flags & SWP_NOMOVE)) {
    Attr.X = x;
    Attr.Y = y;
    if (f) f->move(x, y);
  }
  if (!(flags & SWP_NOSIZE)) {
    Attr.W = w;
    Attr.H = h;
    if (f) {
      if (f->isWindow()) {
        const QRect fg = f->frameGeometry();
        const QRect g = f->geometry();
        f->resize(std::max(0, w - (fg.width() - g.width())), std::max(0, h - (fg.height() - g.height())));
      } else {
        f->resize(std::max(0, w), std::max(0, h));
      }
    }
  }
  if (f && !(flags & SWP_NOZORDER)) {
    if (after == HWND_TOP) {
      f->raise();
    } else if (after == HWND_BOTTOM) {
      f->lower();
    } else if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      if (f->isWindow()) {
        const bool visible = f->isVisible();
        f->setWindowFlag(Qt::WindowStaysOnTopHint, after == HWND_TOPMOST);
        if (visible) f->show();
      }
      if (after == HWND_TOPMOST) f->raise();
    } else if (TWindow* other = platform::WindowFromHandle(after); other && other->Widget()) {
      f->stackUnder(other->Widget());
    }
  }
  if ((flags & SWP_FRAMECHANGED) && impl_) impl_->Layout(false);
  if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
  return true;
}

bool TWindow::SetWindowPos(HWND after, const TRect& r, UINT flags) {
  return SetWindowPos(after, r.left, r.top, r.Width(), r.Height(), flags);
}

void TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
  SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}
void TWindow::MoveWindow(const TRect& r, bool repaint) { MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint); }

TRect TWindow::GetWindowRect() const {
  QWidget* f = impl_ ? impl_->Frame() : nullptr;
  if (!f) return TRect(Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H);
  if (f->isWindow()) {
    const QRect g = f->frameGeometry();
    return TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
  }
  const QPoint o = f->mapToGlobal(QPoint(0, 0));
  return TRect(o.x(), o.y(), o.x() + f->width(), o.y() + f->height());
}

TRect TWindow::GetClientRect() const {
  QWidget* c = impl_ ? impl_->Client() : nullptr;
  if (!c) return TRect(0, 0, Attr.W, Attr.H);
  return TRect(0, 0, c->width(), c->height());
}

void TWindow::ClientToScreen(TPoint& p) const {
  QWidget* c = impl_ ? impl_->Client() : nullptr;
  if (!c) return;
  const QPoint g = c->mapToGlobal(QPoint(p.x, p.y));
  p = {g.x(), g.y()};
}

void TWindow::ScreenToClient(TPoint& p) const {
  QWidget* c = impl_ ? impl_->Client() : nullptr;
  if (!c) return;
  const QPoint l = c->mapFromGlobal(QPoint(p.x, p.y));
  p = {l.x(), l.y()};
}

bool TWindow::BringWindowToTop() {
  QWidget* f = impl_ ? impl_->Frame() : nullptr;
  if (!f) return false;
  f->raise();
  if (f->isWindow()) f->activateWindow();
  return true;
}

void TWindow::Invalidate(bool erase) {
  QWidget* c = impl_ ? impl_->Client() : nullptr;
  if (!c) return;
  impl_->invalidatedByCall = true;
  if (erase) impl_->eraseRequested = true;
  c->update();
}

void TWindow::InvalidateRect(const TRect& r, bool erase) {
  QWidget* c = impl_ ? impl_->Client() : nullptr;
  if (!c) return;
  impl_->invalidatedByCall = true;
  if (erase) impl_->eraseRequested = true;
  c->update(QRect(r.left, r.top, r.Width(), r.Height()));
}

void TWindow::Validate() {}

void TWindow::UpdateWindow() {
  QWidget* c = impl_ ? impl_->Client() : nullptr;
  if (c && c->isVisible()) c->repaint();
}

HWND TWindow::SetFocus() { return ::SetFocus(handle_); }
HWND TWindow::SetCapture() { return ::SetCapture(handle_); }
void TWindow::ReleaseCapture() {
  if (::GetCapture() == handle_) ::ReleaseCapture();
}

bool TWindow::EnableWindow(bool enable) {
  const bool wasDisabled = Attr.Style & WS_DISABLED;
  if (enable) Attr.Style &= ~WS_DISABLED;
  else Attr.Style |= WS_DISABLED;
  if (impl_ && impl_->Frame()) impl_->Frame()->setEnabled(enable);
  if (wasDisabled == enable && handle_) Deliver(*this, WM_ENABLE, enable, 0);
  return wasDisabled;
}

bool TWindow::IsWindowEnabled() const {
  if (impl_ && impl_->Frame()) return impl_->Frame()->isEnabled();
  return !(Attr.Style & WS_DISABLED);
}

LRESULT TWindow::SendMessage(UINT msg, WPARAM w, LPARAM l) { return ::SendMessage(handle_, msg, w, l); }
bool TWindow::PostMessage(UINT msg, WPARAM w, LPARAM l) { return ::PostMessage(handle_, msg, w, l); }
UINT_PTR TWindow::SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc) { return ::SetTimer(handle_, id, ms, proc); }
bool TWindow::KillTimer(UINT_PTR id) { return ::KillTimer(handle_, id); }
HWND TWindow::GetDlgItem(int id) const {
  TWindow* c = ChildWithId(id);
  return c ? c->handle_ : nullptr;
}
LRESULT TWindow::SendDlgItemMessage(int id, UINT msg, WPARAM w, LPARAM l) {
  return ::SendMessage(GetDlgItem(id), msg, w, l);
}

void TWindow::ShowScrollBar(int bar, bool show) { ::ShowScrollBar(handle_, bar, show); }
int TWindow::SetScrollPos(int bar, int pos, bool redraw) { return ::SetScrollPos(handle_, bar, pos, redraw); }
int TWindow::GetScrollPos(int bar) const { return ::GetScrollPos(handle_, bar); }
void TWindow::SetScrollRange(int bar, int lo, int hi, bool redraw) { ::SetScrollRange(handle_, bar, lo, hi, redraw); }
void TWindow::GetScrollRange(int bar, int& lo, int& hi) const { ::GetScrollRange(handle_, bar, &lo, &hi); }
void TWindow::SetScrollPage(int bar, int page) {
  if (!impl_ || impl_->IsControl()) return;
  impl_->Bar(bar).page = std::max(0, page);
  impl_->ApplyBar(bar);
}

QWidget* TWindow::Widget() const { return impl_ ? impl_->Frame() : nullptr; }
QWidget* TWindow::ClientWidget() const { return impl_ ? impl_->Client() : nullptr; }

void TWindow::SetWindowMask(const QRegion& region) {
  QWidget* f = Widget();
  if (!f) return;
  if (region.isEmpty()) f->clearMask();
  else f->setMask(region);
}

QPainter* TWindow::CurrentPainter() const {
  if (!impl_) return nullptr;
  return impl_->painter ? impl_->painter : impl_->ncPainter;
}

// ---- Win32-shaped functions ----
BOOL IsWindow(HWND hwnd) { return hwnd && platform::WindowFromHandle(hwnd) ? TRUE : FALSE; }

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !w->Widget()) return 0;
  w->SetWindowMask(region ? region->ToQRegion() : QRegion());
  delete region;
  if (redraw) w->Invalidate(true);
  return 1;
}

BOOL DestroyWindow(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return FALSE;
  w->Destroy(0);
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w && w->ShowWindow(command);
}
BOOL IsWindowVisible(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w && w->IsWindowVisible();
}
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w && w->EnableWindow(enable);
}
BOOL IsWindowEnabled(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w && w->IsWindowEnabled();
}
BOOL IsIconic(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w && w->Widget() && w->Widget()->isMinimized();
}
BOOL IsZoomed(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w && w->Widget() && w->Widget()->isMaximized();
}
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w && w->SetWindowPos(after, x, y, cx, cy, flags);
}
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return FALSE;
  w->MoveWindow(x, y, width, height, repaint);
  return TRUE;
}
BOOL GetWindowRect(HWND hwnd, TRect* rect) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->GetWindowRect();
  return TRUE;
}
BOOL GetClientRect(HWND hwnd, TRect* rect) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->GetClientRect();
  return TRUE;
}
BOOL ClientToScreen(HWND hwnd, TPoint* p) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !p) return FALSE;
  w->ClientToScreen(*p);
  return TRUE;
}
BOOL ScreenToClient(HWND hwnd, TPoint* p) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !p) return FALSE;
  w->ScreenToClient(*p);
  return TRUE;
}
int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count) {
  TWindow* a = platform::WindowFromHandle(from);
  TWindow* b = platform::WindowFromHandle(to);
  TPoint delta;
  if (a) a->ClientToScreen(delta);
  TPoint back;
  if (b) b->ClientToScreen(back);
  const int dx = delta.x - back.x;
  const int dy = delta.y - back.y;
  for (UINT i = 0; i < count; ++i) points[i] = points[i].OffsetBy(dx, dy);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}
HWND GetParent(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w ? w->GetParentH() : nullptr;
}
BOOL IsChild(HWND parent, HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  for (; w; w = w->GetParent()) {
    if (!(w->Attr.Style & WS_CHILD)) return FALSE;
    if (w->GetParentH() == parent && parent) return TRUE;
  }
  return FALSE;
}
HWND GetDlgItem(HWND dialog, int id) {
  TWindow* w = platform::WindowFromHandle(dialog);
  return w ? w->GetDlgItem(id) : nullptr;
}
int GetDlgCtrlID(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w ? w->GetId() : 0;
}
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM w, LPARAM l) {
  return SendMessage(GetDlgItem(dialog, id), msg, w, l);
}
LONG GetWindowLong(HWND hwnd, int index) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->GetStyle());
    case GWL_EXSTYLE: return static_cast<LONG>(w->GetExStyle());
    case GWL_ID: return w->GetId();
    default: return 0;
  }
}
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->SetStyle(static_cast<DWORD>(value)));
    case GWL_EXSTYLE: return static_cast<LONG>(w->SetExStyle(static_cast<DWORD>(value)));
    case GWL_ID: {
      const LONG old = w->Attr.Id;
      w->Attr.Id = value;
      return old;
    }
    default: return 0;
  }
}
HWND GetActiveWindow() {
  if (!HasApplication()) return nullptr;
  return HandleOfWidget(QApplication::activeWindow());
}
HWND SetActiveWindow(HWND hwnd) {
  const HWND prev = GetActiveWindow();
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (w && w->Widget()) {
    QWidget* top = w->Widget()->window();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    QApplication::setActiveWindow(top);
#endif
    top->activateWindow();
  }
  return prev;
}
BOOL SetForegroundWindow(HWND hwnd) {
  SetActiveWindow(hwnd);
  return IsWindow(hwnd);
}
BOOL BringWindowToTop(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w && w->BringWindowToTop();
}
HWND WindowFromPoint(TPoint p) {
  if (!HasApplication()) return nullptr;
  return HandleOfWidget(QApplication::widgetAt(p.x, p.y));
}

BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL erase) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return FALSE;
  if (rect) w->InvalidateRect(*rect, erase);
  else w->Invalidate(erase);
  return TRUE;
}
BOOL ValidateRect(HWND hwnd, const TRect*) { return IsWindow(hwnd); }
BOOL UpdateWindow(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return FALSE;
  w->UpdateWindow();
  return TRUE;
}
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  platform::detail::WindowImpl* impl = w ? w->Impl() : nullptr;
  if (!impl || !impl->paintDC) return nullptr;
  if (ps) {
    ps->hdc = impl->paintDC;
    ps->fErase = impl->paintErase;
    ps->rcPaint = impl->paintRect;
  }
  return impl->paintDC;
}
BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

HWND SetFocus(HWND hwnd) {
  const HWND prev = GetFocus();
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !w->Widget()) return prev;
  QWidget* target = w->Impl()->IsControl() ? w->Widget() : w->ClientWidget();
  QWidget* top = target->window();
  if (top->isVisible() && !top->isActiveWindow()) {
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    QApplication::setActiveWindow(top);
#endif
    top->activateWindow();
  }
  target->setFocus(Qt::OtherFocusReason);
  return prev;
}

HWND GetFocus() {
  if (!HasApplication()) return nullptr;
  if (QWidget* f = QApplication::focusWidget()) return HandleOfWidget(f);
  return nullptr;
}

HWND SetCapture(HWND hwnd) {
  const HWND prev = captureHwnd;
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return prev;
  if (prev && prev != hwnd) ReleaseCapture();
  captureHwnd = hwnd;
  if (QWidget* c = w->ClientWidget()) c->grabMouse();
  return prev;
}

BOOL ReleaseCapture() {
  const HWND prev = captureHwnd;
  if (!prev) return TRUE;
  captureHwnd = nullptr;
  if (TWindow* w = platform::WindowFromHandle(prev)) {
    if (QWidget* c = w->ClientWidget()) c->releaseMouse();
    SendMessage(prev, WM_CAPTURECHANGED, 0, 0);
  }
  return TRUE;
}

HWND GetCapture() { return IsWindow(captureHwnd) ? captureHwnd : nullptr; }

namespace {
Qt::CursorShape ShapeOf(int id) {
  switch (id) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    case IDC_HELP: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace

HCURSOR LoadCursor(HINSTANCE module, int id) {
  if (module) return module == platform::ProgramInstance() ? platform::detail::ProgramCursor(id) : nullptr;
  if (id < IDC_ARROW || id > IDC_HELP) return nullptr;
  return reinterpret_cast<HCURSOR>(kCursorBase + static_cast<std::uintptr_t>(ShapeOf(id)));
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR prev = currentCursor;
  currentCursor = cursor;
  QWidget* target = nullptr;
  if (TWindow* c = platform::WindowFromHandle(captureHwnd)) target = c->ClientWidget();
  if (!target) target = lastMouseWidget;
  if (target) {
    const auto v = reinterpret_cast<std::uintptr_t>(cursor);
    if (platform::detail::IsLoadedCursor(cursor)) {
      platform::detail::ShowLoadedCursor(cursor, target);
    } else {
      platform::detail::StopCursorAnimation();
      if (!cursor) target->setCursor(Qt::BlankCursor);
      else if (v >= kCursorBase && v < kCursorBase + 0x100)
        target->setCursor(static_cast<Qt::CursorShape>(v - kCursorBase));
    }
  }
  return prev;
}

HCURSOR GetCursor() { return currentCursor; }

BOOL GetCursorPos(TPoint* p) {
  if (!p) return FALSE;
  const QPoint c = QCursor::pos();
  *p = {c.x(), c.y()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return FALSE;
  if (bar == SB_CTL) {
    w->ShowWindow(show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  auto* impl = w->Impl();
  if (!impl || impl->IsControl()) return FALSE;
  DWORD style = w->Attr.Style;
  if (bar == SB_HORZ || bar == SB_BOTH) {
    impl->Bar(SB_HORZ).shown = show;
    style = show ? style | WS_HSCROLL : style & ~WS_HSCROLL;
  }
  if (bar == SB_VERT || bar == SB_BOTH) {
    impl->Bar(SB_VERT).shown = show;
    style = show ? style | WS_VSCROLL : style & ~WS_VSCROLL;
  }
  w->Attr.Style = style;
  impl->ApplyBar(SB_HORZ);
  impl->ApplyBar(SB_VERT);
  impl->Layout(false);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
  if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, pos, TRUE));
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !w->Impl() || w->Impl()->IsControl()) return 0;
  auto& st = w->Impl()->Bar(bar);
  const int old = st.pos;
  const int hi = st.page > 0 ? st.max - st.page + 1 : st.max;
  st.pos = std::clamp(pos, st.min, std::max(st.min, hi));
  w->Impl()->ApplyBar(bar);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS));
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !w->Impl() || w->Impl()->IsControl()) return 0;
  return w->Impl()->Bar(bar).pos;
}

BOOL SetScrollRange(HWND hwnd, int bar, int lo, int hi, BOOL redraw) {
  if (bar == SB_CTL) return SendMessage(hwnd, SBM_SETRANGE, lo, hi) != 0 || IsWindow(hwnd);
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !w->Impl() || w->Impl()->IsControl()) return FALSE;
  auto& st = w->Impl()->Bar(bar);
  st.min = lo;
  st.max = hi;
  st.pos = std::clamp(st.pos, lo, std::max(lo, hi));
  w->Impl()->ApplyBar(bar);
  (void)redraw;
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* lo, int* hi) {
  if (bar == SB_CTL) {
    SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lo), reinterpret_cast<LPARAM>(hi));
    return IsWindow(hwnd);
  }
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !w->Impl() || w->Impl()->IsControl()) return FALSE;
  if (lo) *lo = w->Impl()->Bar(bar).min;
  if (hi) *hi = w->Impl()->Bar(bar).max;
  return TRUE;
}

// ---- window text by handle ----
#include "platform/window/window_text.h"

int GetWindowText(HWND hwnd, char* buffer, int size) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w || !buffer || size <= 0) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return w->GetWindowText(buffer, size);
}

BOOL SetWindowText(HWND hwnd, const char* text) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return FALSE;
  w->SetWindowText(text);
  return TRUE;
}

int GetWindowTextLength(HWND hwnd) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  return w ? w->GetWindowTextLength() : 0;
}

namespace platform {

int MeasureText(HWND hwnd, std::string_view text) {
  TWindow* w = WindowFromHandle(hwnd);
  if (!w || !w->Widget()) return 0;
  return QFontMetrics(w->Widget()->font()).horizontalAdvance(ToQt(text));
}

int ScreenLogPixelsY() {
  QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
}

}  // namespace platform
