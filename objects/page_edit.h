#pragma once
// An edit control that is a page object. Its mouse messages and key
// releases are the edit's own (not in design mode) and then the page's:
// they go on to the object manager at the page point, so the page's
// actions and the design mode see them too.

#include "book/object_element.h"
#include "platform/window/controls.h"

class TObjectManager;

class TPageEdit : public TObjectElement, public TEdit {
 public:
  TPageEdit(TWindow* parent, const TObjectInfo& info, TData* data, UINT textLimit = 0, bool multiLine = false);

  // The edit, placed on the object's rectangle less the page's scroll.
  void SetupWindow() override;

  DECLARE_RESPONSE_TABLE(TPageEdit);

 protected:
  // The open book's object manager; none without a book.
  static TObjectManager* Manager();

  void EvLButtonDown(UINT keys, const TPoint& point);
  void EvLButtonDblClk(UINT keys, const TPoint& point);
  void EvRButtonDown(UINT keys, const TPoint& point);
  void EvLButtonUp(UINT keys, const TPoint& point);
  void EvMouseMove(UINT keys, const TPoint& point);
  void EvKeyUp(UINT key, UINT repeatCount, UINT flags);

 private:
  using MouseCall = void (TObjectManager::*)(UINT, const TPoint&, TObjectElement*);
  void MouseToManager(UINT keys, const TPoint& point, MouseCall call);
};
