/*
 * Shows a single picture in a modal popup and decides its window size, scrolling and lifetime.
 * SetupWindow measures the work area, has ComputeLayout work out the window and scroll ranges, and
 * starts the timer if there is a show time. DrawPicture then asks PictureRect for the place with
 * the same inputs and shifts it by the scroller's position, so the two static functions must agree
 * on when the window is full size. A click, an elapsed show time and a missing picture all end in
 * a posted WM_CLOSE.
 */
#include "objects/picture_dialog.h"

#include <algorithm>

#include "base/picture_access.h"
#include "base/system_info.h"
#include "base/window_helpers.h"
#include "pictures/dib_draw.h"
#include "base/files.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"

namespace {

// Two invisible buttons so that Return and Escape end the dialog.
constexpr TDialogItem kPicDlgItems[] = {
    {IDOK, "BUTTON", "", 0, 0, 1, 1, BS_PUSHBUTTON, 0, true},
    {IDCANCEL, "BUTTON", "", 0, 0, 1, 1, BS_PUSHBUTTON, 0, true},
};

// The size given here is provisional, as SetupWindow replaces it once the picture is known.
const TDialogTemplate kPicDlgTemplate{"1300",           "", WS_POPUP | WS_BORDER | WS_HSCROLL | WS_VSCROLL, 0, 0, 200,
                                      200,              "MS Sans Serif", 8, kPicDlgItems};

constexpr DWORD kNoParentNotify = 0x4;  // WS_EX_NOPARENTNOTIFY

// Rounds up, for a not negative and b positive: 41 pixels in units of 20 give 60 / 20 = 3, so the
// last pixel can still be reached.
std::int32_t CeilDiv(std::int32_t a, std::int32_t b) { return (a + b - 1) / b; }

}  // namespace

DEFINE_RESPONSE_TABLE(TPicDlg, TDialog,
                      EV_MOUSE(WM_LBUTTONDOWN, EvLButtonDown),
                      EV_TIMER(EvTimer),
                      EV_SCROLL(WM_HSCROLL, EvScroll),
                      EV_SCROLL(WM_VSCROLL, EvVScroll));

// A picture of 1250 x 500 on an area of 1000 x 700, not full screen, gets the window (0,
// 100)-(1000, 600). The 250 hidden columns make RangeX 13 units, and RangeY stays 0, so only the
// horizontal bar appears.
TPicDlg::TLayout TPicDlg::ComputeLayout(const TSize& area, const TSize& picture, bool fullScreen,
                                        std::uint32_t showTime, bool useScroller) {
  TLayout layout;
  const int cw = std::min(area.cx, picture.cx), ch = std::min(area.cy, picture.cy);
  int dx = 0, dy = 0;
  // A show time overrules full screen; PictureRect makes the same test.
  if (showTime != 0 || !fullScreen) {
    const int x = (area.cx - cw) / 2, y = (area.cy - ch) / 2;
    layout.Window = TRect(x, y, x + cw, y + ch);
    dx = picture.cx - cw;
    dy = picture.cy - ch;
  } else {
    layout.Window = TRect(0, 0, area.cx, area.cy);
    dx = picture.cx - area.cx;
    dy = picture.cy - area.cy;
  }
  layout.RangeX = CeilDiv(std::max(dx, 0), kScrollUnit);
  layout.RangeY = CeilDiv(std::max(dy, 0), kScrollUnit);
  layout.HorizontalBar = useScroller && layout.RangeX > 0;
  layout.VerticalBar = useScroller && layout.RangeY > 0;
  return layout;
}

TRect TPicDlg::PictureRect(const TSize& area, const TSize& picture, bool fullScreen, std::uint32_t showTime,
                           bool useScroller) {
  // The window was already cut to the picture and centred, so the picture starts at its corner.
  if (showTime != 0 || !fullScreen) return TRect(0, 0, picture.cx, picture.cy);
  // Without a scroller an oversized picture could not be reached, so it is fitted; if the fit
  // fails, the natural size below is used.
  if (!useScroller) {
    TRect fitted;
    if (FitRectKeepAspect(picture.cx, picture.cy, area.cx, area.cy, false, fitted)) return fitted;
  }
  // A side larger than the area starts at 0, because a negative start would put its left or top
  // part beyond the scroll range.
  const int x = picture.cx < area.cx ? (area.cx - picture.cx) / 2 : 0;
  const int y = picture.cy < area.cy ? (area.cy - picture.cy) / 2 : 0;
  return TRect(x, y, x + picture.cx, y + picture.cy);
}

TPicDlg::TPicDlg(TWindow* parent, TDib* dib, bool fullScreen, COLORREF backColor, bool useScroller)
    : TDialog(parent, kPicDlgTemplate),
      Dib(dib),
      FullScreen(fullScreen),
      UseScroller(useScroller),
      BackColor(backColor) {
  Attr.ExStyle |= kNoParentNotify;
  if (Dib) {
    if (UseScroller) MakeScroller();
    BackBrush = std::make_unique<TBrush>(BackColor);
  }
}

