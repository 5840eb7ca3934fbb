/*
 * Passes the mouse and key messages of an object's own window on to the book's object manager.
 * Each handler goes through ForwardMouse or ForwardKey, which run the window's default processing
 * first and then look the manager up; with no open book the message ends there. Handlers return 0
 * whether or not a manager was found.
 */
#include "objects/hosted_window_object.h"

#include "book/object_manager.h"
#include "book/open_book.h"
#include "platform/window/user.h"

DEFINE_RESPONSE_TABLE(THostedWindowObject, TWindow,
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
  EV_MESSAGE(WM_SYSKEYDOWN, EvSysKeyDown),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(WM_KEYUP, EvKeyUp));

THostedWindowObject::THostedWindowObject(TWindow* parent, const TObjectInfo& info, TData* data, DWORD style)
    : TObjectElement(parent, info, data), TWindow(parent) {
  Attr.Style = style;
  Attr.Id = info.Id;
}

// The object's rectangle is in page coordinates and the window's is not: left 300 with the page
// scrolled by 120 puts the window at 180. The flags keep stacking order and activation as they are
// and suppress redrawing, so a caller that needs a repaint must ask for it.
void THostedWindowObject::PlaceOnPage() {
  TPoint scroll;
  GetScrollOrigin(scroll);
  SetWindowPos(nullptr, Rect().OffsetBy(-scroll.x, -scroll.y),
               SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

TObjectManager* THostedWindowObject::Manager() {
  TOpenBook* book = OpenBook();
  return book ? book->ObjectManager() : nullptr;
}

TObjectElement* THostedWindowObject::MouseOrigin(UINT) { return this; }

void THostedWindowObject::ForwardMouse(UINT msg, WPARAM keys, LPARAM lParam) {
  DefaultProcessing();
  TObjectManager* manager = Manager();
  if (!manager) return;
  TPoint p = PointFromLParam(lParam);
  // The message carries a point relative to this window, while the manager expects one on the
  // page.
  ToPageCoords(p);
  const UINT k = static_cast<UINT>(keys);
  TObjectElement* origin = MouseOrigin(msg);
  switch (msg) {
    case WM_LBUTTONDOWN: manager->LButtonDown(k, p, origin); break;
    case WM_LBUTTONUP: manager->LButtonUp(k, p, origin); break;
    case WM_LBUTTONDBLCLK: manager->LButtonDblClk(k, p, origin); break;
    // Takes WM_MOUSEMOVE; another message routed here without its own case would also arrive as a
    // move.
    default: manager->MouseMove(k, p, origin); break;
  }
}

void THostedWindowObject::ForwardKey(WPARAM wParam, LPARAM lParam, KeyCall call) {
  DefaultProcessing();
  // For key messages the low word of lParam is the repeat count and the high word holds the scan
  // code and key flags.
  if (TObjectManager* manager = Manager()) (manager->*call)(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
}

LRESULT THostedWindowObject::EvLButtonDown(WPARAM wParam, LPARAM lParam) {
  ForwardMouse(WM_LBUTTONDOWN, wParam, lParam);
  return 0;
}

LRESULT THostedWindowObject::EvLButtonUp(WPARAM wParam, LPARAM lParam) {
  ForwardMouse(WM_LBUTTONUP, wParam, lParam);
  return 0;
}

LRESULT THostedWindowObject::EvLButtonDblClk(WPARAM wParam, LPARAM lParam) {
  ForwardMouse(WM_LBUTTONDBLCLK, wParam, lParam);
  return 0;
}

LRESULT THostedWindowObject::EvMouseMove(WPARAM wParam, LPARAM lParam) {
  ForwardMouse(WM_MOUSEMOVE, wParam, lParam);
  return 0;
}

LRESULT THostedWindowObject::EvSysKeyDown(WPARAM wParam, LPARAM lParam) {
  ForwardKey(wParam, lParam, &TObjectManager::SysKeyDown);
  return 0;
}

LRESULT THostedWindowObject::EvKeyDown(WPARAM wParam, LPARAM lParam) {
  ForwardKey(wParam, lParam, &TObjectManager::KeyDown);
  return 0;
}

LRESULT THostedWindowObject::EvKeyUp(WPARAM wParam, LPARAM lParam) {
  ForwardKey(wParam, lParam, &TObjectManager::KeyUp);
  return 0;
}
