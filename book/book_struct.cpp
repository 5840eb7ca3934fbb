/*
 * Runs an open book: it sets up the services a book needs, opens its file and then acts on timer
 * messages. The constructor creates the action queue, animation lists and timer, publishes them in
 * globals and calls OpenFile, which loads the page table and shows the first page. After that
 * OnTimer is the main entry; a tick message that posts itself again keeps the scheduler and
 * balloons going, while other kinds change pages, run actions or show objects. LoadProject puts
 * another book into the same object through the same OpenFile.
 */
#include "book/book_struct.h"

#include <algorithm>

#include "base/files.h"
#include "book/book_object_services.h"
#include "book/frame_options.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/paint_info.h"
#include "book/password_sessions.h"
#include "book/path_resolver.h"
#include "book/startup.h"
#include "book/transition_manager.h"
#include "platform/file_system.h"
#include "platform/window/user.h"

TBookStruct* CurrentBook = nullptr;
// These two point to the lists owned by the book constructed last; the destructor sets them back
// to null.
TAnimationList* FlcAnimations = nullptr;
TAnimationList* BitmapAnimations = nullptr;
std::uint8_t TooltipsEnabled = 1;

// ---- construction, opening, closing ----

TBookStruct::TBookStruct(TObjectWindow* pageWindow, const char* path)
    : PageWindow(pageWindow), clock_([] { return static_cast<std::uint32_t>(GetTickCount()); }) {
  previousOpenBook_ = SetOpenBook(this);
  objectServices_ = std::make_unique<TBookObjectServices>();
  VisitedPages.reserve(11);
  TickInterval = 125;

  pending_ = std::make_unique<TPendingActionQueue>();
  flcAnimations_ = std::make_unique<TAnimationList>();
  bitmapAnimations_ = std::make_unique<TAnimationList>();
  PendingActionQueue = pending_.get();
  FlcAnimations = flcAnimations_.get();
  BitmapAnimations = bitmapAnimations_.get();

  // SystemTimer takes ownership on the next line, so TimeManager is a plain view that must not be
  // deleted separately.
  TimeManager = new TSysTimeManager();
  SystemTimer = std::make_unique<TSystemTimer>(10, TimeManager, true);

  PageStartTick = Now();
  CurrentBook = this;
  ClearBookModified();

  if (path) {
    BookPath = path;
    CurrentBookPath = BookPath;
  } else {
    NewBook = 1;
    MakeTempFileName(TempFileName, "ZAV");
  }
  // Queues, lists and the time manager must exist by now, because OpenFile can display a page, and
  // that may post messages.
  OpenFile();
  // The page display may have posted the tick already.
  PostTickUnlessActive(kDefaultTimeOut);
  SystemTimer->Start();
}

TBookStruct::~TBookStruct() {
  PassWordSessions.Empty();
  VisitedPages.clear();
  for (auto& step : BackSteps) step.clear();
  for (auto& step : ForwardSteps) step.clear();
  // Deletes the timer manager with its messages and the hidden window.
  SystemTimer.reset();
  TimeManager = nullptr;
  Manager = nullptr;
  // Goes after the timer, whose messages would otherwise still reach these lists, and before the
  // objects that the entries point to.
  flcAnimations_.reset();
  bitmapAnimations_.reset();
  pending_.reset();
  FlcAnimations = nullptr;
  BitmapAnimations = nullptr;
  PendingActionQueue = nullptr;
  Strings.clear();
  PageTable.clear();
  objectManager_.reset();
  BookFile.reset();
  // Covers the file of a new book and the working copy of a presented one alike; the reset above
  // has let go of the file first.
  if (!TempFileName.empty() && FileExists(TempFileName)) DeleteFile(TempFileName.c_str());
  FontManager.RemoveFonts();
  SetOpenBook(previousOpenBook_ == this ? nullptr : previousOpenBook_);
}

