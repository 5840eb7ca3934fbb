#pragma once
// The page's tool palettes and status line on the frame: each palette a bar
// window of button gadgets docked at the edge its index gives, the status
// line a bar at the bottom with a text field before its buttons. A button
// shows its pictures for the states normal, pressed and mouse-over, its
// status text while the mouse is over it, and runs on a click: a menu-bar
// entry through WM_COMMAND with that entry's number, the event of a page
// object, its own actions, or its drop-down menu.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/control_bars.h"
#include "book/palette_records.h"
#include "platform/gdi/dc.h"
#include "platform/window/window.h"

class TObjectManager;
class TFrameWindow;

// Docking edges (the class library's numbers).
enum class TDockEdge { Top = 1, Bottom = 2, Left = 3, Right = 4 };
TDockEdge PaletteEdge(int paletteIndex);
int PaletteHarbor(int paletteIndex);
// Palettes at the sides stack their buttons.
bool PaletteVertical(int paletteIndex);

// The gadget-id counter: ids of buttons not bound to a menu-bar entry
// count down from here over the whole run.
constexpr std::int32_t kFirstUnboundGadgetId = 0x7FFFFFFE;
std::int32_t NextUnboundGadgetId();

// The command number the current page's menu bar gave the entry the button
// stands for (flag 0x4); -1 without the flag or such an entry.
std::int32_t PaletteButtonCommandId(const TToolPalButtonInfo& button, const TObjectManager& manager);
// Draws the button's picture for a state (0 normal, 1 pressed, 2 mouse
// over) into the rectangle.
void PaintPaletteButton(TDC& dc, const TToolPalButtonInfo& button, const TRect& rect, int state);

// A palette button: its pictures, its place in the bar (Bounds) and its
// hover and press state; the bar draws and runs it.
class TExtButtonGadget : public TGadget, public THoverGadget {
 public:
  TExtButtonGadget(const TToolPalButtonInfo& button, TSize largest, bool vertical, std::int32_t id);

  TSize DesiredSize();
  bool IsSeparatorLine() const { return separatorLine_; }
  // The bar heard that the mouse left it.
  void CallGadgetMouseLeave(UINT keys, const TPoint& point) override;

  TToolPalButtonInfo Button;
  std::int32_t Id;
  bool MouseOver = false;
  bool Pressed = false;

 private:
  TSize largest_;
  bool vertical_;
  bool separatorLine_ = false;
};

// What a button hears of its bar.
class TButtonBarEvents {
 public:
  virtual ~TButtonBarEvents() = default;
  virtual void GadgetLeft(TExtButtonGadget& gadget) = 0;
};

// A bar of palette buttons over one of the bar classes: the palettes over
// the dockable control bar, the status line over the status bar, whose
// message field comes before the buttons. Gaps between buttons are
// separator gadgets.
template <class Base>
class TButtonBar : public Base, public TButtonBarEvents {
 public:
  TButtonBar(TWindow* frame, bool vertical, bool statusLine);
  // Leaves the table of the run's bars.
  ~TButtonBar() override;

  // Takes the buttons and gaps out (the status line keeps its field).
  void Clear();
  // The bar owns the gadget.
  void Add(TGadget* gadget);
  // Places the gadgets; the bar's thickness across its edge.
  int LayoutGadgets();
  int Thickness() const { return thickness_; }
  // The status line's text (its message field).
  void SetText(const std::string& text);
  std::string Text() const;
  // The buttons, in order, without the gaps.
  std::vector<TExtButtonGadget*> Gadgets() const;
  // The page window that the bar's commands go on to.
  HWND CommandTarget = nullptr;
  // Used by the page on show.
  bool OnShow = false;

  void LayoutSession() override { LayoutGadgets(); }
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void EvMouseMove2(UINT keys, const TPoint& point) override;
  void GadgetLeft(TExtButtonGadget& gadget) override;

 private:
  TExtButtonGadget* ButtonAt(const TPoint& point);
  void MouseMoved(const TPoint& point);
  void Enter(TExtButtonGadget& g);
  void Leave(TExtButtonGadget& g);
  void ButtonDown(const TPoint& point);
  void ButtonUp(const TPoint& point);
  void Repaint();

  TExtButtonGadget* over_ = nullptr;
  TExtButtonGadget* pressed_ = nullptr;
  bool vertical_;
  bool statusLine_;
  int thickness_ = 0;
  std::string text_;
};

using TPaletteBar = TButtonBar<TDockableControlBar2>;
using TStatusLineBar = TButtonBar<TStatusBar2>;
extern template class TButtonBar<TDockableControlBar2>;
extern template class TButtonBar<TStatusBar2>;

// The bars of the run: made at first use, emptied and hidden at every page
// change, refilled for the pages that use them.
struct TControlBarTable {
  std::array<TPaletteBar*, 12> Palettes{};
  TStatusLineBar* StatusLine = nullptr;
  TFrameWindow* Frame = nullptr;
  HWND FrameHandle = nullptr;  // handles are never reused: tells a gone frame
};
TControlBarTable& ControlBars();

// Empties and hides the bars of the previous page, docks bars made new on
// the frame (the object manager's DockToolPalettes) and, when `anyActive`,
// fills and shows those of the page's active records; then the page window
// takes the room the shown bars leave.
void BuildPageControlBars(TObjectManager& manager, TFrameWindow* frame, bool anyActive);
// Places the bars on show at their edges and the page window in the room
// they leave (the decorated frame does it again whenever it changes size).
void LayoutPageBars();
// The status line's text; false without a status line on show.
bool SetStatusLineText(const std::string& text);
