#include "menus/page_bars.h"

#include "book/object_manager.h"
#include "book/open_book.h"
#include "menus/control_bars.h"
#include "menus/hot_keys.h"
#include "menus/run_time_menus.h"
#include "platform/window/frame_window.h"
#include "platform/fxkit/fxkit.h"
#include "platform/window/menus.h"

TFrameWindow* PageFrame(const TObjectManager& manager) {
  TWindow* page = manager.PageWindow;
  return page ? dynamic_cast<TFrameWindow*>(page->GetParent()) : nullptr;
}

void TMenuPageBars::BuildMenuBar(TObjectManager& manager) {
  TFrameWindow* frame = PageFrame(manager);
  HWND window = frame ? frame->GetHandle() : nullptr;
  if (window) {
    // The previous page's bar goes, with its submenus.
    if (HMENU shown = ::GetMenu(window)) {
      ::SetMenu(window, nullptr);
      if (shown == bar_) ::DestroyMenu(shown);
    }
  }
  bar_ = nullptr;
  UnregisterMenuHotKeys();
  if (!manager.PageMenu.Active) return;
  // Owner-drawn bars are shown as plain ones: the Qt menus draw themselves
  // in either form, and the numbers and hot keys are the same.
  HMENU bar = ::CreateMenu();
  BuildMenuWithHotKeys(bar, manager.NextCommandId, manager.PageMenu, false);
  if (window && ::SetMenu(window, bar)) {
    bar_ = bar;
    ::DrawMenuBar(window);
  } else {
    ::DestroyMenu(bar);
  }
}

void TMenuPageBars::BuildControlBars(TObjectManager& manager, bool anyActive) {
  BuildPageControlBars(manager, PageFrame(manager), anyActive);
}

bool TMenuPageBars::HandleMenuMessage(TZAVDecoratedFrame&, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg != WM_MENUSELECT) return false;
  TOpenBook* book = OpenBook();
  TObjectManager* manager = book ? book->ObjectManager() : nullptr;
  if (manager && !DesignMode) {
    const UINT item = LOWORD(wParam);
    std::string text;
    if (item == 0) SetStatusLineText("");
    else if (manager->GetCommandText(static_cast<std::int32_t>(item), text)) SetStatusLineText(text);
  }
  (void)lParam;
  (void)result;
  // The frame's own handling follows.
  return false;
}

void TMenuContextMenus::Show(TZAVMenuDataManager& menu, std::int32_t firstId, bool, const TPoint& screen,
                             HWND owner) {
  // Both styles are the same Qt menu; the numbers are the popup numbers.
  constexpr UINT kTrackRightButton = 0x2;
  const int popup = GetNewMenu();
  CreateNewMenuPopup(popup);
  std::int32_t counter = firstId;
  BuildOwnerDrawnMenu(popup, counter, menu, true);
  TZAVMenuEntries* entries = &menu.Entries;
  // Without a choice no command will look the entries up.
  if (!NewMenuTrackPopupMenu(popup, kTrackRightButton, screen.x, screen.y, owner, nullptr) &&
      PopupMenuEntries == entries)
    PopupMenuEntries = nullptr;
  DeleteOwnerDrawnSubmenus(menu);
  DeleteNewMenu(popup);
}

namespace {

void RunHotKey(int id) {
  if (TOpenBook* book = OpenBook())
    if (TObjectManager* manager = book->ObjectManager()) manager->RunMenuCommand(id);
}

}  // namespace

void RegisterMenuServices() {
  static TMenuPageBars bars;
  SetPageBarsBuilder(&bars);
  SetFrameMenuHandler(&bars);
  static TMenuContextMenus contextMenus;
  SetContextMenuPresenter(&contextMenus);
  SetHotKeySink(&RunHotKey);
}
