#include "actions/page_actions.h"

#include <limits>
#include <memory>

#include "actions/pending_actions.h"
#include "base/shell.h"
#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/path_resolver.h"
#include "objects/button_object.h"
#include "platform/shell.h"
#include "platform/window/styles.h"

namespace {

constexpr std::uint32_t kMinimiseAndWait = 0x400000;

TJumpPositionAccess JumpPositionAccess = nullptr;

TObjectElement* FindPageObject(TBookStruct& book, std::int32_t id) {
  TObjectManager* manager = book.ObjectManager();
  return manager ? manager->FindObject(id) : nullptr;
}

// The database entry a jump keeps selected, or -1.
std::int32_t EntryToKeep(TActionCall& call) {
  return (call.Action.Flags2 & TActionStruct::kKeepRecordOnJump) ? call.Book.CurrentDatabaseEntry() : -1;
}

// Goes to the page with the rest of the jump's chain, which then runs on
// the new page. The page change refuses an index outside the page table.
void JumpTo(TActionCall& call, std::int64_t index, std::int32_t entry) {
  auto rest = CollectChainRest(&call.Book, call.Key);
  const bool fits = index >= 0 && index <= std::numeric_limits<std::int32_t>::max();
  call.Book.GotoPage(fits ? static_cast<std::int32_t>(index) : -1, true, entry, true, std::move(rest));
}

// The first file through the book's resolver, taken out of the file
// container when it holds it; the container may then drop an earlier copy.
std::string ResolveDocument(TActionCall& call) {
  std::string path = call.Action.File1;
  TContainerActionInfo info;
  info.Extract = 1;
  info.Remember = 1;
  call.Book.ResolveFile(&info, path, nullptr, nullptr);
  return path;
}

}  // namespace

int MediaCommandOfKind(int kind) {
  // start, stop, pause, continue, forward, rewind, change media
  static constexpr int kCommands[] = {0, 1, 2, 6, 4, 3, 5};
  return kind >= 0 && kind < 7 ? kCommands[kind] : -1;
}

TJumpPositionAccess SetJumpPositionAccess(TJumpPositionAccess access) {
  const TJumpPositionAccess before = JumpPositionAccess;
  JumpPositionAccess = access;
  return before;
}

std::int32_t* ButtonJumpPosition(TObjectElement& object) {
  auto* button = dynamic_cast<TButtonItem*>(&object);
  return button ? &button->SequencePosition : nullptr;
}

TActionEnd RunMediaCommand(TActionCall& call) {
  // A waiting start stays queued until its media ends, holding its chain;
  // the media-end message takes it out.
  if (call.Action.Kind == 0 && call.Action.Wait) call.FinishEntry = false;
  if (TObjectElement* object = FindPageObject(call.Book, call.Action.TargetId))
    object->MediaCommand(MediaCommandOfKind(call.Action.Kind), 0);
  return TActionEnd::Tail;
}

TActionEnd RunQuit(TActionCall& call) {
  call.Book.PostQuit();
  return TActionEnd::Tail;
}

TActionEnd RunRelativeJump(TActionCall& call) {
  const TActionStruct& a = call.Action;
  std::int64_t target = static_cast<std::int64_t>(call.Book.CurrentPage) + a.Param;
  if (call.Book.Options.Flags1 & kOptWrapAround) {
    // Past the end is the first page, before the start the last, whatever
    // the distance.
    if (target >= call.Book.PageCount()) target = 0;
    if (target < 0) target = call.Book.PageCount() - 1;
  }
  // The limits are page numbers from 1.
  if (a.RangeHigh != -1 && target > static_cast<std::int64_t>(a.RangeHigh) - 1) return TActionEnd::Tail;
  if (a.RangeLow != -1 && target < static_cast<std::int64_t>(a.RangeLow) - 1) return TActionEnd::Tail;
  JumpTo(call, target, EntryToKeep(call));
  return TActionEnd::Tail;
}

TActionEnd RunAbsoluteJump(TActionCall& call) {
  std::int32_t index = 0;
  if (call.Book.FindPageIndex(call.Action.Param, index)) JumpTo(call, index, EntryToKeep(call));
  return TActionEnd::Tail;
}

