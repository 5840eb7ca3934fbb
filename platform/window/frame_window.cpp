/*
 * Keeps one client window fitted to a frame. Setup and size changes end in LayoutClient, which
 * asks GetClientAreaRect for the place, so a derived frame changes the layout by overriding that
 * method alone. Focus given to the frame is handed to the client.
 */
#include "platform/window/frame_window.h"

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd, bool shrinkToClient, TModule* module)
    : TWindow(parent, title, module), shrinkToClient_(shrinkToClient) {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
  Attr.X = CW_USEDEFAULT;
  Attr.Y = CW_USEDEFAULT;
  Attr.W = CW_USEDEFAULT;
  Attr.H = CW_USEDEFAULT;
  if (clientWnd) SetClientWindow(clientWnd);
}

DEFINE_RESPONSE_TABLE(TFrameWindow, TWindow,
  EV_SIZE(EvSize),
  EV_FOCUS(WM_SETFOCUS, EvSetFocus))

TWindow* TFrameWindow::SetClientWindow(TWindow* client) {
  TWindow* old = client_;
  client_ = client;
  if (client_) {
    // The style has to be settled before Create. A frame that has no handle yet leaves the placing
    // to SetupWindow.
    client_->Attr.Style |= WS_CHILD | WS_VISIBLE;
    client_->Attr.Style &= ~(WS_POPUP | WS_CAPTION);
    client_->SetParent(this);
    if (GetHandle() && !client_->GetHandle()) client_->Create();
    if (GetHandle()) LayoutClient();
  }
  return old;
}

TRect TFrameWindow::GetClientAreaRect() const { return GetClientRect(); }

void TFrameWindow::LayoutClient() {
  if (!client_ || !client_->GetHandle()) return;
  client_->MoveWindow(GetClientAreaRect(), true);
}

void TFrameWindow::SetupWindow() {
  if (shrinkToClient_ && client_ && client_->Attr.W > 0 && client_->Attr.H > 0) {
    const TRect outer = GetWindowRect();
    const TRect inner = GetClientRect();
    // Outer minus inner is the room taken by border and caption. With 816 by 639 outside and 800
    // by 600 inside, a 400 by 300 client needs a frame of 416 by 339.
    SetWindowPos(nullptr, 0, 0, client_->Attr.W + outer.Width() - inner.Width(),
                 client_->Attr.H + outer.Height() - inner.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
  TWindow::SetupWindow();
  LayoutClient();
}

void TFrameWindow::EvSize(UINT, const TSize&) { LayoutClient(); }

void TFrameWindow::EvSetFocus(HWND) {
  if (client_ && client_->GetHandle()) client_->SetFocus();
}

LRESULT TFrameWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // lParam is 0 for menus and accelerators; a control's notification carries its window handle
  // there and is not passed to the client.
  if (msg == WM_COMMAND && lParam == 0 && client_ && client_->GetHandle())
    return client_->SendMessage(WM_COMMAND, wParam, lParam);
  return TWindow::DefWindowProc(msg, wParam, lParam);
}
