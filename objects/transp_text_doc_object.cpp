/*
 * Shows a rich text document on the page without a background of its own. A child window loads the
 * text, breaks it into lines and answers hit tests, while the visible text is rendered from it
 * into the page's paint context. The scroll bar is drawn by the object too; its moves arrive in
 * ScrollPositionChanged, which scrolls the child window, reads back its first visible line and
 * invalidates the page so that Paint starts at that line. A new record has to pass through
 * ApplyScrollSettings, LoadDocument and UpdateScrollBar in this order, since the bar's visibility
 * depends on the loaded text.
 */
#include "objects/transp_text_doc_object.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>

#include "book/open_book.h"
#include "book/path_resolver.h"
#include "platform/window/cursors.h"

TTranspTextDocObject::TTranspTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TTextDocData) {
  TTextDocData* record = GetTextDocData();
  // Marks the record as belonging to the transparent form, also when it came in from outside.
  if (record) record->TranspMark = 1;
  // The window formats the text; with links it lies shown behind the page,
  // where it lays the text out for the hit test.
  TWindow* host = parent;
  // With links the window becomes a sibling of the page instead of its child, so that it can lie
  // beneath it.
  if (record && (record->Flags & TTextDocData::DocFlagLinks) && parent && parent->GetParent())
    host = parent->GetParent();
  Host = host;
  RichWindow = new THighEditChildWindow(host, this);
  RichWindow->Attr.Id = Info.Id;
  // The object draws its own bar, and a native bar or an edge would take width from the text, so
  // that its lines would break elsewhere than in the painted text.
  RichWindow->Attr.Style &= ~static_cast<DWORD>(WS_VISIBLE | WS_HSCROLL | WS_VSCROLL);
  RichWindow->Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
  RichWindow->Attr.W = Rect().Width();
  RichWindow->Attr.H = Rect().Height();
  if (!host || !RichWindow->Create()) {
    // Owner is cleared first so that the window cannot reach this half-built object while it is
    // deleted. The other methods test RichWindow for null and do without it.
    RichWindow->Owner = nullptr;
    delete RichWindow;
    RichWindow = nullptr;
  }
  ApplyScrollSettings();
  LoadDocument();
  UpdateScrollBar();
}

TTranspTextDocObject::~TTranspTextDocObject() {
  // A held scroll button may have left the repeat timer running, and it must not fire for an
  // object that is gone. Killing it needs a live window handle.
  if (ScrollBar.OwnerWindow && ScrollBar.OwnerWindow->GetHandle())
    ScrollBar.OwnerWindow->KillTimer(TNLT_Scroller::kRepeatTimer);
  ScrollBar.OwnerWindow = nullptr;
  ScrollBar.Owner = nullptr;
  ScrollBar.DeleteBitmaps();
  // A window behind the page may already have gone with its parent.
  if (RichWindow && Host) {
    const auto& children = Host->Children();
    // Compares pointers without touching the window, which may already be destroyed. Host itself
    // is read here, so it must outlive this object.
    if (std::find(children.begin(), children.end(), RichWindow) == children.end()) RichWindow = nullptr;
  }
  if (RichWindow) {
    RichWindow->Owner = nullptr;
    delete RichWindow;
    RichWindow = nullptr;
  }
  Release();
}

// Without a record or a window nothing changes, KindText included. A load starts at the first line
// again, so callers must bring the scroll bar into step afterwards.
void TTranspTextDocObject::LoadDocument() {
  TTextDocData* data = GetTextDocData();
  if (!data || !RichWindow) return;
  FirstVisibleLine = 0;
  if (data->IsEmbedded())
    LoadRichText("", RichWindow, data->BackColor, false, true);
  else
    LoadRichText(data->FileName, RichWindow, data->BackColor, true, true);
  KindText = data->IsEmbedded() ? data->Text : data->FileName;
}

