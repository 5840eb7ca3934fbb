/*
 * Turns a list of menu records into a Windows menu, either a plain HMENU or an owner-drawn menu of
 * the effects library. Both public builders run the same BuildEntries walk and hand it two
 * lambdas, one appending a submenu and one appending a leaf, so numbering, hot keys and the choice
 * between submenu and leaf are settled in one place. The walk takes the records once, in list
 * order, and reads a parent's handle from the parent's record, so a parent must come before its
 * children. Hot key ids and item bitmaps live in function-local statics that outlast a build.
 */
#include "menus/run_time_menus.h"

#include <cctype>
#include <algorithm>
#include <cstdlib>

#include "menus/hot_keys.h"
#include "platform/fxkit/fxkit.h"

namespace {

std::vector<int>& HotKeyIds() {
  static std::vector<int> ids;
  return ids;
}

struct TBuildEntry {
  TZAVMenuData* Entry;
  TMenuTreePosition Position;
};

// Keeps the order of data.Entries, which lets BuildEntries use a ParentIndex as a subscript into
// the result. The raw pointers are good only while the records live.
std::vector<TBuildEntry> Positions(TZAVMenuDataManager& data) {
  std::vector<TBuildEntry> list;
  for (const auto& e : data.Entries) list.push_back({e.get(), ParseMenuTreePosition(e->TreePosition)});
  return list;
}

bool HasChildren(const std::vector<TBuildEntry>& list, const TBuildEntry& entry) {
  // An unparsed position has Index -1, which would match the ParentIndex -1 of the top-level
  // entries and make it look like their parent.
  if (entry.Position.Index < 0) return false;
  for (const TBuildEntry& other : list)
    if (&other != &entry && other.Position.ParentIndex == entry.Position.Index) return true;
  return false;
}

// Siblings are compared by address at the end, so `entry` must be an element of `list` itself and
// not a copy. With siblings of groups 1, 1, 2 the answers are true, false, true.
bool FirstOfGroup(const std::vector<TBuildEntry>& list, const TBuildEntry& entry) {
  for (const TBuildEntry& other : list)
    if (other.Position.ParentIndex == entry.Position.ParentIndex && other.Entry->Group == entry.Entry->Group)
      return &other == &entry;
  return false;
}

void RegisterEntryHotKey(const TZAVMenuData& e, std::int32_t number) {
  if (!e.HotCtrl && !e.HotAlt && !e.HotShift && !e.HotChar && !e.HotVirtualKey) return;
  UINT mods = 0;
  if (e.HotCtrl) mods |= MOD_CONTROL;
  if (e.HotAlt) mods |= MOD_ALT;
  if (e.HotShift) mods |= MOD_SHIFT;
  // Kept as an unsigned char because std::tolower is undefined for negative values other than EOF.
  const auto character = static_cast<unsigned char>(e.HotChar & 0xFF);
  // A character wins over a virtual key when the entry has both. It is lower-cased first, so 'S'
  // and 's' look up the same key and Shift comes from HotShift alone.
  const UINT key = character ? MenuVkKeyScan(static_cast<unsigned char>(std::tolower(character))) : e.HotVirtualKey;
  // A combination already taken is not reported: the entry stays reachable
  // through the menu.
  RegisterMenuHotKey(number, mods, key);
  HotKeyIds().push_back(number);
}

}  // namespace

