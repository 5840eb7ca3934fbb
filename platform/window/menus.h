#pragma once
// Window menus: menu bars and popup menus made of items (text with a
// command id, a submenu, or a separator), a top window's menu bar shown as
// a Qt menu bar above its client area, and the item calls by position or
// by command id. Choosing an item posts WM_COMMAND with its id to the
// window. Texts are Windows-1252; '&' marks the mnemonic, a tab the key.

#include <string>

#include "platform/window/menu_items.h"
#include "platform/window/messages.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its submenus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// MF_POPUP: `item` is the submenu's handle (the menu then owns it), else
// the command id; MF_SEPARATOR needs no text.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, const char* text);
// Inserts before the item at `position` (MF_BYPOSITION; -1 or past the end
// appends) or before the item with that command id, searched through the
// submenus too (MF_BYCOMMAND).
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, const char* text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
// The command id at a position; -1 for a submenu or no item (0 for a separator).
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item's text into the buffer (at most size - 1 characters); its length.
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
// MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED of the item; -1 for none.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Sets or clears the check mark (MF_CHECKED in flags); the item's earlier
// state (MF_CHECKED or MF_UNCHECKED), -1 for no item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);

// A top window's menu bar; SetMenu with none removes it. The menu set goes
// with the window when the window is destroyed.
HMENU GetMenu(HWND window);
BOOL SetMenu(HWND window, HMENU menu);
// Shows the menu bar anew after its items changed.
BOOL DrawMenuBar(HWND window);

namespace platform::detail {
// The height the window's shown menu bar takes from its frame; 0 for none.
int MenuBarHeight(HWND window);
// Places the window's menu bar across the top of its frame.
void PlaceMenuBar(HWND window, int width);
// Destroys the window's menu when the window goes.
void DropMenuBar(HWND window);
}  // namespace platform::detail