namespace {

// A window that was never shown gets no resize events, so Qt has not laid
// its text out, and it could not scroll by lines.
void LayOutHidden(TWindow& window) {
  QWidget* widget = window.Widget();
  if (!widget || widget->isVisible()) return;
  // With this attribute Qt goes through a full show, delivering the pending resize, but nothing
  // appears on the screen. It is taken off again so that a later show is a real one.
  widget->setAttribute(Qt::WA_DontShowOnScreen, true);
  widget->show();
  widget->hide();
  widget->setAttribute(Qt::WA_DontShowOnScreen, false);
}

}  // namespace

// The bar is reset before the record's settings are copied, so nothing of an earlier record's bar
// remains; without a record it keeps the reset state.
void TTranspTextDocObject::ApplyScrollSettings() {
  ScrollBar.Position = 0;
  FirstVisibleLine = 0;
  ScrollBar.DeleteBitmaps();
  ScrollBar.Reset();
  if (const TTextDocData* data = GetTextDocData()) ScrollBar.CopySettings(data->ScrollBar);
  ScrollBar.OwnerWindow = Parent;
  ScrollBar.Owner = this;
}

void TTranspTextDocObject::UpdateScrollBar() {
  const TTextDocData* data = GetTextDocData();
  // Decided before Layout, which takes the bar's width off the text only when the bar is visible.
  ScrollBar.Visible = data && (data->Flags & TTextDocData::DocFlagVScroll) && ContentOverflows() ? 1 : 0;
  Layout();
  LineCount = RichWindow ? RichWindow->LineCount() : 0;
  // A position is the number of the first visible line, counted from 0, so 40 lines give a range
  // of 39. The count is read after Layout because a narrower window breaks the text into more
  // lines.
  ScrollBar.Range = std::max(0, LineCount - 1);
}

int TTranspTextDocObject::ScrollBarWidth() const { return ScrollBar.Visible ? ScrollBar.GetBounds().Width() : 0; }

// Places the bar first, since the text gets what the bar and the margins leave: an object 300 x
// 200 with a bar of 16 and a margin of 5 gives a window of 274 x 190. Sizes that would fall below
// zero become 0.
void TTranspTextDocObject::Layout() {
  if (!RichWindow) return;
  ScrollBar.Vertical = 1;
  ScrollBar.PlacementRect = Rect();
  ScrollBar.Layout();
  ScrollBar.CreateBitmaps();
  const TTextDocData* data = GetTextDocData();
  const int m = data ? data->Margin : 0;
  const int w = std::max(0, Rect().Width() - ScrollBarWidth() - 2 * m), h = std::max(0, Rect().Height() - 2 * m);
  const TRect now = RichWindow->GetClientRect();
  if (now.Width() != w || now.Height() != h)
    RichWindow->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  // Has to follow the resizing, or LineCount would still describe the old width.
  LayOutHidden(*RichWindow);
  LineCount = RichWindow->LineCount();
  SendToBack();
}

// Changes just the stacking order; the zeros for place and size are ignored through the flags. In
// design mode the order is left alone.
void TTranspTextDocObject::SendToBack() {
  const TTextDocData* data = GetTextDocData();
  if (RichWindow && data && (data->Flags & TTextDocData::DocFlagLinks) && !DesignMode)
    RichWindow->SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Repeats the constructor's steps for the new record, but keeps the child window and the host
// chosen there.
void TTranspTextDocObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  if (TTextDocData* record = GetTextDocData()) record->TranspMark = 1;
  ApplyScrollSettings();
  LoadDocument();
  UpdateScrollBar();
}

// Page coordinates to the child window's: with the object at (100, 50) and a margin of 5, the page
// point (130, 75) becomes (25, 20).
TPoint TTranspTextDocObject::ToWindowPoint(const TPoint& pagePoint) const {
  const TTextDocData* data = GetTextDocData();
  const int m = data ? data->Margin : 0;
  return TPoint(pagePoint.x - Rect().left - m, pagePoint.y - Rect().top - m);
}

void TTranspTextDocObject::LButtonDown(UINT keys, const TPoint& point) {
  if (DesignMode) return;
  // The text and the bar both get the press, the text in its window's coordinates, the bar in the
  // page's, in which its PlacementRect is given.
  if (RichWindow) RichWindow->ClickAt(ToWindowPoint(point));
  ScrollBar.LButtonDown(keys, point);
}

