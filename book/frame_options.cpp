#include "book/frame_options.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>

#include "base/window_outline.h"
#include "book/book_struct.h"
#include "book/page_queries.h"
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

bool FramePlacementOf(const TBookStructOptions& o, const TSize& screen, const TRect& work, TRect& placement) {
  if (o.Flags1 & (kOptScaleToWindow | kOptWorkArea)) {
    if (work.Width() <= 0 || work.Height() <= 0) return false;
    placement = work;
    return true;
  }
  const TRect& design = o.WindowPlacement.Rect;
  const int w = design.Width();
  const int h = design.Height();
  const int x = std::max(0, screen.cx - w) / 2;
  const int y = std::max(0, screen.cy - h) / 2;
  placement = TRect(x, y, x + std::min(screen.cx, w), y + std::min(screen.cy, h));
  return true;
}

bool PageZoomOf(const TRect& design, const TRect& target, TObjectZoom& zoom) {
  if (design.Width() <= 0 || design.Height() <= 0) return false;
  zoom.To = target;
  zoom.From = design;
  zoom.ScaleX = static_cast<double>(target.Width()) / design.Width();
  zoom.ScaleY = static_cast<double>(target.Height()) / design.Height();
  zoom.Flags = 3;
  return true;
}

QIcon ProgramIcon() {
  // A blue tile with a white Z, drawn once.
  static const QIcon icon = [] {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x20, 0x50, 0xA0));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygonF({QPointF(8, 8), QPointF(24, 8), QPointF(8, 24), QPointF(24, 24)}));
    p.end();
    return QIcon(QPixmap::fromImage(image));
  }();
  return icon;
}

BOOL ApplyWindowOptions(TFrameWindow* frame, const TBookStructOptions& o, bool live, bool noBorder) {
  if (!frame) return FALSE;
  if (live && (o.Flags1 & kOptOutlineRegion)) frame->ShowWindow(SW_HIDE);

  TRect target;
  const TSize screen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if (FramePlacementOf(o, screen, platform::PrimaryScreen().workArea, target)) {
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
    if (QWidget* w = frame->Widget()) w->setWindowIcon(ProgramIcon());
  }
  frame->SetStyle(style | (frame->GetStyle() & WS_VISIBLE));
  if (windowEdge) frame->SetExStyle(frame->GetExStyle() | WS_EX_WINDOWEDGE);

  frame->SetCaption(o.Caption.empty() ? ProgramTitle.c_str() : o.Caption.c_str());
  if ((o.Flags1 & kOptTopMost) && !(o.Flags1 & kOptWorkArea))
    frame->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
  // A missing or damaged outline file leaves the window as it is.
  if (o.Flags1 & kOptOutlineRegion)
    LoadWindowRegion(o.OutlineFile, frame->GetHandle());
  else
    frame->SetWindowMask(QRegion());
  return frame->SetWindowPos(nullptr, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE)
             ? TRUE
             : FALSE;
}

bool TBookStruct::GetPageZoom(std::int32_t page, TObjectZoom& zoom, TWindow* window) {
  zoom.ScaleX = zoom.ScaleY = 1.0;
  zoom.Flags = 0;
  std::int32_t offset = -1;
  if (!GetPageOffset(page, offset)) return false;
  if (DesignMode || !IsFileNewerThan(3, 1)) return false;

  const TRect* design = nullptr;
  TBookStructOptions own;
  std::int32_t current = -1;
  if (GetPageOffset(CurrentPage, current) && current == offset && objectManager_) {
    if (GetEffectiveOptions().Flags1 & kOptScaleToWindow) design = &Options.WindowPlacement.Rect;
  } else {
    if (!BookFile) return false;
    bool hasOwn = false;
    if (!ReadPageOptions(*BookFile, PageTable, page, own, &hasOwn, false, nullptr, -1)) return false;
    if (hasOwn) {
      if (own.Flags1 & kOptScaleToWindow) design = &own.WindowPlacement.Rect;
    } else if (Options.Flags1 & kOptScaleToWindow) {
      design = &Options.WindowPlacement.Rect;
    }
  }
  if (!design) return false;
  const TRect work = platform::PrimaryScreen().workArea;
  if (work.Width() <= 0 || work.Height() <= 0) return false;
  const TRect target = window && window->GetHandle() ? window->GetClientRect() : work;
  return PageZoomOf(*design, target, zoom);
}
