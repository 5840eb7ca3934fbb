#pragma once
// TWindow: the base of every window of the system. One object per window;
// Create() makes its Qt widget and handle, SetupWindow() runs once the
// handle exists (it creates the child windows), CleanupWindow() runs before
// the handle goes. Messages reach WindowProc, which looks them up in the
// class's response table, then in the tables of its base classes, and falls
// back to DefWindowProc.
//
// A window made of our own widget has a frame (its window rectangle, with
// the scroll bars of WS_HSCROLL / WS_VSCROLL) and a client area inside it
// (mouse coordinates, painting, child windows). Controls are Qt's own widgets.

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/geometry.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"

class QWidget;
class QRegion;
class QPainter;
class TWindow;
class TModule;

enum TTransferDirection { tdGetData = 0, tdSetData = 1, tdSizeData = 2 };

// Creation attributes, read by Create().
struct TWindowAttr {
  DWORD Style = WS_CHILD | WS_VISIBLE;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  int Id = 0;
  void* Param = nullptr;
};

// WM_NCCALCSIZE: rgrc[0] comes as the window rectangle (in the parent's
// client coordinates, or the screen's for a top window) and goes back as
// the client rectangle.
struct NCCALCSIZE_PARAMS {
  TRect rgrc[3];
  void* lppos = nullptr;
};

namespace platform {

// One row of a response table. The thunk casts the window to the class
// that named the handler, so handlers may be virtual.
struct TResponseEntry {
  enum Kind { Message, Command, CommandRange, ChildNotify, NotifyAtChild };
  Kind kind = Message;
  UINT msg = 0;
  UINT first = 0;  // command id or first id of a range
  UINT last = 0;
  int code = -1;   // notification code, -1 any
  LRESULT (*thunk)(TWindow&, WPARAM, LPARAM) = nullptr;
};

class TResponseTable {
 public:
  using BaseFn = const TResponseTable& (*)();
  TResponseTable(BaseFn base, std::vector<TResponseEntry> entries) : base_(base), entries_(std::move(entries)) {}
  const TResponseTable* Base() const { return base_ ? &base_() : nullptr; }
  const std::vector<TResponseEntry>& Entries() const { return entries_; }

 private:
  BaseFn base_;
  std::vector<TResponseEntry> entries_;
};

template <class M> struct MemberOf;
template <class C, class R, class... A> struct MemberOf<R (C::*)(A...)> { using type = C; };

template <auto M> constexpr auto& As(TWindow& w) { return dynamic_cast<typename MemberOf<decltype(M)>::type&>(w); }

// LRESULT F(WPARAM, LPARAM)
template <auto M> TResponseEntry OnMessage(UINT msg) {
  return {TResponseEntry::Message, msg, 0, 0, -1,
          [](TWindow& w, WPARAM wp, LPARAM lp) -> LRESULT { return (As<M>(w).*M)(wp, lp); }};
}
// void F(): WM_COMMAND of a menu, an accelerator or a button click with the id.
template <auto M> TResponseEntry OnCommand(UINT id) {
  return {TResponseEntry::Command, WM_COMMAND, id, id, -1,
          [](TWindow& w, WPARAM, LPARAM) -> LRESULT { (As<M>(w).*M)(); return 0; }};
}
// void F(UINT id): commands with ids first..last.
template <auto M> TResponseEntry OnCommandRange(UINT first, UINT last) {
  return {TResponseEntry::CommandRange, WM_COMMAND, first, last, -1,
          [](TWindow& w, WPARAM wp, LPARAM) -> LRESULT { (As<M>(w).*M)(LOWORD(wp)); return 0; }};
}
// void F(): a control's notification (code) reaching its parent.
template <auto M> TResponseEntry OnChildNotify(UINT id, int code) {
  return {TResponseEntry::ChildNotify, WM_COMMAND, id, id, code,
          [](TWindow& w, WPARAM, LPARAM) -> LRESULT { (As<M>(w).*M)(); return 0; }};
}
// void F(): in a control's own table, a notification of this control; it is
// handled here before the parent sees it.
template <auto M> TResponseEntry OnNotifyAtChild(int code) {
  return {TResponseEntry::NotifyAtChild, WM_COMMAND, 0, 0, code,
          [](TWindow& w, WPARAM, LPARAM) -> LRESULT { (As<M>(w).*M)(); return 0; }};
}
// void F(UINT sizeType, const TSize& clientSize)
template <auto M> TResponseEntry OnSize() {
  return {TResponseEntry::Message, WM_SIZE, 0, 0, -1, [](TWindow& w, WPARAM wp, LPARAM lp) -> LRESULT {
            (As<M>(w).*M)(static_cast<UINT>(wp), TSize(LOWORD(lp), HIWORD(lp)));
            return 0;
          }};
}
// void F(UINT modKeys, const TPoint& clientPoint): a mouse message.
template <auto M> TResponseEntry OnMouse(UINT msg) {
  return {TResponseEntry::Message, msg, 0, 0, -1, [](TWindow& w, WPARAM wp, LPARAM lp) -> LRESULT {
            (As<M>(w).*M)(static_cast<UINT>(wp), PointFromLParam(lp));
            return 0;
          }};
}
// void F(UINT key, UINT repeatCount, UINT flags): a key message.
template <auto M> TResponseEntry OnKey(UINT msg) {
  return {TResponseEntry::Message, msg, 0, 0, -1, [](TWindow& w, WPARAM wp, LPARAM lp) -> LRESULT {
            (As<M>(w).*M)(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp));
            return 0;
          }};
}
// void F(UINT_PTR timerId)
template <auto M> TResponseEntry OnTimer() {
  return {TResponseEntry::Message, WM_TIMER, 0, 0, -1,
          [](TWindow& w, WPARAM wp, LPARAM) -> LRESULT { (As<M>(w).*M)(wp); return 0; }};
}
// void F(UINT code, int pos, HWND control): WM_HSCROLL / WM_VSCROLL.
template <auto M> TResponseEntry OnScroll(UINT msg) {
  return {TResponseEntry::Message, msg, 0, 0, -1, [](TWindow& w, WPARAM wp, LPARAM lp) -> LRESULT {
            (As<M>(w).*M)(LOWORD(wp), static_cast<std::int16_t>(HIWORD(wp)), reinterpret_cast<HWND>(lp));
            return 0;
          }};
}
// void F(HWND other): WM_SETFOCUS / WM_KILLFOCUS.
template <auto M> TResponseEntry OnFocus(UINT msg) {
  return {TResponseEntry::Message, msg, 0, 0, -1, [](TWindow& w, WPARAM wp, LPARAM) -> LRESULT {
            (As<M>(w).*M)(reinterpret_cast<HWND>(wp));
            return 0;
          }};
}

