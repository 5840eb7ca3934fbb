#pragma once
// The seam through which the object manager shows the context menus of
// page objects and of the page: the menus subsystem builds them from the
// entries and shows them; the chosen entry comes back as WM_COMMAND.

#include <cstdint>

#include "book/menu_records.h"
#include "platform/geometry.h"
#include "platform/window/messages.h"

class TContextMenuPresenter {
 public:
  virtual ~TContextMenuPresenter() = default;
  // Numbers the entries from firstId upwards (context numbering) and shows
  // the menu at the screen point with the owner window; ownerDrawn for the
  // page menu's owner-drawn style.
  virtual void Show(TZAVMenuDataManager& menu, std::int32_t firstId, bool ownerDrawn, const TPoint& screen,
                    HWND owner) = 0;
};

// None until the menus subsystem installs one; returns the previous one.
TContextMenuPresenter* ContextMenuPresenter();
TContextMenuPresenter* SetContextMenuPresenter(TContextMenuPresenter* presenter);
