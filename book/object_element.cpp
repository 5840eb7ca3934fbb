#include "book/object_element.h"

#include <algorithm>

#include "base/files.h"
#include "book/object_services.h"
#include "book/open_book.h"
#include "book/page_window_services.h"
#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "platform/window/user.h"

std::uint8_t DesignMode = 0;
std::uint8_t ObjectsPaintable = 1;
TObjectElement* PressedObject = nullptr;
TObjectElement* KeyFocusObject = nullptr;
TObjectElement* NewOwnerDrawnList = nullptr;

namespace {

// A window paints itself into a context with this message (wParam the
// context) and these parts: non-client, client, background, children.
constexpr UINT WM_PRINT = 0x0317;
constexpr LPARAM kPrintWholeWindow = 0x1E;

const char* const kBoundFieldErrorCaption = "Fehler beim \xC4" "ndern des Datenfeldes:";

TPageObjectServices* PageObjects() {
  TOpenBook* book = OpenBook();
  return book ? book->PageObjects() : nullptr;
}

TDatabaseAccess* BookDatabase() {
  TOpenBook* book = OpenBook();
  return book ? book->Database() : nullptr;
}

bool IsKnownField(const TDatabaseAccess& db, const std::string& name) {
  if (name.empty()) return false;
  for (int i = 0; i < db.FieldCount(); ++i)
    if (const TDatabaseField* f = db.FieldAt(i); f && platform::EqualNoCase(f->Name, name)) return true;
  return false;
}

}  // namespace

int ObjectTypeNameString(std::int16_t type) {
  static const int kIds[] = {1021, 1022, 1023, 1025, 1024, 1026, 1027, 1028, 1029, 1030, 1031, 1062, 1063,
                             1064, 1065, 1066, 1067, 1068, 1069, 1030, 1070, 1071, 1072, 1073, 1074};
  return type >= 0 && type <= TObjectInfo::kLastObjectType ? kIds[type] : 0;
}

// --- life ---------------------------------------------------------------------

TObjectElement::TObjectElement(TWindow* parent, const TObjectInfo& info, TData* data) : Parent(parent), Data(data) {
  Info.Assign(info);
  if (const int id = ObjectTypeNameString(Info.Type)) TypeName = platform::LoadResString(id);
}

TObjectElement::~TObjectElement() { Release(); }

void TObjectElement::Release() {
  if (released_) return;
  released_ = true;
  SetVisible(false);
  const HWND own = GetHandle();
  if (::IsWindow(own)) ::SendMessage(own, WM_DESTROY);
  CachedBitmap.reset();
  if (PressedObject == this) PressedObject = nullptr;
  if (KeyFocusObject == this) KeyFocusObject = nullptr;
  if (NewOwnerDrawnList == this) NewOwnerDrawnList = nullptr;
  delete Data;
  Data = nullptr;
}

void TObjectElement::SetData(TData* data) {
  if (data) {
    if (data != Data) delete Data;
    Data = data;
  } else if (Data) {
    Data->FreeResources();
    Data->InitDefaults();
  }
}

void TObjectElement::AssignData(const TData& data) {
  if (Data) Data->Assign(&data);
}

// --- geometry -----------------------------------------------------------------

TPageWindowServices* TObjectElement::PageWindow() const { return dynamic_cast<TPageWindowServices*>(Parent); }

bool TObjectElement::GetScrollOrigin(TPoint& origin) const {
  origin = TPoint();
  TPageWindowServices* page = PageWindow();
  if (!page || !page->GetScrollPixels(origin)) {
    origin = TPoint();
    return false;
  }
  return true;
}

void TObjectElement::GetDisplayRect(TRect& rect) const {
  rect = Rect();
  if (Property().BorderType != 0)
    if (TObjectBorderPainter* borders = ObjectBorderPainter()) rect = borders->BorderRect(Rect(), Property().BorderType);
}

void TObjectElement::GetFrameRect(TRect& rect) const {
  GetDisplayRect(rect);
  rect = rect | Rect();
}

