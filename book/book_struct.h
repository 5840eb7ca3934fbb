#pragma once
// TBookStruct: the open book. It owns the book file while the presentation
// runs, the page table, the book's options, the object manager of the page
// on show, the timer manager with its 10-ms timer, the page history and the
// pending-action queue. One book at a time, reached through CurrentBook;
// the page window creates it while it is set up and deletes it when it goes.
//
// OnTimer is the presentation's dispatcher: every due timer message of the
// book's manager comes here and acts by its kind (kTimer... below).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/timer_manager.h"
#include "book/action_queue.h"
#include "book/book_file.h"
#include "book/book_options.h"
#include "book/font_manager.h"
#include "book/open_book.h"
#include "platform/file.h"
#include "platform/window/frame_window.h"

class TObjectManager;
class TObjectWindow;
class TObjectElement;
class TPageObjectServices;
class TBitmap;
class TTreeDatabase;
class TObjectInfo;
struct TObjectZoom;

// Kinds of the book's timer messages.
constexpr std::int32_t kTimerTick = 0;
constexpr std::int32_t kTimerQuit = 2;
constexpr std::int32_t kTimerAutoAdvance = 3;
constexpr std::int32_t kTimerAppeared = 4;
constexpr std::int32_t kTimerDisappeared = 5;
constexpr std::int32_t kTimerBitmapAnimation = 6;
constexpr std::int32_t kTimerAction = 7;
constexpr std::int32_t kTimerGotoPage = 8;
constexpr std::int32_t kTimerFlcAnimation = 9;
constexpr std::int32_t kTimerMediaEnded = 10;
constexpr std::int32_t kTimerStepRecord = 11;
constexpr std::int32_t kTimerRedraw = 12;
constexpr std::int32_t kTimerReselectRecord = 13;
constexpr std::int32_t kTimerGotoPageWithEntry = 14;
constexpr std::int32_t kTimerShowObject = 15;
constexpr std::int32_t kTimerAppearWithTransition = 16;
constexpr std::int32_t kTimerDisappearWithTransition = 17;

constexpr std::int32_t kActionTimeOut = 3600000;
constexpr std::int32_t kDefaultTimeOut = 600000;
constexpr std::int32_t kTickTimeOut = 0x7FFFFFFF;
constexpr std::uint32_t kBalloonHoverMs = 400;
constexpr std::uint32_t kBalloonShowMs = 5000;
constexpr int kBalloonIcon = 32516;
constexpr UINT kBalloonOptions = 256;

// One recorded change of the undo history.
struct TUndoActionInfo {
  static constexpr std::int32_t kPage = 0;
  static constexpr std::int32_t kRecord = 1;
  static constexpr std::int32_t kTextDocument = 2;
  static constexpr std::int32_t kPageAndRecord = 3;

  std::int32_t Kind = kPage;
  std::int32_t Page = -1;
  std::int32_t Entry = -1;
  std::int32_t Object = -1;
  std::string Text;
};
using THistoryStep = std::vector<std::unique_ptr<TUndoActionInfo>>;
constexpr int kHistorySteps = 25;

// An animation object that the timer kinds 6 and 9 step.
struct TAnimationEntry {
  TObjectElement* Object = nullptr;  // not owned
};
using TAnimationList = std::vector<std::unique_ptr<TAnimationEntry>>;
// The open book's animation lists; null while no book is open.
extern TAnimationList* FlcAnimations;
extern TAnimationList* BitmapAnimations;

// Whether the page window's tooltips and balloons are on (the tooltip
// actions switch it).
extern std::uint8_t TooltipsEnabled;

// Queued actions carried over a page change.
using TCarriedActions = std::vector<std::unique_ptr<TActionKeyStruct>>;

class TBookStruct : public TTimersFriend, public TOpenBook {
 public:
  using Clock = std::function<std::uint32_t()>;

  // Builds the book and, with a path, opens it (Opened tells the result);
  // then posts the periodic tick and starts the 10-ms timer.
  TBookStruct(TObjectWindow* pageWindow, const char* path);
  ~TBookStruct() override;
  TBookStruct(const TBookStruct&) = delete;
  TBookStruct& operator=(const TBookStruct&) = delete;

  void OpenFile();
  // Puts the book at the path in this book's place: the pending actions,
  // animations, page table, pages and file of the open one go, the new one
  // opens (Opened tells) and its options shape the frame. Nothing for none.
  void LoadProject(const char* path);