void TTranspTextDocObject::LButtonUp(UINT keys, const TPoint& point) {
  if (!DesignMode) ScrollBar.LButtonUp(keys, point);
}

void TTranspTextDocObject::LButtonDblClk(UINT keys, const TPoint& point) {
  // Windows reports the second of two quick presses as a double click; taking it as a press keeps
  // fast clicking on the bar from losing every other step.
  if (!DesignMode) ScrollBar.LButtonDown(keys, point);
}

void TTranspTextDocObject::KeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (!DesignMode) ScrollBar.KeyDown(key, repeatCount, flags);
}

void TTranspTextDocObject::Timer(UINT_PTR timerId) {
  if (!DesignMode) ScrollBar.OnTimer(timerId);
}

void TTranspTextDocObject::PageLostFocus(HWND) {
  // Ends a press whose release the page will not see.
  if (!DesignMode) ScrollBar.LButtonUp(0, TPoint());
}

// The part says what was used: 0 and 1 a line up or down, 2 and 3 a page up or down, 5 a move to
// bar->Position. Part 4 scrolls nothing and just redraws, and -1 is ignored altogether.
void TTranspTextDocObject::ScrollPositionChanged(int part, int, TNLT_Scroller* bar) {
  if (part == -1) return;
  if (RichWindow && part >= 0 && part != 4) {
    switch (part) {
      case 0: RichWindow->SendMessage(EM_SCROLL, SB_LINEUP); break;
      case 1: {
        const LRESULT done = RichWindow->SendMessage(EM_SCROLL, SB_LINEDOWN);
        // EM_SCROLL returns success in the high word and the lines moved in the low word. Success
        // with no line moved, while lines remain below, is answered with a second step.
        if (FirstVisibleLine < LineCount - 1 && HIWORD(done) && LOWORD(done) == 0)
          RichWindow->SendMessage(EM_SCROLL, SB_LINEDOWN);
        break;
      }
      case 2: RichWindow->SendMessage(EM_SCROLL, SB_PAGEUP); break;
      case 3: RichWindow->SendMessage(EM_SCROLL, SB_PAGEDOWN); break;
      case 5:
        RichWindow->SendMessage(EM_LINESCROLL, 0, static_cast<LPARAM>(bar->Position - FirstVisibleLine));
        break;
      default: break;
    }
    // The window may stop short of the wanted line, so its real position is read back and given to
    // the bar as well.
    FirstVisibleLine = static_cast<std::int32_t>(RichWindow->SendMessage(EM_GETFIRSTVISIBLELINE));
    bar->Position = FirstVisibleLine;
  }
  RedrawText();
}

// The place is in the parent window's coordinates, with the page's scrolling taken off: a right
// edge of 400, a bar of 16 and a scroll of 100 give x = 284. With a hidden bar the origin is left
// untouched.
bool TTranspTextDocObject::PlaceScrollBar(TPoint* origin) {
  if (!ScrollBar.Visible || !origin) return false;
  TPoint scroll;
  GetScrollOrigin(scroll);
  *origin = TPoint(Rect().right - ScrollBar.GetBounds().Width() - scroll.x, Rect().top - scroll.y);
  return true;
}

// The page's paint draws the text again over the saved background; the
// bar's own repaint comes with it.
void TTranspTextDocObject::RedrawText() {
  // Background is first made when Paint shows the bar, so until then there is no scrolled picture
  // to renew.
  if (!Background || !Parent || !Parent->GetHandle()) return;
  TPoint scroll;
  GetScrollOrigin(scroll);
  TRect area = Rect().OffsetBy(-scroll.x, -scroll.y);
  area.right -= ScrollBarWidth();
  Parent->InvalidateRect(area, false);
}

