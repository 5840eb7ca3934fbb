#include "menus/hot_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <map>
#include <utility>

#include "platform/window/window_impl.h"

namespace {

struct THotKey {
  UINT Modifiers = 0;
  UINT VirtualKey = 0;
};

std::map<int, THotKey>& HotKeys() {
  static std::map<int, THotKey> keys;
  return keys;
}

THotKeySink g_sink = nullptr;

UINT ModifiersOf(Qt::KeyboardModifiers m) {
  UINT mods = 0;
  if (m & Qt::ControlModifier) mods |= MOD_CONTROL;
  if (m & Qt::AltModifier) mods |= MOD_ALT;
  if (m & Qt::ShiftModifier) mods |= MOD_SHIFT;
  return mods;
}

// Sees every key press of the program before its window does.
class THotKeyFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A modal dialog keeps its keys, as the system's modal loops drop hot keys.
    if (event->type() != QEvent::KeyPress || QApplication::activeModalWidget())
      return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const UINT vk = platform::detail::VirtualKeyFromQt(key->key(), key->modifiers());
    const UINT mods = ModifiersOf(key->modifiers());
    for (const auto& [id, hot] : HotKeys()) {
      if (hot.VirtualKey != vk || hot.Modifiers != mods) continue;
      // A held key runs its entry once.
      if (!key->isAutoRepeat() && g_sink) g_sink(id);
      return true;
    }
    return false;
  }
};

void EnsureFilter() {
  static QPointer<THotKeyFilter> filter;
  if (filter || !qApp) return;
  filter = new THotKeyFilter(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace

bool RegisterMenuHotKey(int id, UINT modifiers, UINT virtualKey) {
  if (virtualKey == 0 || HotKeys().count(id)) return false;
  modifiers &= MOD_ALT | MOD_CONTROL | MOD_SHIFT;
  for (const auto& [other, hot] : HotKeys())
    if (hot.Modifiers == modifiers && hot.VirtualKey == virtualKey) return false;
  HotKeys()[id] = {modifiers, virtualKey};
  EnsureFilter();
  return true;
}

bool UnregisterMenuHotKey(int id) { return HotKeys().erase(id) != 0; }

bool IsMenuHotKeyRegistered(int id) { return HotKeys().count(id) != 0; }

bool GetMenuHotKey(int id, UINT& modifiers, UINT& virtualKey) {
  auto it = HotKeys().find(id);
  if (it == HotKeys().end()) return false;
  modifiers = it->second.Modifiers;
  virtualKey = it->second.VirtualKey;
  return true;
}

UINT MenuVkKeyScan(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  switch (c) {
    case ' ': return VK_SPACE;
    case '\t': return VK_TAB;
    case '\r': return VK_RETURN;
    case 0x1B: return VK_ESCAPE;
    case 0x08: return VK_BACK;
    default: break;
  }
  // The punctuation keys: Qt names them by their character.
  return platform::detail::VirtualKeyFromQt(c, Qt::NoModifier);
}

THotKeySink SetHotKeySink(THotKeySink sink) { return std::exchange(g_sink, sink); }