TMenuTreePosition ParseMenuTreePosition(const std::string& position) {
  std::vector<int> numbers;
  std::size_t start = 0;
  // A number counts only when a semicolon ends it: "3;1;0;0;" gives four numbers, while "3;1;0;0"
  // gives three and so the all -1 position. Text that is no number becomes 0 through atoi.
  for (std::size_t semi = position.find(';'); semi != std::string::npos; semi = position.find(';', start)) {
    numbers.push_back(std::atoi(position.substr(start, semi - start).c_str()));
    start = semi + 1;
  }
  if (numbers.size() < 4) return {};
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::string MenuItemTitle(const std::string& title) {
  const std::size_t at = title.find("\\t");
  if (at == std::string::npos) return title;
  // Skips both characters of the mark: in Open\tCtrl+O it stands at 4, so "Open" and the text from
  // 6 are joined by a real tab. Later marks stay as they are.
  return title.substr(0, at) + '\t' + title.substr(at + 2);
}

namespace {

// The steps both builders share. `submenu(target, entry, title)` appends a
// submenu item and gives its handle (0: none made); `leaf(target, flags,
// number, entry, title)` appends a leaf; targets are the builder's handles.
template <class Submenu, class Leaf>
std::int32_t BuildEntries(TZAVMenuDataManager& data, std::uintptr_t menu, std::int32_t number, bool popup,
                          Submenu submenu, Leaf leaf) {
  std::vector<TBuildEntry> list = Positions(data);
  // Cleared for the whole list before the walk, so that a parent standing later in the list reads
  // as 0 and no handle of an earlier build is taken for a new one.
  for (TBuildEntry& b : list) b.Entry->Submenu = 0;
  for (TBuildEntry& b : list) {
    TZAVMenuData& e = *b.Entry;
    std::uintptr_t target = menu;
    // ParentIndex -1 means the top level, which goes straight into `menu`. Another value is a
    // place in the list; one out of range gives target 0.
    if (b.Position.ParentIndex != -1) {
      const int parent = b.Position.ParentIndex;
      target = parent >= 0 && static_cast<std::size_t>(parent) < list.size()
                   ? list[static_cast<std::size_t>(parent)].Entry->Submenu
                   : 0;
    }
    // Set before the skip below, so that left-out entries and submenus end with -1 and cannot be
    // found by a command number.
    e.CommandId = -1;
    if (!target) continue;
    if (!popup) RegisterEntryHotKey(e, number);
    const std::string title = MenuItemTitle(e.Title);
    // A top-level entry of a menu bar becomes a submenu even without children; in a popup it may
    // be a leaf.
    if (HasChildren(list, b) || (!popup && b.Position.ParentIndex == -1)) {
      e.Submenu = submenu(target, e, title);
      continue;
    }
    UINT flags = MF_STRING;
    if (e.Flags & TZAVMenuData::kSeparator) flags |= MF_SEPARATOR;
    // Only the first entry of an exclusive group starts checked, so a group never opens with two
    // marks.
    if ((e.Flags & TZAVMenuData::kExclusive) && FirstOfGroup(list, b)) flags |= MF_CHECKED;
    leaf(target, flags, number, e, title);
    // Only leaves use up numbers, separators included. A bar with File holding Open, a separator
    // and Exit gives them 100, 101 and 102, and the walk returns 103.
    e.CommandId = number++;
  }
  return number;
}

// The entry whose submenu the entry at `position` of the list goes into is
// done with its children after that entry's last sibling.
bool LastChild(TZAVMenuDataManager& data, std::size_t position) {
  const int parent = ParseMenuTreePosition(data.Entries[position]->TreePosition).ParentIndex;
  for (std::size_t i = position + 1; i < data.Entries.size(); ++i)
    if (ParseMenuTreePosition(data.Entries[i]->TreePosition).ParentIndex == parent) return false;
  return true;
}

}  // namespace

void BuildMenuWithHotKeys(HMENU menu, std::int32_t& counter, TZAVMenuDataManager& data, bool popup) {
  const std::int32_t next = BuildEntries(
      data, reinterpret_cast<std::uintptr_t>(menu), popup ? counter : kFirstMenuCommand, popup,
      [](std::uintptr_t target, TZAVMenuData&, const std::string& title) -> std::uintptr_t {
        HMENU sub = CreatePopupMenu();
        // A submenu that was appended belongs to its parent menu and is destroyed with it. One
        // that could not be appended has no owner, so it is destroyed here, and the 0 makes the
        // walk leave out its children.
        if (AppendMenu(reinterpret_cast<HMENU>(target), MF_POPUP, reinterpret_cast<UINT_PTR>(sub), title.c_str()))
          return reinterpret_cast<std::uintptr_t>(sub);
        DestroyMenu(sub);
        return 0;
      },
      [](std::uintptr_t target, UINT flags, std::int32_t number, TZAVMenuData&, const std::string& title) {
        AppendMenu(reinterpret_cast<HMENU>(target), flags, static_cast<UINT_PTR>(number), title.c_str());
      });
  if (!popup) counter = next;
}

// The store keeps ownership and the pointer is only lent: it holds until DeleteAll. Growth of the
// vector moves the unique_ptrs, not the bitmaps.
TBitmap* TMenuItemBitmapDeleter::Add(std::unique_ptr<TBitmap> bitmap) {
  bitmaps_.push_back(std::move(bitmap));
  return bitmaps_.back().get();
}

TMenuItemBitmapDeleter& MenuBarItemBitmaps() {
  static TMenuItemBitmapDeleter bitmaps;
  return bitmaps;
}

// Kept apart from the menu bar's store, so that opening a popup does not free bitmaps of the bar,
// which is still on show.
TMenuItemBitmapDeleter& PopupItemBitmaps() {
  static TMenuItemBitmapDeleter bitmaps;
  return bitmaps;
}

std::unique_ptr<TBitmap> MakeMenuItemBitmap(const TDib& picture, int width, int height) {
  auto bitmap = std::make_unique<TBitmap>(width, height);
  TMemoryDC dc(*bitmap);
  dc.FillRect(TRect(0, 0, width, height), TBrush(0xC0C0C0));
  dc.SetBkMode(TRANSPARENT);
  const int pw = static_cast<int>(picture.Width());
  // A top-down DIB reports a negative height.
  const int ph = std::abs(static_cast<int>(picture.Height()));
  const TRect source(0, 0, pw, ph);
  // A 16 x 16 picture in a 24 x 24 item gets left = 12 - 8 = 4 and covers 4 to 20. A picture equal
  // in one direction goes to the other branch and is stretched over the whole item.
  if (pw < width && ph < height) {
    const int left = width / 2 - pw / 2;
    const int top = height / 2 - ph / 2;
    dc.StretchDIBits(TRect(left, top, left + pw, top + ph), source, picture);
  } else {
    dc.StretchDIBits(TRect(0, 0, width, height), source, picture);
  }
  return bitmap;
}

bool GetLargestItemBitmapSize(const TZAVMenuDataManager& data, int& width, int& height) {
  width = height = 0;
  for (const auto& e : data.Entries)
    if (e->Picture1 && e->Picture1->IsOK()) {
      width = std::max(width, static_cast<int>(e->Picture1->Width()));
      height = std::max(height, static_cast<int>(std::abs(e->Picture1->Height())));
    }
  return width != 0 || height != 0;
}

void BuildOwnerDrawnMenu(int menu, std::int32_t& counter, TZAVMenuDataManager& data, bool popup) {
  NewMenuSetMenuDrawMode(menu, data.DrawMode);
  int width = 0, height = 0;
  if (GetLargestItemBitmapSize(data, width, height)) {
    // The largest size counts only under kLargestPictureSize; otherwise the menu's own picture
    // size replaces it. Without a usable picture both stay 0 and no icon size is set.
    if (!(data.Style & TZAVMenuDataManager::kLargestPictureSize)) {
      width = data.PictureWidth;
      height = data.PictureHeight;
    }
    NewMenuSetIconSize(menu, width, height);
  }
  const bool sized = width != 0 || height != 0;
  const auto kNoBitmap = reinterpret_cast<HBITMAP>(-1);
  TMenuItemBitmapDeleter& bitmaps = popup ? PopupItemBitmaps() : MenuBarItemBitmaps();
  // Must come before the walk, which adds the new bitmaps to the same store.
  bitmaps.DeleteAll();
  auto bitmapOf = [&](const TZAVMenuData& e) -> HBITMAP {
    if (!(e.Flags & TZAVMenuData::kShowsPicture) || !e.Picture1 || !e.Picture1->IsOK() || !sized) return kNoBitmap;
    return bitmaps.Add(MakeMenuItemBitmap(*e.Picture1, width, height));
  };
  // Sets a parent's side title once its last child has been appended. Both lambdas call it, since
  // the last child may be a leaf or a submenu; for children at places 1, 2 and 5 only the call for
  // 5 gets past LastChild.
  auto sideTitle = [&](TZAVMenuData& e) {
    std::size_t at = 0;
    while (at < data.Entries.size() && data.Entries[at].get() != &e) ++at;
    const TMenuTreePosition p = ParseMenuTreePosition(e.TreePosition);
    if (p.ParentIndex < 0 || static_cast<std::size_t>(p.ParentIndex) >= data.Entries.size()) return;
    if (!LastChild(data, at)) return;
    TZAVMenuData& parent = *data.Entries[static_cast<std::size_t>(p.ParentIndex)];
    if (!parent.SideTitle.empty() && parent.Submenu)
      NewMenuSetMenuTitle(static_cast<int>(parent.Submenu), parent.SideTitle.c_str(), parent.SideTitleStyle);
  };
  const std::int32_t next = BuildEntries(
      data, static_cast<std::uintptr_t>(menu), popup ? counter : kFirstMenuCommand, popup,
      [&](std::uintptr_t target, TZAVMenuData& e, const std::string& title) -> std::uintptr_t {
        // The walk carries handles as uintptr_t, so here it carries library menu ids. The real
        // menu handle is needed only for the append to the parent.
        const int sub = GetNewMenu();
        CreateNewMenuPopup(sub);
        if (sized) NewMenuSetIconSize(sub, width, height);
        NewMenuAppendMenu2(static_cast<int>(target), MF_POPUP | MF_OWNERDRAW,
                           reinterpret_cast<UINT_PTR>(GetNewMenuHandle(sub)), title.c_str(), bitmapOf(e));
        e.Submenu = static_cast<std::uintptr_t>(sub);
        sideTitle(e);
        return static_cast<std::uintptr_t>(sub);
      },
      [&](std::uintptr_t target, UINT flags, std::int32_t number, TZAVMenuData& e, const std::string& title) {
        const bool separator = (flags & MF_SEPARATOR) != 0;
        NewMenuAppendMenu2(static_cast<int>(target), flags | MF_OWNERDRAW, static_cast<UINT_PTR>(number),
                           separator ? "" : title.c_str(), separator ? kNoBitmap : bitmapOf(e));
        sideTitle(e);
      });
  if (popup && !data.Title.empty()) NewMenuSetMenuTitle(menu, data.Title.c_str(), data.TitleStyle);
  if (!popup) counter = next;
}

// Only for entries filled by BuildOwnerDrawnMenu, as after a plain build Submenu holds an HMENU
// and not an id. Call it before the next build, which zeroes the fields and would lose the ids.
// Zeroing them here makes a second call harmless.
void DeleteOwnerDrawnSubmenus(TZAVMenuDataManager& data) {
  for (auto& e : data.Entries)
    if (e->Submenu) {
      DeleteNewMenu(static_cast<int>(e->Submenu));
      e->Submenu = 0;
    }
}

const std::vector<int>& RegisteredMenuHotKeys() { return HotKeyIds(); }

// A menu bar build adds to the list without emptying it, so call this before building the bar
// again, or the same ids are entered twice.
void UnregisterMenuHotKeys() {
  for (int id : HotKeyIds()) UnregisterMenuHotKey(id);
  HotKeyIds().clear();
}
