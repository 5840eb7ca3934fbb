#include "book/frame_options.h"

#include <QRegion>
#include <algorithm>

#include "book/program_title.h"
#include "platform/machine.h"
#include "platform/window/user.h"

DWORD FrameStyleOf(const TBookStructOptions& o, bool noBorder) {
  DWORD style = 0;
  if (o.Flags1 & kOptCaption) {
    style = WS_POPUP | WS_CAPTION;
    if (o.Flags1 & kOptMinimizeBox) style |= WS_MINIMIZEBOX;
    if (o.Flags1 & kOptMaximizeBox) style |= WS_MAXIMIZEBOX;
    if (o.Flags1 & kOptSystemMenu) style |= WS_SYSMENU;
  } else if (o.Flags2 & kOpt2PopupFrame) {
    style = noBorder ? WS_POPUP : (WS_POPUP | WS_BORDER);
  } else {
    style = WS_DLGFRAME;
  }
  if (o.Flags1 & kOptSizableFrame) style |= WS_THICKFRAME;
  return style;
}

BOOL ApplyWindowOptions(TFrameWindow* frame, const TBookStructOptions& o, bool live, bool noBorder) {
  if (!frame) return FALSE;
  if (live && (o.Flags1 & kOptOutlineRegion)) frame->ShowWindow(SW_HIDE);

  const TRect& design = o.WindowPlacement.Rect;
  int w = design.Width();
  int h = design.Height();
  bool place = true;
  TRect target;
  if (o.Flags1 & (kOptScaleToWindow | kOptWorkArea)) {
    const TRect work = platform::PrimaryScreen().workArea;
    if (work.Width() > 0 && work.Height() > 0) {
      w = work.Width();
      h = work.Height();
      target = work;
    } else {
      place = false;
    }
  } else {
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    const int x = std::max(0, sw - w) / 2;
    const int y = std::max(0, sh - h) / 2;
    target = TRect(x, y, x + std::min(sw, w), y + std::min(sh, h));
  }
  if (place) {
    if (!live) {
      frame->Attr.X = target.left;
      frame->Attr.Y = target.top;
      frame->Attr.W = target.Width();
      frame->Attr.H = target.Height();
    } else {
      frame->SetWindowPos(nullptr, target, SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER);
    }
  }

  const DWORD style = FrameStyleOf(o, noBorder);
  const bool windowEdge = !(o.Flags2 & kOpt2PopupFrame);
  if (!live) {
    frame->Attr.Style = style;
    if (windowEdge) frame->Attr.ExStyle |= WS_EX_WINDOWEDGE;
    if (!frame->Create()) return FALSE;
  }
  frame->SetStyle(style | (frame->GetStyle() & WS_VISIBLE));
  if (windowEdge) frame->SetExStyle(frame->GetExStyle() | WS_EX_WINDOWEDGE);

  frame->SetCaption(o.Caption.empty() ? ProgramTitle.c_str() : o.Caption.c_str());
  if ((o.Flags1 & kOptTopMost) && !(o.Flags1 & kOptWorkArea))
    frame->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
  // The outline file's shape comes with the outline reader; until then the
  // window keeps its rectangle.
  frame->SetWindowMask(QRegion());
  return frame->SetWindowPos(nullptr, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE)
             ? TRUE
             : FALSE;
}
