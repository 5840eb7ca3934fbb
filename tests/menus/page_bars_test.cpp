// A presented book's menu bar, hot keys, tool palette and status line on
// its frame, through the page loader and the menus subsystem's builder.
#include "menus/page_bars.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "actions/action_services.h"
#include "book/object_element.h"
#include "book/object_window.h"
#include "menus/control_bars.h"
#include "menus/hot_keys.h"
#include "menus/run_time_menus.h"
#include "platform/fxkit/fxkit.h"
#include "platform/window/menus.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;
using presenttest::TBookPlan;

constexpr std::int32_t kJumpEntryId = 40;

// The real posting, with the runs recorded instead of interpreted.
class TRecordingActions : public TBookActionServices {
 public:
  TRecordingActions() : previous_(SetActionServices(this)) {}
  ~TRecordingActions() override { SetActionServices(previous_); }
  void RunAction(TBookStruct&, TActionStruct&, std::int32_t key) override {
    if (PendingActionQueue) PendingActionQueue->Remove(key);
  }

 private:
  TActionServices* previous_;
};

std::unique_ptr<TActionStruct> Jump(std::int32_t pageId) {
  auto a = std::make_unique<TActionStruct>();
  a->Kind = 11;
  a->Param = pageId;
  a->Flags |= TActionStruct::kEnabled;
  return a;
}

std::unique_ptr<TZAVMenuData> Entry(const char* position, const char* title, std::int32_t jumpTo = 0) {
  auto e = std::make_unique<TZAVMenuData>();
  e->TreePosition = position;
  e->Title = title;
  e->Flags &= ~TZAVMenuData::kFiresObjectEvent;
  if (jumpTo) e->Actions.Add(Jump(jumpTo));
  return e;
}

std::unique_ptr<TToolPalButtonInfo> Button(const char* status, std::uint32_t flags, std::int32_t id) {
  auto b = std::make_unique<TToolPalButtonInfo>();
  b->StatusText = status;
  b->Flags = flags;
  b->Id = id;
  b->Gap = 0;
  return b;
}

// Page 1: a menu bar "Seiten" with "Weiter" (Ctrl+W, jump to page 2) and
// "Zur\xFC" "ck"; a top palette with a button bound to "Weiter" and one with
// its own jump; a status line. Page 2: another menu bar and no bars.
class PageBarsTest : public PresentedBook {
 protected:
  static void SetUpTestSuite() { RegisterMenuServices(); }
  void TearDown() override {
    PresentedBook::TearDown();
    UnregisterMenuHotKeys();
  }
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 2;
    plan.fillPage = [](int index, TBookWriter& w) {
      TObjectManager& m = w.Objects();
      m.PageMenu.Active = 1;
      if (index == 1) {
        m.PageMenu.Entries.push_back(Entry("0;0;-1;-1;", "Anfang"));
        m.PageMenu.Entries.push_back(Entry("1;1;0;0;", "Zum Anfang", 1));
        return;
      }
      m.PageMenu.Entries.push_back(Entry("0;0;-1;-1;", "Seiten"));
      auto next = Entry("1;1;0;0;", "Weiter\\tStrg+W", 2);
      next->HotCtrl = 1;
      next->HotChar = 'W';
      next->EntryId = kJumpEntryId;
      m.PageMenu.Entries.push_back(std::move(next));
      m.PageMenu.Entries.push_back(Entry("2;1;0;0;", "Zur\xFC" "ck", 1));
      m.Palettes[0].Active = 1;
      m.Palettes[0].Buttons.push_back(Button("", TToolPalButtonInfo::kMenuBarEntry, kJumpEntryId));
      auto own = Button("Springt zu Seite 2", 0, -1);
      own->Actions.Add(Jump(2));
      m.Palettes[0].Buttons.push_back(std::move(own));
      auto drop = Button("", 0, -1);
      drop->Kind = TToolPalButtonInfo::kMenuButton;
      drop->Menu.Entries.push_back(Entry("0;0;-1;-1;", "Sieben", 7));
      m.Palettes[0].Buttons.push_back(std::move(drop));
      m.Palettes[TObjectManager::kStatusLine].Active = 1;
    };
    return plan;
  }
  const std::vector<std::unique_ptr<TActionKeyStruct>>& Queue() { return PendingActionQueue->Entries(); }
  HMENU Bar() { return GetMenu(frame_->GetHandle()); }
  void LoadPage(int index) {
    std::int32_t offset = -1;
    ASSERT_TRUE(book_->GetPageOffset(index, offset));
    ASSERT_TRUE(book_->ObjectManager()->LoadPage(offset));
  }
  void PressKey(int key, Qt::KeyboardModifiers mods, bool repeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, mods, QString(), repeat);
    QCoreApplication::sendEvent(page_->ClientWidget(), &press);
  }
  static LPARAM At(const TRect& r) { return MAKELPARAM(r.left + r.Width() / 2, r.top + r.Height() / 2); }

  TRecordingActions actions_;
};

