// The run-time menus: numbering of the leaves, drop-downs, check marks,
// titles and hot keys of both builders.
#include "menus/run_time_menus.h"

#include <QImage>
#include <gtest/gtest.h>

#include "menus/hot_keys.h"
#include "platform/fxkit/fxkit.h"

namespace {

// Entries given as (tree position, title); group 1 and exclusive when asked.
struct TEntrySpec {
  // Four numbers, each closed by a semicolon. In these menus the first counts the entries, the
  // second is 0 at the top and 1 below it, and the third is the first number of the parent, or -1
  // at the top: "2;1;0;0;" is the third entry, a child of the first.
  const char* Position;
  const char* Title;
  bool Exclusive = false;
};

// The tests reach entries as Entries[i] in the order of the list, so the specs must be given in
// tree order.
TZAVMenuDataManager Menu(std::initializer_list<TEntrySpec> specs) {
  TZAVMenuDataManager menu;
  for (const TEntrySpec& s : specs) {
    auto e = std::make_unique<TZAVMenuData>();
    e->TreePosition = s.Position;
    e->Title = s.Title;
    if (s.Exclusive) {
      e->Flags |= TZAVMenuData::kExclusive;
      e->Group = 1;
    }
    InsertMenuEntry(menu.Entries, std::move(e));
  }
  return menu;
}

// For menus of leaves: in the Windows API an item that opens a submenu has no number and gives
// 0xFFFFFFFF.
std::vector<UINT> Ids(HMENU menu) {
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
  return ids;
}

class MenuBuild : public ::testing::Test {
 protected:
  // Registered hot keys outlive the menu they came from, so they are dropped here; otherwise the
  // exact list of registered keys in a later test would hold leftovers.
  void TearDown() override {
    UnregisterMenuHotKeys();
    for (HMENU m : made_) DestroyMenu(m);
  }
  // Takes top menus alone, because DestroyMenu also destroys the submenus hanging below a menu.
  HMENU Made(HMENU m) {
    made_.push_back(m);
    return m;
  }
  std::vector<HMENU> made_;
};

TEST_F(MenuBuild, TopLevelEntriesOfABarAreDropDownsWithoutNumbers) {
  TZAVMenuDataManager menu = Menu({{"0;0;-1;-1;", "Datei"}, {"1;0;-1;-1;", "Hilfe"}});
  HMENU bar = Made(CreateMenu());
  // An odd start value shows that a bar build ignores the number it is given: with no leaf to
  // count, the counter comes back as 100.
  std::int32_t counter = 555;
  BuildMenuWithHotKeys(bar, counter, menu, false);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(GetSubMenu(bar, i), nullptr);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, i)), 0);
    EXPECT_EQ(menu.Entries[static_cast<std::size_t>(i)]->CommandId, -1);
  }
  EXPECT_EQ(counter, 100);
}

TEST_F(MenuBuild, LeavesOfTheBarCountFrom100AndPopupsFromTheCounterAgainEachTime) {
  TZAVMenuDataManager bar = Menu({{"0;0;-1;-1;", "Seiten"},
                                  {"1;1;0;0;", "Eins"},
                                  {"2;1;0;0;", "Zwei"},
                                  {"3;1;0;0;", "Drei"}});
  HMENU menu = Made(CreateMenu());
  std::int32_t counter = 0;
  BuildMenuWithHotKeys(menu, counter, bar, false);
  // The drop-down itself takes no number, so the three leaves get 100 to 102 and the counter is
  // left at 103, the next free one.
  EXPECT_EQ(Ids(GetSubMenu(menu, 0)), (std::vector<UINT>{100, 101, 102}));
  EXPECT_EQ(bar.Entries[3]->CommandId, 102);
  EXPECT_EQ(counter, 103);

  // In a popup a top-level entry without children is a plain item.
  TZAVMenuDataManager context = Menu({{"0;0;-1;-1;", "A"}, {"1;0;-1;-1;", "B"}});
  // A popup build reads the counter but does not move it, so both rounds number their two items
  // 103 and 104.
  for (int round = 0; round < 2; ++round) {
    HMENU popup = Made(CreatePopupMenu());
    BuildMenuWithHotKeys(popup, counter, context, true);
    EXPECT_EQ(Ids(popup), (std::vector<UINT>{103, 104}));
    EXPECT_EQ(counter, 103);
  }
}

