/*
 * Gives each mouse message and key release of an edit control two receivers in a fixed order: the
 * control's default processing, then the open book's object manager. The mouse handlers differ
 * only in the manager method they hand to MouseToManager, which turns the point into page
 * coordinates. In design mode the first receiver is left out, so a click moves no caret.
 */
#include "objects/page_edit.h"

#include "book/object_manager.h"
#include "book/open_book.h"
#include "platform/window/user.h"

DEFINE_RESPONSE_TABLE(TPageEdit, TEdit,
  EV_MOUSE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MOUSE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MOUSE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MOUSE(WM_LBUTTONUP, EvLButtonUp),
  EV_MOUSE(WM_MOUSEMOVE, EvMouseMove),
  EV_KEY(WM_KEYUP, EvKeyUp))

TPageEdit::TPageEdit(TWindow* parent, const TObjectInfo& info, TData* data, UINT textLimit, bool multiLine)
    : TObjectElement(parent, info, data),
      TEdit(parent, info.Id, "", info.Placement.Rect.left, info.Placement.Rect.top, info.Placement.Rect.Width(),
            info.Placement.Rect.Height(), textLimit, multiLine) {}

void TPageEdit::SetupWindow() {
  TEdit::SetupWindow();
  TPoint scroll;
  GetScrollOrigin(scroll);
  // The object's rectangle is in page coordinates, while a child window is placed in its parent's
  // client area: an object at left 300 on a page scrolled by 120 goes to 180.
  const TRect r = Rect().OffsetBy(-scroll.x, -scroll.y);
  SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOREDRAW);
}

TObjectManager* TPageEdit::Manager() {
  TOpenBook* book = OpenBook();
  return book ? book->ObjectManager() : nullptr;
}

void TPageEdit::MouseToManager(UINT keys, const TPoint& point, MouseCall call) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* manager = Manager()) {
    // The conversion works in place, so it needs a copy of the caller's constant point.
    TPoint page = point;
    ToPageCoords(page);
    (manager->*call)(keys, page, this);
  }
}

void TPageEdit::EvLButtonDown(UINT keys, const TPoint& point) { MouseToManager(keys, point, &TObjectManager::LButtonDown); }
void TPageEdit::EvLButtonDblClk(UINT keys, const TPoint& point) {
  MouseToManager(keys, point, &TObjectManager::LButtonDblClk);
}
void TPageEdit::EvRButtonDown(UINT keys, const TPoint& point) { MouseToManager(keys, point, &TObjectManager::RButtonDown); }
void TPageEdit::EvLButtonUp(UINT keys, const TPoint& point) { MouseToManager(keys, point, &TObjectManager::LButtonUp); }
void TPageEdit::EvMouseMove(UINT keys, const TPoint& point) { MouseToManager(keys, point, &TObjectManager::MouseMove); }

void TPageEdit::EvKeyUp(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) DefaultProcessing();
  // Unlike the mouse calls, KeyUp is not told which object the key came from.
  if (TObjectManager* m = Manager()) m->KeyUp(key, repeatCount, flags);
}
