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

#include "book/palette_records.h"
#include "platform/gdi/dc.h"
#include "platform/window/window.h"

class TObjectManager;
class TFrameWindow;

// Docking edges (the class library's numbers).
enum class TDockEdge { Top = 1, Bottom = 2, Left = 3, Right = 4 };
TDockEdge PaletteEdge(int paletteIndex);
int PaletteHarbor(int paletteIndex);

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

class TExtButtonGadget {
 public:
  TExtButtonGadget(const TToolPalButtonInfo& button, TSize largest, bool vertical, std::int32_t id);
  // A separator before a button (a gap), with no button of its own.
  TExtButtonGadget(TSize size, std::int32_t id);

  TSize DesiredSize();
  bool IsSeparatorLine() const { return separatorLine_; }
  bool IsGap() const { return gap_; }

  TToolPalButtonInfo Button;
  std::int32_t Id;
  TRect Bounds;
  bool MouseOver = false;
  bool Pressed = false;

 private:
  TSize largest_;
  bool vertical_;
  bool separatorLine_ = false;
  bool gap_ = false;
  TSize gapSize_;
};

class TPaletteBar : public TWindow {
 public:
  TPaletteBar(TWindow* frame, bool vertical, bool statusLine);
  // Leaves the table of the run's bars.
  ~TPaletteBar() override;

  void Clear();
  void Add(std::unique_ptr<TExtButtonGadget> gadget);
  // Places the gadgets; the bar's thickness across its edge.
  int LayoutGadgets();
  int Thickness() const { return thickness_; }
  // The status line's text.
  void SetText(const std::string& text);
  const std::string& Text() const { return text_; }
  const std::vector<std::unique_ptr<TExtButtonGadget>>& Gadgets() const { return gadgets_; }
  // The page window that the bar's commands go on to.
  HWND CommandTarget = nullptr;
  // Used by the page on show.
  bool OnShow = false;

  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  TExtButtonGadget* GadgetAt(const TPoint& point);
  void MouseMoved(const TPoint& point);
  void Enter(TExtButtonGadget& g);
  void Leave(TExtButtonGadget& g);
  void ButtonDown(const TPoint& point);
  void ButtonUp(const TPoint& point);
  void Repaint();

  std::vector<std::unique_ptr<TExtButtonGadget>> gadgets_;
  TExtButtonGadget* over_ = nullptr;
  TExtButtonGadget* pressed_ = nullptr;
  bool vertical_;
  bool statusLine_;
  int thickness_ = 0;
  std::string text_;
};

// The bars of the run: made at first use, emptied and hidden at every page
// change, refilled for the pages that use them.
struct TControlBarTable {
  std::array<TPaletteBar*, 12> Palettes{};
  TPaletteBar* StatusLine = nullptr;
  TFrameWindow* Frame = nullptr;
  HWND FrameHandle = nullptr;  // handles are never reused: tells a gone frame
};
TControlBarTable& ControlBars();

// Empties and hides the bars of the previous page and, when `anyActive`,
// fills those of the page's active records; then the page window takes the
// room the shown bars leave.
void BuildPageControlBars(TObjectManager& manager, TFrameWindow* frame, bool anyActive);
// Places the bars on show at their edges and the page window in the room
// they leave (again whenever the frame changes size).
void LayoutPageBars();
// The status line's text; false without a status line on show.
bool SetStatusLineText(const std::string& text);
