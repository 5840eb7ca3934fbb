// The change from the page on show to another and the building of the new
// page, with the page's time line: the automatic advance and the page's
// start and leave actions.
#include <string>

#include "base/strings.h"
#include "base/window_helpers.h"
#include "book/book_struct.h"
#include "book/frame_options.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/page_record.h"
#include "book/paint_info.h"
#include "book/search_windows.h"
#include "book/transition_manager.h"
#include "book/tree_database.h"
#include "platform/text_codec.h"

TSearchWindow* SearchDialog = nullptr;
TSearchWindow* SearchListDialog = nullptr;
TSearchWindow* SearchListDialog2 = nullptr;
TSearchFieldServices* SearchFieldServices = nullptr;
TSearchWindowOpener SearchWindowOpener = nullptr;

namespace {

constexpr std::int16_t kTreeListType = 12;
// An object with this flag on a database page has the current entry
// selected again once the page runs.
constexpr std::uint32_t kReselectOnDatabasePage = 0x200000;

// Durations multiply in 32-bit arithmetic, as stored books expect.
std::int32_t Times(std::int32_t factor, std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(factor) * static_cast<std::uint32_t>(value));
}

bool HasAppearingEffect(const TObjectElement& object) {
  const TProperty& p = object.Property();
  const TObjectTiming& t = object.Info.Timing;
  if ((p.InTransition.empty() && p.TransitionLookup != 1) || Times(t.Factor, t.InTime) < 1 || !TransitionManager)
    return false;
  return !TransitionManager->FindEffect(p.InTransition, p.InTransitionParams).empty();
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Hidden for the page change; deleted unless it is to stay open.
void HideOrClose(TSearchWindow*& window) {
  if (!window) return;
  if (window->StaysOpenOverPageChange()) {
    window->Show(0);
    return;
  }
  TSearchWindow* closing = window;
  window = nullptr;
  delete closing;
}

void ShowAgain(TSearchWindow* window) {
  if (window && window->StaysOpenOverPageChange()) window->Show(5);
}

// Set while a page change runs, also when it ends early.
class TChangeMark {
 public:
  explicit TChangeMark(bool& mark) : mark_(mark), before_(mark) { mark_ = true; }
  ~TChangeMark() { mark_ = before_; }
  TChangeMark(const TChangeMark&) = delete;
  TChangeMark& operator=(const TChangeMark&) = delete;

 private:
  bool& mark_;
  bool before_;
};

}  // namespace

// ---- page records ----

bool TBookStruct::ReadPageInfo(std::int32_t index, TObjectInfo& info) {
  std::int32_t offset = -1;
  TObjectManager* manager = objectManager_.get();
  if (!manager || !GetPageOffset(index, offset) || offset < 0) return false;
  TPageHeader header;
  return manager->ReadPageHeader(offset, header) && manager->ReadObjectInfoAt(header.PageInfoOffset, info);
}

bool TBookStruct::FormatPageEntry(std::int32_t index, std::string& line) {
  line = LoadResString(1032) + std::to_string(index + 1) + ", \tTitel: ";
  TObjectInfo info;
  if (!ReadPageInfo(index, info)) return false;
  line += info.GetName();
  return true;
}

bool TBookStruct::PagePasswordGiven(std::int32_t index, std::int32_t pageId) {
  std::int32_t offset = -1;
  TObjectManager* manager = objectManager_.get();
  if (!manager || !BookFile || !GetPageOffset(index, offset) || offset < 0) return true;
  if (!IsFileNewerThan(3, 1)) return true;
  TPageHeader header;
  if (!manager->ReadPageHeader(offset, header) || header.DirectoryOffset < 0) return true;
  TBufferedHandleBytes source(BookFile->GetHandle());
  TFieldReader reader(source);
  TSectionDirectory directory;
  if (!reader.SeekTo(header.DirectoryOffset) || !ReadSectionDirectory(directory, reader)) return true;
  const std::int32_t part = directory[TSectionDirectory::kPageOptions];
  std::int16_t own = 0;
  if (part == -1 || !reader.SeekTo(static_cast<std::int64_t>(header.DirectoryOffset) + part) || !reader.Int16(own))
    return true;
  // The page's options are read again when the page loads; the password
  // session keeps the answer given here.
  TBookStructOptions options;
  return options.Read(reader, true, pageId) != TReadStatus::Refused;
}