void TObjectElement::GetHandlesRect(TRect& rect) const {
  GetFrameRect(rect);
  if (TPageObjectServices* objects = PageObjects()) rect = objects->HandlesRect(rect);
}

void TObjectElement::GetHitRect(TRect& rect) const {
  GetDisplayRect(rect);
  if (DesignMode && Selected) {
    TRect handles;
    GetHandlesRect(handles);
    rect = rect | handles;
  }
}

bool TObjectElement::HitTest(const TPoint& point) const {
  TRect r;
  if (DesignMode)
    GetHitRect(r);
  else
    GetDisplayRect(r);
  return r.Contains(point);
}

bool TObjectElement::IntersectsRect(const TRect& rect) const {
  TRect r;
  if (DesignMode)
    GetHitRect(r);
  else
    GetDisplayRect(r);
  return rect.Contains(r) || rect.Touches(r);
}

void TObjectElement::ToPageCoords(TPoint& point) const {
  point.x += Rect().left;
  point.y += Rect().top;
}

TRect TObjectElement::ScreenHitRect() const {
  TRect r;
  GetHitRect(r);
  TPoint scroll;
  GetScrollOrigin(scroll);
  return r.OffsetBy(-scroll.x, -scroll.y);
}

// --- visibility -----------------------------------------------------------------

bool TObjectElement::MakeToolTipTool(TToolTipTool& tool) {
  TToolTipInfo& tip = Property().ToolTip;
  if (!(Property().Flags & TProperty::kHasToolTip) || (tip.Flags & TToolTipInfo::kBalloon) || tip.Text.empty())
    return false;
  if (!Parent || !Parent->IsWindow()) return false;
  TPageWindowServices* page = PageWindow();
  if (!page || !page->HasToolTipControl()) return false;
  if (tip.Text.size() >= kToolTipMax) tip.Text.resize(kToolTipMax);
  TPoint scroll;
  GetScrollOrigin(scroll);
  tool.Text = tip.Text;
  const HWND own = GetHandle();
  if (::IsWindow(own)) {
    tool.Window = own;
    tool.Id = reinterpret_cast<std::uintptr_t>(own);
    tool.IdIsWindow = true;
  } else {
    tool.Window = Parent->GetHandle();
    tool.Id = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(Info.Id));
    tool.IdIsWindow = false;
  }
  tool.Rect = Rect().OffsetBy(-scroll.x, -scroll.y);
  return true;
}

void TObjectElement::SetVisible(bool visible) {
  const bool changed = (Visible != 0) != visible;
  Visible = visible ? 1 : 0;
  if (!DesignMode && changed) {
    TToolTipTool tool;
    if (MakeToolTipTool(tool)) {
      TPageWindowServices* page = PageWindow();
      if (visible) {
        page->ToolTip(TToolTipRequest::AddTool, tool);
        page->ToolTip(TToolTipRequest::NewToolRect, tool);
      } else {
        page->ToolTip(TToolTipRequest::DelTool, tool);
      }
    }
  }
  if (!visible && TransitionId != -1) {
    if (TPageObjectServices* objects = PageObjects()) objects->StopTransition(TransitionId);
    TransitionId = -1;
  }
}

void TObjectElement::UpdateToolTip() {
  if (DesignMode || !Visible || HasOwnWindow() || OnPalette) return;
  TToolTipTool tool;
  if (!MakeToolTipTool(tool)) return;
  TPageWindowServices* page = PageWindow();
  page->ToolTip(TToolTipRequest::DelTool, tool);
  page->ToolTip(TToolTipRequest::AddTool, tool);
  page->ToolTip(TToolTipRequest::NewToolRect, tool);
}

