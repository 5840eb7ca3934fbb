#include "book/object_window.h"

#include <algorithm>

#include "book/application.h"
#include "book/book_struct.h"
#include "book/program_title.h"
#include "book/startup.h"
#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "platform/window/user.h"

namespace {
constexpr int kCannotOpenString = 1011;
}

TObjectWindow::TObjectWindow(TWindow* parent, const char* bookPath) : TWindow(parent, nullptr) {
  Attr.Style |= kStyle;
  if (bookPath) BookPath = std::string(bookPath).substr(0, MAX_PATH - 1);
  // The window sets the cursor itself.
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
  EV_MESSAGE(WM_SYSTEMTIMER_TICK, EvObjectTransitionIn),
  EV_MESSAGE(WM_TRANSITION_OUT_DONE, EvObjectTransitionOut),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd))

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
}

void TObjectWindow::CleanupWindow() {
  if (GetCapture() == GetHandle()) ::ReleaseCapture();
  TWindow::CleanupWindow();
  if (auto* frame = dynamic_cast<TZAVDecoratedFrame*>(GetParent())) frame->ClientClosed();
}

void TObjectWindow::Paint(TDC&, bool, TRect&) {}

LRESULT TObjectWindow::EvEraseBkgnd(WPARAM, LPARAM) { return 1; }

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

bool TObjectWindow::GetScrollPixels(TPoint& origin) const {
  origin = TPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
  return true;
}

void TObjectWindow::UpdateScrollBars() {
  if (!CurrentBook || !GetHandle()) return;
  const TBookStructOptions& o = CurrentBook->GetEffectiveOptions();
  const TRect client = GetClientRect();
  const bool wantH = (o.Flags1 & kOptHScroll) != 0;
  const bool wantV = (o.Flags1 & kOptVScroll) != 0;
  const int overH = wantH ? std::max(0, o.WindowPlacement.Rect.Width() - client.Width()) : 0;
  const int overV = wantV ? std::max(0, o.WindowPlacement.Rect.Height() - client.Height()) : 0;
  if (wantH != (HorizontalBarShown != 0)) {
    HorizontalBarShown = wantH;
    ShowScrollBar(SB_HORZ, wantH);
  }
  if (wantV != (VerticalBarShown != 0)) {
    VerticalBarShown = wantV;
    ShowScrollBar(SB_VERT, wantV);
  }
  if (!wantH && !wantV) return;
  SetScrollPage(SB_HORZ, client.Width());
  SetScrollPage(SB_VERT, client.Height());
  int lo = 0, hi = 0;
  GetScrollRange(SB_HORZ, lo, hi);
  if (lo != 0 || hi != overH) SetScrollRange(SB_HORZ, 0, overH);
  GetScrollRange(SB_VERT, lo, hi);
  if (lo != 0 || hi != overV) SetScrollRange(SB_VERT, 0, overV);
}
