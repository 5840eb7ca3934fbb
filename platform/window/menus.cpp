#include "platform/window/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/window/window.h"
#include "platform/window/window_impl.h"

namespace {

struct Menu;

struct Item {
  UINT flags = 0;
  UINT id = 0;
  Menu* popup = nullptr;  // owned
  std::string text;
};

struct Menu {
  bool bar = false;
  std::vector<Item> items;
};

std::set<Menu*>& Menus() {
  static std::set<Menu*> menus;
  return menus;
}

Menu* Find(HMENU h) {
  auto* m = reinterpret_cast<Menu*>(h);
  return Menus().count(m) ? m : nullptr;
}

HMENU Handle(Menu* m) { return reinterpret_cast<HMENU>(m); }

HMENU Make(bool bar) {
  auto* m = new Menu;
  m->bar = bar;
  Menus().insert(m);
  return Handle(m);
}

void Free(Menu* m) {
  for (Item& i : m->items)
    if (i.popup) Free(i.popup);
  Menus().erase(m);
  delete m;
}

// The menu holding the item and the item's place in it.
struct Place {
  Menu* menu = nullptr;
  std::size_t index = 0;
};

Place Locate(Menu* m, UINT position, UINT flags) {
  if (flags & MF_BYPOSITION) {
    if (position < m->items.size()) return {m, position};
    return {};
  }
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (it.popup) {
      if (Place p = Locate(it.popup, position, flags); p.menu) return p;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == position) {
      return {m, i};
    }
  }
  return {};
}

bool MakeItem(UINT flags, UINT_PTR item, const char* text, Item& out) {
  out.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP) {
    out.popup = Find(reinterpret_cast<HMENU>(item));
    if (!out.popup) return false;
  } else {
    out.id = static_cast<UINT>(item);
  }
  if (!(flags & MF_SEPARATOR) && text) out.text = text;
  return true;
}

struct Bar {
  HMENU menu = nullptr;
  QPointer<QMenuBar> widget;
};

std::map<HWND, Bar>& Bars() {
  static std::map<HWND, Bar> bars;
  return bars;
}

void Fill(QMenu* target, const Menu& m, HWND owner);

void AddItems(QWidget* target, const Menu& m, HWND owner) {
  for (const Item& it : m.items) {
    if (it.flags & MF_SEPARATOR) {
      if (auto* menu = qobject_cast<QMenu*>(target)) menu->addSeparator();
      continue;
    }
    const QString text = platform::detail::ToQt(it.text);
    if (it.popup) {
      auto* sub = new QMenu(text, target);
      Fill(sub, *it.popup, owner);
      if (auto* bar = qobject_cast<QMenuBar*>(target)) bar->addMenu(sub);
      else static_cast<QMenu*>(target)->addMenu(sub);
      sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      continue;
    }
    auto* action = new QAction(text, target);
    action->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    if (it.flags & MF_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    const UINT id = it.id;
    QObject::connect(action, &QAction::triggered, action,
                     [owner, id] { PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0); });
    target->addAction(action);
  }
}

void Fill(QMenu* target, const Menu& m, HWND owner) { AddItems(target, m, owner); }

QWidget* FrameOf(HWND window) {
  TWindow* w = platform::WindowFromHandle(window);
  return w && w->Impl() ? w->Impl()->Frame() : nullptr;
}

}  // namespace

HMENU CreateMenu() { return Make(true); }
HMENU CreatePopupMenu() { return Make(false); }

BOOL DestroyMenu(HMENU menu) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  for (auto& [window, bar] : Bars())
    if (bar.menu == menu) bar.menu = nullptr;
  Free(m);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return Find(menu) != nullptr; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, const char* text) {
  Menu* m = Find(menu);
  Item it;
  if (!m || !MakeItem(flags, item, text, it)) return FALSE;
  m->items.push_back(std::move(it));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, const char* text) {
  Menu* m = Find(menu);
  Item it;
  if (!m || !MakeItem(flags, item, text, it)) return FALSE;
  Place p = Locate(m, position, flags & MF_BYPOSITION);
  if (!p.menu) {
    if (!(flags & MF_BYPOSITION)) return FALSE;
    p = {m, m->items.size()};
  }
  p.menu->items.insert(p.menu->items.begin() + static_cast<std::ptrdiff_t>(p.index), std::move(it));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Menu* m = Find(menu);
  const Place p = m ? Locate(m, position, flags) : Place{};
  if (!p.menu) return FALSE;
  if (Menu* sub = p.menu->items[p.index].popup) Free(sub);
  p.menu->items.erase(p.menu->items.begin() + static_cast<std::ptrdiff_t>(p.index));
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Find(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Find(menu);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const Item& it = m->items[static_cast<std::size_t>(position)];
  return it.popup ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = Find(menu);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
  Menu* sub = m->items[static_cast<std::size_t>(position)].popup;
  return sub ? Handle(sub) : nullptr;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
  Menu* m = Find(menu);
  const Place p = m ? Locate(m, item, flags) : Place{};
  if (!p.menu) return 0;
  const std::string& text = p.menu->items[p.index].text;
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = 0;
  return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu* m = Find(menu);
  const Place p = m ? Locate(m, item, flags) : Place{};
  if (!p.menu) return static_cast<UINT>(-1);
  const Item& it = p.menu->items[p.index];
  return (it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (it.popup ? MF_POPUP : 0);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu* m = Find(menu);
  const Place p = m ? Locate(m, item, flags) : Place{};
  if (!p.menu) return static_cast<DWORD>(-1);
  Item& it = p.menu->items[p.index];
  const DWORD before = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return before;
}

HMENU GetMenu(HWND window) {
  auto it = Bars().find(window);
  return it != Bars().end() && IsWindow(window) ? it->second.menu : nullptr;
}

BOOL SetMenu(HWND window, HMENU menu) {
  TWindow* w = platform::WindowFromHandle(window);
  if (!w || (w->Attr.Style & WS_CHILD) || (menu && !Find(menu))) return FALSE;
  Bars()[window].menu = menu;
  return DrawMenuBar(window);
}

BOOL DrawMenuBar(HWND window) {
  TWindow* w = platform::WindowFromHandle(window);
  if (!w) return FALSE;
  Bar& bar = Bars()[window];
  Menu* m = Find(bar.menu);
  QWidget* frame = FrameOf(window);
  if (bar.widget) bar.widget->clear();
  if (m && frame && !bar.widget) bar.widget = new QMenuBar(frame);
  if (bar.widget) {
    if (m) {
      AddItems(bar.widget, *m, window);
      bar.widget->show();
    } else {
      bar.widget->hide();
    }
  }
  // The client area gives the bar its room.
  if (w->Impl()) w->Impl()->Layout(false);
  return TRUE;
}

namespace platform::detail {

int MenuBarHeight(HWND window) {
  auto it = Bars().find(window);
  if (it == Bars().end() || !it->second.widget || !Find(it->second.menu)) return 0;
  return it->second.widget->sizeHint().height();
}

void PlaceMenuBar(HWND window, int width) {
  auto it = Bars().find(window);
  if (it == Bars().end() || !it->second.widget) return;
  it->second.widget->setGeometry(0, 0, width, MenuBarHeight(window));
}

void DropMenuBar(HWND window) {
  auto it = Bars().find(window);
  if (it == Bars().end()) return;
  // A window takes its menu with it, as the system's windows do.
  if (Menu* m = Find(it->second.menu)) Free(m);
  Bars().erase(it);
}

}  // namespace platform::detail