TEST_F(PageBarsTest, ThePagesMenuBarIsOnTheFrameWithItsLeavesNumberedFrom100) {
  HMENU bar = Bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  HMENU pages = GetSubMenu(bar, 0);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(GetMenuItemID(pages, 0), 100u);
  EXPECT_EQ(GetMenuItemID(pages, 1), 101u);
  EXPECT_EQ(book_->ObjectManager()->NextCommandId, 102);

  // Chosen, an entry posts its jump.
  page_->SendMessage(WM_COMMAND, 101, 0);
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue()[0]->Action->Kind, 11);
  EXPECT_EQ(Queue()[0]->Action->Param, 1);
}

TEST_F(PageBarsTest, AHotKeyRunsItsEntryOncePerPress) {
  PressKey(Qt::Key_W, Qt::NoModifier);
  EXPECT_TRUE(Queue().empty());
  PressKey(Qt::Key_W, Qt::ControlModifier);
  PressKey(Qt::Key_W, Qt::ControlModifier, true);
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue()[0]->Action->Param, 2);
}

TEST_F(PageBarsTest, APaletteButtonRunsItsActionAndShowsItsStatusText) {
  TPaletteBar* palette = ControlBars().Palettes[0];
  TStatusLineBar* status = ControlBars().StatusLine;
  ASSERT_NE(palette, nullptr);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(IsWindowVisible(palette->GetHandle()));
  ASSERT_EQ(palette->Gadgets().size(), 3u);
  // The bound button carries its entry's number; the other one a counter id.
  EXPECT_EQ(palette->Gadgets()[0]->Id, 100);
  EXPECT_GT(palette->Gadgets()[1]->Id, 0x70000000);

  const TRect own = palette->Gadgets()[1]->Bounds;
  palette->SendMessage(WM_MOUSEMOVE, 0, At(own));
  EXPECT_EQ(status->Text(), "Springt zu Seite 2");
  palette->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(own));
  palette->SendMessage(WM_LBUTTONUP, 0, At(own));
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue()[0]->Action->Param, 2);
  // Leaving the button takes its text away.
  palette->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(own.right + 50, own.top));
  EXPECT_EQ(status->Text(), "");

  // The bound button runs the menu entry through the page window.
  const TRect bound = palette->Gadgets()[0]->Bounds;
  palette->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(bound));
  palette->SendMessage(WM_LBUTTONUP, 0, At(bound));
  EXPECT_EQ(Queue().size(), 1u);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  ASSERT_EQ(Queue().size(), 2u);
  EXPECT_EQ(Queue()[1]->Action->Param, 2);
}

TEST_F(PageBarsTest, ADropDownButtonRunsTheChosenEntryOfItsOwnMenu) {
  TPaletteBar* palette = ControlBars().Palettes[0];
  ASSERT_NE(palette, nullptr);
  platform::FxKitAnswers menus;
  // Popups number from the counter on, after the bar's 100 and 101.
  menus.AnswerMenu(102);
  const TRect drop = palette->Gadgets()[2]->Bounds;
  palette->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(drop));
  ASSERT_EQ(menus.Tracked.size(), 1u);
  EXPECT_EQ(menus.Tracked[0].owner, palette->GetHandle());
  EXPECT_FALSE(palette->Gadgets()[2]->Pressed);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue()[0]->Action->Param, 7);
  EXPECT_EQ(PopupMenuEntries, nullptr);
}

TEST_F(PageBarsTest, ThePressEndsWithoutARunWhenReleasedOutside) {
  TPaletteBar* palette = ControlBars().Palettes[0];
  ASSERT_NE(palette, nullptr);
  const TRect own = palette->Gadgets()[1]->Bounds;
  palette->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(own));
  palette->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(own.right + 50, own.top));
  EXPECT_FALSE(palette->Gadgets()[1]->Pressed);
  palette->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(own.right + 50, own.top));
  EXPECT_TRUE(Queue().empty());
}

