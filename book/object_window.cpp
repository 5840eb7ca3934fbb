#include "book/object_window.h"

#include <algorithm>
#include <utility>

#include "base/window_outline.h"
#include "book/application.h"
#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/program_title.h"
#include "book/startup.h"
#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "platform/window/user.h"

std::vector<TObjectElement*> DeferredObjects;
TRegion SurroundRegion;
TRect SurroundRect;
std::uint8_t PageFillsWindow = 1;

namespace {
constexpr int kCannotOpenString = 1011;

TPageScrollerCreator g_scrollerCreator = nullptr;

std::unique_ptr<TScroller> MakeScroller(TWindow* window) {
  return std::unique_ptr<TScroller>(g_scrollerCreator ? g_scrollerCreator(window, 1, 1, 0, 0)
                                                      : new TScroller(window, 1, 1, 0, 0));
}

int EvenUp(int value) { return value + (value & 1); }
}  // namespace

TPageScrollerCreator SetPageScrollerCreator(TPageScrollerCreator creator) {
  return std::exchange(g_scrollerCreator, creator);
}

// --- life ---------------------------------------------------------------------

TObjectWindow::TObjectWindow(TWindow* parent, const char* bookPath)
    : TWindow(parent, nullptr), ToolTips(std::make_unique<TToolTipControl>()), scrollerOwner_(MakeScroller(this)) {
  Attr.Style |= kStyle;
  if (bookPath) BookPath = std::string(bookPath).substr(0, MAX_PATH - 1);
  // The window sets the cursor itself.
  SetCursor(nullptr);
  ProgramInfo.Refresh();
}

TObjectWindow::TObjectWindow(TWindow* parent, bool ownsBook)
    : TWindow(parent, nullptr), ToolTips(std::make_unique<TToolTipControl>()), scrollerOwner_(MakeScroller(this)) {
  Attr.Style |= kStyle;
  OwnsBook = ownsBook ? 1 : 0;
  SetCursor(nullptr);
  ProgramInfo.Refresh();
}

TObjectWindow::~TObjectWindow() {
  if (OwnsBook && CurrentBook && CurrentBook->PageWindow == this) {
    delete CurrentBook;
    CurrentBook = nullptr;
  }
}

DEFINE_RESPONSE_TABLE(TObjectWindow, TWindow,
  EV_MESSAGE(WM_NCCALCSIZE, EvNcCalcSize),
  EV_MESSAGE(WM_NCPAINT, EvNcPaint),
  EV_MESSAGE(WM_HSCROLL, EvHScroll),
  EV_MESSAGE(WM_VSCROLL, EvVScroll),
  EV_TIMER(EvTimer),
  EV_MESSAGE(WM_KILLFOCUS, EvKillFocus),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursor),
  EV_MOUSE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MOUSE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MOUSE(WM_LBUTTONUP, EvLButtonUp),
  EV_MOUSE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MOUSE(WM_MOUSEMOVE, EvMouseMove),
  EV_KEY(WM_KEYDOWN, EvKeyDown),
  EV_KEY(WM_KEYUP, EvKeyUp),
  EV_KEY(WM_CHAR, EvChar),
  EV_KEY(WM_SYSKEYDOWN, EvSysKeyDown),
  EV_SIZE(EvSize),
  EV_MESSAGE(WM_CTLCOLOREDIT, EvCtlColor),
  EV_MESSAGE(WM_CTLCOLORLISTBOX, EvCtlColor),
  EV_MESSAGE(WM_CTLCOLORSTATIC, EvCtlColor),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd),
  EV_COMMAND_RANGE(kFirstMenuCommand, kLastMenuCommand, EvMenuCommand),
  EV_MESSAGE(WM_USER + 1, EvObjectTransitionIn),
  EV_MESSAGE(WM_USER + 2, EvObjectTransitionOut),
  EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave))

