#pragma once
// The page window's tooltip control, over Qt's tool tips. Its tools are
// rectangles of the page window (named by the object id) or windows of
// their own; the page window relays the messages it takes from the queue,
// and the text of the tool under the resting mouse shows after a short
// delay, whether the window is active or not, until the mouse leaves the
// tool or the window, a button is pressed or the text has been shown for a
// while.

#include <QObject>
#include <QTimer>
#include <vector>

#include "book/page_window_services.h"
#include "platform/window/user.h"

class TWindow;

class TToolTipControl : public QObject {
 public:
  static constexpr int kInitialDelayMs = 500;
  static constexpr int kAutoPopMs = 5000;

  TToolTipControl();
  ~TToolTipControl() override;
  TToolTipControl(const TToolTipControl&) = delete;
  TToolTipControl& operator=(const TToolTipControl&) = delete;

  void AddTool(const TToolTipTool& tool);
  void NewToolRect(const TToolTipTool& tool);
  void DelTool(const TToolTipTool& tool);
  void Request(TToolTipRequest request, const TToolTipTool& tool);
  // Mouse messages move the tip; every other message passes.
  void RelayEvent(const MSG& msg);
  // Off: the tip goes and none shows until it is switched on again.
  void Activate(bool on);
  bool IsActive() const { return active_; }

  int ToolCount() const { return static_cast<int>(tools_.size()); }
  // The tool whose tip shows or waits to show, or none.
  const TToolTipTool* CurrentTool() const;
  bool TipShown() const { return shown_; }

 private:
  static bool SameTool(const TToolTipTool& a, const TToolTipTool& b);
  int HitTest(HWND window, const TPoint& point) const;
  void Show();
  void Hide();

  std::vector<TToolTipTool> tools_;
  int current_ = -1;
  bool shown_ = false;
  bool active_ = true;
  // A pressed button keeps the tool's tip away until the mouse leaves it.
  bool suppressed_ = false;
  HWND at_ = nullptr;
  TPoint point_;
  QTimer delay_;
};