// ---- the change ----

bool TBookStruct::GotoPage(std::int32_t target, bool normal, std::int32_t entry, bool history,
                           std::unique_ptr<TCarriedActions> carried) {
  if (target < 0 || target >= PageCount()) return false;
  const TChangeMark mark(changingPage_);
  CloseBalloonHelp();
  TObjectInfo info;
  if (!ReadPageInfo(target, info)) info = TObjectInfo();
  if (!PagePasswordGiven(target, info.Id)) return false;
  SwitchToolTips(false);
  HideOrClose(SearchDialog);
  HideOrClose(SearchListDialog);
  HideOrClose(SearchListDialog2);

  // What is to survive the change comes as the carried list.
  if (pending_) pending_->Flush();
  if (TimeManager) TimeManager->RemoveAllButId(kTimerTick);
  // Queued after the flush, the old page's leave actions run on the new one.
  if (normal) PostPageLeaveActions();
  ObjectsPaintable = 0;
  // Sounds go on over the change; everything else pauses.
  if (TObjectManager* manager = objectManager_.get()) manager->StopMedia(false, true);
  SetPageShown(false);
  if (!DesignMode && history) {
    auto step = std::make_unique<TUndoActionInfo>();
    step->Kind = TUndoActionInfo::kPage;
    step->Page = CurrentPage;
    PushHistoryStep();
    GetHistoryStep().push_back(std::move(step));
  } else if (DesignMode) {
    ClearBackSteps();
    ClearForwardSteps();
  }
  if (VisitedCursor < 0 || VisitedCursor >= static_cast<std::int32_t>(VisitedPages.size())) {
    VisitedPages.push_back(target);
    VisitedCursor = 0;
  } else if (VisitedPages[static_cast<std::size_t>(VisitedCursor)] != target) {
    ++VisitedCursor;
    VisitedPages.insert(VisitedPages.begin() + VisitedCursor, target);
  }
  CurrentPage = target;
  if (normal) PlayPageTransition(*this, false);
  ShowPage(entry, history, std::move(carried), normal);
  return true;
}

void TBookStruct::ShowPage(std::int32_t entry, bool history, std::unique_ptr<TCarriedActions> carried, bool normal) {
  std::int32_t offset = -1;
  GetPageOffset(CurrentPage, offset);
  LoadCurrentPage(offset);
  TObjectManager* manager = objectManager_.get();
  const bool databasePage = manager && manager->PageDatabase.IsActive();
  if (databasePage && entry == -1 && TreeDatabase) {
    const std::int32_t first = TreeDatabase->FirstTopLevelId();
    if (first != -1) SelectRecord(first, true);
  }

  // Objects that last over pages lie on a new page now: what they cached
  // of the old one goes.
  if (manager)
    for (const auto& object : manager->Objects)
      if (object && (object->Property().Flags & TProperty::kSharedObject)) object->CachedBitmap.reset();
  if (normal) PlayPageTransition(*this, true);

  PageStartTick = Now();
  ApplyInitialVisibility();
  const bool live = PageWindow && PageWindow->GetHandle();
  if (live) PageWindow->Invalidate(DesignMode != 0);
  if (!DesignMode && manager && (manager->HasOwnOptions || PreviousPageHadOwnOptions))
    if (TFrameWindow* frame = GetFrameWindow())
      ApplyWindowOptions(frame, GetEffectiveOptions(), true, (Options.Flags2 & kOpt2SunkenClient) != 0);
  if (live) PageWindow->UpdateScrollBars();
  if (manager && (GetEffectiveOptions().Flags1 & kOptScaleToWindow)) {
    TObjectZoom zoom;
    GetPageZoom(CurrentPage, zoom, PageWindow);
    manager->ApplyZoom(zoom, nullptr);
  }
  ObjectsPaintable = 1;
  // The page paints before its timers start.
  PumpAllMessages();
  ScheduleObjectTiming();
  SetPageShown(true);

  if (!DesignMode && databasePage && entry == -1 && manager)
    for (const auto& object : manager->Objects)
      if (object && (object->Property().Flags & kReselectOnDatabasePage)) {
        PostMessageOfKind(kTimerReselectRecord, 0, 0, 0);
        break;
      }
  if (entry != -1) SelectRecord(entry, history);
  PostPageStartActions();
  ScheduleAutoAdvance();
  if (manager) manager->InitButtonGroups();
  PostTickUnlessActive(kDefaultTimeOut);
  ShowAgain(SearchListDialog);
  ShowAgain(SearchListDialog2);
  ShowAgain(SearchDialog);
  SwitchToolTips(TooltipsEnabled != 0);

  if (carried && pending_) {
    for (auto& e : *carried) {
      if (!e || !e->Action) continue;
      TSysTimeManagerMsg msg;
      msg.Receiver = this;
      msg.Kind = kTimerAction;
      msg.Delay = e->Action->StartDelay;
      msg.TimeOut = kActionTimeOut;
      msg.Param1 = e->Key;
      pending_->Add(std::move(e));
      if (TimeManager) TimeManager->PostMsg(msg);
    }
  }
}