void TObjectWindow::SetupWindow() {
  TWindow::SetupWindow();
  if (!OwnsBook) return;
  if (!BookPath.empty()) {
    auto* book = new TBookStruct(this, BookPath.c_str());
    CurrentBook = book;
    if (!book->Opened) {
      MessageBox(GetHandle(), platform::LoadResString(kCannotOpenString), ProgramTitle, MB_OK | MB_ICONINFORMATION);
      delete book;
      CurrentBook = nullptr;
      PostMessage(WM_CLOSE);
      return;
    }
  } else {
    CurrentBook = new TBookStruct(this, nullptr);
  }
  if (CurrentBook && (CurrentBook->Options.Flags1 & kOptOutlineRegion))
    if (TWindow* main = GetApplicationMainWindow())
      LoadWindowRegion(CurrentBook->Options.OutlineFile, main->GetHandle());
}

void TObjectWindow::CleanupWindow() {
  ToolTips.reset();
  if (GetCapture() == GetHandle()) ::ReleaseCapture();
  TWindow::CleanupWindow();
  if (auto* frame = dynamic_cast<TZAVDecoratedFrame*>(GetParent())) frame->ClientClosed();
}

bool TObjectWindow::PreProcessMsg(MSG& msg) {
  if (HasToolTipControl()) ToolTips->RelayEvent(msg);
  return TWindow::PreProcessMsg(msg);
}

bool TObjectWindow::HasToolTipControl() const { return ToolTips && GetHandle(); }

void TObjectWindow::ToolTip(TToolTipRequest request, const TToolTipTool& tool) {
  if (HasToolTipControl()) ToolTips->Request(request, tool);
}

TObjectManager* TObjectWindow::Manager() const { return CurrentBook ? CurrentBook->ObjectManager() : nullptr; }

TPoint TObjectWindow::ToPage(const TPoint& client) const {
  return client.OffsetBy(scroller_.XPos, scroller_.YPos);
}

// --- painting -----------------------------------------------------------------

void TObjectWindow::Paint(TDC& dc, bool, TRect& rect) {
  TObjectManager* manager = Manager();
  if (!manager) return;
  // The DC draws in page coordinates, as the scroller sets it up.
  const TPoint previous = dc.OffsetViewportOrg(TPoint(-scroller_.XPos, -scroller_.YPos));
  manager->PaintObjects(dc, DrawDib, rect.OffsetBy(scroller_.XPos, scroller_.YPos), GetClientRect(), false, nullptr,
                        false, nullptr, 0);
  dc.SetViewportOrg(previous);
}

LRESULT TObjectWindow::EvEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT TObjectWindow::EvNcCalcSize(WPARAM, LPARAM params) {
  auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(params);
  if (!p || IsIconic(GetHandle()) || DesignMode || !CurrentBook ||
      !(CurrentBook->GetEffectiveOptions().Flags1 & kOptWorkArea))
    return DefaultProcessing();
  const TBookStructOptions& o = CurrentBook->GetEffectiveOptions();
  const int pageW = o.WindowPlacement.Rect.Width(), pageH = o.WindowPlacement.Rect.Height();
  const bool border = (GetExStyle() & WS_EX_CLIENTEDGE) || (GetStyle() & WS_BORDER);
  const int bx = border ? GetSystemMetrics(SM_CXBORDER) : 0, by = border ? GetSystemMetrics(SM_CYBORDER) : 0;
  const bool wantH = (o.Flags1 & kOptHScroll) != 0, wantV = (o.Flags1 & kOptVScroll) != 0;

  const LRESULT result = DefaultProcessing();
  TRect& client = p->rgrc[0];
  if ((pageW >= client.Width() && pageH >= client.Height()) || client.IsEmpty()) {
    PageFillsWindow = 1;
    return result;
  }
  PageFillsWindow = 0;
  const int spareW = EvenUp(std::max(0, client.Width() - pageW));
  const int spareH = EvenUp(std::max(0, client.Height() - pageH));

  const int dx = 2 * bx - client.left, dy = 2 * by - client.top;
  TRect outer = client.OffsetBy(dx, dy);
  if (border) outer.Inflate(bx, by);

  if (client.Width() > spareW) {
    client.left += spareW / 2;
    client.right -= spareW / 2;
  }
  if (client.Height() > spareH) {
    client.top += spareH / 2;
    client.bottom -= spareH / 2;
  }

  TRect inner = client.OffsetBy(dx, dy);
  if (border) inner.Inflate(bx, by);
  if (wantV && pageH - client.Height() > 0) {
    outer.right += GetSystemMetrics(SM_CXVSCROLL);
    inner.right += GetSystemMetrics(SM_CXVSCROLL);
  }
  if (wantH && pageW - client.Width() > 0) {
    outer.bottom += GetSystemMetrics(SM_CYHSCROLL);
    inner.bottom += GetSystemMetrics(SM_CYHSCROLL);
  }
  SurroundRect = TRect(outer.left, outer.top, outer.right + 20, outer.bottom + 20);
  SurroundRegion.SetRect(outer);
  SurroundRegion -= TRegion(inner);
  return result;
}