void TTranspTextDocObject::MouseMove(UINT keys, const TPoint& point) {
  if (DesignMode || !RichWindow) {
    TObjectElement::MouseMove(keys, point);
    if (!DesignMode) ScrollBar.MouseMove(keys, point);
    return;
  }
  const TTextDocData* data = GetTextDocData();
  const int m = data ? data->Margin : 0;
  const TRect text(Rect().left, Rect().top, Rect().left + Rect().Width() - ScrollBarWidth() - 2 * m,
                   Rect().top + Rect().Height() - 2 * m);
  // Stays null when the text under the pointer has no links, and the cursor is then left as it is.
  HCURSOR cursor = nullptr;
  if (text.Contains(point)) {
    TTextDocData* record = nullptr;
    const int spot = RichWindow->HitTestLinkSpot(ToWindowPoint(point), &record);
    if (record && (record->Flags & TTextDocData::DocFlagLinks)) {
      // A spot of 0 or more is a link and gets the program's link cursor, or the system's hand if
      // that cannot be loaded; other text gets the I-beam.
      if (spot >= 0) {
        cursor = LoadCursor(platform::ProgramInstance(), THighEditChildWindow::kLinkCursor);
        if (!cursor) cursor = LoadCursor(nullptr, IDC_HAND);
      } else {
        cursor = LoadCursor(nullptr, IDC_IBEAM);
      }
    }
  } else {
    cursor = LoadCursor(nullptr, IDC_ARROW);
  }
  if (cursor) {
    if (Parent) Parent->SetCursor(cursor);
    ::SetCursor(cursor);
  }
  ScrollBar.MouseMove(keys, point);
}

// Lets the window format the text without drawing it. The result is the index of the first
// character that did not fit, so a value below the text's length means overflow. The whole object
// is measured, without margin or bar.
bool TTranspTextDocObject::ContentOverflows() {
  if (!RichWindow || !Parent) return false;
  TScreenDC dc;
  FORMATRANGE range;
  range.hdc = &dc;
  range.hdcTarget = &dc;
  const int dpiX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
  // FORMATRANGE counts in twips, 1440 to the inch: 300 pixels at 96 dpi are 4500. The lower limit
  // of 1 on the resolution prevents a division by zero.
  range.rc = TRect(0, 0, Rect().Width() * 1440 / dpiX, Rect().Height() * 1440 / dpiY);
  range.rcPage = range.rc;
  range.chrg.cpMin = 0;
  range.chrg.cpMax = -1;
  return RichWindow->FormatRange(false, &range) < RichWindow->TextLength();
}

// Expects the context's origin at the object's top left corner and leaves the clipping to the
// caller or to the edge of the bitmap. At 96 dpi, a height of 200 gives a bottom of 2925 twips
// with a margin of 5, but 6000 without one.
void TTranspTextDocObject::RenderText(TDC& dc) {
  const TTextDocData* data = GetTextDocData();
  if (!RichWindow || !data || RichWindow->TextLength() == 0) return;
  const int m = data->Margin, w = Rect().Width() - ScrollBarWidth(), h = Rect().Height();
  const int x = std::max(1, dc.GetDeviceCaps(LOGPIXELSX)), y = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
  FORMATRANGE range;
  range.hdc = &dc;
  range.hdcTarget = &dc;
  // Without a margin the area reaches below the object, so that the line
  // at its bottom edge is drawn in part and cut there.
  range.rc = TRect(m * 1440 / x, m * 1440 / y, (w - m) * 1440 / x, (m > 0 ? (h - m) : 2 * h) * 1440 / y);
  range.rcPage = range.rc;
  // Starting at this line's first character is what makes the painted text follow the scrolling.
  range.chrg.cpMin = RichWindow->LineIndex(FirstVisibleLine);
  range.chrg.cpMax = -1;
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  RichWindow->FormatRange(true, &range);
  dc.SetBkMode(oldMode);
}

