#pragma once
// Private to the window layer: the Qt widgets behind a window, the handle
// table and the message queue.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/window/window.h"

class QScrollBar;
class QKeyEvent;

namespace platform::detail {

struct ScrollState {
  int min = 0;
  int max = 0;
  int pos = 0;
  int page = 0;
  bool shown = false;
};

class WindowImpl {
 public:
  explicit WindowImpl(TWindow& owner) : owner_(owner) {}
  ~WindowImpl();

  TWindow& Owner() { return owner_; }
  bool IsControl() const { return control_; }
  QWidget* Frame() const { return frame_; }
  QWidget* Client() const { return client_; }

  // Makes the widgets for the window (or wraps the control's widget).
  void Build(QWidget* parentClient, QWidget* controlWidget);
  // Drops the widgets: hides them and deletes them now or, inside a Qt
  // handler, once Qt is back in its loop.
  void Tear();

  // Recomputes the client area (WM_NCCALCSIZE) and places the scroll bars;
  // sends WM_SIZE when the client size changed.
  void Layout(bool sendSize);
  TRect ClientInFrame() const { return clientInFrame_; }

  ScrollState& Bar(int bar) { return bars_[bar == SB_VERT ? 1 : 0]; }
  QScrollBar* BarWidget(int bar) const { return bar == SB_VERT ? vbar_ : hbar_; }
  void ApplyBar(int bar);

  // Paint state while a paint event runs.
  QPainter* painter = nullptr;
  TDC* paintDC = nullptr;
  TRect paintRect;
  bool paintErase = false;
  bool invalidatedByCall = false;
  bool eraseRequested = false;
  bool controlFocused = false;
  QPainter* ncPainter = nullptr;
  TDC* ncDC = nullptr;
  TSize lastClientSize{-1, -1};

 private:
  TWindow& owner_;
  bool control_ = false;
  QPointer<QWidget> frame_;
  QPointer<QWidget> client_;
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  ScrollState bars_[2];
  TRect clientInFrame_;
};

// Handles.
HWND RegisterWindow(TWindow& window);
void UnregisterWindow(HWND hwnd);
void MapWidget(const QObject* widget, HWND hwnd);
void UnmapWidget(const QObject* widget);
// The window a widget (or a widget inside a control) belongs to.
HWND HandleOfWidget(const QObject* widget);

// Qt input turned into queued messages.
void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD lPrivate = 0);
DWORD StoreKeyEvent(const QKeyEvent& event, QObject* target);
// The text (Windows-1252) Qt delivered with a stored key event.
std::string KeyText(DWORD id);
// The Qt key event a queued key message came from, replayed to its widget
// (for controls, whose Qt widget does the key's work once the message is
// dispatched). Returns false when there is none.
bool ReplayKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, QWidget* fallback);
// Converts a Qt key event into WM_KEYDOWN/UP (or SYS) and posts it.
void PostKeyEvent(HWND hwnd, QKeyEvent& event, QObject* target);
UINT VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
int QtKeyFromVirtualKey(UINT vk);
WPARAM MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// A counter of Qt handlers of ours on the stack: widgets are deleted at
// once only when it is 0.
struct QtHandlerScope {
  QtHandlerScope();
  ~QtHandlerScope();
  static int Depth();
};

// The message being dispatched right now (for lPrivate).
const MSG* CurrentDispatch();

// The scroll code (SB_...) that a Qt scroll bar action stands for; false for
// the actions that send none.
bool ScrollCodeOfAction(int action, WORD& code);

// Sends a control's notification to its parent as WM_COMMAND.
void NotifyParent(TWindow& control, WORD code);

// Texts between the system (Windows-1252) and Qt.
QString ToQt(std::string_view cp1252);
std::string FromQt(const QString& text);
// A static or button text with its mnemonic ampersands removed.
QString StripMnemonic(const QString& text);

}  // namespace platform::detail
