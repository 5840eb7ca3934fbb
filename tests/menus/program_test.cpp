// The menus subsystem in the built program and in the demo book: the
// program shows a page's menu bar, tool palette and status line around its
// page, and the demo book's menu bar jumps between its pages.
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "actions/action_services.h"
#include "menus/page_bars.h"
#include "menus/run_time_menus.h"
#include "platform/window/menus.h"
#include "tests/book/presentation_fixture.h"
#include "platform/paths.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr QRgb kPageColour = qRgb(40, 90, 210);
constexpr QRgb kBarFace = qRgb(192, 192, 192);

TEST(MenusInTheProgram, ThePagesBarsStandAroundItsPage) {
  testsupport::TempDir dir;
  presenttest::TBookPlan plan;
  plan.pages = 1;
  plan.fillPage = [](int, TBookWriter& w) {
    TObjectManager& m = w.Objects();
    m.PageBackground.Kind = TBackground::kColour;
    m.PageBackground.Colour1 = 0xD25A28;  // kPageColour as a Windows colour
    m.PageBackground.BuildBrush();
    m.PageMenu.Active = 1;
    auto entry = std::make_unique<TZAVMenuData>();
    entry->TreePosition = "0;0;-1;-1;";
    entry->Title = "Seiten";
    m.PageMenu.Entries.push_back(std::move(entry));
    m.Palettes[0].Active = 1;
    m.Palettes[0].Buttons.push_back(std::make_unique<TToolPalButtonInfo>());
    m.Palettes[TObjectManager::kStatusLine].Active = 1;
  };
  ASSERT_TRUE(presenttest::WriteBookFile(dir.Win("buch.zrt"), plan));
  const std::string shot = (dir.Path() / "bild.png").string();
  const std::string command = "ZAV_SCREENSHOT='" + shot + "' '" + ZAV_TEST_BIN_DIR + "/zavrun32' '" +
                              dir.Win("buch.zrt") + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const QImage picture(QString::fromStdString(shot));
  ASSERT_FALSE(picture.isNull());
  const int x = picture.width() - 4;
  ASSERT_EQ(picture.pixel(x, picture.height() / 2), kPageColour);
  // From the top: the menu bar, the palette in the bars' face, the page.
  int top = 0;
  while (top < picture.height() && picture.pixel(x, top) != kPageColour) ++top;
  ASSERT_GT(top, 10);
  EXPECT_EQ(picture.pixel(x, top - 2), kBarFace);
  EXPECT_NE(picture.pixel(x, 1), kBarFace);
  // The status line at the bottom.
  EXPECT_EQ(picture.pixel(x, picture.height() - 2), kBarFace);
}