void TBookStruct::SwitchToolTips(bool on) {
  if (PageWindow && PageWindow->GetHandle() && PageWindow->ToolTips) PageWindow->ToolTips->Activate(on);
}

void TBookStruct::ApplyInitialVisibility() {
  TObjectManager* manager = objectManager_.get();
  if (DesignMode || !manager) return;
  for (const auto& object : manager->Objects) {
    if (!object) continue;
    object->HiddenAtStart = 0;
    object->OnPalette = IsPaletteButtonObject(*manager, object.get()) ? 1 : 0;
    const bool paletteHosted = object->IsPaletteHosted();
    int at = 0;
    if (manager->HiddenIds.IndexOf(object->Info.Id, &at) || paletteHosted) {
      if (object->GetHandle() && !paletteHosted) object->Hide(false, false);
      object->SetVisible(false);
      object->HiddenAtStart = 1;
      continue;
    }
    const TObjectTiming& t = object->Info.Timing;
    if (t.Flags & TObjectTiming::kShownAtStart) {
      if (!HasAppearingEffect(*object)) {
        if (object->GetHandle()) object->Show(false, false);
        object->SetVisible(true);
      }
      continue;
    }
    if (Times(t.Factor, t.Delay) == 0) continue;
    if (object->GetHandle()) object->Hide(false, false);
    object->SetVisible(false);
  }
}

// ---- the page's time line ----

void TBookStruct::PostMessageOfKind(std::int32_t kind, std::int32_t delay, std::int32_t param1, std::int32_t param2) {
  if (!TimeManager) return;
  TSysTimeManagerMsg msg;
  msg.Receiver = this;
  msg.Kind = kind;
  msg.Delay = delay;
  msg.TimeOut = kDefaultTimeOut;
  msg.Param1 = param1;
  msg.Param2 = param2;
  TimeManager->PostMsg(msg);
}

void TBookStruct::ScheduleAutoAdvance() {
  if (DesignMode || !(Options.Flags1 & kOptAutoAdvance)) return;
  std::int32_t target = -1;
  bool end = false;
  if (Options.Flags1 & kOptFollowPageOrder) {
    const TLongArray& order = Options.PageOrder;
    if (!order.IsValidIndex(PageOrderCursor)) PageOrderCursor = 0;
    std::int32_t id = 0;
    if (order.Get(PageOrderCursor, &id)) {
      ++PageOrderCursor;
      if (!FindPageIndex(id, target)) target = -1;
    } else {
      end = true;
    }
  } else if (CurrentPage >= PageCount() - 1) {
    target = 0;
    end = true;
  } else {
    target = CurrentPage + 1;
  }

  std::int32_t total = TObjectTiming::kUntilPageEnd;
  if (objectManager_) {
    const TObjectTiming& page = objectManager_->PageInfo.Timing;
    if (page.ShowTime != TObjectTiming::kUntilPageEnd) total = Times(page.Factor, page.TotalTime());
  }
  if (end && !(Options.Flags1 & kOptWrapAround))
    PostMessageOfKind(kTimerQuit, total, CurrentPage, 0);
  else
    PostMessageOfKind(kTimerAutoAdvance, total, target, CurrentPage);
}

