#include "objects/transp_text_doc_object.h"

#include <algorithm>

#include "book/open_book.h"
#include "book/path_resolver.h"
#include "platform/window/cursors.h"

TTranspTextDocObject::TTranspTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TTextDocData) {
  TTextDocData* record = GetTextDocData();
  if (record) record->TranspMark = 1;
  // The window formats the text; with links it lies shown behind the page,
  // where it lays the text out for the hit test.
  TWindow* host = parent;
  if (record && (record->Flags & TTextDocData::DocFlagLinks) && parent && parent->GetParent())
    host = parent->GetParent();
  Host = host;
  RichWindow = new THighEditChildWindow(host, this);
  RichWindow->Attr.Id = Info.Id;
  RichWindow->Attr.Style &= ~static_cast<DWORD>(WS_VISIBLE | WS_HSCROLL | WS_VSCROLL);
  RichWindow->Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
  RichWindow->Attr.W = Rect().Width();
  RichWindow->Attr.H = Rect().Height();
  if (!host || !RichWindow->Create()) {
    RichWindow->Owner = nullptr;
    delete RichWindow;
    RichWindow = nullptr;
  }
  LoadDocument();
  Layout();
}

TTranspTextDocObject::~TTranspTextDocObject() {
  // A window behind the page may already have gone with its parent.
  if (RichWindow && Host) {
    const auto& children = Host->Children();
    if (std::find(children.begin(), children.end(), RichWindow) == children.end()) RichWindow = nullptr;
  }
  if (RichWindow) {
    RichWindow->Owner = nullptr;
    delete RichWindow;
    RichWindow = nullptr;
  }
  Release();
}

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

void TTranspTextDocObject::Layout() {
  if (!RichWindow) return;
  const TTextDocData* data = GetTextDocData();
  const int m = data ? data->Margin : 0;
  const int w = std::max(0, Rect().Width() - 2 * m), h = std::max(0, Rect().Height() - 2 * m);
  const TRect now = RichWindow->GetClientRect();
  if (now.Width() != w || now.Height() != h)
    RichWindow->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  LineCount = RichWindow->LineCount();
  SendToBack();
}

void TTranspTextDocObject::SendToBack() {
  const TTextDocData* data = GetTextDocData();
  if (RichWindow && data && (data->Flags & TTextDocData::DocFlagLinks) && !DesignMode)
    RichWindow->SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TTranspTextDocObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  if (TTextDocData* record = GetTextDocData()) record->TranspMark = 1;
  LoadDocument();
  Layout();
}

TPoint TTranspTextDocObject::ToWindowPoint(const TPoint& pagePoint) const {
  const TTextDocData* data = GetTextDocData();
  const int m = data ? data->Margin : 0;
  return TPoint(pagePoint.x - Rect().left - m, pagePoint.y - Rect().top - m);
}

void TTranspTextDocObject::LButtonDown(UINT, const TPoint& point) {
  if (DesignMode || !RichWindow) return;
  RichWindow->ClickAt(ToWindowPoint(point));
}

void TTranspTextDocObject::MouseMove(UINT keys, const TPoint& point) {
  if (DesignMode || !RichWindow) {
    TObjectElement::MouseMove(keys, point);
    return;
  }
  const TTextDocData* data = GetTextDocData();
  const int m = data ? data->Margin : 0;
  const TRect text(Rect().left, Rect().top, Rect().left + Rect().Width() - 2 * m,
                   Rect().top + Rect().Height() - 2 * m);
  HCURSOR cursor = nullptr;
  if (text.Contains(point)) {
    TTextDocData* record = nullptr;
    const int spot = RichWindow->HitTestLinkSpot(ToWindowPoint(point), &record);
    if (record && (record->Flags & TTextDocData::DocFlagLinks)) {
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
}

bool TTranspTextDocObject::ContentOverflows() {
  if (!RichWindow || !Parent) return false;
  TScreenDC dc;
  FORMATRANGE range;
  range.hdc = &dc;
  range.hdcTarget = &dc;
  const int dpiX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
  range.rc = TRect(0, 0, Rect().Width() * 1440 / dpiX, Rect().Height() * 1440 / dpiY);
  range.rcPage = range.rc;
  range.chrg.cpMin = 0;
  range.chrg.cpMax = -1;
  return RichWindow->FormatRange(false, &range) < RichWindow->TextLength();
}

void TTranspTextDocObject::RenderText(TDC& dc) {
  const TTextDocData* data = GetTextDocData();
  if (!RichWindow || !data || RichWindow->TextLength() == 0) return;
  const int m = data->Margin, w = Rect().Width(), h = Rect().Height();
  const int x = std::max(1, dc.GetDeviceCaps(LOGPIXELSX)), y = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
  FORMATRANGE range;
  range.hdc = &dc;
  range.hdcTarget = &dc;
  // Without a margin the area reaches below the object, so that the line
  // at its bottom edge is drawn in part and cut there.
  range.rc = TRect(m * 1440 / x, m * 1440 / y, (w - m) * 1440 / x, (m > 0 ? (h - m) : 2 * h) * 1440 / y);
  range.rcPage = range.rc;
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
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(area);
  const TPoint old = dc.SetViewportOrg(TPoint(0, 0));
  dc.SetViewportOrg(TPoint(old.x + area.left, old.y + area.top));
  RenderText(dc);
  dc.SetViewportOrg(old);
  dc.RestoreDC(saved);
}

void TTranspTextDocObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TTextDocData* data = GetTextDocData();
  if (!data) return;
  SetTextDocContent(*data, text);
  LoadDocument();
  Layout();
  Refresh(false);
}

bool TTranspTextDocObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  return TextDocFileRef(GetTextDocData(), linked, path, field);
}

bool TTranspTextDocObject::ResolveFileRef(int index, std::string& path, int& a, int& b) {
  TTextDocData* data = GetTextDocData();
  if (!data) return false;
  return ReadFileAsPlainText(Parent, *data, index, path, a, b) != 0;
}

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
