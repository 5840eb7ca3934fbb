#pragma once
// TObjectWindow: the page window, the client of the presentation frame and
// the parent of every page object. It creates the book while it is set up
// (reporting a book that cannot be opened and closing itself) and deletes
// it when it goes, paints the page through the object manager, scrolls
// pages larger than the window, centres pages smaller than it in a
// surround painted with the background, and hands mouse, keys, focus,
// timers and menu commands to the object manager. It keeps no page logic:
// the current book and its manager are looked up on every message.
//
// Centring works through the non-client area as the window layer gives it:
// WM_NCCALCSIZE places the client area (the page) in the middle of the
// window, and WM_NCPAINT paints the surround around it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/page_window_services.h"
#include "book/tooltip_control.h"
#include "platform/gdi/objects.h"
#include "platform/window/scroller.h"
#include "platform/window/window.h"

class TBookStruct;
class TObjectElement;
class TObjectManager;

// Objects a resize laid out, refreshed one timer message later (not owned).
extern std::vector<TObjectElement*> DeferredObjects;
// The surround of a centred page: its region in window coordinates, the
// rectangle the background is painted in, and whether the last size
// calculation found the page at least as large as the client area.
extern TRegion SurroundRegion;
extern TRect SurroundRect;
extern std::uint8_t PageFillsWindow;

// Makes the page window's scroller (owner, units, ranges); none: the class
// library's own. The pictures subsystem installs its scroller at start-up.
using TPageScrollerCreator = TScroller* (*)(TWindow* window, int xUnit, int yUnit, std::int32_t xRange,
                                            std::int32_t yRange);
TPageScrollerCreator SetPageScrollerCreator(TPageScrollerCreator creator);

class TObjectWindow : public TWindow, public TPageWindowServices {
 public:
  // WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN, WS_HSCROLL, WS_VSCROLL.
  static constexpr DWORD kStyle = 0x16300000;
  // The one-shot timer of the refresh after a resize.
  static constexpr UINT_PTR kDeferredRefreshTimer = 0xFFFFFFFF;
  static constexpr UINT kFirstMenuCommand = 100;
  static constexpr UINT kLastMenuCommand = 221;

  TObjectWindow(TWindow* parent, const char* bookPath);
  // Without a path; with ownsBook an empty book.
  TObjectWindow(TWindow* parent, bool ownsBook);
  ~TObjectWindow() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  // Relays the message to the tooltip control first.
  bool PreProcessMsg(MSG& msg) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // Shows or hides the bars that the effective options ask for and sets
  // the scroll ranges to the page's overflow.
  void UpdateScrollBars();

  // The message table's operations a derived window may replace.
  virtual void EvSize(UINT sizeType, const TSize& size);
  virtual void EvLButtonDown(UINT keys, const TPoint& point);
  virtual void EvRButtonDown(UINT keys, const TPoint& point);
  virtual void EvLButtonUp(UINT keys, const TPoint& point);
  virtual void EvMouseMove(UINT keys, const TPoint& point);
  virtual void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  virtual void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags);
  virtual void EvChar(UINT key, UINT repeatCount, UINT flags);
  virtual void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
  virtual void EvLButtonDblClk(UINT keys, const TPoint& point);
  virtual void EvTimer(UINT_PTR timerId);

  LRESULT EvNcCalcSize(WPARAM calcValid, LPARAM params);
  LRESULT EvNcPaint(WPARAM, LPARAM);
  LRESULT EvHScroll(WPARAM code, LPARAM);
  LRESULT EvVScroll(WPARAM code, LPARAM);
  LRESULT EvKillFocus(WPARAM gaining, LPARAM);
  LRESULT EvSetCursor(WPARAM window, LPARAM hitTest);
  LRESULT EvCtlColor(WPARAM dc, LPARAM control);
  LRESULT EvEraseBkgnd(WPARAM, LPARAM);
  void EvMenuCommand(UINT id);
  LRESULT EvObjectTransitionIn(WPARAM, LPARAM objectId);
  LRESULT EvObjectTransitionOut(WPARAM, LPARAM objectId);
  LRESULT EvMouseLeave(WPARAM, LPARAM);

  // The scroller: positions in pixels (units of 1 x 1), ranges, steps.
  const TScroller& Scroller() const { return scroller_; }
  // Scrolls to the position (kept inside the ranges) and moves the bars.
  void ScrollTo(std::int32_t x, std::int32_t y);

  // TPageWindowServices.
  bool GetScrollPixels(TPoint& origin) const override;
  bool HasToolTipControl() const override;
  void ToolTip(TToolTipRequest request, const TToolTipTool& tool) override;
  // None: the window layer draws a window only in its paint, so objects
  // that would draw at once repaint their place instead.
  std::unique_ptr<TDC> ClientDC() override { return nullptr; }

  // Made with the window, forgotten when it is cleaned up.
  std::unique_ptr<TToolTipControl> ToolTips;
  void* DrawDib = nullptr;  // no DrawDib service here: objects draw DIBs themselves
  std::uint8_t OwnsBook = 1;
  std::string BookPath;  // empty: an empty book
  std::uint8_t VerticalBarShown = 1;
  std::uint8_t HorizontalBarShown = 1;
  std::uint8_t HoverTracking = 0;
  std::uint8_t DeferredRefreshPending = 0;
  HCURSOR PageCursor = nullptr;  // of the object under the mouse

  DECLARE_RESPONSE_TABLE(TObjectWindow);

 private:
  void PostObjectMessage(int kind, LPARAM objectId);
  TObjectManager* Manager() const;
  // The point in page coordinates.
  TPoint ToPage(const TPoint& client) const;
  void Scroll(int bar, WORD code, int thumb);
  void SetRanges(std::int32_t x, std::int32_t y);

  std::unique_ptr<TScroller> scrollerOwner_;
  TScroller& scroller_ = *scrollerOwner_;
};