namespace detail {
class WindowImpl;
// Delivers a message to a window object; sent and dispatched messages end here.
LRESULT Deliver(TWindow& window, UINT msg, WPARAM wParam, LPARAM lParam);
}  // namespace detail

}  // namespace platform

// In the class (leaves the access public):
//   DECLARE_RESPONSE_TABLE(TMyWindow);
// In its source file:
//   DEFINE_RESPONSE_TABLE(TMyWindow, TWindow,
//     EV_MESSAGE(1025, EvTick),
//     EV_COMMAND(IDOK, CmOk));
#define DECLARE_RESPONSE_TABLE(cls)                                                  \
 public:                                                                             \
  static const ::platform::TResponseTable& ClassResponseTable();                     \
  const ::platform::TResponseTable& GetResponseTable() const override { return ClassResponseTable(); }

#define DEFINE_RESPONSE_TABLE(cls, base, ...)                                                    \
  const ::platform::TResponseTable& cls::ClassResponseTable() {                                  \
    using Self [[maybe_unused]] = cls;                                                           \
    static const ::platform::TResponseTable table(&base::ClassResponseTable, {__VA_ARGS__});     \
    return table;                                                                                \
  }

#define EV_MESSAGE(msg, method) ::platform::OnMessage<&Self::method>(msg)
#define EV_COMMAND(id, method) ::platform::OnCommand<&Self::method>(id)
#define EV_COMMAND_RANGE(first, last, method) ::platform::OnCommandRange<&Self::method>(first, last)
#define EV_CHILD_NOTIFY(id, code, method) ::platform::OnChildNotify<&Self::method>(id, code)
#define EV_NOTIFY_AT_CHILD(code, method) ::platform::OnNotifyAtChild<&Self::method>(code)
#define EV_SIZE(method) ::platform::OnSize<&Self::method>()
#define EV_MOUSE(msg, method) ::platform::OnMouse<&Self::method>(msg)
#define EV_KEY(msg, method) ::platform::OnKey<&Self::method>(msg)
#define EV_TIMER(method) ::platform::OnTimer<&Self::method>()
#define EV_SCROLL(msg, method) ::platform::OnScroll<&Self::method>(msg)
#define EV_FOCUS(msg, method) ::platform::OnFocus<&Self::method>(msg)

class TWindow {
 public:
  explicit TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  TWindowAttr Attr;

  // Life.
  virtual bool Create();
  virtual void Destroy(int retVal = 0);
  virtual bool CanClose();
  virtual void CloseWindow(int retVal = 0);
  virtual void SetupWindow();
  virtual void CleanupWindow();
  virtual void Paint(TDC& dc, bool erase, TRect& rect);
  // Called for every message a pump takes for this window or one inside it,
  // innermost first; true consumes the message.
  virtual bool PreProcessMsg(MSG& msg);
  // Transfers data between the window's controls and its data.
  virtual UINT Transfer(void* buffer, TTransferDirection direction);
  virtual void TransferData(TTransferDirection direction);

