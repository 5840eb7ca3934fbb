// Window menus: items by position and by command, the menu bar above a top
// window's client area, and a chosen item's WM_COMMAND.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/frame_window.h"
#include "platform/window/menus.h"
#include "tests/platform/recording_window.h"

namespace {

std::string Text(HMENU menu, UINT item, UINT flags) {
  char buffer[64] = {};
  GetMenuString(menu, item, buffer, sizeof buffer, flags);
  return buffer;
}

TEST(Menus, ItemsGoInByPositionOrBeforeACommandInAnySubmenu) {
  const HMENU bar = CreateMenu();
  const HMENU file = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(file, MF_STRING, 101, "\xD6" "&ffnen..."));
  ASSERT_TRUE(AppendMenu(file, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenu(file, MF_STRING, 109, "&Beenden"));
  ASSERT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Datei"));
  ASSERT_TRUE(AppendMenu(bar, MF_STRING | MF_GRAYED, 200, "&Hilfe"));
  // Before a command: found in the submenu, inserted there.
  ASSERT_TRUE(InsertMenu(bar, 109, MF_BYCOMMAND | MF_STRING, 150, "&1 c:\\buch.zrt"));
  EXPECT_FALSE(InsertMenu(bar, 999, MF_BYCOMMAND | MF_STRING, 151, "x"));
  ASSERT_TRUE(InsertMenu(bar, 1, MF_BYPOSITION | MF_STRING, 300, "&Ansicht"));
  ASSERT_TRUE(InsertMenu(bar, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 301, "Ende"));
  EXPECT_EQ(GetMenuItemCount(bar), 4);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuItemID(bar, 1), 300u);
  EXPECT_EQ(GetMenuItemID(bar, 3), 301u);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 2), 150u);
  EXPECT_EQ(Text(bar, 150, MF_BYCOMMAND), "&1 c:\\buch.zrt");
  EXPECT_EQ(Text(bar, 0, MF_BYPOSITION), "&Datei");
  EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP);
  ASSERT_TRUE(DeleteMenu(bar, 150, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(file), 3);
  ASSERT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));  // went with its menu bar
  EXPECT_FALSE(AppendMenu(bar, MF_STRING, 1, "x"));
}

class CommandFrame : public TFrameWindow {
 public:
  using TFrameWindow::TFrameWindow;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(w));
    return TFrameWindow::WindowProc(msg, w, l);
  }
  std::vector<UINT> commands;
};

TEST(Menus, TheMenuBarTakesItsRoomAndItsItemsSendCommands) {
  auto* client = new windowtest::RecordingWindow;  // the frame's to delete
  CommandFrame frame(nullptr, "Rahmen", client);
  frame.Attr.W = 400;
  frame.Attr.H = 300;
  ASSERT_TRUE(frame.Create());
  const int before = frame.GetClientRect().Height();
  EXPECT_EQ(GetMenu(frame.GetHandle()), nullptr);

  const HMENU bar = CreateMenu();
  const HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 101, "\xD6" "ffnen");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Datei");
  ASSERT_TRUE(SetMenu(frame.GetHandle(), bar));
  EXPECT_EQ(GetMenu(frame.GetHandle()), bar);
  auto* menuBar = frame.Widget()->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  const int height = menuBar->sizeHint().height();
  EXPECT_GT(height, 0);
  EXPECT_EQ(frame.GetClientRect().Height(), before - height);
  EXPECT_EQ(client->Widget()->geometry().height(), before - height);  // the client follows

  // A changed menu shows once it is drawn again.
  AppendMenu(file, MF_STRING, 102, "Speichern");
  ASSERT_TRUE(DrawMenuBar(frame.GetHandle()));
  ASSERT_EQ(menuBar->actions().size(), 1);
  QMenu* shown = menuBar->actions()[0]->menu();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->title(), "&Datei");
  ASSERT_EQ(shown->actions().size(), 2);
  EXPECT_EQ(shown->actions()[0]->text(), QString::fromUtf8("Öffnen"));
  shown->actions()[1]->trigger();
  ASSERT_TRUE(windowtest::WaitFor([&] { return !frame.commands.empty(); }));
  EXPECT_EQ(frame.commands, std::vector<UINT>{102});
  ASSERT_TRUE(SetMenu(frame.GetHandle(), nullptr));
  EXPECT_EQ(frame.GetClientRect().Height(), before);
  EXPECT_TRUE(IsMenu(bar));  // taken off, not destroyed

  // The window's menu goes with the window.
  ASSERT_TRUE(SetMenu(frame.GetHandle(), bar));
  frame.Destroy();
  EXPECT_FALSE(IsMenu(bar));
}

}  // namespace