  // The dispatcher: 0 keeps the message for the next pass, 1 deletes it.
  int OnTimer(TSysTimeManager* manager, TSysTimeManagerMsg* msg) override;

  // The ends of the presentation and the frame.
  void PostQuit();
  TFrameWindow* GetFrameWindow() const;
  bool IsMainWindow(HWND window) const;
  bool IsFrameActive() const;

  // Pages.
  bool GotoPage(std::int32_t index, bool normal, std::int32_t entry, bool history,
                std::unique_ptr<TCarriedActions> carried);
  int PageCount() const { return static_cast<int>(PageTable.size()); }
  bool GetPageOffset(std::int32_t index, std::int32_t& offset) const;
  bool GetPageId(std::int32_t index, std::int32_t& id) const;
  bool FindPageIndex(std::int32_t pageId, std::int32_t& index) const;
  // The page's header record: its name and id; false for a bad header.
  bool ReadPageInfo(std::int32_t index, TObjectInfo& info);
  // "Seite: <n>, \tTitel: <name>" for the page lists; false (the line ends
  // after "Titel: ") when the page's record cannot be read.
  bool FormatPageEntry(std::int32_t index, std::string& line);
  TBookStructOptions& GetEffectiveOptions();
  // The zoom of the page's objects to the work area (or the window's
  // client area) when its options ask for it (frame_options.cpp).
  bool GetPageZoom(std::int32_t page, TObjectZoom& zoom, TWindow* window);
  bool IsFileOlderThan(int major, int minor) const { return FileOptions().IsOlderThan(major, minor); }
  void RedrawPage();
  // Adds an empty first page to a book without pages.
  void AddNewPage(bool markModified);
  // Posts the periodic tick (kind 0, TickInterval); the second form only
  // when no tick is active.
  void PostTick(std::int32_t timeOut);
  void PostTickUnlessActive(std::int32_t timeOut);

  // The page's time line: the automatic advance and the page actions.
  void ScheduleAutoAdvance();
  void PostPageStartActions();
  void PostPageLeaveActions();
  // The objects' visibility when the page starts.
  void ApplyInitialVisibility();
  // Whether a page change runs (the timer kinds that change pages wait).
  bool ChangingPage() const { return changingPage_; }

  // The undo history: a new newest step, the newest step, all steps gone.
  void PushHistoryStep();
  void PushForwardStep();
  THistoryStep& GetHistoryStep();
  THistoryStep& GetForwardStep();
  void ClearBackSteps();
  void ClearForwardSteps();
  // Undo and redo of the newest step.
  void HistoryBack();
  void HistoryForward();
  std::int32_t GetBackCursor() const { return BackCursor; }
  std::int32_t GetForwardCursor() const { return ForwardCursor; }

  // The two pictures of an object transition over the area: the page
  // without the object and with it.
  void PaintTransitionPictures(TObjectElement& object, const TRect& area, TBitmap& without, TBitmap& with);

  // Makes the entry current and fills the page's bound objects with its
  // values; true when the entry was found and shown.
  bool SelectRecord(std::int32_t entry, bool history);
  void StepDatabaseRecord(const TSysTimeManagerMsg& msg);
  // The database's current entry, -1 when none.
  std::int32_t CurrentDatabaseEntry();

  // The tick count of the book (GetTickCount unless a test gives its own,
  // which the timer manager then uses too).
  std::uint32_t Now() const { return clock_(); }
  void SetClock(Clock clock);

  // TOpenBook.
  bool IsFileNewerThan(int major, int minor) const override { return FileOptions().IsNewerThan(major, minor); }
  std::int16_t DefaultPathMode() const override { return FileOptions().DefaultFileMode; }
  void ResolvePath(std::string& path, int pathMode, bool markUsed) override;
  void ResolveFile(TContainerActionInfo* info, std::string& path, const std::int16_t* mode,
                   const std::string* subfolder) override;
  std::int32_t NextMenuEntryId() override;
  TSize PageSize() const override;
  TDatabaseAccess* Database() override { return DatabaseAccess; }
  TPageObjectServices* PageObjects() override;
  // The object manager of the page on show (created when the file opens).
  TObjectManager* ObjectManager() override { return objectManager_.get(); }
  // From the page titles, read from the page table on first use.
  std::int32_t PageIdByTitle(std::string_view title) override;