LRESULT TObjectWindow::EvNcPaint(WPARAM, LPARAM) {
  if (PageFillsWindow || IsIconic(GetHandle()) || DesignMode || !CurrentBook ||
      !(CurrentBook->GetEffectiveOptions().Flags1 & kOptWorkArea))
    return DefaultProcessing();
  const LRESULT result = DefaultProcessing();
  QPainter* painter = CurrentPainter();
  if (!painter) return result;
  TDC dc(*painter);
  dc.SelectClipRgn(&SurroundRegion);
  const TPoint screen = GetWindowRect().TopLeft();
  CurrentBook->GetEffectiveOptions().Background.Paint(dc, SurroundRect, TPoint(), screen);
  return result;
}

// --- the scroller -------------------------------------------------------------

bool TObjectWindow::GetScrollPixels(TPoint& origin) const {
  origin = TPoint(scroller_.XPos, scroller_.YPos);
  return true;
}

void TObjectWindow::ScrollTo(std::int32_t x, std::int32_t y) {
  scroller_.ScrollTo(x, y);
  if (!GetHandle()) return;
  SetScrollPos(SB_HORZ, scroller_.XPos);
  SetScrollPos(SB_VERT, scroller_.YPos);
}

void TObjectWindow::SetRanges(std::int32_t x, std::int32_t y) {
  // The bars' thumbs run over the positions 0 to the range.
  SetScrollPage(SB_HORZ, std::max(1, scroller_.XPage));
  SetScrollRange(SB_HORZ, 0, x + std::max(1, scroller_.XPage) - 1);
  SetScrollPage(SB_VERT, std::max(1, scroller_.YPage));
  SetScrollRange(SB_VERT, 0, y + std::max(1, scroller_.YPage) - 1);
  if (x == scroller_.XRange && y == scroller_.YRange) return;
  scroller_.XRange = x;
  scroller_.YRange = y;
  ScrollTo(scroller_.XPos, scroller_.YPos);
  SetScrollPos(SB_HORZ, scroller_.XPos);
  SetScrollPos(SB_VERT, scroller_.YPos);
}

void TObjectWindow::UpdateScrollBars() {
  if (!CurrentBook || !GetHandle()) return;
  const TBookStructOptions& o = CurrentBook->GetEffectiveOptions();
  const bool wantH = (o.Flags1 & kOptHScroll) != 0;
  const bool wantV = (o.Flags1 & kOptVScroll) != 0;
  if (wantH != (HorizontalBarShown != 0)) {
    HorizontalBarShown = wantH;
    ShowScrollBar(SB_HORZ, wantH);
  }
  if (wantV != (VerticalBarShown != 0)) {
    VerticalBarShown = wantV;
    ShowScrollBar(SB_VERT, wantV);
  }
  if (!wantH && !wantV) return;
  // The client area as the bars now leave it.
  const TRect client = GetClientRect();
  const int overH = wantH ? std::max(0, o.WindowPlacement.Rect.Width() - client.Width()) : 0;
  const int overV = wantV ? std::max(0, o.WindowPlacement.Rect.Height() - client.Height()) : 0;
  scroller_.XLine = client.Width() / 10;
  scroller_.XPage = client.Width();
  scroller_.YLine = client.Height() / 10;
  scroller_.YPage = client.Height();
  SetRanges(overH, overV);
}

