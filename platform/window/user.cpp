// The thread's message queue, window handles, timers and the Win32-shaped
// functions on handles.
#include "platform/window/user.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QWidget>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/text_codec.h"
#include "platform/window/window.h"
#include "platform/window/window_impl.h"

namespace platform::detail {
namespace {

// ---- handles ----
std::unordered_map<std::uintptr_t, TWindow*>& Windows() {
  static std::unordered_map<std::uintptr_t, TWindow*> map;
  return map;
}
std::unordered_map<const QObject*, HWND>& WidgetHandles() {
  static std::unordered_map<const QObject*, HWND> map;
  return map;
}
std::uintptr_t nextHandle = 0x10000;

// ---- the queue ----
struct Queue {
  std::mutex mutex;
  std::deque<MSG> messages;
  bool quitPosted = false;
  int quitCode = 0;
  bool wakePosted = false;
};
// Never destroyed: a timer thread may still post while the process ends.
Queue& TheQueue() {
  static Queue* queue = new Queue;
  return *queue;
}

std::atomic<QObject*> dispatcher{nullptr};
int pumpWaiting = 0;  // >0 while one of our pumps lets Qt run
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x2A5);

DWORD lastMessageTime = 0;
std::array<bool, 256> keyDown{};
const MSG* currentDispatch = nullptr;
int handlerDepth = 0;

// ---- timers ----
struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  TIMERPROC proc = nullptr;
  int qtTimer = 0;
  bool due = false;
};
std::map<std::pair<HWND, UINT_PTR>, Timer>& Timers() {
  static std::map<std::pair<HWND, UINT_PTR>, Timer> map;
  return map;
}
UINT_PTR nextThreadTimerId = 1;

void DrainIfIdle();

class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == kWakeEvent) {
      {
        std::lock_guard lock(TheQueue().mutex);
        TheQueue().wakePosted = false;
      }
      DrainIfIdle();
      return true;
    }
    return QObject::event(e);
  }
  void timerEvent(QTimerEvent* e) override {
    for (auto& [key, timer] : Timers())
      if (timer.qtTimer == e->timerId()) timer.due = true;
    DrainIfIdle();
  }
};

QObject* EnsureDispatcher() {
  QObject* d = dispatcher.load();
  if (d || !QCoreApplication::instance()) return d;
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return nullptr;
  auto* created = new Dispatcher;
  dispatcher.store(created);
  // Lives as long as the application object.
  QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
    delete dispatcher.exchange(nullptr);
  });
  return created;
}

void Wake() {
  QObject* d = dispatcher.load();
  if (!d) return;
  {
    std::lock_guard lock(TheQueue().mutex);
    if (TheQueue().wakePosted) return;
    TheQueue().wakePosted = true;
  }
  QCoreApplication::postEvent(d, new QEvent(kWakeEvent));
}

DWORD Now() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

void NoteTaken(const MSG& m) {
  lastMessageTime = m.time;
  auto set = [](UINT vk, bool down) { keyDown[vk & 0xFF] = down; };
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: set(static_cast<UINT>(m.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: set(static_cast<UINT>(m.wParam), false); break;
    default:
      if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL) {
        set(VK_LBUTTON, m.wParam & MK_LBUTTON);
        set(VK_RBUTTON, m.wParam & MK_RBUTTON);
        set(VK_MBUTTON, m.wParam & MK_MBUTTON);
        set(VK_SHIFT, m.wParam & MK_SHIFT);
        set(VK_CONTROL, m.wParam & MK_CONTROL);
      }
  }
}

bool PeekInternal(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  Queue& q = TheQueue();
  bool found = false;
  {
    std::lock_guard lock(q.mutex);
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
      if (!Matches(*it, hwnd, lo, hi)) continue;
      *out = *it;
      found = true;
      if (remove) q.messages.erase(it);
      break;
    }
    if (!found && q.quitPosted && ((lo == 0 && hi == 0) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, Now(), {}, 0};
      found = true;
      if (remove) q.quitPosted = false;
    }
  }
  // Timers come last: WM_TIMER appears only when nothing else waits.
  if (!found && ((lo == 0 && hi == 0) || (WM_TIMER >= lo && WM_TIMER <= hi))) {
    for (auto& [key, timer] : Timers()) {
      if (!timer.due) continue;
      if (hwnd && timer.hwnd != hwnd) continue;
      *out = MSG{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), Now(), {}, 0};
      found = true;
      if (remove) timer.due = false;
      break;
    }
  }
  if (found && remove) NoteTaken(*out);
  return found;
}

