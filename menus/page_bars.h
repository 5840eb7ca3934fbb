#pragma once
// The menus subsystem in the program: the page loader's builder of the
// frame's menu bar (with its hot keys), tool palettes and status line, and
// the frame's menu-select handling, which shows an entry's status text.

#include "book/application.h"
#include "book/context_menus.h"
#include "book/page_load_services.h"

class TFrameWindow;

class TMenuPageBars : public TPageBarsBuilder, public TFrameMenuHandler {
 public:
  void BuildMenuBar(TObjectManager& manager) override;
  void BuildControlBars(TObjectManager& manager, bool anyActive) override;
  bool HandleMenuMessage(TZAVDecoratedFrame& frame, UINT msg, WPARAM wParam, LPARAM lParam,
                         LRESULT& result) override;

 private:
  HMENU bar_ = nullptr;
};

// The context menus of page objects and of the page, as owner-drawn
// popups; the chosen entry comes back to the owner as WM_COMMAND.
class TMenuContextMenus : public TContextMenuPresenter {
 public:
  void Show(TZAVMenuDataManager& menu, std::int32_t firstId, bool ownerDrawn, const TPoint& screen,
            HWND owner) override;
};

// The frame around the manager's page window, or none.
TFrameWindow* PageFrame(const TObjectManager& manager);

// Installs the builder, the frame's menu handler, the context menus and
// the hot keys' way to the menu command handler; called once at start-up (and by tests).
void RegisterMenuServices();