void TBookStruct::OpenFile() {
  VisitedPages.clear();
  BackCursor = -1;
  ForwardCursor = -1;
  for (auto& step : BackSteps) step.clear();
  for (auto& step : ForwardSteps) step.clear();
  PageTable.clear();
  CreateObjectManager();
  Strings.clear();
  ProgramDir = ProgramInfo.ProgramDirText;

  if (NewBook) {
    // The editor's empty book in a temporary file.
    BookFile = std::make_unique<TFile>();
    if (!BookFile->Open(TempFileName, TFile::ReadWrite | TFile::Create | TFile::Truncate | TFile::TypeBinary)) {
      Opened = 0;
      return;
    }
    TBookFile empty;
    TFieldWriter writer(*BookFile);
    empty.WriteHeader(writer);
    Header = empty.Header;
    Options = empty.Options;
    HandFileToObjectManager();
    AddNewPage(false);
    return;
  }

  TBookFile book;
  // Points into the local `book` and so must be null again before that goes out of scope; it
  // serves while Open runs, when Options still holds the former values.
  readingOptions_ = &book.Options;
  const TBookOpenStatus status = book.Open(BookPath, PageWindow ? PageWindow->GetHandle() : nullptr);
  readingOptions_ = nullptr;
  Opened = status == TBookOpenStatus::Opened ? 1 : 0;
  if (!Opened) return;
  Header = book.Header;
  Options = book.Options;
  PageTable = std::move(book.PageTable);
  BookFile = std::move(book.File);
  HandFileToObjectManager();
  if (!ReadBookWideRecords()) {
    Opened = 0;
    return;
  }
  std::string fonts;
  ChangeFileExtension(BookPath, fonts, ".fdt");
  FontManager.ReadFonts(fonts, true);
  if (PageTable.empty()) AddNewPage(false);
  GotoPage(0, false, -1, true, nullptr);
}

void TBookStruct::LoadProject(const char* path) {
  if (!path) return;
  NewBook = 0;
  CurrentPage = 0;
  PageValue = -1;
  Opened = 1;
  Value1 = 0;
  Value2 = 0;
  // Animation entries hold pointers to page objects, so the lists are emptied before the objects
  // are deleted below.
  if (flcAnimations_) flcAnimations_->clear();
  if (bitmapAnimations_) bitmapAnimations_->clear();
  if (pending_) pending_->Flush();
  PageTable.clear();
  if (objectManager_) {
    objectManager_->ClearPageObjects();
    objectManager_->DeleteSharedObjects();
  }
  BookFile.reset();
  PageStartTick = Now();
  BookPath = path;
  CurrentBookPath = BookPath;
  OpenFile();
  // A book that did not open brought no options of its own.
  if (Opened)
    if (TFrameWindow* frame = GetFrameWindow())
      ApplyWindowOptions(frame, Options, true, (Options.Flags2 & kOpt2SunkenClient) != 0);
}

// ---- the dispatcher ----

