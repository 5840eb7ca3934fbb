/*
 * Shows a document record in a child window of the page, as plain text in the edit itself or as
 * rich text in a window laid over its client area. ApplyData is the hub: window set-up, a new
 * record and new content all lead there, and it picks the window from the record, creates or
 * deletes the rich one and sets the styles. Mouse and key messages are handed to the book's object
 * manager, after the edit's own handling where that is allowed. Link commands go to the shared
 * rich-text functions along with the record and History.
 */
#include "objects/text_doc_object.h"

#include "base/strings.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "book/path_resolver.h"
#include "platform/gdi/gdi.h"

namespace {

// Null without an open book; the handlers then do no more than the edit's own part.
TObjectManager* Manager() {
  TOpenBook* book = OpenBook();
  return book ? book->ObjectManager() : nullptr;
}

// Strips spaces only, not tabs, and gives an empty string for a text of nothing but spaces. In "
// a b " the first other character is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters remain:
// "a b".
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

DEFINE_RESPONSE_TABLE(TTextDocObject, TEdit,
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(WM_KEYUP, EvKeyUp));

TTextDocObject::TTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TTextDocData),
      TEdit(parent, info.Id, "", info.Placement.Rect.left, info.Placement.Rect.top, info.Placement.Rect.Width(),
            info.Placement.Rect.Height(), 0x7FFFFFFF, true) {
  DWORD style = WS_CHILD | ES_AUTOVSCROLL | ES_MULTILINE;
  if (Property().Flags & kHScrollProperty) style |= WS_HSCROLL;
  if (Property().Flags & kVScrollProperty) style |= WS_VSCROLL;
  // On a running page the window is created hidden; in design mode it is visible at once.
  if (DesignMode) style |= WS_VISIBLE;
  Attr.Style = style;
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
}

TTextDocObject::~TTextDocObject() {
  if (TWindow::GetHandle()) TObjectElement::Hide(false, false);
  // Cut first, so that nothing the rich window does while it is destroyed can call back into this
  // half-destroyed object.
  if (RichWindow) RichWindow->Owner = nullptr;
  delete RichWindow;  // before the edit window, whose child it is
  RichWindow = nullptr;
  Release();
}

