// The application's pump with the presentation's additions: a quit key ends
// the presentation from whatever window of it has the focus, and the hot
// keys of the run-time menus run their commands.
#include "book/application.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "platform/window/user.h"

bool PumpPresentationMessages(TApplication& app) {
  bool found = false;
  MSG m;
  while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    found = true;
    TObjectManager* manager = !DesignMode && CurrentBook ? CurrentBook->ObjectManager() : nullptr;
    if (manager) {
      if (m.message == WM_KEYDOWN && manager->IsQuitKey(static_cast<UINT>(m.wParam)) &&
          (manager->FindObjectByWindow(m.hwnd, true) || CurrentBook->IsMainWindow(m.hwnd))) {
        // Never reaches the window: the presentation ends.
        manager->KeyDown(static_cast<UINT>(m.wParam), 0, 0);
        continue;
      }
      if (m.message == WM_HOTKEY) manager->RunMenuCommand(static_cast<std::int32_t>(m.wParam));
      if (!manager->RouteEmbeddedMouse(m)) continue;
    }
    if (m.message == WM_QUIT) {
      app.BreakMessageLoop = true;
      app.MessageLoopResult = static_cast<int>(m.wParam);
      ::PostQuitMessage(app.MessageLoopResult);
      return true;
    }
    if (app.ProcessMsg(m)) return true;
  }
  return found;
}

bool TMyApp::PumpWaitingMessages() { return PumpPresentationMessages(*this); }