void DrainIfIdle() {
  if (pumpWaiting > 0) return;
  ++pumpWaiting;  // keep the drain from nesting
  MSG m;
  while (true) {
    m = MSG{};
    if (!PeekInternal(&m, nullptr, 0, 0, false) || m.message == WM_QUIT) break;
    m = MSG{};
    PeekInternal(&m, nullptr, 0, 0, true);
    --pumpWaiting;
    if (!platform::PreProcessMessage(m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    ++pumpWaiting;
  }
  --pumpWaiting;
}

}  // namespace

// ---- handle table ----
HWND RegisterWindow(TWindow& window) {
  EnsureDispatcher();
  const std::uintptr_t value = nextHandle++;
  Windows()[value] = &window;
  return reinterpret_cast<HWND>(value);
}

void UnregisterWindow(HWND hwnd) {
  Windows().erase(reinterpret_cast<std::uintptr_t>(hwnd));
  for (auto it = Timers().begin(); it != Timers().end();) {
    if (it->first.first == hwnd) {
      if (QObject* d = dispatcher.load()) d->killTimer(it->second.qtTimer);
      it = Timers().erase(it);
    } else {
      ++it;
    }
  }
}

void MapWidget(const QObject* widget, HWND hwnd) { WidgetHandles()[widget] = hwnd; }
void UnmapWidget(const QObject* widget) { WidgetHandles().erase(widget); }

HWND HandleOfWidget(const QObject* widget) {
  for (const QObject* o = widget; o; o = o->parent()) {
    auto it = WidgetHandles().find(o);
    if (it != WidgetHandles().end()) return it->second;
  }
  return nullptr;
}

void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD lPrivate) {
  Queue& q = TheQueue();
  TPoint pt;
  const QPoint cursor = QCursor::pos();
  pt = {cursor.x(), cursor.y()};
  {
    std::lock_guard lock(q.mutex);
    // Mouse moves are merged, as the system does.
    if (msg == WM_MOUSEMOVE && !q.messages.empty() && q.messages.back().message == WM_MOUSEMOVE &&
        q.messages.back().hwnd == hwnd) {
      q.messages.back().wParam = wParam;
      q.messages.back().lParam = lParam;
      return;
    }
    q.messages.push_back(MSG{hwnd, msg, wParam, lParam, Now(), pt, lPrivate});
  }
  Wake();
}

QtHandlerScope::QtHandlerScope() { ++handlerDepth; }
QtHandlerScope::~QtHandlerScope() { --handlerDepth; }
int QtHandlerScope::Depth() { return handlerDepth; }

const MSG* CurrentDispatch() { return currentDispatch; }

QString ToQt(std::string_view cp1252) { return QString::fromStdString(platform::Cp1252ToUtf8(cp1252)); }
std::string FromQt(const QString& text) { return platform::Utf8ToCp1252(text.toStdString()); }

QString StripMnemonic(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace platform::detail

using namespace platform::detail;

// ---- messages ----
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TWindow* w = platform::WindowFromHandle(hwnd);
  if (!w) return 0;
  if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
    // From another thread the call waits for the GUI thread to run it.
    LRESULT result = 0;
    QObject* d = EnsureDispatcher();
    if (!d) return 0;
    QMetaObject::invokeMethod(
        d, [&] { if (TWindow* target = platform::WindowFromHandle(hwnd)) result = Deliver(*target, message, wParam, lParam); },
        Qt::BlockingQueuedConnection);
    return result;
  }
  const int saved = pumpWaiting;
  pumpWaiting = 0;
  const LRESULT result = Deliver(*w, message, wParam, lParam);
  pumpWaiting = saved;
  return result;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessage(message, wParam, lParam);
  // A handle is checked where it can be: on the GUI thread.
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread() &&
      !IsWindow(hwnd))
    return FALSE;
  {
    std::lock_guard lock(TheQueue().mutex);
    TheQueue().messages.push_back(MSG{hwnd, message, wParam, lParam, Now(), {}, 0});
  }
  Wake();
  return TRUE;
}

BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard lock(TheQueue().mutex);
    TheQueue().messages.push_back(MSG{nullptr, message, wParam, lParam, Now(), {}, 0});
  }
  Wake();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  {
    std::lock_guard lock(TheQueue().mutex);
    TheQueue().quitPosted = true;
    TheQueue().quitCode = exitCode;
  }
  Wake();
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  EnsureDispatcher();
  if (QCoreApplication::instance()) {
    ++pumpWaiting;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --pumpWaiting;
  }
  MSG m;
  if (!PeekInternal(&m, hwnd, filterMin, filterMax, removeFlags & PM_REMOVE)) return FALSE;
  *msg = m;
  return TRUE;
}