void TObjectWindow::Scroll(int bar, WORD code, int thumb) {
  const bool horizontal = bar == SB_HORZ;
  int pos = horizontal ? scroller_.XPos : scroller_.YPos;
  const int line = std::max(1, horizontal ? scroller_.XLine : scroller_.YLine);
  const int page = std::max(1, horizontal ? scroller_.XPage : scroller_.YPage);
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = horizontal ? scroller_.XRange : scroller_.YRange; break;
    default: return;
  }
  if (horizontal)
    ScrollTo(pos, scroller_.YPos);
  else
    ScrollTo(scroller_.XPos, pos);
}

LRESULT TObjectWindow::EvHScroll(WPARAM code, LPARAM) {
  Scroll(SB_HORZ, LOWORD(code), static_cast<std::int16_t>(HIWORD(code)));
  if (TObjectManager* manager = Manager()) manager->UpdateToolTips();
  return 0;
}

LRESULT TObjectWindow::EvVScroll(WPARAM code, LPARAM) {
  Scroll(SB_VERT, LOWORD(code), static_cast<std::int16_t>(HIWORD(code)));
  if (TObjectManager* manager = Manager()) manager->UpdateToolTips();
  return 0;
}

// --- size and timers ----------------------------------------------------------

void TObjectWindow::EvSize(UINT, const TSize&) {
  if (!CurrentBook) return;
  UpdateScrollBars();
  if (CurrentBook->GetEffectiveOptions().Flags1 & kOptScaleToWindow) {
    // The objects' layout for the new size collects the changed ones here;
    // their refresh waits for one timer message.
    DeferredObjects.clear();
    if (TObjectManager* manager = Manager()) {
      TObjectZoom zoom;
      CurrentBook->GetPageZoom(CurrentBook->CurrentPage, zoom, this);
      manager->ApplyZoom(zoom, &DeferredObjects);
    }
    Invalidate(true);
    DeferredRefreshPending = 1;
    SetTimer(kDeferredRefreshTimer, 0);
  }
  Invalidate(true);
}

void TObjectWindow::EvTimer(UINT_PTR timerId) {
  TObjectManager* manager = Manager();
  if (timerId == kDeferredRefreshTimer && DeferredRefreshPending) {
    KillTimer(kDeferredRefreshTimer);
    if (manager && (CurrentBook->GetEffectiveOptions().Flags1 & kOptScaleToWindow)) {
      for (TObjectElement* object : DeferredObjects) {
        // A page change in between has deleted the objects of the old page.
        if (!manager->ContainsObject(object)) continue;
        object->UpdateToolTip();
        object->UpdatePlacement();
        if (object->NeedsParentPaint() && ::IsWindow(object->GetHandle())) object->Refresh(true);
      }
      DeferredObjects.clear();
      Invalidate(true);
    }
    DeferredRefreshPending = 0;
    return;
  }
  DeferredRefreshPending = 0;
  if (manager) manager->BroadcastTimer(timerId);
}

// --- input --------------------------------------------------------------------

void TObjectWindow::EvLButtonDown(UINT keys, const TPoint& point) {
  if (TObjectManager* manager = Manager()) manager->LButtonDown(keys, ToPage(point), nullptr);
}

void TObjectWindow::EvRButtonDown(UINT keys, const TPoint& point) {
  if (TObjectManager* manager = Manager()) manager->RButtonDown(keys, ToPage(point), nullptr);
}

