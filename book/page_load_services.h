#pragma once
// What the page loader leaves to other subsystems. Each installs its part
// once it exists; until then the loader does without: no database is
// opened for a database page, and no menu bar, tool palette or status line
// is put on the frame.

class TObjectManager;
class TdBaseInfo;

// The menus subsystem: the frame's bars for the page just read.
class TPageBarsBuilder {
 public:
  virtual ~TPageBarsBuilder() = default;
  // Takes the previous page's menu bar off the frame and, when the page
  // menu is active, builds the new one with its hot keys (else unregisters
  // the previous hot keys).
  virtual void BuildMenuBar(TObjectManager& manager) = 0;
  // Empties and hides the previous page's status line and palette bars and,
  // when `anyActive`, builds the page's ones; then lays out the frame.
  virtual void BuildControlBars(TObjectManager& manager, bool anyActive) = 0;
};
TPageBarsBuilder* PageBarsBuilder();
TPageBarsBuilder* SetPageBarsBuilder(TPageBarsBuilder* builder);

// The database subsystem: opens or selects the database a page names.
class TPageDatabaseLink {
 public:
  virtual ~TPageDatabaseLink() = default;
  virtual void OpenPageDatabase(TObjectManager& manager, TdBaseInfo& reference) = 0;
};
TPageDatabaseLink* PageDatabaseLink();
TPageDatabaseLink* SetPageDatabaseLink(TPageDatabaseLink* link);