void TBookStruct::PostPageStartActions() {
  if (!DesignMode) PostPageActions(this, kPageStartActions);
}

void TBookStruct::PostPageLeaveActions() {
  if (!DesignMode) PostPageActions(this, kPageLeaveActions);
}

// ---- the database entry selection ----

void TBookStruct::SetDataSourceOfObjects(const std::string& field, const std::string& value) {
  TObjectManager* manager = objectManager_.get();
  if (!manager || !manager->PageDatabase.IsActive()) return;
  for (const auto& object : manager->Objects)
    if (object && platform::EqualNoCase(object->Property().Name, field)) object->SetContent(value);
}

void TBookStruct::BroadcastRecordSelected(std::int32_t current, std::int32_t shown) {
  if (DesignMode || !objectManager_) return;
  for (const auto& object : objectManager_->Objects)
    if (object) object->RecordSelected(current, shown);
}

bool TBookStruct::SelectRecord(std::int32_t entry, bool history) {
  if (!DesignMode && history) {
    auto step = std::make_unique<TUndoActionInfo>();
    step->Kind = TUndoActionInfo::kRecord;
    step->Entry = CurrentDatabaseEntry();
    PushHistoryStep();
    GetHistoryStep().push_back(std::move(step));
  }
  TObjectManager* manager = objectManager_.get();
  if (manager)
    for (const auto& object : manager->Objects)
      if (object && object->IsVisible()) object->CommitInput();
  TTreeDatabase* db = TreeDatabase;
  if (!db) return false;

  std::int32_t mapped = entry;
  if (!manager || !(manager->PageDatabase.Flags & TdBaseInfo::kCategoryMayBeCurrent)) {
    const std::int32_t record = db->FirstRecordFrom(entry);
    if (record != -1) mapped = record;
  }
  const std::vector<std::string>* values = nullptr;
  TSActionStructArrayManager* actions = nullptr;
  if (!db->FindRecord(mapped, values, actions) || !values) {
    for (int i = 0; i < db->FieldCount(); ++i)
      if (const TDatabaseField* field = db->FieldAt(i)) SetDataSourceOfObjects(field->Name, "");
    db->CurrentEntry = db->ShownEntry = -1;
    return false;
  }
  for (int i = 0; i < db->FieldCount(); ++i) {
    const TDatabaseField* field = db->FieldAt(i);
    if (!field) continue;
    std::string value;
    if (field->ValueIndex >= 0 && field->ValueIndex < static_cast<int>(values->size()))
      value = Trimmed((*values)[static_cast<std::size_t>(field->ValueIndex)]);
    SetDataSourceOfObjects(field->Name, value);
  }
  bool treeList = false;
  if (manager)
    for (const auto& object : manager->Objects)
      if (object && object->Info.Type == kTreeListType && object->IsVisible()) treeList = true;
  const std::int32_t selected = treeList ? entry : mapped;
  db->CurrentEntry = selected;
  db->ShownEntry = mapped;
  BroadcastRecordSelected(selected, selected);
  if (actions) PostEventActions(this, *actions, TActionStruct::kSentByBook, nullptr, false);
  return true;
}

void TBookStruct::StepDatabaseRecord(const TSysTimeManagerMsg& msg) {
  TObjectManager* manager = objectManager_.get();
  if (msg.Kind != kTimerStepRecord || !manager || !manager->PageDatabase.IsActive() || !TreeDatabase) return;
  const std::uint32_t flags = static_cast<std::uint32_t>(msg.Param3);
  std::int32_t target = -1;
  if (flags & 0x80)
    target = msg.Param1;
  else if (flags & 0x100)
    target = TreeDatabase->StepEntry(TreeDatabase->CurrentEntry, msg.Param2, (flags & 0x8000) != 0,
                                     (flags & 0x100000) != 0);
  if (target != -1) SelectRecord(target, true);
}

std::int32_t TBookStruct::CurrentDatabaseEntry() {
  if (TreeDatabase) return TreeDatabase->CurrentEntry;
  std::int32_t entry = -1, key = -1;
  if (DatabaseAccess && DatabaseAccess->CurrentRecord(entry, key)) return entry;
  return -1;
}