TPicDlg::TPicDlg(TWindow* parent, const std::string& fileName, std::uint32_t showTime)
    : TDialog(parent, kPicDlgTemplate), ShowTime(showTime), FullScreen(false), UseScroller(true), BackColor(0) {
  Attr.ExStyle |= kNoParentNotify;
  const TInfoStruct info;
  const std::string path = std::string(info.ProgramDir) + fileName;
  // A file that is missing or does not load leaves Dib null, and SetupWindow then closes the
  // dialog.
  if (FileExists(path)) {
    Dib = LoadPicture(path);
    OwnsDib = Dib != nullptr;
    if (Dib) MakeScroller();
  }
}

TPicDlg::~TPicDlg() {
  if (OwnsDib) delete Dib;
}

void TPicDlg::MakeScroller() {
  // A DIB stored top-down has a negative height, hence the absolute value here and wherever the
  // height is used.
  Scroller = std::make_unique<TScroller>(this, kScrollUnit, kScrollUnit, Dib->Width(), std::abs(Dib->Height()));
}

void TPicDlg::SetupWindow() {
  TDialog::SetupWindow();
  if (!Dib || !Dib->IsOK()) {
    // Posted, so that the window is closed from the message loop and not in the middle of its own
    // setup.
    PostMessage(WM_CLOSE);
    return;
  }
  const TInfoStruct info;
  WorkArea = info.WorkArea.Size();
  const TSize picture(Dib->Width(), std::abs(Dib->Height()));
  const TLayout layout = ComputeLayout(WorkArea, picture, FullScreen, ShowTime, UseScroller);
  // The layout counts from the corner of the work area, which is not the screen's corner when a
  // taskbar lies at the left or top.
  SetWindowPos(nullptr, layout.Window.OffsetBy(info.WorkArea.left, info.WorkArea.top),
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (UseScroller && Scroller) {
    Scroller->SetRange(layout.RangeX, layout.RangeY);
    SetScrollRange(SB_HORZ, 0, layout.RangeX);
    SetScrollRange(SB_VERT, 0, layout.RangeY);
  }
  ShowScrollBar(SB_HORZ, layout.HorizontalBar);
  ShowScrollBar(SB_VERT, layout.VerticalBar);
  if (ShowTime != 0) {
    StartTick = GetTickCount();
    SetTimer(kTimerId, kTimerMs);
  }
  ShowWindow(SW_SHOW);
  BringWindowToTop();
  UpdateWindow();
}

void TPicDlg::DrawPicture(TDC& dc) {
  if (!Dib || !Dib->IsOK()) return;
  // Before the window exists there is no client area to ask for, so the stored work area is
  // filled.
  if (FullScreen && BackBrush) dc.FillRect(GetHandle() ? GetClientRect() : TRect(TPoint(), WorkArea), *BackBrush);
  const TSize picture(Dib->Width(), std::abs(Dib->Height()));
  TRect dest = PictureRect(WorkArea, picture, FullScreen, ShowTime, UseScroller);
  if (UseScroller && Scroller)
    dest = dest.OffsetBy(-Scroller->XPos * Scroller->XUnit, -Scroller->YPos * Scroller->YUnit);
  DrawDib(&dc, Dib, TRect(0, 0, picture.cx, picture.cy), dest, dest.Size() != picture, true);
}

void TPicDlg::Paint(TDC& dc, bool, TRect&) { DrawPicture(dc); }

void TPicDlg::EvTimer(UINT_PTR id) {
  // The unsigned difference stays right when the tick count wraps to 0. The test runs on timer
  // ticks, so a show time of 120 ms ends at about the third tick, near 150 ms.
  if (id != kTimerId || GetTickCount() - StartTick < ShowTime) return;
  KillTimer(kTimerId);
  PostMessage(WM_CLOSE);
}

void TPicDlg::EvLButtonDown(UINT, const TPoint&) {
  DefaultProcessing();
  PostMessage(WM_CLOSE);
}

void TPicDlg::ScrollAxis(bool horizontal, UINT code, int position) {
  if (!Scroller) return;
  // A reference, so that SetScrollPos below gets the position ScrollTo has left and not merely the
  // one asked for.
  std::int32_t& pos = horizontal ? Scroller->XPos : Scroller->YPos;
  std::int32_t target = pos;
  switch (code) {
    // The left and right codes of a horizontal bar have the same values as these up and down
    // codes, so one switch serves both axes.
    case SB_LINEUP: target -= 1; break;
    case SB_LINEDOWN: target += 1; break;
    case SB_PAGEUP: target -= 10; break;
    case SB_PAGEDOWN: target += 10; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = position; break;
    default: return;
  }
  if (horizontal)
    Scroller->ScrollTo(target, Scroller->YPos);
  else
    Scroller->ScrollTo(Scroller->XPos, target);
  SetScrollPos(horizontal ? SB_HORZ : SB_VERT, pos);
}

void TPicDlg::EvScroll(UINT code, int position, HWND) { ScrollAxis(true, code, position); }
void TPicDlg::EvVScroll(UINT code, int position, HWND) { ScrollAxis(false, code, position); }
