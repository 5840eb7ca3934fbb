#pragma once
// TFrameWindow: a top window with a caption that holds one client window
// and keeps it filling its client area. Frames with bars around the client
// (decorated frames, control bars, status bars) override
// GetClientAreaRect to leave room for them.

#include "platform/window/window.h"

class TFrameWindow : public TWindow {
 public:
  TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd = nullptr, bool shrinkToClient = false,
               TModule* module = nullptr);

  TWindow* GetClientWindow() const { return client_; }
  // Adopts the window as client (a child filling the client area); returns
  // the previous client, which stays a child of the frame.
  virtual TWindow* SetClientWindow(TWindow* client);
  // Where the client window goes, in the frame's client coordinates.
  virtual TRect GetClientAreaRect() const;
  // Places the client window in GetClientAreaRect.
  virtual void LayoutClient();

  void SetupWindow() override;
  // A menu or accelerator command the frame does not handle goes on to the
  // client window, where the commands of the frame's menus are served.
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  virtual void EvSize(UINT sizeType, const TSize& size);
  virtual void EvSetFocus(HWND lost);

  DECLARE_RESPONSE_TABLE(TFrameWindow);

 private:
  TWindow* client_ = nullptr;
  bool shrinkToClient_ = false;
};