void TObjectElement::Show(bool updateNow, bool force) {
  if (IsPaletteHosted()) {
    PaletteGadget->RepaintButton();
    return;
  }
  if (Visible && !force) return;
  const TRect r = ScreenHitRect();
  SetVisible(true);
  TPoint scroll;
  GetScrollOrigin(scroll);
  const HWND own = GetHandle();
  if (::IsWindow(own)) {
    const TRect target = Rect().OffsetBy(-scroll.x, -scroll.y);
    TRect now;
    ::GetWindowRect(own, &now);
    TPoint topLeft = now.TopLeft(), bottomRight = now.BottomRight();
    if (Parent) {
      ::ScreenToClient(Parent->GetHandle(), &topLeft);
      ::ScreenToClient(Parent->GetHandle(), &bottomRight);
    }
    if (TRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y) != target)
      ::SetWindowPos(own, nullptr, target.left, target.top, target.Width(), target.Height(),
                     SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER);
    ::ShowWindow(own, SW_SHOW);
    if (Parent) Parent->InvalidateRect(r, false);
    ::SetWindowPos(own, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (updateNow && Parent) Parent->UpdateWindow();
    return;
  }
  if (NeedsParentPaint()) {
    if (Parent) {
      Parent->InvalidateRect(r, false);
      Parent->UpdateWindow();
    }
    return;
  }
  TPageWindowServices* page = PageWindow();
  std::unique_ptr<TDC> dc = page ? page->ClientDC() : nullptr;
  if (!dc) {
    // The window cannot draw at once: its paint draws the object.
    if (Parent) {
      Parent->InvalidateRect(r, false);
      Parent->UpdateWindow();
    }
    return;
  }
  PaintInfo info;
  info.PaintDC = dc.get();
  info.WindowDC = dc.get();
  info.PaintRect = Rect();
  info.OriginX = scroll.x;
  info.OriginY = scroll.y;
  info.Flags = PaintInfo::kSkipOutside | PaintInfo::kAlwaysSet;
  Paint(info);
  const TPoint previous = dc->OffsetViewportOrg(TPoint(-scroll.x, -scroll.y));
  if (Selected) DrawHandles(*dc);
  DrawFocusFrame(*dc, true);
  dc->SetViewportOrg(previous);
}

void TObjectElement::Hide(bool erase, bool updateNow) {
  if (IsPaletteHosted() || !Visible) return;
  const HWND own = GetHandle();
  const bool ownWindow = ::IsWindow(own);
  if (ownWindow) ::ShowWindow(own, SW_HIDE);
  const TRect r = ScreenHitRect();
  SetVisible(false);
  if (Parent) {
    Parent->InvalidateRect(r, ownWindow && erase);
    if (updateNow) Parent->UpdateWindow();
  }
}

void TObjectElement::Refresh(bool erase) {
  if (IsPaletteHosted()) {
    PaletteGadget->RepaintButton();
    return;
  }
  if (!Visible) return;
  Hide(erase, true);
  Show(true, false);
}

bool TObjectElement::MoveTo(const TRect& rect, bool restricted) {
  const TRect& now = Rect();
  if (restricted) {
    const std::uint32_t flags = Property().Flags;
    if ((rect.Width() != now.Width() || rect.Height() != now.Height()) && !(flags & TProperty::kSizeChangeable))
      return false;
    if ((rect.left != now.left || rect.top != now.top) && !(flags & TProperty::kPositionChangeable)) return false;
  }
  Hide(false, true);
  Info.Placement.Rect = rect;
  Show(true, false);
  return true;
}

// --- painting -------------------------------------------------------------------

