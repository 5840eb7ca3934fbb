// Owner-drawn menus as Qt menus. A menu id names a record holding its
// QMenu; the menu handle is the record's address.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPixmap>
#include <map>
#include <memory>

#include "platform/fxkit/fxkit.h"
#include "platform/gdi/objects.h"
#include "platform/text_codec.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace {

struct MenuRecord {
  std::unique_ptr<QMenu> menu;
  bool bar = false;
  UINT drawMode = 0;
  TSize iconSize;
  std::string title;
};

// Menus still held when the program ends outlive the Qt application; they
// are let go rather than destroyed without it.
struct MenuTable {
  std::map<int, MenuRecord> menus;
  ~MenuTable() {
    if (!QCoreApplication::instance())
      for (auto& [id, r] : menus) (void)r.menu.release();
  }
};

std::map<int, MenuRecord>& Menus() {
  static MenuTable table;
  return table.menus;
}
int lastId = 0;

MenuRecord* Find(int id) {
  auto it = Menus().find(id);
  return it == Menus().end() ? nullptr : &it->second;
}

MenuRecord* FindCreated(int id) {
  MenuRecord* r = Find(id);
  return r && r->menu ? r : nullptr;
}

MenuRecord* FromHandle(HMENU handle) {
  for (auto& [id, r] : Menus())
    if (r.menu && reinterpret_cast<HMENU>(&r) == handle) return &r;
  return nullptr;
}

QString ItemText(const char* text) { return QString::fromStdString(platform::Cp1252ToUtf8(text ? text : "")); }

BOOL Append(int id, UINT flags, UINT_PTR item, const char* text, HBITMAP bitmap) {
  MenuRecord* r = FindCreated(id);
  if (!r) return FALSE;
  QMenu& menu = *r->menu;
  if (flags & MF_SEPARATOR) {
    menu.addSeparator();
    return TRUE;
  }
  QAction* action = nullptr;
  if (flags & MF_POPUP) {
    MenuRecord* sub = FromHandle(reinterpret_cast<HMENU>(item));
    if (!sub || sub == r) return FALSE;
    sub->menu->setTitle(ItemText(text));
    action = menu.addMenu(sub->menu.get());
    action->setData(0u);
  } else {
    action = menu.addAction(ItemText(text));
    action->setData(static_cast<UINT>(item));
    if (flags & MF_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  if (flags & (MF_GRAYED | MF_DISABLED)) action->setEnabled(false);
  if (bitmap && bitmap != reinterpret_cast<HBITMAP>(-1)) action->setIcon(QPixmap::fromImage(bitmap->Image()));
  return TRUE;
}

}  // namespace

int GetNewMenu() {
  do {
    if (++lastId <= 0) lastId = 1;
  } while (Find(lastId));
  Menus()[lastId];
  return lastId;
}

static BOOL Create(int id, bool bar) {
  MenuRecord* r = Find(id);
  if (!r || r->menu) return FALSE;
  r->menu = std::make_unique<QMenu>();
  r->bar = bar;
  return TRUE;
}

BOOL CreateNewMenu(int menu) { return Create(menu, true); }
BOOL CreateNewMenuPopup(int menu) { return Create(menu, false); }

HMENU GetNewMenuHandle(int menu) {
  MenuRecord* r = FindCreated(menu);
  return r ? reinterpret_cast<HMENU>(r) : nullptr;
}

BOOL DeleteNewMenu(int menu) { return Menus().erase(menu) ? TRUE : FALSE; }

BOOL NewMenuAppendMenu(int menu, UINT flags, UINT_PTR item, const char* text, HBITMAP bitmap) {
  return Append(menu, flags, item, text, bitmap);
}

BOOL NewMenuAppendMenu2(int menu, UINT flags, UINT_PTR item, const char* text, HBITMAP bitmap) {
  return Append(menu, flags, item, text, bitmap);
}

void NewMenuSetMenuDrawMode(int menu, UINT mode) {
  if (MenuRecord* r = Find(menu)) r->drawMode = mode;
}

void NewMenuSetIconSize(int menu, int width, int height) {
  if (MenuRecord* r = Find(menu)) {
    r->iconSize = TSize(width, height);
    if (r->menu && width > 0 && height > 0)
      r->menu->setStyleSheet(QString("QMenu { icon-size: %1px; }").arg(std::max(width, height)));
  }
}

void NewMenuSetMenuTitle(int menu, const char* title, UINT) {
  if (MenuRecord* r = FindCreated(menu)) {
    r->title = title ? title : "";
    r->menu->setTitle(ItemText(title));
  }
}

BOOL NewMenuTrackPopupMenu(int menu, UINT, int x, int y, HWND owner, const TRect*) {
  MenuRecord* r = FindCreated(menu);
  if (!r) return FALSE;
  UINT chosen = 0;
  if (platform::FxKitAnswers* answers = platform::FxKitAnswers::Current()) {
    answers->Tracked.push_back({menu, TPoint(x, y), owner});
    chosen = answers->TakeMenu().value_or(0);
  } else if (!platform::DialogAnswers::Current()) {
    if (QAction* a = r->menu->exec(QPoint(x, y))) chosen = a->data().toUInt();
  }
  if (!chosen) return FALSE;
  ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return TRUE;
}

BOOL NewMenuDrawItem(const DRAWITEMSTRUCT*) { return FALSE; }
BOOL NewMenuDrawItem(int, const DRAWITEMSTRUCT*) { return FALSE; }
BOOL NewMenuDrawItemEx(int, const DRAWITEMSTRUCT*, BOOL) { return FALSE; }
void NewMenuOnInitPopupMenu(HWND, HMENU, BOOL) {}
BOOL NewMenuOnMeasureItem(const MSG*) { return FALSE; }
BOOL NewMenuOnMeasureItemEx(HMENU, MEASUREITEMSTRUCT*, int) { return FALSE; }
LRESULT NewMenuOnMenuChar(UINT, UINT, HMENU) { return 0; }

namespace platform {

QMenu* NewMenuWidget(int menu) {
  MenuRecord* r = FindCreated(menu);
  return r ? r->menu.get() : nullptr;
}

QMenu* NewMenuWidget(HMENU menu) {
  MenuRecord* r = FromHandle(menu);
  return r ? r->menu.get() : nullptr;
}

bool IsNewMenuBar(int menu) {
  MenuRecord* r = FindCreated(menu);
  return r && r->bar;
}

std::vector<UINT> NewMenuCommands(int menu) {
  std::vector<UINT> ids;
  if (MenuRecord* r = FindCreated(menu))
    for (QAction* a : r->menu->actions())
      if (!a->isSeparator()) ids.push_back(a->menu() ? 0u : a->data().toUInt());
  return ids;
}

std::vector<std::string> NewMenuTextsUtf8(int menu) {
  std::vector<std::string> texts;
  if (MenuRecord* r = FindCreated(menu))
    for (QAction* a : r->menu->actions())
      if (!a->isSeparator()) texts.push_back(a->text().toStdString());
  return texts;
}

bool NewMenuItemChecked(int menu, UINT command) {
  if (MenuRecord* r = FindCreated(menu))
    for (QAction* a : r->menu->actions())
      if (!a->menu() && a->data().toUInt() == command) return a->isChecked();
  return false;
}

}  // namespace platform