BOOL WaitMessage() {
  EnsureDispatcher();
  {
    std::lock_guard lock(TheQueue().mutex);
    if (!TheQueue().messages.empty() || TheQueue().quitPosted) return TRUE;
  }
  for (auto& [key, timer] : Timers())
    if (timer.due) return TRUE;
  if (!QCoreApplication::instance()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return TRUE;
  }
  ++pumpWaiting;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  --pumpWaiting;
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  while (!PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE)) WaitMessage();
  return msg->message != WM_QUIT;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !msg->lPrivate) return FALSE;
  const std::string text = KeyText(msg->lPrivate);
  if (text.empty()) return FALSE;
  const UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  std::lock_guard lock(TheQueue().mutex);
  for (auto it = text.rbegin(); it != text.rend(); ++it)
    TheQueue().messages.push_front(
        MSG{msg->hwnd, charMsg, static_cast<unsigned char>(*it), msg->lParam, msg->time, msg->pt, 0});
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  TWindow* w = platform::WindowFromHandle(msg->hwnd);
  if (!w) return 0;
  const MSG* saved = currentDispatch;
  currentDispatch = msg;
  const int savedWaiting = pumpWaiting;
  pumpWaiting = 0;
  const LRESULT result = Deliver(*w, msg->message, msg->wParam, msg->lParam);
  pumpWaiting = savedWaiting;
  currentDispatch = saved;
  return result;
}

DWORD GetMessageTime() { return lastMessageTime; }
DWORD GetTickCount() { return Now(); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  QObject* d = EnsureDispatcher();
  if (!d) return 0;
  if (hwnd && !IsWindow(hwnd)) return 0;
  if (!hwnd) id = nextThreadTimerId++;
  auto& timers = Timers();
  auto key = std::make_pair(hwnd, id);
  auto it = timers.find(key);
  if (it != timers.end()) d->killTimer(it->second.qtTimer);
  Timer& t = timers[key];
  t.hwnd = hwnd;
  t.id = id;
  t.proc = proc;
  t.due = false;
  t.qtTimer = d->startTimer(std::max<UINT>(elapseMs, 10), Qt::PreciseTimer);
  return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto it = Timers().find({hwnd, id});
  if (it == Timers().end()) return FALSE;
  if (QObject* d = dispatcher.load()) d->killTimer(it->second.qtTimer);
  Timers().erase(it);
  return TRUE;
}

std::int16_t GetKeyState(int virtualKey) {
  const Qt::KeyboardModifiers mods = QGuiApplication::instance() ? QGuiApplication::queryKeyboardModifiers()
                                                                  : Qt::KeyboardModifiers();
  bool down = keyDown[virtualKey & 0xFF];
  if (virtualKey == static_cast<int>(VK_SHIFT)) down = down || mods.testFlag(Qt::ShiftModifier);
  if (virtualKey == static_cast<int>(VK_CONTROL)) down = down || mods.testFlag(Qt::ControlModifier);
  if (virtualKey == static_cast<int>(VK_MENU)) down = down || mods.testFlag(Qt::AltModifier);
  return down ? static_cast<std::int16_t>(0x8000) : 0;
}

std::int16_t GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

int GetSystemMetrics(int index) {
  QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  const QRect geo = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QRect avail = screen ? screen->availableGeometry() : geo;
  auto pm = [](QStyle::PixelMetric m, int fallback) {
    return QApplication::instance() && qobject_cast<QApplication*>(QCoreApplication::instance())
               ? QApplication::style()->pixelMetric(m)
               : fallback;
  };
  switch (index) {
    case SM_CXSCREEN: return geo.width();
    case SM_CYSCREEN: return geo.height();
    case SM_CXFULLSCREEN: return avail.width();
    case SM_CYFULLSCREEN: return avail.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return pm(QStyle::PM_ScrollBarExtent, 16);
    case SM_CYCAPTION: return pm(QStyle::PM_TitleBarHeight, 19);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
  }
}

namespace platform {

TWindow* WindowFromHandle(HWND hwnd) {
  auto it = Windows().find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == Windows().end() ? nullptr : it->second;
}

bool PreProcessMessage(MSG& msg) {
  TWindow* w = WindowFromHandle(msg.hwnd);
  // Every window from the target up gets its say; a window may go away
  // while it looks, so the chain is taken by handle.
  std::vector<HWND> chain;
  for (; w; w = w->GetParent())
    if (w->GetHandle()) chain.push_back(w->GetHandle());
  for (HWND h : chain) {
    TWindow* t = WindowFromHandle(h);
    if (t && t->PreProcessMsg(msg)) return true;
  }
  return false;
}

int PumpWaitingMessages() {
  int count = 0;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    if (m.message == WM_QUIT) break;
    PeekInternal(&m, nullptr, 0, 0, true);
    if (!PreProcessMessage(m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    ++count;
  }
  return count;
}

void ProcessPendingMessages(int maxMs) {
  QElapsedTimer clock;
  clock.start();
  do {
    if (QCoreApplication::instance()) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    PumpWaitingMessages();
    if (maxMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (clock.elapsed() < maxMs);
}

int QueuedMessageCount() {
  std::lock_guard lock(TheQueue().mutex);
  return static_cast<int>(TheQueue().messages.size());
}

}  // namespace platform