void TTranspTextDocObject::Paint(PaintInfo& info) {
  if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
  TObjectElement::Paint(info);
  TDC& dc = *info.PaintDC;
  const TRect area = Rect().OffsetBy(-info.OriginX, -info.OriginY);
  // A paint with kPaintInvisible takes the direct way below and draws the text without the bar.
  if (ScrollBar.Visible && !(info.Flags & PaintInfo::kPaintInvisible)) {
    // Composed: the saved page beneath, the bar and the text in one picture.
    ScrollBar.CaptureBackground = 1;
    // Must come before the picture is copied to the page, or the saved background would contain
    // the text and later scrolls would draw over it.
    CaptureBackground(info);
    const int w = Rect().Width(), h = Rect().Height();
    TBitmap work(std::max(1, w), std::max(1, h));
    TMemoryDC mem(work);
    {
      TMemoryDC saved(*Background);
      mem.BitBlt(0, 0, w, h, saved, 0, 0, SRCCOPY);
    }
    ScrollBar.Paint(mem, TPoint(w - ScrollBar.GetBounds().Width(), 0), true, false);
    RenderText(mem);
    dc.BitBlt(area.left, area.top, w, h, mem, 0, 0, SRCCOPY);
    // Later repaints of the bar alone find it on the page.
    PlaceScrollBar(&ScrollBar.Origin);
    return;
  }
  const int saved = dc.SaveDC();
  // Clipping comes before the origin moves, because area is relative to the present origin.
  dc.IntersectClipRect(area);
  // Called for its return value, the old origin, to which the object's offset is then added: 10
  // and 40 give 50.
  const TPoint old = dc.SetViewportOrg(TPoint(0, 0));
  dc.SetViewportOrg(TPoint(old.x + area.left, old.y + area.top));
  RenderText(dc);
  dc.SetViewportOrg(old);
  dc.RestoreDC(saved);
}

// Unlike SetData this keeps the bar's settings and just returns it to the top. Whether it shows is
// decided anew once the new text is loaded.
void TTranspTextDocObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TTextDocData* data = GetTextDocData();
  if (!data) return;
  SetTextDocContent(*data, text);
  ScrollBar.Position = 0;
  LoadDocument();
  UpdateScrollBar();
  Refresh(false);
}

void TTranspTextDocObject::CaptureBackground(const PaintInfo& info) {
  const int w = std::max(1, Rect().Width()), h = std::max(1, Rect().Height());
  if (!Background || Background->Width() != w || Background->Height() != h)
    Background = std::make_unique<TBitmap>(w, h);
  // Only the part being painted holds fresh page content, so the rest of the bitmap keeps what
  // earlier paints saved. With the object at 100, an overlap from 150 and an origin of 120, column
  // 30 of the context goes to column 50 of the bitmap.
  const TRect overlap = Rect() & info.PaintRect;
  if (overlap.IsEmpty() || !info.PaintDC) return;
  TMemoryDC saved(*Background);
  saved.BitBlt(overlap.left - Rect().left, overlap.top - Rect().top, overlap.Width(), overlap.Height(), *info.PaintDC,
               overlap.left - info.OriginX, overlap.top - info.OriginY, SRCCOPY);
}

bool TTranspTextDocObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  return TextDocFileRef(GetTextDocData(), linked, path, field);
}

bool TTranspTextDocObject::ResolveFileRef(int index, std::string& path, int& a, int& b) {
  TTextDocData* data = GetTextDocData();
  if (!data) return false;
  return ReadFileAsPlainText(Parent, *data, index, path, a, b) != 0;
}

// Passes the same History as CommandBack and CommandForward, so the three work on one list; record
// decides between inserting this command after the cursor and not recording it.
void TTranspTextDocObject::RunLinkCommand(const std::string& command, bool record) {
  if (TTextDocData* data = GetTextDocData())
    RunRichTextCommand(*this, *data, History, command,
                       record ? TCommandRecording::InsertAfterCursor : TCommandRecording::None);
}

void TTranspTextDocObject::CommandBack() {
  if (TTextDocData* data = GetTextDocData()) RichTextCommandBack(*this, *data, History);
}

void TTranspTextDocObject::CommandForward() {
  if (TTextDocData* data = GetTextDocData()) RichTextCommandForward(*this, *data, History);
}

TObjectElement* CreateTranspTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TTranspTextDocObject(parent, info, data);
}
