#pragma once
// The bars of the tool palettes and of the status line: palette buttons
// lose their hover look when the mouse leaves the bar, page objects shown
// as palette buttons keep their own control colours, and the status line's
// message field fits its text.

#include "platform/window/gadgets.h"

// A palette button that wants to know when the mouse left its bar.
class THoverGadget {
 public:
  virtual ~THoverGadget() = default;
  virtual void CallGadgetMouseLeave(UINT keys, const TPoint& point) = 0;
};

// What both bars add.
class TBarHover {
 public:
  // Starts the mouse-leave poll on the first move over the bar.
  void NoteMouseMove(TGadgetWindow& bar);
  // Every hover gadget of the bar, in order, hears that the mouse left.
  LRESULT MouseLeft(TGadgetWindow& bar);
  // With a current book, the page object whose own window is the control.
  static bool ObjectColour(HWND control, HDC dc, LRESULT& brush);

  std::uint8_t HoverTracking = 0;
};

class TDockableControlBar2 : public TDockableControlBar {
 public:
  using TDockableControlBar::TDockableControlBar;
  virtual void EvMouseMove2(UINT keys, const TPoint& point);
  LRESULT EvMouseLeave(WPARAM, LPARAM);
  LRESULT EvCtlColor(WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  TBarHover Hover;

  DECLARE_RESPONSE_TABLE(TDockableControlBar2);
};

class TStatusBar2 : public TStatusBar {
 public:
  using TStatusBar::TStatusBar;
  virtual void EvMouseMove2(UINT keys, const TPoint& point);
  LRESULT EvMouseLeave(WPARAM, LPARAM);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The message field: empty, as wide as its text, no border.
  void SetupWindow() override;
  TBarHover Hover;

  DECLARE_RESPONSE_TABLE(TStatusBar2);
};

class TSeparatorGadget2 : public TSeparatorGadget {
 public:
  using TSeparatorGadget::TSeparatorGadget;
};