TActionEnd RunRangeJump(TActionCall& call) {
  // Only a button that fired the action has a place in the page list.
  const TActionStruct& a = call.Action;
  if (a.SenderId == TActionStruct::kSentByBook || !JumpPositionAccess) return TActionEnd::Tail;
  TObjectElement* sender = FindPageObject(call.Book, a.SenderId);
  if (!sender || sender->Info.Type != TObjectElement::kButtonType) return TActionEnd::Tail;
  std::int32_t* position = JumpPositionAccess(*sender);
  if (!position) return TActionEnd::Tail;
  const std::int32_t p = *position;
  if (p < 0 || static_cast<std::size_t>(p) >= a.Ids.size()) return TActionEnd::Tail;
  std::int32_t index = 0;
  if (!call.Book.FindPageIndex(a.Ids[static_cast<std::size_t>(p)], index)) return TActionEnd::Tail;
  if (index < 0 || index >= call.Book.PageCount()) return TActionEnd::Tail;
  // With a single page every press goes there.
  if (a.Ids.size() > 1) ++*position;
  JumpTo(call, index, EntryToKeep(call));
  return TActionEnd::Tail;
}

TActionEnd RunVisitedBack(TActionCall& call) {
  TBookStruct& book = call.Book;
  if (book.VisitedCursor <= 0) return TActionEnd::Tail;
  --book.VisitedCursor;
  if (static_cast<std::size_t>(book.VisitedCursor) >= book.VisitedPages.size()) return TActionEnd::Tail;
  JumpTo(call, book.VisitedPages[static_cast<std::size_t>(book.VisitedCursor)], -1);
  return TActionEnd::Tail;
}

TActionEnd RunVisitedForward(TActionCall& call) {
  TBookStruct& book = call.Book;
  if (static_cast<std::int64_t>(book.VisitedCursor) + 1 >= static_cast<std::int64_t>(book.VisitedPages.size()))
    return TActionEnd::Tail;
  ++book.VisitedCursor;
  if (book.VisitedCursor < 0) return TActionEnd::Tail;
  JumpTo(call, book.VisitedPages[static_cast<std::size_t>(book.VisitedCursor)], -1);
  return TActionEnd::Tail;
}

TActionEnd RunHistoryBack(TActionCall& call) {
  call.Book.HistoryBack();
  return TActionEnd::Tail;
}

TActionEnd RunHistoryForward(TActionCall& call) {
  call.Book.HistoryForward();
  return TActionEnd::Tail;
}

TActionEnd RunOpenRegisteredFile(TActionCall& call) {
  const bool wait = (call.Action.Flags & kMinimiseAndWait) != 0;
  TFrameWindow* frame = call.Book.GetFrameWindow();
  HWND frameHandle = frame ? frame->GetHandle() : nullptr;
  const bool minimised = wait && frameHandle;
  if (minimised) frame->ShowWindow(SW_MINIMIZE);
  const std::string path = ResolveDocument(call);
  const char* verb = call.Action.Param == 0 ? "open" : "print";
  ShellExecuteAndWait(path.c_str(), nullptr, nullptr, SW_SHOWNORMAL, verb, wait, frameHandle);
  if (minimised) frame->ShowWindow(SW_SHOWNORMAL);
  return TActionEnd::Tail;
}

TActionEnd RunHelpFile(TActionCall& call) {
  const std::string path = ResolveDocument(call);
  HWND page = call.Book.PageWindow ? call.Book.PageWindow->GetHandle() : nullptr;
  // A missing help file is the help viewer's to report.
  WinHelp(page, path.c_str(), HELP_CONTEXT, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(call.Action.Param)));
  return TActionEnd::Tail;
}

TActionEnd RunPressButton(TActionCall& call) {
  TObjectElement* button = FindPageObject(call.Book, call.Action.TargetId);
  if (!button || button->Info.Type != TObjectElement::kButtonType) return TActionEnd::Tail;
  // Shown pressed and released; its own actions are the mouse handling's,
  // which this bypasses.
  const TPoint corner(0, 0);
  button->LButtonDown(0, corner);
  button->LButtonUp(0, corner);
  return TActionEnd::Tail;
}
