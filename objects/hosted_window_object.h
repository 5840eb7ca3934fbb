#pragma once
// A page object whose own window hosts a plug-in's window. Its mouse and
// key input goes on to the object manager at the page point, so the
// page's actions and the design mode see it too.

#include "book/object_element.h"
#include "platform/window/window.h"

class TObjectManager;

class THostedWindowObject : public TObjectElement, public TWindow {
 public:
  THostedWindowObject(TWindow* parent, const TObjectInfo& info, TData* data, DWORD style);

  HWND GetHandle() override { return TWindow::GetHandle(); }

  // The window, placed on the object's rectangle less the page's scroll.
  void PlaceOnPage();

  DECLARE_RESPONSE_TABLE(THostedWindowObject);
  LRESULT EvLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT EvLButtonUp(WPARAM wParam, LPARAM lParam);
  LRESULT EvLButtonDblClk(WPARAM wParam, LPARAM lParam);
  LRESULT EvMouseMove(WPARAM wParam, LPARAM lParam);
  LRESULT EvSysKeyDown(WPARAM wParam, LPARAM lParam);
  LRESULT EvKeyDown(WPARAM wParam, LPARAM lParam);
  LRESULT EvKeyUp(WPARAM wParam, LPARAM lParam);

 protected:
  // The open book's object manager; none without a book.
  static TObjectManager* Manager();
  // The object the manager is told a mouse message came from (this object
  // unless a kind says otherwise).
  virtual TObjectElement* MouseOrigin(UINT msg);

 private:
  using KeyCall = void (TObjectManager::*)(UINT, UINT, UINT);
  void ForwardMouse(UINT msg, WPARAM keys, LPARAM lParam);
  void ForwardKey(WPARAM wParam, LPARAM lParam, KeyCall call);
};

// The object with its window made; null (and nothing left) when the window
// cannot be made.
template <class T>
T* CreateHostedWindowObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  auto* object = new T(parent, info, data);
  if (!object->Create()) {
    delete object;
    return nullptr;
  }
  return object;
}