int TBookStruct::OnTimer(TSysTimeManager* manager, TSysTimeManagerMsg* msg) {
  // A return of 1 means the message is dealt with; 0 keeps it for a later pass.
  if (!msg || !msg->Receiver) return 1;
  Manager = manager;
  // A copy, because the handlers can change the message queue that `msg` may belong to.
  const TSysTimeManagerMsg m = *msg;

  if (m.Kind == kTimerShowObject) {
    ShowObject(m.ObjectId);
    return 1;
  }
  if (DesignMode) return 1;
  // A pass run by the page change's own message pump starts no second
  // change: what may change pages waits for the next pass.
  if (changingPage_ && (m.Kind == kTimerAction || m.Kind == kTimerAutoAdvance || m.Kind == kTimerGotoPage ||
                        m.Kind == kTimerGotoPageWithEntry))
    return 0;

  switch (m.Kind) {
    case kTimerTick:
      // Posting the next tick first keeps the chain alive whatever the work below does.
      PostTick(kTickTimeOut);
      OnTickBalloon();
      CheckScheduler(Options.Scheduler);
      StepDatabaseRecord(m);
      return 1;
    case kTimerRedraw:
      RedrawPage();
      return 1;
    case kTimerFlcAnimation:
    case kTimerBitmapAnimation: {
      // The message names its object by id: an object's address does not
      // fit the 32-bit field.
      TAnimationList* list = m.Kind == kTimerFlcAnimation ? flcAnimations_.get() : bitmapAnimations_.get();
      for (const auto& entry : *list)
        if (entry && entry->Object && entry->Object->Info.Id == m.Value1) {
          entry->Object->AnimationTick(m);
          break;
        }
      return 1;
    }
    case kTimerMediaEnded:
      CancelPendingAction(this, m.Value1, 0);
      break;
    case kTimerAction: {
      TActionKeyStruct* entry = FindPendingActionKey(this, m.Param1);
      TActionStruct* action = FindPendingAction(this, m.Param1);
      if (!entry || !action) return 1;
      // An action waits for its predecessor: with PreviousKey 6, it is put off with 0 on each pass
      // while action 6 is still pending with Wait set. A key of -1 means no predecessor.
      if (entry->PreviousKey != -1) {
        const TActionStruct* before = FindPendingAction(this, entry->PreviousKey);
        if (before && before->Wait) return 0;
      }
      RunAction(this, action, m.Param1);
      return 1;
    }
    default:
      break;
  }

  // Some messages carry the page they were meant for and lapse if the reader has moved on; here
  // that is Param1, for auto-advance it is Param2, with the target in Param1.
  if (m.Kind == kTimerQuit && m.Param1 == CurrentPage) PostQuit();
  if (m.Kind == kTimerGotoPage && m.Param1 != CurrentPage) GotoPage(m.Param1, true, -1, true, nullptr);
  if (m.Kind == kTimerGotoPageWithEntry) {
    // Drops what the old page had queued but spares the tick, without which the tick chain would
    // end.
    if (TimeManager) TimeManager->RemoveAllButId(kTimerTick);
    // Param2 of 1 asks for a way back: page and database entry are noted before GotoPage changes
    // them.
    if (!DesignMode && m.Param2 == 1) {
      auto step = std::make_unique<TUndoActionInfo>();
      step->Kind = TUndoActionInfo::kPageAndRecord;
      step->Page = CurrentPage;
      step->Entry = CurrentDatabaseEntry();
      PushHistoryStep();
      GetHistoryStep().push_back(std::move(step));
    }
    GotoPage(m.Param1, false, m.Param3, false, nullptr);
  }
  if (m.Kind == kTimerAutoAdvance && m.Param2 == CurrentPage) GotoPage(m.Param1, true, -1, true, nullptr);
  if (m.Kind == kTimerAppearWithTransition || m.Kind == kTimerDisappearWithTransition) ObjectTransition(m);
  if (m.Kind == kTimerAppeared) ObjectAppeared(m.ObjectId);
  if (m.Kind == kTimerDisappeared) ObjectDisappeared(m.ObjectId);
  if (m.Kind == kTimerReselectRecord) SelectRecord(CurrentDatabaseEntry(), false);
  StepDatabaseRecord(m);
  return 1;
}

void TBookStruct::PostTick(std::int32_t timeOut) {
  if (!TimeManager) return;
  TSysTimeManagerMsg tick;
  tick.Receiver = this;
  tick.Kind = kTimerTick;
  tick.Delay = TickInterval;
  tick.TimeOut = timeOut;
  // Straight into the active list, so that the page display's test for an
  // active tick sees it and never starts a second chain of ticks.
  TimeManager->AddMsg(tick);
}

void TBookStruct::PostTickUnlessActive(std::int32_t timeOut) {
  if (!TimeManager) return;
  int index = 0;
  TSysTimeManagerMsg found;
  if (!TimeManager->FindMsg(kTimerTick, index, found)) PostTick(timeOut);
}


// ---- the frame and the end ----