TEST_F(MenuBuild, OnlyTheFirstOfAnExclusiveGroupIsChecked) {
  TZAVMenuDataManager bar = Menu({{"0;0;-1;-1;", "Ansicht"},
                                  {"1;1;0;0;", "Klein", true},
                                  {"2;1;0;0;", "Mittel", true},
                                  {"3;1;0;0;", "Gross", true}});
  HMENU menu = Made(CreateMenu());
  std::int32_t counter = 0;
  BuildMenuWithHotKeys(menu, counter, bar, false);
  HMENU sub = GetSubMenu(menu, 0);
  // No entry is marked as checked in the data; the builder picks the first one of the group, which
  // has number 100.
  EXPECT_TRUE(GetMenuState(sub, 100, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(sub, 101, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(sub, 102, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(MenuBuild, TitlesSeparatorsAndDamagedParents) {
  TZAVMenuDataManager bar = Menu({{"0;0;-1;-1;", "Datei"},
                                  {"1;1;0;0;", "Speichern\\tStrg+S"},
                                  {"2;1;0;0;", "-"},
                                  {"3;1;7;0;", "Verwaist"},
                                  {"4;1;0;0;", "Ende"}});
  bar.Entries[2]->Flags |= TZAVMenuData::kSeparator;
  HMENU menu = Made(CreateMenu());
  std::int32_t counter = 0;
  BuildMenuWithHotKeys(menu, counter, bar, false);
  HMENU sub = GetSubMenu(menu, 0);
  char text[64] = {};
  // The title in the data holds a backslash and a "t" as two characters; the menu must hold one
  // real tab there.
  GetMenuString(sub, 100, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Speichern\tStrg+S");
  // A separator uses up a number like a leaf: it has 101, so "Ende" after it gets 102.
  EXPECT_TRUE(GetMenuState(sub, 101, MF_BYCOMMAND) & MF_SEPARATOR);
  // The entry whose parent names no submenu is left out and takes no number.
  EXPECT_EQ(bar.Entries[3]->CommandId, -1);
  EXPECT_EQ(bar.Entries[4]->CommandId, 102);
  EXPECT_EQ(GetMenuItemCount(sub), 3);
}

TEST_F(MenuBuild, HotKeysOfBarBuildsUnderTheirCommandNumbers) {
  TZAVMenuDataManager bar = Menu({{"0;0;-1;-1;", "Datei"}, {"1;1;0;0;", "Speichern"}, {"2;1;0;0;", "Hilfe"}});
  // A key is given either as a character or as a virtual key, and both end up as a virtual key
  // code with its modifiers.
  bar.Entries[1]->HotCtrl = 1;
  bar.Entries[1]->HotChar = 'S';
  bar.Entries[2]->HotShift = 1;
  bar.Entries[2]->HotVirtualKey = VK_F1;
  HMENU menu = Made(CreateMenu());
  std::int32_t counter = 0;
  BuildMenuWithHotKeys(menu, counter, bar, false);
  UINT mods = 0, vk = 0;
  ASSERT_TRUE(GetMenuHotKey(100, mods, vk));
  EXPECT_EQ(mods, MOD_CONTROL);
  EXPECT_EQ(vk, static_cast<UINT>('S'));
  ASSERT_TRUE(GetMenuHotKey(101, mods, vk));
  EXPECT_EQ(mods, MOD_SHIFT);
  EXPECT_EQ(vk, VK_F1);
  EXPECT_EQ(RegisteredMenuHotKeys(), (std::vector<int>{100, 101}));

  // Popups register none.
  HMENU popup = Made(CreatePopupMenu());
  // The keys of the bar build must go first, or 100 and 101 would still be listed after the popup
  // build.
  UnregisterMenuHotKeys();
  BuildMenuWithHotKeys(popup, counter, bar, true);
  EXPECT_TRUE(RegisteredMenuHotKeys().empty());
  EXPECT_FALSE(IsMenuHotKeyRegistered(103));
}

TEST(HotKeys, ACombinationIsTakenOnce) {
  // Number 300 now holds Ctrl+Q. The refusals below are for the same combination under another
  // number, a second combination under a number in use, and an empty key.
  EXPECT_TRUE(RegisterMenuHotKey(300, MOD_CONTROL, 'Q'));
  EXPECT_FALSE(RegisterMenuHotKey(301, MOD_CONTROL, 'Q'));
  EXPECT_FALSE(RegisterMenuHotKey(300, MOD_ALT, 'Q'));
  EXPECT_FALSE(RegisterMenuHotKey(302, 0, 0));
  // Also cleans up, since this test has no fixture to drop the key afterwards.
  EXPECT_TRUE(UnregisterMenuHotKey(300));
  EXPECT_FALSE(UnregisterMenuHotKey(300));
  // Letters and digits have the codes of their upper-case characters as virtual keys, so 's' gives
  // 'S' and '7' stays as it is.
  EXPECT_EQ(MenuVkKeyScan('s'), static_cast<UINT>('S'));
  EXPECT_EQ(MenuVkKeyScan('7'), static_cast<UINT>('7'));
}

TEST_F(MenuBuild, OwnerDrawnMenusNumberAsPlainOnes) {
  TZAVMenuDataManager bar = Menu({{"0;0;-1;-1;", "Seiten"}, {"1;1;0;0;", "Eins"}, {"2;1;0;0;", "Zwei"}});
  bar.Entries[0]->SideTitle = "Seitlich";
  const int menu = GetNewMenu();
  ASSERT_TRUE(CreateNewMenu(menu));
  std::int32_t counter = 0;
  BuildOwnerDrawnMenu(menu, counter, bar, false);
  EXPECT_EQ(counter, 102);
  // The drop-down is listed in the bar with command 0, while its entry keeps the handle of the
  // submenu that holds the leaves.
  EXPECT_EQ(platform::NewMenuCommands(menu), (std::vector<UINT>{0}));
  const int sub = static_cast<int>(bar.Entries[0]->Submenu);
  EXPECT_EQ(platform::NewMenuCommands(sub), (std::vector<UINT>{100, 101}));
  // Must run while the entries still hold their submenu handles; it deletes those menus and sets
  // the handles to 0.
  DeleteOwnerDrawnSubmenus(bar);
  EXPECT_EQ(bar.Entries[0]->Submenu, 0u);
  DeleteNewMenu(menu);
}

}  // namespace

namespace {

TEST(MenuItemBitmaps, ASmallPictureIsCentredAndALargeOneStretched) {
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(qRgb(200, 0, 0));
  auto bitmap = MakeMenuItemBitmap(platform::DibFromImage(small, 24), 22, 22);
  // Refers to the image of the first bitmap, so it is read before `bitmap` is given the second
  // one.
  const QImage& s = bitmap->Image();
  // The margin is (22 - 16) / 2 = 3, so the picture covers pixels 3 to 18 and light grey fills 0
  // to 2 and 19 to 21.
  EXPECT_EQ(s.pixel(2, 2), qRgb(192, 192, 192));
  EXPECT_EQ(s.pixel(3, 3), qRgb(200, 0, 0));
  EXPECT_EQ(s.pixel(18, 18), qRgb(200, 0, 0));
  EXPECT_EQ(s.pixel(19, 19), qRgb(192, 192, 192));

  // One side larger than 22 is enough for stretching, though the height of 16 would fit. The
  // picture then reaches both corners with no grey margin.
  QImage wide(32, 16, QImage::Format_RGB32);
  wide.fill(qRgb(0, 0, 200));
  bitmap = MakeMenuItemBitmap(platform::DibFromImage(wide, 24), 22, 22);
  EXPECT_EQ(bitmap->Image().pixel(0, 0), qRgb(0, 0, 200));
  EXPECT_EQ(bitmap->Image().pixel(21, 21), qRgb(0, 0, 200));
}

TEST(MenuItemBitmaps, OwnerDrawnEntriesShowTheirPicturesAtTheMenusSize) {
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(qRgb(0, 150, 0));
  TZAVMenuDataManager menu = Menu({{"0;0;-1;-1;", "Bild"}, {"1;0;-1;-1;", "Text"}});
  menu.Entries[0]->Flags |= TZAVMenuData::kShowsPicture;
  menu.Entries[0]->Picture1 = std::make_unique<TDib>(platform::DibFromImage(picture, 24));
  menu.Style = 0;  // the custom size, 22 x 22
  const int popup = GetNewMenu();
  ASSERT_TRUE(CreateNewMenuPopup(popup));
  std::int32_t counter = 300;
  BuildOwnerDrawnMenu(popup, counter, menu, true);
  EXPECT_EQ(PopupItemBitmaps().Count(), 1u);
  EXPECT_EQ(platform::NewMenuCommands(popup), (std::vector<UINT>{300, 301}));
  // Without pictures: no bitmaps, and the earlier ones are gone.
  menu.Entries[0]->Picture1.reset();
  // The flag for showing a picture is still set, so it is the missing picture that leaves the
  // entry without a bitmap. The set of bitmaps is shared and made anew by this build.
  BuildOwnerDrawnMenu(popup, counter, menu, true);
  EXPECT_EQ(PopupItemBitmaps().Count(), 0u);
  DeleteNewMenu(popup);
}

}  // namespace
