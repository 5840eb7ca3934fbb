#pragma once
// TObjectWindow: the page window, the client of the presentation frame and
// the parent of every page object. It creates the book while it is set up
// (reporting a book that cannot be opened and closing itself) and deletes
// it when it goes. The transition library's 1025 and 1026 become timer
// messages of kinds 4 and 5 for the object they name.
//
// The page painting, the scroller and the input routing join this class
// with the page-window work; what is here is what the start-up needs.

#include <memory>
#include <string>

#include "book/page_window_services.h"
#include "platform/window/window.h"

class TBookStruct;

class TObjectWindow : public TWindow, public TPageWindowServices {
 public:
  // WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN, WS_HSCROLL, WS_VSCROLL.
  static constexpr DWORD kStyle = 0x16300000;

  TObjectWindow(TWindow* parent, const char* bookPath);
  ~TObjectWindow() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // Shows or hides the bars that the effective options ask for and sets
  // their ranges to the page's overflow.
  void UpdateScrollBars();

  LRESULT EvObjectTransitionIn(WPARAM, LPARAM objectId);
  LRESULT EvObjectTransitionOut(WPARAM, LPARAM objectId);
  LRESULT EvEraseBkgnd(WPARAM, LPARAM);

  // TPageWindowServices.
  bool GetScrollPixels(TPoint& origin) const override;
  bool HasToolTipControl() const override { return false; }
  void ToolTip(TToolTipRequest, const TToolTipTool&) override {}
  std::unique_ptr<TDC> ClientDC() override { return nullptr; }

  std::uint8_t OwnsBook = 1;
  std::string BookPath;  // empty: an empty book
  std::uint8_t VerticalBarShown = 1;
  std::uint8_t HorizontalBarShown = 1;

  DECLARE_RESPONSE_TABLE(TObjectWindow);

 private:
  void PostObjectMessage(int kind, LPARAM objectId);
};