  // Message handling.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The default handling of the message being handled.
  LRESULT DefaultProcessing();
  virtual const platform::TResponseTable& GetResponseTable() const { return ClassResponseTable(); }
  static const platform::TResponseTable& ClassResponseTable();
  // Offers a notification of this control to its own table first; true
  // when it was handled here and must not reach the parent.
  virtual bool NotifyAtChild(UINT msg, WPARAM wParam, LPARAM lParam);

  // Identity and family.
  HWND GetHandle() const { return handle_; }
  operator HWND() const { return handle_; }
  bool IsWindow() const;
  TWindow* GetParent() const { return parent_; }
  HWND GetParentH() const;
  void SetParent(TWindow* parent);
  int GetId() const { return Attr.Id; }
  const std::vector<TWindow*>& Children() const { return children_; }
  TWindow* ChildWithId(int id) const;
  void EnableAutoCreate() { autoCreate_ = true; }
  void DisableAutoCreate() { autoCreate_ = false; }
  bool IsAutoCreate() const { return autoCreate_; }
  void CreateChildren();
  TWindow* GetApplicationMainWindow() const;

  // Text (Windows-1252).
  const std::string& GetCaption() const { return title_; }
  void SetCaption(const char* title);
  int GetWindowText(char* buffer, int size) const;
  std::string GetWindowText() const;
  void SetWindowText(const char* text);
  int GetWindowTextLength() const;

  // Styles.
  DWORD GetStyle() const;
  DWORD SetStyle(DWORD style);
  DWORD GetExStyle() const;
  DWORD SetExStyle(DWORD style);
  bool ModifyStyle(DWORD remove, DWORD add);

  // Placement and showing.
  bool ShowWindow(int command);
  bool Show(int command) { return ShowWindow(command); }
  bool IsWindowVisible() const;
  bool SetWindowPos(HWND insertAfter, int x, int y, int w, int h, UINT flags);
  bool SetWindowPos(HWND insertAfter, const TRect& rect, UINT flags);
  void MoveWindow(int x, int y, int w, int h, bool repaint = false);
  void MoveWindow(const TRect& rect, bool repaint = false);
  TRect GetWindowRect() const;
  TRect GetClientRect() const;
  void ClientToScreen(TPoint& point) const;
  void ScreenToClient(TPoint& point) const;
  bool BringWindowToTop();

  // Painting.
  void Invalidate(bool erase = true);
  void InvalidateRect(const TRect& rect, bool erase = true);
  void Validate();
  void UpdateWindow();

  // Input.
  HWND SetFocus();
  HWND SetCapture();
  void ReleaseCapture();
  bool EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  // The cursor shown over the client area when WM_SETCURSOR gets the default
  // handling; the arrow unless changed, none leaves the cursor alone.
  void SetCursor(HCURSOR cursor) { classCursor_ = cursor; }
  HCURSOR GetClassCursor() const { return classCursor_; }

  // Messages and timers.
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
  bool KillTimer(UINT_PTR id);
  HWND GetDlgItem(int id) const;
  LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Scroll bars of the window (SB_HORZ, SB_VERT).
  void ShowScrollBar(int bar, bool show = true);
  int SetScrollPos(int bar, int pos, bool redraw = true);
  int GetScrollPos(int bar) const;
  void SetScrollRange(int bar, int minPos, int maxPos, bool redraw = true);
  void GetScrollRange(int bar, int& minPos, int& maxPos) const;
  void SetScrollPage(int bar, int page);

  // The Qt side. Widget() is the window (frame); ClientWidget() the area
  // that paints, takes input and holds the children. Null before Create().
  QWidget* Widget() const;
  QWidget* ClientWidget() const;
  // Clips the window to a region in window coordinates (the window region
  // of the drawing layer); an empty region removes the clip.
  void SetWindowMask(const QRegion& region);
  // The painter of the paint or non-client paint running for this window.
  QPainter* CurrentPainter() const;

  platform::detail::WindowImpl* Impl() const { return impl_.get(); }

 protected:
  // Controls make their Qt widget here; windows keep the default (null),
  // which makes the frame and client of our own.
  virtual QWidget* CreateControlWidget(QWidget* parent);
  // Called once the widget and handle exist, before SetupWindow.
  virtual void AfterCreate() {}

 private:
  friend class platform::detail::WindowImpl;
  friend LRESULT platform::detail::Deliver(TWindow&, UINT, WPARAM, LPARAM);
  void DestroyHandle();

  TWindow* parent_ = nullptr;
  std::vector<TWindow*> children_;
  std::string title_;
  HWND handle_ = nullptr;
  bool autoCreate_ = true;
  HCURSOR classCursor_ = nullptr;
  MSG current_;
  std::unique_ptr<platform::detail::WindowImpl> impl_;
};
