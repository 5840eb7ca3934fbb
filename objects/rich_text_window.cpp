/*
 * Handles mouse, keyboard and search for a rich-text window. A mouse message is first tested
 * against LinkSpots, which the loader fills, then passed to the control if the record's flags and
 * the mode allow it, then sent to the object manager in page coordinates. A link command is run
 * last, through the owner, because it may reload this very window. Searching keeps its request in
 * FindData, so that "find next" can repeat what the dialog last asked for.
 */
#include "objects/rich_text_window.h"

#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "book/program_title.h"
#include "objects/text_doc_data.h"
#include "platform/message_box.h"
#include "platform/window/cursors.h"

namespace {

TObjectManager* Manager() {
  TOpenBook* book = OpenBook();
  return book ? book->ObjectManager() : nullptr;
}

}  // namespace

// WM_COMMAND goes to EvFindNext as a whole, which must hand other command ids on to default
// processing.
DEFINE_RESPONSE_TABLE(THighEditChildWindow, TRichEdit,
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(WM_KEYUP, EvKeyUp),
  EV_MESSAGE(WM_COMMAND, EvFindNext));

THighEditChildWindow::THighEditChildWindow(TWindow* parent, TRichTextOwner* owner)
    : TRichEdit(parent, 0, nullptr, 0, 0, 0, 0), Owner(owner) {
  // ES_NOHIDESEL keeps the selection visible without the focus, so a search hit can be seen while
  // another window, such as the find dialog, is active.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | ES_SAVESEL | ES_MULTILINE | ES_NOHIDESEL | ES_AUTOVSCROLL;
}

void THighEditChildWindow::SetupWindow() {
  TRichEdit::SetupWindow();
  // In design mode the window lets the mouse through to the page below.
  if (DesignMode) SetMouseTransparent(true);
}

void THighEditChildWindow::CleanupWindow() {
  // The spots are positions in the text of the window that is going away.
  LinkSpots.clear();
  TRichEdit::CleanupWindow();
}

int THighEditChildWindow::HitTestLinkSpot(const TPoint& clientPoint, TTextDocData** record) {
  TTextDocData* r = Owner ? Owner->OwnerRecord() : nullptr;
  if (record) *record = r;
  // The record is handed out before this test, so callers get it even when links are off. For them
  // a null record means there is no owner or no record, while -1 alone means no link was hit.
  if (!r || !(r->Flags & TTextDocData::DocFlagLinks)) return -1;
  const int position = CharFromPos(clientPoint);
  for (std::size_t i = 0; i < LinkSpots.size(); ++i)
    if (LinkSpots[i].Hits(position)) return static_cast<int>(i);
  return -1;
}

// The record's flag chooses which event runs a link. With DocFlagSingleClick the button-down
// handler fires and the double-click handler does not; without it, the other way round. A double
// click therefore does not run the command twice.
bool THighEditChildWindow::FireSpot(int spot, TTextDocData* record, bool needSingleClick) {
  if (spot < 0 || !record || DesignMode || !Owner) return false;
  if (!(record->Flags & TTextDocData::DocFlagLinks)) return false;
  const bool single = record->Flags & TTextDocData::DocFlagSingleClick;
  if (single != needSingleClick) return false;
  const std::string command = LinkSpots[spot].Param;  // the command may reload this window
  Owner->RunLinkCommand(command);
  return true;
}

void THighEditChildWindow::ClickAt(const TPoint& clientPoint) {
  TTextDocData* record = nullptr;
  const int spot = HitTestLinkSpot(clientPoint, &record);
  // Acts like a button-down, but neither the control nor the object manager sees a message. Links
  // that need a double click do not run.
  FireSpot(spot, record, true);
}

void THighEditChildWindow::ForwardMouse(UINT msg, WPARAM keys, const TPoint& clientPoint) {
  // A transparent owner gets nothing forwarded from here.
  if (!Owner || Owner->IsTransparentOwner()) return;
  TObjectManager* manager = Manager();
  TObjectElement* object = Owner->OwnerObject();
  if (!manager || !object) return;
  TPoint p = clientPoint;
  object->ToPageCoords(p);
  const UINT k = static_cast<UINT>(keys);
  switch (msg) {
    case WM_LBUTTONDOWN: manager->LButtonDown(k, p, object); break;
    case WM_LBUTTONUP: manager->LButtonUp(k, p, object); break;
    case WM_LBUTTONDBLCLK: manager->LButtonDblClk(k, p, object); break;
    case WM_RBUTTONDOWN: manager->RButtonDown(k, p, object); break;
    // Every message without its own case is taken as a move, so a newly forwarded one needs a case
    // above.
    default: manager->MouseMove(k, p, object); break;
  }
}

LRESULT THighEditChildWindow::EvLButtonDown(WPARAM wParam, LPARAM lParam) {
  const TPoint p = PointFromLParam(lParam);
  TTextDocData* record = nullptr;
  const int spot = HitTestLinkSpot(p, &record);
  if (!record) return 0;
  // Without DocFlagMouseSelect the control never sees the button go down, so dragging does not
  // select text. FireSpot comes last, since its command may replace the text.
  if ((record->Flags & TTextDocData::DocFlagMouseSelect) && !DesignMode) DefaultProcessing();
  ForwardMouse(WM_LBUTTONDOWN, wParam, p);
  FireSpot(spot, record, true);
  return 0;
}

