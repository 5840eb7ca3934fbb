#pragma once
// The Win32-shaped window functions the system's code calls on raw handles.
// Handles come from TWindow objects (platform/window/window.h); a handle of a
// destroyed window is never reused, so IsWindow tells stale handles apart.
// Everything here runs on the GUI thread, except PostMessage and
// PostThreadMessage, which any thread may call.

#include <string>
#include <string_view>

#include "platform/gdi/dc.h"
#include "platform/geometry.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"

class TWindow;

// Messages. Sent messages run at once; posted ones wait in the thread's
// queue in posting order until a pump takes them.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostThreadMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuitMessage(int exitCode);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message; false when it is WM_QUIT.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Returns when a message is waiting (or at once without an event loop).
BOOL WaitMessage();
DWORD GetMessageTime();
DWORD GetTickCount();

// Window timers: WM_TIMER with the id in wParam (and the procedure in
// lParam) arrives when the queue holds nothing else for the timer.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Windows.
BOOL IsWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// The window rectangle in screen coordinates; the client rectangle from 0,0.
BOOL GetWindowRect(HWND hwnd, TRect* rect);
BOOL GetClientRect(HWND hwnd, TRect* rect);
BOOL ClientToScreen(HWND hwnd, TPoint* point);
BOOL ScreenToClient(HWND hwnd, TPoint* point);
int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count);
HWND GetParent(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
HWND WindowFromPoint(TPoint screenPoint);
// Gives the window the outline of the region (window coordinates, frame
// included); null removes it. On success the window owns the region: it is
// deleted here and must not be used again. redraw repaints the window.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);

// Painting. BeginPaint hands out the context of the paint that is running
// for the window (null outside a paint).
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  TRect rcPaint;
};
BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const TRect* rect);
BOOL UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// Keyboard focus, mouse capture, cursors, key state.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HCURSOR LoadCursor(HINSTANCE module, int id);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(TPoint* point);
BOOL SetCursorPos(int x, int y);
// High bit set while the key is down, as of the message last taken from the queue.
std::int16_t GetKeyState(int virtualKey);
std::int16_t GetAsyncKeyState(int virtualKey);

// Scroll bars of a window (SB_HORZ, SB_VERT) or of a scroll-bar control (SB_CTL).
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);

// System metrics the system's code asks for.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
int GetSystemMetrics(int index);

namespace platform {

// The object behind a handle (null for none or a destroyed window).
TWindow* WindowFromHandle(HWND hwnd);

// Runs the windows' pre-processing (from the target window up to its top
// window); true when one of them consumed the message.
bool PreProcessMessage(MSG& msg);

// Takes and handles every waiting message (pre-processing, translation,
// dispatch) without waiting; stops at WM_QUIT, which it leaves queued.
// Returns the number of messages handled.
int PumpWaitingMessages();

// Lets Qt deliver what it has and then handles every waiting message, until
// nothing is left or the time is up: what tests call to let windows work.
void ProcessPendingMessages(int maxMs = 0);

// Number of messages waiting in the queue.
int QueuedMessageCount();

// The width in pixels of a text (Windows-1252) in the window's font; 0 for
// no window.
int MeasureText(HWND hwnd, std::string_view text);
// The screen's logical pixels per inch (vertical).
int ScreenLogPixelsY();

}  // namespace platform
