#pragma once
// The three search windows as the page change sees them: the database
// search, the word-list search and the word-list search with themes. Each
// is one global pointer, null while the window is closed; a window clears
// its own pointer when it is deleted. The search subsystem fills them.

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