void TObjectElement::Paint(PaintInfo& info) {
  if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
  const TPoint origin(info.OriginX, info.OriginY);
  PaintFrame(*info.PaintDC, origin);
  const HWND own = GetHandle();
  if (!::IsWindow(own) || !(info.Flags & PaintInfo::kSnapshot) || Info.Type == kHtmlType) return;
  TSize size = Rect().Size();
  if (Info.Type == kComboType) {
    TRect actual;
    ::GetWindowRect(own, &actual);
    size = actual.Size();
  }
  if (size.cx <= 0 || size.cy <= 0) return;
  TBitmap bitmap(size.cx, size.cy);
  TMemoryDC memory(bitmap);
  ::SendMessage(own, WM_PRINT, reinterpret_cast<WPARAM>(static_cast<TDC*>(&memory)), kPrintWholeWindow);
  info.PaintDC->BitBlt(Rect().left - origin.x, Rect().top - origin.y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
}

void TObjectElement::PaintFrame(TDC& dc, const TPoint& origin) {
  const TProperty& p = Property();
  if (p.BorderType == 0) return;
  const TRect r = Rect().OffsetBy(-origin.x, -origin.y);
  if (p.Flags & TProperty::kFillBeforeBorder) dc.FillRect(r, TBrush(p.FillColour));
  if (TObjectBorderPainter* borders = ObjectBorderPainter()) borders->DrawBorder(dc, r, p.BorderType);
}

void TObjectElement::DrawFocusFrame(TDC& dc, bool onlyIfFocused) {
  if (DesignMode || !Visible || !(Property().Flags & TProperty::kFocusFrame)) return;
  if (onlyIfFocused && KeyFocusObject != this) return;
  const TRect& r = Rect();
  const TPoint corners[5] = {{r.left - 2, r.top - 2},
                             {r.right + 1, r.top - 2},
                             {r.right + 1, r.bottom + 1},
                             {r.left - 2, r.bottom + 1},
                             {r.left - 2, r.top - 2}};
  const int rop = dc.SetROP2(R2_NOT);
  const int mode = dc.SetBkMode(TRANSPARENT);
  const TPen pen(0, 1);
  dc.SelectObject(pen);
  dc.MoveTo(corners[0]);
  for (int i = 1; i < 5; ++i) dc.LineTo(corners[i]);
  dc.RestorePen();
  dc.SetBkMode(mode);
  dc.SetROP2(rop);
}

void TObjectElement::DrawDesignCross(PaintInfo& info) {
  if (!DesignMode || !Visible || !info.PaintDC || (Property().Flags & TProperty::kNoDesignCross)) return;
  TDC& dc = *info.PaintDC;
  const TRect r = Rect().OffsetBy(-info.OriginX, -info.OriginY);
  const int rop = dc.SetROP2(R2_NOT);
  dc.MoveTo(r.left, r.top);
  dc.LineTo(r.right, r.bottom);
  dc.MoveTo(r.right, r.top);
  dc.LineTo(r.left, r.bottom);
  dc.SetROP2(rop);
}

void TObjectElement::SetSelected(bool selected) {
  if ((Selected != 0) == selected) return;
  Selected = selected ? 1 : 0;
  if (!DesignMode) return;
  TPageWindowServices* page = PageWindow();
  std::unique_ptr<TDC> dc = page ? page->ClientDC() : nullptr;
  if (!dc) return;
  TPoint scroll;
  GetScrollOrigin(scroll);
  const TPoint previous = dc->OffsetViewportOrg(TPoint(-scroll.x, -scroll.y));
  DrawHandles(*dc);
  dc->SetViewportOrg(previous);
}

void TObjectElement::DrawHandles(TDC& dc) {
  if (!Visible) return;
  TRect frame;
  GetFrameRect(frame);
  if (TPageObjectServices* objects = PageObjects()) objects->DrawHandles(dc, frame);
}

// --- input and content --------------------------------------------------------------

void TObjectElement::MouseMove(UINT, const TPoint&) {
  if (!DesignMode && Parent) Parent->SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

HCURSOR TObjectElement::GetCursor() {
  if (DesignMode) return nullptr;
  if (CursorCache) return CursorCache;
  const TProperty& p = Property();
  if (!p.HasCursor(true)) return nullptr;
  TCursorSource* source = CursorSource();
  switch (p.CursorKind) {
    case TProperty::kSystemCursor:
      CursorCache = ::LoadCursor(nullptr, p.CursorId);
      break;
    case TProperty::kResourceCursor:
      CursorCache = source ? source->ProgramCursor(p.CursorId) : nullptr;
      break;
    case TProperty::kCursorFile:
      CursorCache = source && FileExists(p.CursorFile) ? source->CursorFile(p.CursorFile) : nullptr;
      break;
    default:
      break;
  }
  return CursorCache;
}

void TObjectElement::SetContent(const std::string& text) {
  if (DesignMode || !(Property().Flags & TProperty::kHideWhenEmpty)) return;
  if (text.empty()) {
    Hide(false, true);
  } else if (ObjectsPaintable || HasOwnWindow()) {
    Show(true, false);
  } else {
    SetVisible(true);
  }
}

void TObjectElement::RecordSelected(std::int32_t recordId, int) {
  RecordId = recordId;
  ApplyRecordToActions(Property().Actions, recordId);
}

bool TObjectElement::FireEvent(const TActionEvent* event, bool testOnly) {
  if (DesignMode) return false;
  if (Info.Type == kButtonType)
    if (const auto* state = dynamic_cast<const TObjectStateSource*>(Data))
      if (state->ObjectState() == TObjectStateSource::kDisabled) return false;
  TPageObjectServices* objects = PageObjects();
  return objects && objects->PostEventActions(Property().Actions, Info.Id, event, testOnly);
}

bool TObjectElement::HasEventAction(const TActionEvent* event) const {
  for (const auto& action : Property().Actions)
    if (action->MatchesEvent(event)) return true;
  return false;
}

// --- database binding -------------------------------------------------------------

const TDatabaseField* TObjectElement::GetBoundField() const {
  if (!(Property().Flags2 & TProperty::kBoundToField)) return nullptr;
  TDatabaseAccess* db = BookDatabase();
  return db ? db->FindField(Property().Name) : nullptr;
}

bool TObjectElement::WriteBoundField(const std::string& value) {
  if (DesignMode) return true;
  if (!(Property().Flags2 & TProperty::kBoundToField)) return false;
  TDatabaseAccess* db = BookDatabase();
  const TDatabaseField* field = db ? db->FindField(Property().Name) : nullptr;
  std::int32_t entryId = -1, outsideKey = -1;
  if (!field || !db->CurrentRecord(entryId, outsideKey)) return false;

  const TOutsideConnection* connection = db->OutsideConnection();
  const bool viaMySQL = connection && connection->ViaMySQL;
  std::string valueType;
  switch (field->Type) {
    case TDatabaseField::kText: valueType = "text"; break;
    case TDatabaseField::kDateTime: valueType = viaMySQL ? "datetime" : "date"; break;
    case TDatabaseField::kDate: valueType = "date"; break;
    case TDatabaseField::kTime: valueType = viaMySQL ? "time" : "date"; break;
    default: break;
  }

  if (outsideKey != -1 && connection && connection->Handle) {
    // Only names the database defines reach the outside statement.
    if (!IsKnownField(*db, field->Name) || !IsKnownField(*db, connection->KeyFieldName)) return false;
    TOutsideFieldUpdate update;
    update.Connection = connection->Handle;
    update.DatabaseName = connection->DatabaseName;
    update.TableName = connection->TableName;
    update.KeyFieldName = connection->KeyFieldName;
    update.Key = outsideKey;
    update.ValueType = valueType;
    update.Value = value;
    // The field's name as the database defines it, never the object's.
    update.FieldName = field->Name;
    std::string message;
    TOutsideDatabaseBridge* bridge = OutsideDatabaseBridge();
    const bool updated = bridge && (viaMySQL ? bridge->UpdateMySQLField(update, message)
                                             : bridge->UpdateOdbcField(update, message));
    if (!updated) {
      if (message.size() > 1023) message.resize(1023);
      MessageBox(Parent ? Parent->GetHandle() : nullptr, message, kBoundFieldErrorCaption, MB_ICONINFORMATION);
      return false;
    }
  }
  if (!db->SetValue(entryId, field->ValueIndex, value)) return false;
  if (TPageObjectServices* objects = PageObjects()) objects->TellTableViews(field->Name, value);
  db->SetModified();
  return true;
}
