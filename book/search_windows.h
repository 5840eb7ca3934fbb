#pragma once
// The three search windows as the page change sees them: the database
// search, the word-list search and the word-list search with themes. Each
// is one global pointer, null while the window is closed; a window clears
// its own pointer when it is deleted. The search subsystem fills them and
// installs the opener of the search action.

#include <cstdint>

class TWindow;
class TBookStruct;
class TActionStruct;

class TSearchWindow {
 public:
  virtual ~TSearchWindow() = default;
  // Whether the action that opened it asked it to stay open over page
  // changes (the action's flag 0x8).
  virtual bool StaysOpenOverPageChange() const = 0;
  // 0 hides it, 5 shows it again.
  virtual void Show(int command) = 0;
};

extern TSearchWindow* SearchDialog;
extern TSearchWindow* SearchListDialog;
extern TSearchWindow* SearchListDialog2;

// Which window the search action opens.
enum class TSearchWindowKind : std::uint8_t { Search, List, ListWithThemes };
// Opens the window modeless over the parent with a copy of the action and
// sets its pointer; none while the search subsystem is not there.
using TSearchWindowOpener = void (*)(TSearchWindowKind kind, TWindow* parent, const TActionStruct& action,
                                     TBookStruct& book);
extern TSearchWindowOpener SearchWindowOpener;