void TTextDocObject::SetupWindow() {
  TEdit::SetupWindow();
  SetReadOnly(true);
  TPoint scroll;
  GetScrollOrigin(scroll);
  // The scroll origin is taken off the object's rectangle: with an origin of y 100, an object at y
  // 250 is placed at 150.
  SetWindowPos(nullptr, Rect().OffsetBy(-scroll.x, -scroll.y), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  ApplyData();
}

// Embedded content has no file name to judge by, so its own flag decides; linked content is judged
// by its name, in upper or lower case.
bool TTextDocObject::IsRichText() const {
  const TTextDocData* data = GetTextDocData();
  if (!data) return false;
  if (data->IsEmbedded()) return data->Flags & TTextDocData::DocFlagEmbeddedRtf;
  return ContainsNoCase(data->FileName, ".RTF");
}

void TTextDocObject::ApplyData() {
  TTextDocData* data = GetTextDocData();
  // Calls that come before the window exists do nothing; SetupWindow applies the record once it
  // does.
  if (!data || !TWindow::GetHandle()) return;
  const bool rich = IsRichText();
  KindText = data->IsEmbedded() ? data->Text : data->FileName;
  if (RichWindow && !rich && Trimmed(data->FileName).empty()) {
    RichWindow->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    return;
  }
  if (!rich) {
    // A multiline edit wraps unless it has ES_AUTOHSCROLL, so that style and the horizontal bar
    // are given only without DocFlagWrap. The old bits are cleared first because the window keeps
    // its style from one call to the next.
    DWORD style = GetStyle() & ~static_cast<DWORD>(WS_HSCROLL | ES_AUTOHSCROLL);
    if (!(data->Flags & TTextDocData::DocFlagWrap)) {
      style |= ES_AUTOHSCROLL;
      if (data->Flags & TTextDocData::DocFlagHScroll) style |= WS_HSCROLL;
    }
    style &= ~static_cast<DWORD>(WS_VSCROLL);
    if (data->Flags & TTextDocData::DocFlagVScroll) style |= WS_VSCROLL;
    SetStyle(style);
  }
  if (data->FontObject) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(data->FontObject.get()), TRUE);
  if (!rich) SetWindowText(data->Text.c_str());
  std::uint32_t& flags = Property().Flags;
  // Keeps the object's scroll properties, which the constructor turns into window styles, in line
  // with the record's flags.
  flags = (data->Flags & TTextDocData::DocFlagHScroll) ? (flags | kHScrollProperty) : (flags & ~kHScrollProperty);
  flags = (data->Flags & TTextDocData::DocFlagVScroll) ? (flags | kVScrollProperty) : (flags & ~kVScrollProperty);
  if (!rich) {
    // Left in place, the rich window would cover the edit that now shows the text.
    delete RichWindow;
    RichWindow = nullptr;
    return;
  }
  // The rich window carries the scroll bars; left on the edit as well, they would appear twice.
  SetStyle(GetStyle() & ~static_cast<DWORD>(WS_HSCROLL | WS_VSCROLL));
  if (!RichWindow) {
    RichWindow = new THighEditChildWindow(this, this);
    RichWindow->Attr.Id = Info.Id;
    DWORD style = RichWindow->Attr.Style & ~static_cast<DWORD>(WS_BORDER | WS_HSCROLL | WS_VSCROLL);
    if (data->Flags & TTextDocData::DocFlagHScroll) style |= WS_HSCROLL;
    if (data->Flags & TTextDocData::DocFlagVScroll) style |= WS_VSCROLL;
    RichWindow->Attr.Style = style;
    RichWindow->Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
    // After a failure RichWindow is null again, so the next ApplyData makes a new attempt.
    if (!RichWindow->Create()) {
      delete RichWindow;
      RichWindow = nullptr;
      return;
    }
  }
  if (data->IsEmbedded())
    LoadRichText("", RichWindow, data->BackColor, false, false);
  else
    LoadRichText(data->FileName, RichWindow, data->BackColor, true, false);
  FitRichWindow();
}

