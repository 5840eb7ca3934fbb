#pragma once
// The bars of the tool palettes and of the status line: palette buttons
// lose their hover look when the mouse leaves the bar, page objects shown
// as palette buttons keep their own control colours, and the status line's
// message field fits its text.

#include <array>
#include <cstdint>
#include <string>

#include "platform/window/gadgets.h"

class THarbor;

// A palette button that wants to know when the mouse left its bar (the
// menus subsystem's extended button gadget).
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

// The bars built for the tool palettes: three harbors of the frame, the
// status line and the 12 palettes with their docking places. None of them
// is owned here. The page loader fills it; the object manager's
// DockToolPalettes docks what it holds.
struct TPaletteBars {
  static constexpr int kPaletteCount = 12;
  static constexpr std::int32_t kUnset = 0x7FFFFFFE;
  std::array<THarbor*, 3> Harbors{};
  TStatusBar2* StatusBar = nullptr;
  std::array<TDockableControlBar2*, kPaletteCount> Bars{};
  std::int32_t Value = kUnset;
  // Palettes 1-4 dock into the first harbor, 5-8 the second, 9-12 the
  // third; in each group top, left, right, bottom.
  enum TLocation { Top, Left, Right, Bottom };
  static TLocation LocationOf(int palette) { return static_cast<TLocation>(palette % 4); }
  static int HarborOf(int palette) { return palette / 4; }
};
extern TPaletteBars PaletteBars;
void ResetPaletteBarTable();

// Shows the text on the status line (none: clears it); false without one.
bool ShowStatusText(const std::string& text);
