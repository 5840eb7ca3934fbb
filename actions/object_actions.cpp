/*
 * Carries out actions on page objects, pictures, search windows and the frame. Most functions look
 * up the target by its id, check its type and return Tail without effect when it does not fit.
 * Pictures come either from an object's record or from a file resolved through the book, and then
 * share the same full-screen and clipboard helpers. Database steps are not carried out here but
 * posted to the book's time manager as a message.
 */
#include "actions/object_actions.h"

#include <cstring>
#include <memory>

#include "actions/pending_actions.h"
#include "base/picture_access.h"
#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/path_resolver.h"
#include "book/program_title.h"
#include "book/search_windows.h"
#include "book/tree_database.h"
#include "objects/bitmap_container.h"
#include "objects/picture_dialog.h"
#include "objects/picture_object.h"
#include "platform/clipboard.h"
#include "platform/global_memory.h"
#include "platform/message_box.h"
#include "platform/window/frame_window.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"

namespace {

constexpr std::int16_t kPictureType = 1;
constexpr std::int16_t kBmpContainerType = 13;
// Flag word A.
constexpr std::uint32_t kStepDone = 0x80;
constexpr std::uint32_t kStepWrap = 0x8000;
constexpr std::uint32_t kFillBackground = 0x1000000;
constexpr std::uint32_t kJumpToEntry = 0x800;
// Flag word B.
constexpr std::uint32_t kListSearch = 0x2;
constexpr std::uint32_t kListSearchWithThemes = 0x40;
constexpr std::int32_t kStepTimeOut = 600000;

// Null when the book has no object manager or the manager finds no such object; callers must test
// for it.
TObjectElement* FindTarget(TActionCall& call) {
  TObjectManager* manager = call.Book.ObjectManager();
  return manager ? manager->FindObject(call.Action.TargetId) : nullptr;
}

HWND PageHandle(TActionCall& call) { return call.Book.PageWindow ? call.Book.PageWindow->GetHandle() : nullptr; }

// The first file through the book's resolver, the container's copy used
// where it holds the file.
std::string ResolveFirstFile(TActionCall& call, bool logFile) {
  std::string path = call.Action.File1;
  TContainerActionInfo info;
  info.Register = logFile ? 1 : 0;
  call.Book.ResolveFile(&info, path, &call.Action.PathMode1, nullptr);
  return path;
}

// The fill switch and colour from the action: its colour only when it
// asks to fill.
void ShowFullScreen(TActionCall& call, TDib* dib, bool fill, COLORREF colour) {
  TPicDlg dialog(call.Book.PageWindow, dib, fill, fill ? colour : 0, true);
  dialog.Execute();
}

void ShowFullScreenByAction(TActionCall& call, TDib* dib) {
  const bool fill = (call.Action.Flags & kFillBackground) != 0;
  // Param is read as the fill colour; without the fill flag ShowFullScreen passes 0 instead.
  ShowFullScreen(call, dib, fill, static_cast<COLORREF>(call.Action.Param));
}

// A copy of the DIB on the clipboard; a clipboard that cannot be emptied
// is left as it was.
void PutDibOnClipboard(TActionCall& call, const TDib& dib) {
  if (!dib.IsOK() || !OpenClipboard(PageHandle(call))) return;
  if (EmptyClipboard()) {
    // The size is that of the whole memory block, so header, colour table and pixels are copied in
    // one go.
    const std::size_t size = GlobalSize(dib.Handle());
    if (HGLOBAL copy = GlobalAlloc(GHND, size)) {
      std::memcpy(GlobalLock(copy), GlobalLock(dib.Handle()), size);
      GlobalUnlock(dib.Handle());
      GlobalUnlock(copy);
      // Once SetClipboardData succeeds the system owns the block and it must not be freed here;
      // only a refused block is still ours.
      if (!SetClipboardData(CF_DIB, copy)) GlobalFree(copy);
    }
  }
  CloseClipboard();
}

// Restores the cursor on every way out.
class TWaitCursor {
 public:
  // SetCursor returns the cursor that was showing, which the destructor puts back.
  TWaitCursor() : previous_(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~TWaitCursor() { ::SetCursor(previous_); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

// Non-null only when the type number, the class and a valid picture in the record all agree, so
// callers can follow GetPictureData()->Picture without further tests.
TPicObject* PictureWithDib(TObjectElement* object) {
  if (!object || object->Info.Type != kPictureType) return nullptr;
  auto* picture = dynamic_cast<TPicObject*>(object);
  TPictureData* data = picture ? picture->GetPictureData() : nullptr;
  return data && data->Picture && data->Picture->IsOK() ? picture : nullptr;
}

}  // namespace

TActionEnd RunShowNotice(TActionCall& call) {
  MessageBox(PageHandle(call), call.Book.Options.CopyrightText, ProgramTitle, MB_ICONINFORMATION);
  return TActionEnd::Tail;
}

TActionEnd RunHideObject(TActionCall& call) {
  TObjectElement* object = FindTarget(call);
  if (!object) return TActionEnd::Tail;
  // Still appearing: stopping its transition keeps it hidden.
  if (object->TransitionId == -1 || object->IsVisible())
    object->Hide(true, true);
  else
    object->SetVisible(false);
  return TActionEnd::Tail;
}

TActionEnd RunShowObject(TActionCall& call) {
  if (TObjectElement* object = FindTarget(call)) object->Show(true, false);
  return TActionEnd::Tail;
}

TActionEnd RunDatabaseControl(TActionCall& call) {
  TActionStruct& a = call.Action;
  TObjectElement* object = FindTarget(call);
  auto* view = object && object->Info.Type == TObjectElement::kTableViewType ? dynamic_cast<TDBListStepping*>(object)
                                                                              : nullptr;
  // A table view is stepped right here and the entry found is written into the call's own action.
  // The done flag keeps another run with that same action from stepping a second time.
  if (view && !(a.Flags & kStepDone)) {
    const std::int32_t entry = view->GetIdByStep(a.RangeHigh, true, (a.Flags & kStepWrap) != 0);
    // No entry lies in that direction: nothing is posted and the action stays unchanged.
    if (entry == -1) return TActionEnd::Tail;
    a.Param = entry;
    a.Flags2 &= ~kJumpToEntry;
    a.Flags |= kStepDone;
  }
  TSysTimeManagerMsg msg;
  msg.Receiver = &call.Book;
  msg.Kind = kTimerStepRecord;
  // A delay of 0 stands for an action without the repeat flag.
  msg.Delay = (a.Flags & TActionStruct::kRepeat) ? static_cast<std::int32_t>(a.RepeatInterval) : 0;
  msg.TimeOut = kStepTimeOut;
  msg.Param1 = a.Param;
  msg.Param2 = a.RangeHigh;
  // A jump sends RangeLow as the entry and nothing but the jump bit in Param3. Otherwise Param3
  // carries flag word A with that bit removed, so 0x8880 is sent as 0x8080 and the bit is set only
  // for real jumps.
  if (a.Flags2 & kJumpToEntry) {
    msg.Param3 = static_cast<std::int32_t>(kJumpToEntry);
    msg.Param1 = a.RangeLow;
  } else {
    msg.Param3 = static_cast<std::int32_t>(a.Flags & ~kJumpToEntry);
  }
  if (call.Book.TimeManager) call.Book.TimeManager->PostMsg(msg);
  return TActionEnd::Tail;
}

TActionEnd RunObjectPictureFullScreen(TActionCall& call) {
  if (TPicObject* picture = PictureWithDib(FindTarget(call)))
    ShowFullScreenByAction(call, picture->GetPictureData()->Picture.get());
  return TActionEnd::Tail;
}

TActionEnd RunPictureFileFullScreen(TActionCall& call) {
  const std::string path = ResolveFirstFile(call, false);
  std::unique_ptr<TDib> dib;
  {
    // The inner block ends the wait cursor before the full-screen dialog opens; without it the
    // hourglass would stay for as long as the picture is shown.
    const TWaitCursor wait;
    dib.reset(LoadPicture(path));
  }
  if (dib && dib->IsOK()) ShowFullScreenByAction(call, dib.get());
  return TActionEnd::Tail;
}

TActionEnd RunObjectPictureToClipboard(TActionCall& call) {
  if (TPicObject* picture = PictureWithDib(FindTarget(call))) PutDibOnClipboard(call, *picture->GetPictureData()->Picture);
  return TActionEnd::Tail;
}

TActionEnd RunPictureFileToClipboard(TActionCall& call) {
  const std::string path = ResolveFirstFile(call, false);
  // Unlike the full-screen case no dialog follows, so the wait cursor can cover both loading and
  // copying.
  const TWaitCursor wait;
  std::unique_ptr<TDib> dib(LoadPicture(path));
  if (dib) PutDibOnClipboard(call, *dib);
  return TActionEnd::Tail;
}

TActionEnd RunSearchWindow(TActionCall& call) {
  const std::uint32_t flags2 = call.Action.Flags2;
  TSearchWindowKind kind = TSearchWindowKind::Search;
  TSearchWindow* open = SearchDialog;
  // The themes bit counts only together with the list bit: 0x42 selects the list with themes, 0x2
  // the plain list, and 0x40 alone still the ordinary search.
  if (flags2 & kListSearch) {
    const bool themes = (flags2 & kListSearchWithThemes) != 0;
    kind = themes ? TSearchWindowKind::ListWithThemes : TSearchWindowKind::List;
    open = themes ? SearchListDialog2 : SearchListDialog;
  }
  // An open window of the chosen kind is left as it is, so there is no second one. Without an
  // installed opener nothing happens.
  if (!open && SearchWindowOpener) SearchWindowOpener(kind, call.Book.PageWindow, call.Action, call.Book);
  return TActionEnd::Tail;
}

TActionEnd RunObjectOverview(TActionCall& call) {
  TObjectElement* object = FindTarget(call);
  if (!object || object->Info.Type != kBmpContainerType) return TActionEnd::Tail;
  if (auto* container = dynamic_cast<TBmpContObject*>(object)) container->OpenOverview();
  return TActionEnd::Tail;
}

TActionEnd RunFileOverview(TActionCall& call) {
  const std::string path = ResolveFirstFile(call, true);
  TObjectInfo info;
  info.Type = kBmpContainerType;
  auto* data = static_cast<TBmpContData*>(CreateBmpContData());
  data->ContainerFile = path;
  // The object owns its record.
  TBmpContObject container(call.Book.PageWindow, info, data);
  container.OpenOverview();
  return TActionEnd::Tail;
}

TActionEnd RunMinimise(TActionCall& call) {
  if (TFrameWindow* frame = call.Book.GetFrameWindow()) frame->ShowWindow(SW_SHOWMINIMIZED);
  return TActionEnd::Tail;
}

TActionEnd RunMusicOff(TActionCall& call) {
  // The flag alone would not silence what is already playing, so running sounds are stopped first.
  if (TObjectManager* manager = call.Book.ObjectManager()) manager->StopSounds();
  MusicOff = 1;
  return TActionEnd::Tail;
}

TActionEnd RunMusicOn(TActionCall&) {
  // Only clears the flag; sounds stopped by RunMusicOff are not started again here.
  MusicOff = 0;
  return TActionEnd::Tail;
}

TActionEnd RunInfoBox(TActionCall& call) {
  MessageBox(PageHandle(call), call.Action.Text, call.Action.Caption, MB_ICONINFORMATION);
  return TActionEnd::Tail;
}

TActionEnd RunStepSpeed(TActionCall& call) {
  SetStepInterval(&call.Book, call.Action.Param);
  return TActionEnd::Tail;
}
