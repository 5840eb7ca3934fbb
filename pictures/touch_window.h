#pragma once
// A modal dialog that shows a picture unscaled over the whole screen with a
// cross-hair cursor and ends when a point of the picture is clicked. The
// point and the picture's colour there stay in process-wide results.

#include "platform/dib.h"
#include "platform/window/dialog.h"

extern const TDialogTemplate kTouchTemplate;

struct TTouchResult {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  COLORREF Colour = 0;
  bool Picked = false;
};

// The last pick; the point and colour stay until the next pick.
extern TTouchResult TouchResult;

class TTouchWindow : public TDialog {
 public:
  // The picture stays the caller's.
  TTouchWindow(TWindow* parent, const TDib* picture);

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void EvLButtonDown(UINT keys, const TPoint& point);

 private:
  const TDib* picture_;

  DECLARE_RESPONSE_TABLE(TTouchWindow);
};