LRESULT THighEditChildWindow::EvLButtonDblClk(WPARAM wParam, LPARAM lParam) {
  const TPoint p = PointFromLParam(lParam);
  TTextDocData* record = nullptr;
  const int spot = HitTestLinkSpot(p, &record);
  if (!record) return 0;
  // The control's own double-click handling, which selects a word, is left out here.
  ForwardMouse(WM_LBUTTONDBLCLK, wParam, p);
  FireSpot(spot, record, false);
  return 0;
}

LRESULT THighEditChildWindow::EvLButtonUp(WPARAM wParam, LPARAM lParam) {
  if ((GetStyle() & (WS_HSCROLL | WS_VSCROLL)) && !DesignMode) DefaultProcessing();
  ForwardMouse(WM_LBUTTONUP, wParam, PointFromLParam(lParam));
  return 0;
}

LRESULT THighEditChildWindow::EvRButtonDown(WPARAM wParam, LPARAM lParam) {
  if (!DesignMode) DefaultProcessing();
  ForwardMouse(WM_RBUTTONDOWN, wParam, PointFromLParam(lParam));
  return 0;
}

LRESULT THighEditChildWindow::EvMouseMove(WPARAM wParam, LPARAM lParam) {
  const TPoint p = PointFromLParam(lParam);
  TTextDocData* record = nullptr;
  const int spot = HitTestLinkSpot(p, &record);
  if (!DesignMode && record) {
    if (record->Flags & TTextDocData::DocFlagLinks) {
      HCURSOR cursor = nullptr;
      if (spot >= 0) {
        cursor = LoadCursor(platform::ProgramInstance(), kLinkCursor);
        // IDC_HAND steps in when the program's resources lack the link cursor.
        if (!cursor) cursor = LoadCursor(nullptr, IDC_HAND);
      } else {
        cursor = LoadCursor(nullptr, IDC_IBEAM);
      }
      SetCursor(cursor);
      ::SetCursor(cursor);
    }
    if (record->Flags & TTextDocData::DocFlagMouseSelect) DefaultProcessing();
  }
  ForwardMouse(WM_MOUSEMOVE, wParam, p);
  return 0;
}

LRESULT THighEditChildWindow::EvKeyDown(WPARAM wParam, LPARAM lParam) {
  // The control handles the key first, then the manager gets the key code, the repeat count (low
  // word) and the key flags (high word). Unlike mouse messages, keys are forwarded for a
  // transparent owner too.
  DefaultProcessing();
  if (TObjectManager* manager = Manager())
    manager->KeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
  return 0;
}

LRESULT THighEditChildWindow::EvKeyUp(WPARAM wParam, LPARAM lParam) {
  DefaultProcessing();
  if (TObjectManager* manager = Manager())
    manager->KeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
  return 0;
}

LRESULT THighEditChildWindow::EvFindNext(WPARAM wParam, LPARAM) {
  if (LOWORD(wParam) == kFindNextCommand) CmFindNext();
  else DefaultProcessing();
  return 0;
}

int THighEditChildWindow::Search(int start, const std::string& text, bool matchCase, bool wholeWord, bool upward) {
  if (text.empty()) return -1;
  // A start of -1 means the current selection, so that a repeated search leaves the last hit
  // behind: after a four-letter word found at 10, the selection is 10 to 14 and the next search
  // starts at 14. Upward takes the selection's start instead.
  if (start == -1) {
    CHARRANGE sel;
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    start = upward ? sel.cpMin : sel.cpMax;
  }
  FINDTEXT find;
  find.chrg = {start, -1};
  find.lpstrText = text.c_str();
  DWORD flags = 0;
  if (matchCase) flags |= FR_MATCHCASE;
  if (wholeWord) flags |= FR_WHOLEWORD;
  const int found = static_cast<int>(SendMessage(EM_FINDTEXT, flags, reinterpret_cast<LPARAM>(&find)));
  // A miss leaves the selection as it was.
  if (found >= 0) {
    CHARRANGE sel{found, found + static_cast<LONG>(text.size())};
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  }
  return found;
}

void THighEditChildWindow::CmFindNext() {
  if (!CanFindNext()) return;
  // The flag makes DoSearch report a miss, which it does not do for a request with neither
  // FR_FINDNEXT nor FR_REPLACE.
  FindData.Flags |= FR_FINDNEXT;
  DoSearch();
}

LRESULT THighEditChildWindow::FindDialogNotify(const TFindReplaceData& data, bool closed) {
  // The request is stored even when the dialog closes.
  FindData = data;
  if (closed) SearchCmd = 0;
  else DoSearch();
  return 0;
}

void THighEditChildWindow::DoSearch() {
  do {
    const int found = Search(-1, FindData.FindWhat, FindData.Flags & FR_MATCHCASE, FindData.Flags & FR_WHOLEWORD,
                             !(FindData.Flags & FR_DOWN));
    // In a do-while loop, continue goes to the condition at the bottom. One hit therefore ends the
    // search, unless FR_REPLACEALL is set, in which case it goes on until a miss.
    if (found >= 0) continue;
    if (FindData.Flags & (FR_FINDNEXT | FR_REPLACE)) {
      const std::string text = "'" + FindData.FindWhat + "' kann nicht gefunden werden";
      MessageBox(GetHandle(), text, ProgramTitle, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    }
    return;
  } while (FindData.Flags & FR_REPLACEALL);
}
