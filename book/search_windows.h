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

#include <cstdint>
#include <string>
#include <vector>

class TSearchWindow {
 public:
  virtual ~TSearchWindow() = default;
  // Whether the action that opened it asked it to stay open over page
  // changes (the action's flag 0x8).
  virtual bool StaysOpenOverPageChange() const = 0;
  // 0 hides it, 5 shows it again.
  virtual void Show(int command) = 0;
};

// What the quick search asks of the search subsystem over the book's open
// database: the search-field map of one search (the value index of each
// named field, names without regard to case, -1 for a name the database
// lacks) and the database's tree walk in collecting mode (for every record
// entry in tree order, each non-empty value of those fields, trimmed of
// spaces at both ends, with the entry's id).
class TSearchFieldServices {
 public:
  virtual ~TSearchFieldServices() = default;
  virtual std::vector<int> MapSearchFields(const std::vector<std::string>& names) = 0;
  virtual void CollectFieldValues(const std::vector<int>& valueIndexes, std::vector<std::int32_t>& ids,
                                  std::vector<std::string>& values) = 0;
};

// Null while the search subsystem has installed none.
extern TSearchFieldServices* SearchFieldServices;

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
