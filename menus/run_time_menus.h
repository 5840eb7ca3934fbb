#pragma once
// Author-defined menus turned into window menus. The leaf entries get
// command numbers (a menu bar from 100 on, a popup from the command
// counter on without advancing it), recorded in each entry, so that a
// chosen command, a hot key or a palette button bound to an entry finds it
// again. Menu bar builds register the entries' hot keys under their
// command numbers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/menu_records.h"
#include "platform/gdi/objects.h"
#include "platform/window/menus.h"

constexpr std::int32_t kFirstMenuCommand = 100;

// The four numbers of a tree position; all -1 when it has fewer than four.
struct TMenuTreePosition {
  int Index = -1;
  int Depth = -1;
  int ParentIndex = -1;
  int ParentDepth = -1;
};
TMenuTreePosition ParseMenuTreePosition(const std::string& position);
// The title with its first "\t" (backslash, t) made a tab.
std::string MenuItemTitle(const std::string& title);

// Fills `menu`. A menu bar build sets `counter` to the number after its
// last leaf. An entry whose parent is not an earlier submenu of the list
// (a damaged menu) is left out.
void BuildMenuWithHotKeys(HMENU menu, std::int32_t& counter, TZAVMenuDataManager& data, bool popup);

// The same in an owner-drawn menu of the effects library (a menu id of
// GetNewMenu, created); submenus get ids of their own, recorded in the
// entries, which DeleteOwnerDrawnSubmenus frees.
void BuildOwnerDrawnMenu(int menu, std::int32_t& counter, TZAVMenuDataManager& data, bool popup);
void DeleteOwnerDrawnSubmenus(TZAVMenuDataManager& data);
// A bitmap of the size in the 3-D face colour with the picture on it: at
// its own size and centred when it is smaller both ways, else stretched.
std::unique_ptr<TBitmap> MakeMenuItemBitmap(const TDib& picture, int width, int height);
// The bitmaps made for the items of the menu bar and of popup menus; each
// build of its kind replaces them.
class TMenuItemBitmapDeleter {
 public:
  TBitmap* Add(std::unique_ptr<TBitmap> bitmap);
  void DeleteAll() { bitmaps_.clear(); }
  std::size_t Count() const { return bitmaps_.size(); }

 private:
  std::vector<std::unique_ptr<TBitmap>> bitmaps_;
};
TMenuItemBitmapDeleter& MenuBarItemBitmaps();
TMenuItemBitmapDeleter& PopupItemBitmaps();

// The largest width and height of the entries' first pictures, taken
// separately; false when both are 0.
bool GetLargestItemBitmapSize(const TZAVMenuDataManager& data, int& width, int& height);

// The hot keys the menu bar builds registered, by id, until dropped.
const std::vector<int>& RegisteredMenuHotKeys();
void UnregisterMenuHotKeys();