void TObjectWindow::EvLButtonUp(UINT keys, const TPoint& point) {
  if (TObjectManager* manager = Manager()) manager->LButtonUp(keys, ToPage(point), nullptr);
}

void TObjectWindow::EvLButtonDblClk(UINT keys, const TPoint& point) {
  if (TObjectManager* manager = Manager()) manager->LButtonDblClk(keys, ToPage(point), nullptr);
}

void TObjectWindow::EvMouseMove(UINT keys, const TPoint& point) {
  TObjectManager* manager = Manager();
  if (!manager) return;
  if (!HoverTracking) {
    TMouseLeaveRequest request;
    request.Window = GetHandle();
    if (TrackMouseLeave(request)) HoverTracking = 1;
  }
  manager->MouseMove(keys, ToPage(point), nullptr);
}

LRESULT TObjectWindow::EvMouseLeave(WPARAM, LPARAM) {
  HoverTracking = 0;
  if (TObjectManager* manager = Manager()) manager->PageMouseLeave();
  return 0;
}

void TObjectWindow::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (TObjectManager* manager = Manager()) manager->KeyDown(key, repeatCount, flags);
}

void TObjectWindow::EvSysKeyDown(UINT key, UINT repeatCount, UINT flags) {
  DefaultProcessing();
  if (TObjectManager* manager = Manager()) manager->SysKeyDown(key, repeatCount, flags);
}

void TObjectWindow::EvChar(UINT key, UINT repeatCount, UINT flags) {
  if (TObjectManager* manager = Manager()) manager->KeyChar(key, repeatCount, flags);
}

void TObjectWindow::EvKeyUp(UINT key, UINT repeatCount, UINT flags) {
  if (TObjectManager* manager = Manager()) manager->KeyUp(key, repeatCount, flags);
}

LRESULT TObjectWindow::EvKillFocus(WPARAM gaining, LPARAM) {
  if (TObjectManager* manager = Manager()) manager->BroadcastLostFocus(reinterpret_cast<HWND>(gaining));
  return 0;
}

LRESULT TObjectWindow::EvSetCursor(WPARAM window, LPARAM hitTest) {
  if (!DesignMode && CurrentBook && PageCursor && reinterpret_cast<HWND>(window) == GetHandle() &&
      LOWORD(hitTest) == HTCLIENT) {
    ::SetCursor(PageCursor);
    return TRUE;
  }
  return DefaultProcessing();
}

LRESULT TObjectWindow::EvCtlColor(WPARAM dc, LPARAM control) {
  if (TObjectManager* manager = Manager())
    if (TObjectElement* object = manager->FindObjectByWindow(reinterpret_cast<HWND>(control), false))
      if (auto* context = reinterpret_cast<TDC*>(dc))
        return reinterpret_cast<LRESULT>(object->CtlColor(*context));
  return DefaultProcessing();
}

void TObjectWindow::EvMenuCommand(UINT id) {
  if (TObjectManager* manager = Manager()) manager->RunMenuCommand(static_cast<std::int32_t>(id));
}

// --- the transition library's notifications -----------------------------------

void TObjectWindow::PostObjectMessage(int kind, LPARAM objectId) {
  if (!CurrentBook || !CurrentBook->TimeManager) return;
  TSysTimeManagerMsg msg;
  msg.Receiver = CurrentBook;
  msg.Kind = kind;
  msg.ObjectId = static_cast<std::int32_t>(objectId);
  msg.Delay = 0;
  msg.TimeOut = kDefaultTimeOut;
  CurrentBook->TimeManager->PostMsg(msg);
}

LRESULT TObjectWindow::EvObjectTransitionIn(WPARAM, LPARAM objectId) {
  PostObjectMessage(kTimerAppeared, objectId);
  return 0;
}

LRESULT TObjectWindow::EvObjectTransitionOut(WPARAM, LPARAM objectId) {
  PostObjectMessage(kTimerDisappeared, objectId);
  return 0;
}