  // The writers of design mode (book_save.cpp); false when they failed.
  // They work on the working file (TempFileName), which a presented book
  // first gets as a copy of its path.
  bool Compact();
  bool SaveProject();
  bool Save(const std::string& path);
  bool WriteRuntimeFile(const char* folder);
  // Rewrites every page of a book of an older version in the current form.
  bool ConvertOldBook();
  bool OpenWorkingFile();
  // Writes the edited page at the end of the working file.
  bool WriteEditedPage();

  // --- members ---
  // The fonts of the book's companion file, installed while it is open.
  TFontManager FontManager;
  std::vector<std::int32_t> VisitedPages;
  std::int32_t VisitedCursor = -1;
  std::unique_ptr<TSystemTimer> SystemTimer;
  TSysTimeManager* TimeManager = nullptr;  // owned by SystemTimer
  std::vector<std::string> Strings;
  std::vector<TPagePointer> PageTable;
  TObjectWindow* PageWindow = nullptr;  // not owned
  std::unique_ptr<TFile> BookFile;
  std::string TempFileName;
  std::string BookPath;
  std::uint8_t NewBook = 0;
  std::uint8_t StateByte2 = 0;
  std::uint8_t Opened = 1;
  std::uint8_t StateByte4 = 0;
  std::int32_t CurrentPage = 0;
  std::int32_t PageValue = -1;
  FileHeader Header;
  TBookStructOptions Options;
  // Never read: its version is this program's own.
  TBookStructOptions VersionReference;
  std::string ProgramDir;
  std::uint32_t PageStartTick = 0;
  std::int32_t Value1 = 0;
  std::int32_t Value2 = 0;
  std::int32_t TickInterval = 125;
  std::array<THistoryStep, kHistorySteps> BackSteps;
  std::array<THistoryStep, kHistorySteps> ForwardSteps;
  std::int32_t BackCursor = -1;
  std::int32_t ForwardCursor = -1;
  // The database of the book, when the database subsystem gave one.
  TDatabaseAccess* DatabaseAccess = nullptr;
  // The page titles with their page ids, once read.
  std::vector<std::pair<std::int32_t, std::string>> PageTitles;
  bool PageTitlesRead = false;
  // The tree database of the page on show, when the database subsystem
  // opened one (not owned).
  TTreeDatabase* TreeDatabase = nullptr;
  // The next position in the page order list for the automatic advance.
  std::int32_t PageOrderCursor = 0;

 private:
  void ShowPage(std::int32_t entry, bool history, std::unique_ptr<TCarriedActions> carried, bool normal);
  // The target page's own options through the page-password check; false
  // when the user does not give the page's password.
  bool PagePasswordGiven(std::int32_t index, std::int32_t pageId);
  void SwitchToolTips(bool on);
  void PostMessageOfKind(std::int32_t kind, std::int32_t delay, std::int32_t param1, std::int32_t param2);
  // The bound objects and the page on a selection.
  void SetDataSourceOfObjects(const std::string& field, const std::string& value);
  void BroadcastRecordSelected(std::int32_t current, std::int32_t shown);
  void CarryOutStep(THistoryStep& step, THistoryStep& counterSteps);
  // What the book asks of its object manager.
  void CreateObjectManager();
  void HandFileToObjectManager();
  bool ReadBookWideRecords();
  void LoadCurrentPage(std::int32_t offset);
  void CloseBalloonHelp();
  void SetPageShown(bool shown);
  // The page's own options, or none.
  TBookStructOptions* PageOptions();
  static void ClearBookModified();
  // The timer kinds that concern page objects.
  void OnTickBalloon();
  void ObjectTransition(const TSysTimeManagerMsg& msg);
  void ObjectAppeared(std::int32_t objectId);
  void ObjectDisappeared(std::int32_t objectId);
  void ShowObject(std::int32_t objectId);
  // Posts the appearance and disappearance of each object of the page.
  void ScheduleObjectTiming();

  // The options the book's version comes from: while a file's own options
  // are read (their scheduler's actions follow the file's version), those.
  const TBookStructOptions& FileOptions() const { return readingOptions_ ? *readingOptions_ : Options; }

  Clock clock_;
  bool changingPage_ = false;
  const TBookStructOptions* readingOptions_ = nullptr;
  std::unique_ptr<TObjectManager> objectManager_;
  std::unique_ptr<TPageObjectServices> objectServices_;
  std::unique_ptr<TPendingActionQueue> pending_;
  std::unique_ptr<TAnimationList> flcAnimations_;
  std::unique_ptr<TAnimationList> bitmapAnimations_;
  TOpenBook* previousOpenBook_ = nullptr;
};

// The open book; its owner (the page window) clears it.
extern TBookStruct* CurrentBook;