TEST_F(PageBarsTest, TheBarsChangeWithThePage) {
  TPaletteBar* palette = ControlBars().Palettes[0];
  ASSERT_NE(palette, nullptr);
  QCoreApplication::processEvents();
  TRect before, bar0;
  GetWindowRect(page_->GetHandle(), &before);
  GetWindowRect(palette->GetHandle(), &bar0);
  // The palette lies above the page, the status line below it.
  EXPECT_EQ(before.top, bar0.bottom);

  LoadPage(1);
  HMENU bar = Bar();
  ASSERT_NE(bar, nullptr);
  char text[32] = {};
  GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Anfang");
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 100u);
  EXPECT_FALSE(IsWindowVisible(palette->GetHandle()));
  EXPECT_FALSE(IsWindowVisible(ControlBars().StatusLine->GetHandle()));
  // The page window takes back the room of the bars.
  QCoreApplication::processEvents();
  TRect after;
  GetWindowRect(page_->GetHandle(), &after);
  EXPECT_GT(after.Height(), before.Height());
  // Page 2 has no hot keys.
  PressKey(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(Queue().empty());
  EXPECT_TRUE(RegisteredMenuHotKeys().empty());

  LoadPage(0);
  EXPECT_TRUE(IsWindowVisible(palette->GetHandle()));
  EXPECT_EQ(palette->Gadgets().size(), 3u);
  EXPECT_EQ(RegisteredMenuHotKeys(), (std::vector<int>{100}));
}

TEST_F(PageBarsTest, MenuSelectShowsTheEntrysStatusText) {
  book_->ObjectManager()->PageMenu.Entries[1]->StatusText = "Eine Seite weiter";
  TMenuPageBars handler;
  TZAVDecoratedFrame frame(nullptr, "Rahmen", nullptr);
  LRESULT result = 0;
  auto select = [&](UINT item) { handler.HandleMenuMessage(frame, WM_MENUSELECT, MAKEWPARAM(item, 0), 0, result); };
  select(100);
  EXPECT_EQ(ControlBars().StatusLine->Text(), "Eine Seite weiter");
  select(150);  // no entry: the text stays
  EXPECT_EQ(ControlBars().StatusLine->Text(), "Eine Seite weiter");
  select(0);
  EXPECT_EQ(ControlBars().StatusLine->Text(), "");
}

// An object on the page with a context menu of its own.
class TMenuObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
};

TEST_F(PageBarsTest, ARightClickOpensTheContextMenuUnderTheMouseAndRunsTheChosenEntry) {
  TObjectManager* manager = book_->ObjectManager();
  TObjectInfo info;
  info.Set(1, 30, -1, "Bild");
  info.Placement.Rect = TRect(20, 20, 120, 80);
  info.Property.Flags2 |= TProperty::kOwnContextMenu;
  info.Property.Menu.Active = 1;
  info.Property.Menu.Entries.push_back(Entry("0;0;-1;-1;", "Neun", 9));
  auto* object = new TMenuObject(page_, info, nullptr);
  manager->InsertObject(object, false);
  object->SetVisible(true);
  manager->PageContextMenu.Active = 1;
  manager->PageContextMenu.Entries.push_back(Entry("0;0;-1;-1;", "Acht", 8));

  struct Case {
    TPoint at;
    std::int32_t jumpsTo;
  };
  for (const Case& c : {Case{TPoint(50, 40), 9}, Case{TPoint(300, 200), 8}}) {
    platform::FxKitAnswers menus;
    menus.AnswerMenu(static_cast<UINT>(manager->NextCommandId));
    page_->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.at.x, c.at.y));
    ASSERT_EQ(menus.Tracked.size(), 1u) << c.jumpsTo;
    EXPECT_EQ(menus.Tracked[0].owner, page_->GetHandle());
    TPoint screen = c.at;
    ::ClientToScreen(page_->GetHandle(), &screen);
    EXPECT_EQ(menus.Tracked[0].at, screen);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    ASSERT_EQ(Queue().size(), 1u) << c.jumpsTo;
    EXPECT_EQ(Queue()[0]->Action->Param, c.jumpsTo);
    PendingActionQueue->Flush();
  }

  // Closed without a choice: nothing runs and no command finds the entries.
  platform::FxKitAnswers none;
  page_->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 40));
  EXPECT_EQ(none.Tracked.size(), 1u);
  EXPECT_EQ(PopupMenuEntries, nullptr);
  EXPECT_TRUE(Queue().empty());
}

}  // namespace