// Palettes 1-4 dock into the frame's first harbor at the top, left, right
// and bottom, 5-8 into the second: palettes 2 and 6 stand side by side at
// the left of the page, palette 3 alone at the right.
TEST(MenusInTheProgram, ThePalettesDockIntoTheFramesHarbors) {
  testsupport::TempDir dir;
  presenttest::TBookPlan plan;
  plan.pages = 1;
  plan.fillPage = [](int, TBookWriter& w) {
    TObjectManager& m = w.Objects();
    m.PageBackground.Kind = TBackground::kColour;
    m.PageBackground.Colour1 = 0xD25A28;
    m.PageBackground.BuildBrush();
    for (int palette : {0, 1, 2, 3, 5}) {
      m.Palettes[static_cast<std::size_t>(palette)].Active = 1;
      m.Palettes[static_cast<std::size_t>(palette)].Buttons.push_back(std::make_unique<TToolPalButtonInfo>());
    }
    m.Palettes[TObjectManager::kStatusLine].Active = 1;
  };
  ASSERT_TRUE(presenttest::WriteBookFile(dir.Win("buch.zrt"), plan));
  const std::string shot = (dir.Path() / "bild.png").string();
  const std::string command = "ZAV_SCREENSHOT='" + shot + "' '" + ZAV_TEST_BIN_DIR + "/zavrun32' '" +
                              dir.Win("buch.zrt") + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const QImage picture(QString::fromStdString(shot));
  ASSERT_FALSE(picture.isNull());
  const int y = picture.height() / 2;
  int left = 0;
  while (left < picture.width() && picture.pixel(left, y) == kBarFace) ++left;
  int right = 0;
  while (right < picture.width() && picture.pixel(picture.width() - 1 - right, y) == kBarFace) ++right;
  ASSERT_GT(right, 4);
  EXPECT_EQ(left, 2 * right);
  EXPECT_EQ(picture.pixel(left, y), kPageColour);
  EXPECT_EQ(picture.pixel(picture.width() - 1 - right, y), kPageColour);
  // Above and below the page: the top palette, the bottom one and the status line.
  const int x = picture.width() / 2;
  int top = 0;
  while (top < picture.height() && picture.pixel(x, top) != kPageColour) ++top;
  EXPECT_EQ(picture.pixel(x, top - 2), kBarFace);
  int bottom = picture.height() - 1;
  while (bottom > 0 && picture.pixel(x, bottom) != kPageColour) --bottom;
  EXPECT_GE(picture.height() - 1 - bottom, 2 * right);
  for (int row = bottom + 1; row < picture.height(); ++row) EXPECT_NE(picture.pixel(x, row), kPageColour) << row;
}

// The real posting, with the runs taken off the queue.
class TQueuedActions : public TBookActionServices {
 public:
  TQueuedActions() : previous_(SetActionServices(this)) {}
  ~TQueuedActions() override { SetActionServices(previous_); }
  void RunAction(TBookStruct&, TActionStruct&, std::int32_t key) override {
    if (PendingActionQueue) PendingActionQueue->Remove(key);
  }

 private:
  TActionServices* previous_;
};

TEST(DemoBook, ItsMenuBarJumpsBetweenThePages) {
  RegisterMenuServices();
  TQueuedActions actions;
  platform::DialogAnswers answers;
  const std::string demo = std::string(ZAV_TEST_BIN_DIR) + "/demo/demo.zrt";
  auto* page = new TObjectWindow(nullptr, platform::ToWindowsPath(demo).c_str());
  TFrameWindow frame(nullptr, "Demo", page);
  frame.Attr.W = 800;
  frame.Attr.H = 600;
  ASSERT_TRUE(frame.Create());
  ASSERT_NE(CurrentBook, nullptr);
  CurrentBook->SystemTimer->Stop();

  HMENU bar = GetMenu(frame.GetHandle());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  char text[64] = {};
  GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Seiten");
  HMENU pages = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(pages), CurrentBook->PageCount());
  EXPECT_EQ(GetMenuItemID(pages, 0), 100u);

  // The second page's entry jumps to its id.
  std::int32_t secondId = 0;
  ASSERT_TRUE(CurrentBook->GetPageId(1, secondId));
  // Chosen in the frame's menu bar: the command reaches the page window.
  QMenuBar* menuBar = frame.Widget()->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  ASSERT_FALSE(menuBar->actions().isEmpty());
  QMenu* pageMenu = menuBar->actions().first()->menu();
  ASSERT_NE(pageMenu, nullptr);
  ASSERT_GE(pageMenu->actions().size(), 2);
  pageMenu->actions().at(1)->trigger();
  platform::ProcessPendingMessages();
  ASSERT_EQ(PendingActionQueue->Entries().size(), 1u);
  EXPECT_EQ(PendingActionQueue->Entries()[0]->Action->Kind, 11);
  EXPECT_EQ(PendingActionQueue->Entries()[0]->Action->Param, secondId);
  // Page Down and Page Up browse.
  EXPECT_EQ(RegisteredMenuHotKeys().size(), 2u);
  UnregisterMenuHotKeys();
}

}  // namespace