void TBookStruct::PostQuit() { ::PostMessage(PageWindow ? PageWindow->GetHandle() : nullptr, WM_QUIT, 0, 0); }

TFrameWindow* TBookStruct::GetFrameWindow() const {
  if (!PageWindow) return nullptr;
  // The application's main window may be of another type; then the direct parent is tried, and
  // null comes back if neither is a frame.
  if (TWindow* main = PageWindow->GetApplicationMainWindow())
    if (auto* frame = dynamic_cast<TFrameWindow*>(main)) return frame;
  return dynamic_cast<TFrameWindow*>(PageWindow->GetParent());
}

bool TBookStruct::IsMainWindow(HWND window) const {
  const TFrameWindow* frame = GetFrameWindow();
  return frame && window && frame->GetHandle() == window;
}

bool TBookStruct::IsFrameActive() const {
  const TFrameWindow* frame = GetFrameWindow();
  return frame && frame->GetHandle() && GetActiveWindow() == frame->GetHandle();
}

// ---- pages ----

bool TBookStruct::GetPageOffset(std::int32_t index, std::int32_t& offset) const {
  // On failure `offset` keeps its value; on success it may still be -1 for a page without a
  // record.
  if (index < 0 || index >= PageCount()) return false;
  offset = PageTable[static_cast<std::size_t>(index)].Offset;
  return true;
}

bool TBookStruct::GetPageId(std::int32_t index, std::int32_t& id) const {
  id = -1;
  if (index < 0 || index >= PageCount()) return false;
  id = PageTable[static_cast<std::size_t>(index)].PageId;
  return true;
}

bool TBookStruct::FindPageIndex(std::int32_t pageId, std::int32_t& index) const {
  // The first match wins for a repeated id. On failure the index is 0x7FFFFFFF, which the range
  // tests above reject if a caller passes it on.
  for (std::size_t i = 0; i < PageTable.size(); ++i)
    if (PageTable[i].PageId == pageId) {
      index = static_cast<std::int32_t>(i);
      return true;
    }
  index = 0x7FFFFFFF;
  return false;
}

TBookStructOptions& TBookStruct::GetEffectiveOptions() {
  if (TBookStructOptions* page = PageOptions()) return *page;
  return Options;
}

void TBookStruct::RedrawPage() {
  if (!PageWindow || !PageWindow->GetHandle()) return;
  TFrameWindow* frame = dynamic_cast<TFrameWindow*>(PageWindow->GetParent());
  if (!frame) return;
  frame->UpdateWindow();
  // False keeps the background from being erased, which could flicker, and UpdateWindow paints at
  // once instead of waiting for the message loop.
  PageWindow->Invalidate(false);
  PageWindow->UpdateWindow();
  if (!(GetEffectiveOptions().Flags1 & kOptTopMost))
    frame->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- the open book's services ----

void TBookStruct::ResolvePath(std::string& path, int pathMode, bool markUsed) {
  TContainerActionInfo info;
  info.Extract = markUsed ? 1 : 0;
  info.Register = markUsed ? 1 : 0;
  // The resolver takes the mode by pointer: 3 is passed as the address of this copy, -1 as null,
  // meaning no mode given.
  const std::int16_t mode = static_cast<std::int16_t>(pathMode);
  ResolveProjectFilePath(&info, Options, path, pathMode >= 0 ? &mode : nullptr, nullptr);
}

void TBookStruct::ResolveFile(TContainerActionInfo* info, std::string& path, const std::int16_t* mode,
                              const std::string* subfolder) {
  ResolveProjectFilePath(info, Options, path, mode, subfolder);
}

TSize TBookStruct::PageSize() const {
  // The cast is needed because GetEffectiveOptions is non-const and returns an editable reference;
  // here the options are only read. The page's own options, if present, decide the size.
  const TBookStructOptions& o = const_cast<TBookStruct*>(this)->GetEffectiveOptions();
  return TSize(o.WindowPlacement.Rect.Width(), o.WindowPlacement.Rect.Height());
}