// The margin is the edit window's background left around the rich-text window.
void TTextDocObject::FitRichWindow() {
  if (!RichWindow || !TWindow::GetHandle()) return;
  const TTextDocData* data = GetTextDocData();
  const int m = data ? data->Margin : 0;
  const TRect client = GetClientRect();
  // The maximum keeps the size from going negative: a client 100 wide with margin 10 gives 10 to
  // 90, with margin 60 it gives 60 to 60, an empty width.
  const TRect want(m, m, std::max(m, client.Width() - m), std::max(m, client.Height() - m));
  RichWindow->SetWindowPos(nullptr, want, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTextDocObject::SetData(TData* data) {
  // The base takes the record first, since ApplyData fetches it again through GetTextDocData.
  TObjectElement::SetData(data);
  ApplyData();
}

void TTextDocObject::Show(bool updateNow, bool force) {
  TObjectElement::Show(updateNow, force);
  FitRichWindow();
}

HBRUSH TTextDocObject::CtlColor(TDC& dc) {
  TTextDocData* data = GetTextDocData();
  if (!data) return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  dc.SetBkColor(data->BackColor);
  dc.SetTextColor(data->Font.Color);
  // The brush still belongs to the record, so the caller must not delete it, and it is gone after
  // the next LoadResources.
  return data->BackBrush ? data->BackBrush.get() : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

void TTextDocObject::Paint(PaintInfo& info) {
  if (!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) return;
  TObjectElement::Paint(info);
}

void TTextDocObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TTextDocData* data = GetTextDocData();
  if (!data) return;
  SetTextDocContent(*data, text);
  ApplyData();
}

bool TTextDocObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  return TextDocFileRef(GetTextDocData(), linked, path, field);
}

bool TTextDocObject::ResolveFileRef(int index, std::string& path, int& a, int& b) {
  TTextDocData* data = GetTextDocData();
  if (!data) return false;
  return ReadFileAsPlainText(this, *data, index, path, a, b) != 0;
}

void TTextDocObject::RunLinkCommand(const std::string& command, bool record) {
  // record decides whether the command is added to History; the TRichTextOwner overload passes
  // true.
  if (TTextDocData* data = GetTextDocData())
    RunRichTextCommand(*this, *data, History, command, record ? TCommandRecording::Append : TCommandRecording::None);
}

void TTextDocObject::CommandBack() {
  if (TTextDocData* data = GetTextDocData()) RichTextCommandBack(*this, *data, History);
}

void TTextDocObject::CommandForward() {
  if (TTextDocData* data = GetTextDocData()) RichTextCommandForward(*this, *data, History);
}

LRESULT TTextDocObject::EvSize(WPARAM, LPARAM) {
  // The edit takes in its new size first, as FitRichWindow measures the client area.
  DefaultProcessing();
  FitRichWindow();
  return 0;
}

void TTextDocObject::ForwardMouse(UINT msg, WPARAM keys, LPARAM lParam) {
  TObjectManager* manager = Manager();
  if (!manager) return;
  // The point arrives relative to this window and is turned into page coordinates before the
  // manager gets it.
  TPoint p = PointFromLParam(lParam);
  ToPageCoords(p);
  const UINT k = static_cast<UINT>(keys);
  switch (msg) {
    case WM_LBUTTONDOWN: manager->LButtonDown(k, p, this); break;
    case WM_LBUTTONUP: manager->LButtonUp(k, p, this); break;
    case WM_LBUTTONDBLCLK: manager->LButtonDblClk(k, p, this); break;
    case WM_RBUTTONDOWN: manager->RButtonDown(k, p, this); break;
    // Whatever is not one of the four button messages counts as a move, so forwarding another
    // message needs a case of its own.
    default: manager->MouseMove(k, p, this); break;
  }
}

LRESULT TTextDocObject::EvLButtonDown(WPARAM wParam, LPARAM lParam) {
  // In design mode the edit never sees the press, so it neither places a caret nor starts a
  // selection; the manager alone acts on it.
  if (!DesignMode) DefaultProcessing();
  ForwardMouse(WM_LBUTTONDOWN, wParam, lParam);
  return 0;
}

LRESULT TTextDocObject::EvLButtonUp(WPARAM wParam, LPARAM lParam) {
  if (!DesignMode) DefaultProcessing();
  ForwardMouse(WM_LBUTTONUP, wParam, lParam);
  return 0;
}

LRESULT TTextDocObject::EvLButtonDblClk(WPARAM wParam, LPARAM lParam) {
  if (!DesignMode) DefaultProcessing();
  ForwardMouse(WM_LBUTTONDBLCLK, wParam, lParam);
  return 0;
}

LRESULT TTextDocObject::EvRButtonDown(WPARAM wParam, LPARAM lParam) {
  if (!DesignMode) DefaultProcessing();
  ForwardMouse(WM_RBUTTONDOWN, wParam, lParam);
  return 0;
}

LRESULT TTextDocObject::EvMouseMove(WPARAM wParam, LPARAM lParam) {
  const TTextDocData* data = GetTextDocData();
  // The edit's handling of moves is what stretches a selection during a drag, so without
  // DocFlagMouseSelect it is skipped.
  if (data && (data->Flags & TTextDocData::DocFlagMouseSelect) && !DesignMode) DefaultProcessing();
  ForwardMouse(WM_MOUSEMOVE, wParam, lParam);
  return 0;
}

LRESULT TTextDocObject::EvKeyDown(WPARAM wParam, LPARAM lParam) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* manager = Manager())
    manager->KeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
  return 0;
}

LRESULT TTextDocObject::EvKeyUp(WPARAM wParam, LPARAM lParam) {
  if (!DesignMode) DefaultProcessing();
  if (TObjectManager* manager = Manager())
    manager->KeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
  return 0;
}

TObjectElement* CreateTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  auto* object = new TTextDocObject(parent, info, data);
  if (!object->Create()) {
    delete object;
    return nullptr;
  }
  return object;
}
