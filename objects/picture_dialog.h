#pragma once
// TPicDlg: one picture by itself in a captionless popup above the page,
// centred at its natural size when it fits, with scroll bars where it does
// not, or over the whole work area on a background colour. A click, Return
// or Escape closes it; with a show time it closes by itself.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dib.h"
#include "platform/gdi/objects.h"
#include "platform/geometry.h"
#include "platform/window/dialog.h"
#include "platform/window/scroller.h"

class TPicDlg : public TDialog {
 public:
  static constexpr int kResourceId = 1300;
  static constexpr int kScrollUnit = 20;
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kTimerMs = 50;

  // Where the window goes and how far it scrolls, in screen pixels.
  struct TLayout {
    TRect Window;
    std::int32_t RangeX = 0;  // in scroll units
    std::int32_t RangeY = 0;
    bool HorizontalBar = false;
    bool VerticalBar = false;
  };
  static TLayout ComputeLayout(const TSize& workArea, const TSize& picture, bool fullScreen, std::uint32_t showTime,
                               bool useScroller);
  // Where the picture is drawn in the client area (before scrolling).
  static TRect PictureRect(const TSize& workArea, const TSize& picture, bool fullScreen, std::uint32_t showTime,
                           bool useScroller);

  // The picture stays the caller's.
  TPicDlg(TWindow* parent, TDib* dib, bool fullScreen, COLORREF backColor, bool useScroller);
  // A picture file in the program folder, loaded and owned.
  TPicDlg(TWindow* parent, const std::string& fileName, std::uint32_t showTime);
  ~TPicDlg() override;

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void EvTimer(UINT_PTR id);
  void EvLButtonDown(UINT keys, const TPoint& point);
  void EvScroll(UINT code, int position, HWND control);
  void EvVScroll(UINT code, int position, HWND control);
  // Draws the picture as the window shows it, into a context of the
  // window's client size.
  void DrawPicture(TDC& dc);

  TDib* Dib = nullptr;
  bool OwnsDib = false;
  std::uint32_t ShowTime = 0;
  std::uint32_t StartTick = 0;
  bool FullScreen = false;
  bool UseScroller = true;
  COLORREF BackColor = 0;
  std::unique_ptr<TBrush> BackBrush;
  std::unique_ptr<TScroller> Scroller;
  // The work area the window was laid out on.
  TSize WorkArea;

  DECLARE_RESPONSE_TABLE(TPicDlg);

 private:
  void MakeScroller();
  void ScrollAxis(bool horizontal, UINT code, int position);
};
