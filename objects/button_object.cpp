/*
 * Draws and runs a page button that shows a framed caption, up to three pictures or an icon, or
 * stays invisible. TButtonData carries the stored look and behaviour; from it PrepareResources
 * derives the icon, the masked pictures and the action list, so it has to run again when the
 * record is replaced. Mouse and key input changes MouseState (0 idle, 1 pressed, 2 hovered) and
 * Selected and then calls Show, and DrawButton picks the picture from these two. MouseState lives
 * in the record, Selected in the object.
 */
#include "objects/button_object.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "base/draw_helpers.h"
#include "base/files.h"
#include "base/name_helpers.h"
#include "base/picture_access.h"
#include "base/window_helpers.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "objects/content_file.h"
#include "objects/object_bitmaps.h"
#include "objects/stored_pictures.h"
#include "platform/resource_strings.h"

namespace {

constexpr int kDefaultPointTenths = 90;
// PrepareResources gives this trigger to the actions it takes over from the record.
constexpr std::uint16_t kClickMessage = 514;
constexpr std::int16_t kAbsolutePageJump = 11;
constexpr std::int16_t kRangeJump = 12;
constexpr std::uint32_t kSplitFourParts = 0x10000000;
constexpr int kCaptionInset = 2;
constexpr int kPressedShift = 2;
constexpr std::int16_t kFirstSystemIconId = 32512;

bool IsBitmapKind(std::int16_t kind) {
  return kind == TButtonData::kOneBitmap || kind == TButtonData::kTwoBitmaps || kind == TButtonData::kThreeBitmaps;
}

// Books before 2.5 store the system icon's identifier.
bool IconIndexIsIdentifier() {
  // Without an open book the stored value is taken as an index already.
  const TOpenBook* book = OpenBook();
  return book && !book->IsFileNewerThan(2, 4);
}

TObjectManager* PageManager() {
  TOpenBook* book = OpenBook();
  return book ? book->ObjectManager() : nullptr;
}

}  // namespace

// --- the record -------------------------------------------------------------------

void TButtonData::InitDefaults() {
  Flags = kDefaultButtonFlags;
  Kind = kCaption;
  MouseState = 0;
  FaceColor = 0xC0C0C0;
  CaptionAlignment = 0;
  Actions.fill(TActionStruct());
  Caption = platform::LoadResString(kNameString);
  InitFontData(Font, PointSizeToFontHeight(kDefaultPointTenths), true, "Arial");
  std::unique_ptr<TFont>(CreateFontFromData(Font));  // settles the record's precision and quality
  BitmapFile1.clear();
  BitmapFile2.clear();
  BitmapFile3.clear();
  Bitmap1.reset();
  Bitmap2.reset();
  Bitmap3.reset();
  IconIndex = 0;
  Reserved3 = 0;
  Transparent1 = Transparent2 = Transparent3 = 0;
  TransparentColor1 = TransparentColor2 = TransparentColor3 = 0;
  StyleFlags = 0;
  // Cells are numbered from 1, so one cell, the first, means the whole picture.
  CellCount = 1;
  CellIndex = 1;
  GroupNumber = -1;
  Behaviour = kPush;
}

// Frees the pictures but keeps their file names, from which ReloadBitmaps can load them again.
void TButtonData::FreeResources() {
  Bitmap1.reset();
  Bitmap2.reset();
  Bitmap3.reset();
}

// Embedded pictures come with the record itself, so only linked ones are loaded from their files.
void TButtonData::LoadResources() {
  if (Flags & kLinkedContent) ReloadBitmaps();
}

// Replaces all three pictures, so a TTransDib that still points to an old one is stale until
// SetTransDib runs again. An empty name leaves no picture.
void TButtonData::ReloadBitmaps() {
  auto load = [](const std::string& file, std::unique_ptr<TDib>& bitmap) {
    bitmap.reset(file.empty() ? nullptr : LoadPicture(file));
  };
  load(BitmapFile1, Bitmap1);
  load(BitmapFile2, Bitmap2);
  load(BitmapFile3, Bitmap3);
}

// The record is cleared before the type of other is known, so a source of another type leaves
// plain defaults. The self test comes first because clearing would destroy the source.
void TButtonData::Assign(const TData* other) {
  if (other == this) return;
  FreeResources();
  InitDefaults();
  const auto* source = dynamic_cast<const TButtonData*>(other);
  if (!source) return;
  TData::Assign(other);
  Kind = source->Kind;
  MouseState = source->MouseState;
  FaceColor = source->FaceColor;
  Actions = source->Actions;
  Caption = source->Caption;
  Font = source->Font;
  Font.Style = nullptr;  // not ours to share
  BitmapFile1 = source->BitmapFile1;
  BitmapFile2 = source->BitmapFile2;
  BitmapFile3 = source->BitmapFile3;
  // Each record owns its pictures, so they are copied in full; a shared pointer would be freed
  // twice.
  Bitmap1 = CopyDib(source->Bitmap1.get());
  Bitmap2 = CopyDib(source->Bitmap2.get());
  Bitmap3 = CopyDib(source->Bitmap3.get());
  IconIndex = source->IconIndex;
  Reserved3 = source->Reserved3;
  Transparent1 = source->Transparent1;
  Transparent2 = source->Transparent2;
  Transparent3 = source->Transparent3;
  TransparentColor1 = source->TransparentColor1;
  TransparentColor2 = source->TransparentColor2;
  TransparentColor3 = source->TransparentColor3;
  CaptionAlignment = source->CaptionAlignment;
  CellCount = source->CellCount;
  CellIndex = source->CellIndex;
  GroupNumber = source->GroupNumber;
  Behaviour = source->Behaviour;
  StyleFlags = source->StyleFlags;
}

// Flags must be set before this runs, since they decide the layout: a linked picture is a name
// only, an embedded one a name followed by its data. A linked picture that does not load is no
// error, so the rest of the record is still read.
bool TButtonData::ReadBitmap(TFieldReader& reader, std::string& file, std::unique_ptr<TDib>& bitmap) {
  if (!reader.String(file)) return false;
  const bool linked = (Flags & kLinkedContent) != 0;
  ResolveBookPath(file, linked);
  bitmap.reset();
  if (linked) {
    if (!file.empty()) bitmap.reset(LoadPicture(file));
    return true;
  }
  return ReadEmbeddedDib(reader, (Flags & kHasPictureByte) != 0, bitmap);
}

// Stops after the name when linked, because ReadBitmap expects no picture data then.
bool TButtonData::WriteBitmap(TFieldWriter& writer, const std::string& file, const TDib* bitmap) {
  return writer.String(file) && ((Flags & kLinkedContent) || WriteEmbeddedDib(writer, bitmap));
}

// The fields have a fixed order, and several are present only for some kinds or flags, so a change
// here needs its match in Write. Once ok is false the later fields are skipped, and EndFramedRead
// still gets the result.
bool TButtonData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  bool ok = reader.Int16(Kind) && reader.UInt32(FaceColor);
  // Records without this flag hold the action array at this place; skipping it would put every
  // later field out of step.
  if (!(Flags & kNoActionRecords))
    for (TActionStruct& action : Actions) ok = ok && action.Read(reader);
  ok = ok && reader.UInt8(Transparent1) && reader.UInt8(Transparent2) && reader.UInt32(TransparentColor1) &&
       reader.UInt32(TransparentColor2) && reader.Int16(CaptionAlignment) && reader.Int32(StyleFlags);
  if (ok && HasCaption()) ok = reader.String(Caption) && reader.FontData(Font);
  if (ok && IsBitmapKind(Kind)) ok = ReadBitmap(reader, BitmapFile1, Bitmap1);
  if (ok && Kind == kSystemIcon) {
    ok = reader.Int16(IconIndex);
    // An identifier becomes an index from 0 to 4: 32514 minus 32512 gives 2. Whatever is still
    // outside that range falls back to 0.
    if (IconIndexIsIdentifier() && IconIndex >= kFirstSystemIconId && IconIndex <= kFirstSystemIconId + 4)
      IconIndex = static_cast<std::int16_t>(IconIndex - kFirstSystemIconId);
    if (IconIndex < 0 || IconIndex > 4) IconIndex = 0;
  }
  if (ok && Kind == kInvisible) ok = reader.Int16(Reserved3);
  if (ok && (Kind == kTwoBitmaps || Kind == kThreeBitmaps)) ok = ReadBitmap(reader, BitmapFile2, Bitmap2);
  if (ok && Kind == kThreeBitmaps)
    ok = reader.UInt8(Transparent3) && reader.UInt32(TransparentColor3) && ReadBitmap(reader, BitmapFile3, Bitmap3);
  if (ok && Kind == kFileIcon) {
    // The icon's file name shares BitmapFile1 with the first picture, so GetFileRef serves both.
    ok = reader.String(BitmapFile1) && reader.Int16(IconIndex);
    if (ok) ResolveBookPath(BitmapFile1, true);
  }
  // Reset before the optional fields, so a record without them gets one cell and not the values of
  // an earlier read.
  CellCount = CellIndex = 1;
  if (ok && (StyleFlags & kCaptionStored)) {
    ok = reader.Int16(CellCount) && reader.Int16(CellIndex);
    // Both must lie in 1 to 99, and the index within the count: a count of 4 with index 5 falls
    // back to 1 and 1. DrawButton relies on this when it cuts out a cell.
    if (CellCount < 1 || CellCount > 99 || CellIndex < 1 || CellIndex > 99 || CellCount < CellIndex)
      CellCount = CellIndex = 1;
  }
  // In a fresh record a missing field leaves the default, -1 here and kPush below.
  if (ok && (StyleFlags & kGroupStored)) ok = reader.Int16(GroupNumber);
  if (ok && (StyleFlags & kBehaviourStored)) ok = reader.Int16(Behaviour);
  return EndFramedRead(reader, start, ok);
}

// Writes one layout, whatever layout was read: no action array, and the caption, cells, group and
// behaviour for every kind.
bool TButtonData::Write(TFieldWriter& writer) {
  // Both flag words are settled before anything is written, because Read chooses its fields by
  // them. Actions itself is not written, so its enabled entries live on only as the copies
  // PrepareResources puts in the property's list.
  Flags |= kHasPictureByte | kNoActionRecords;
  StyleFlags |= kCaptionStored | kGroupStored | kBehaviourStored;
  const std::int64_t start = BeginFramedWrite(writer);
  bool ok = writer.Int16(Kind) && writer.UInt32(FaceColor) && writer.UInt8(Transparent1) &&
            writer.UInt8(Transparent2) && writer.UInt32(TransparentColor1) && writer.UInt32(TransparentColor2) &&
            writer.Int16(CaptionAlignment) && writer.Int32(StyleFlags) && writer.String(Caption) &&
            writer.FontData(Font);
  if (ok && IsBitmapKind(Kind)) ok = WriteBitmap(writer, BitmapFile1, Bitmap1.get());
  if (ok && Kind == kSystemIcon) ok = writer.Int16(IconIndex);
  if (ok && Kind == kInvisible) ok = writer.Int16(Reserved3);
  if (ok && (Kind == kTwoBitmaps || Kind == kThreeBitmaps)) ok = WriteBitmap(writer, BitmapFile2, Bitmap2.get());
  if (ok && Kind == kThreeBitmaps)
    ok = writer.UInt8(Transparent3) && writer.UInt32(TransparentColor3) &&
         WriteBitmap(writer, BitmapFile3, Bitmap3.get());
  if (ok && Kind == kFileIcon) ok = writer.String(BitmapFile1) && writer.Int16(IconIndex);
  ok = ok && writer.Int16(CellCount) && writer.Int16(CellIndex) && writer.Int16(GroupNumber) &&
       writer.Int16(Behaviour);
  // EndFramedWrite comes first, so the frame is closed even after a failed field.
  return EndFramedWrite(writer, start) && ok;
}

// --- the object: state ------------------------------------------------------------

TButtonItem::TButtonItem(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TButtonData()) {
  PrepareResources();
}

void TButtonItem::SetData(TData* data) {
  // The base call goes first, as PrepareResources works on the record it finds through
  // GetButtonData.
  TObjectElement::SetData(data);
  PrepareResources();
}

void TButtonItem::AssignData(const TData& data) {
  TObjectElement::AssignData(data);
  PrepareResources();
}

// Ties a slot to its picture and key colour. The slot owns Mask and Image but only borrows Source,
// which belongs to the record. The derived pair is dropped when picture or colour has changed, or
// when reset demands it.
void TButtonItem::SetTransDib(int index, TDib* bitmap, COLORREF colour, bool reset) {
  TTransDib& t = TransDibs[static_cast<std::size_t>(index)];
  if (reset || t.Source != bitmap || t.Transparent != colour) {
    delete t.Mask;
    delete t.Image;
    t.Mask = t.Image = nullptr;
    t.Flag = false;
  }
  t.Source = bitmap;
  t.Transparent = colour;
}

void TButtonItem::PrepareResources() {
  TButtonData* d = GetButtonData();
  if (!d) return;
  TSActionStructArrayManager& list = Property().Actions;
  // The record's actions go only into an empty list, so running this again adds no duplicates.
  // Disabled ones are left behind.
  if (!(d->Flags & TButtonData::kNoActionRecords) && list.IsEmpty())
    for (const TActionStruct& old : d->Actions)
      if (old.IsEnabled()) {
        auto copy = std::make_unique<TActionStruct>(old);
        copy->TriggerMessage = kClickMessage;
        list.Add(std::move(copy));
      }
  // Cleared first, so a change to a kind without an icon does not keep the old one.
  Icon.reset();
  if (d->Kind == TButtonData::kSystemIcon) Icon = LoadSystemIcon(d->IconIndex);
  // Icons in a file come through the picture loader; only its first icon.
  if (d->Kind == TButtonData::kFileIcon && !d->BitmapFile1.empty() && FileExists(d->BitmapFile1))
    Icon.reset(LoadPicture(d->BitmapFile1));
  // reset is true because a new bitmap can get the address of a freed one; comparing pointers
  // alone would then keep the old mask.
  if (d->Transparent1) SetTransDib(0, d->Bitmap1.get(), d->TransparentColor1, true);
  if (d->Transparent2) SetTransDib(1, d->Bitmap2.get(), d->TransparentColor2, true);
  if (d->Transparent3) SetTransDib(2, d->Bitmap3.get(), d->TransparentColor3, true);
}

// group is filled even when the result is false, so test the result before using it. Without a
// record it is left alone.
bool TButtonItem::GetRadioGroup(std::int16_t& group) const {
  const TButtonData* d = GetButtonData();
  if (!d) return false;
  group = d->GroupNumber;
  return d->Behaviour == TButtonData::kGroup || d->Behaviour == TButtonData::kGroupWritesField;
}

bool TButtonItem::IsToggle() const {
  const TButtonData* d = GetButtonData();
  return d && (d->Behaviour == TButtonData::kToggle || d->Behaviour == TButtonData::kToggleWritesField);
}

bool TButtonItem::RadioWritesBoundField() const {
  const TButtonData* d = GetButtonData();
  return d && d->Behaviour == TButtonData::kGroupWritesField;
}

bool TButtonItem::ToggleWritesBoundField() const {
  const TButtonData* d = GetButtonData();
  return d && d->Behaviour == TButtonData::kToggleWritesField;
}

// The stored flag counts only with a group behaviour; on a push or toggle button it is ignored.
bool TButtonItem::IsRadioDefault() const {
  std::int16_t group = 0;
  const TButtonData* d = GetButtonData();
  return d && GetRadioGroup(group) && (d->StyleFlags & TButtonData::kInitiallySelected);
}

// The hot key is the character after an '&'. Both cases are compared because SysKeyDown passes a
// key code and KeyChar a typed character: "&Next" matches 78 and 110.
bool TButtonItem::MatchesHotKey(UINT key) const {
  const TButtonData* d = GetButtonData();
  if (!d || d->Caption.size() < 2) return false;
  const std::string& c = d->Caption;
  // Stopping one short keeps c[i + 1] in range, and an '&' at the very end names no key.
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (c[i] != '&') continue;
    // toupper and tolower are undefined for negative values other than EOF, and a plain char above
    // 127 can be negative.
    const auto next = static_cast<unsigned char>(c[i + 1]);
    if (static_cast<UINT>(std::toupper(next)) == key || static_cast<UINT>(std::tolower(next)) == key) return true;
  }
  return false;
}

// --- the object: input ------------------------------------------------------------

void TButtonItem::LButtonDown(UINT, const TPoint&) {
  TButtonData* d = GetButtonData();
  // A press starts from idle or hovered; a second one while already down changes and repaints
  // nothing.
  if (!d || (d->MouseState != 0 && d->MouseState != 2)) return;
  d->MouseState = 1;
  Show(true, true);
}

// The second press of a fast pair arrives as a double click. Without this its release would find
// state 0 and be lost.
void TButtonItem::LButtonDblClk(UINT keys, const TPoint& point) { LButtonDown(keys, point); }

void TButtonItem::LButtonUp(UINT, const TPoint& point) {
  TButtonData* d = GetButtonData();
  // State 2 is accepted too: on a three-picture push button a move with the mouse button held
  // turns 1 into 2, and the release must still end it.
  if (!d || (d->MouseState != 1 && d->MouseState != 2)) return;
  d->MouseState = 0;
  // A release away from the button cancels the press: the state returns to idle, but Selected and
  // the bound field stay.
  if (!HitTest(point)) {
    Show(true, true);
    return;
  }
  std::int16_t group = 0;
  if (GetRadioGroup(group)) {
    // Pressing a selected group button again leaves it selected. Selected is set before
    // SyncButtonGroup runs, so the manager finds this button already chosen.
    Selected = true;
    if (RadioWritesBoundField()) WriteBoundField("1");
    if (TObjectManager* manager = PageManager()) manager->SyncButtonGroup(this);
  } else if (IsToggle()) {
    Selected = !Selected;
    // Stores the state after the flip, so a toggle just switched off writes "0".
    if (ToggleWritesBoundField()) WriteBoundField(Selected ? "1" : "0");
  }
  Show(true, true);
}

void TButtonItem::MouseMove(UINT, const TPoint&) {
  TButtonData* d = GetButtonData();
  // Only a push button with three pictures has a hover look; the others skip the repaint.
  if (!d || d->Kind != TButtonData::kThreeBitmaps || d->Behaviour != TButtonData::kPush) return;
  // Moves arrive in streams, and only the first one repaints.
  if (d->MouseState == 2) return;
  d->MouseState = 2;
  Show(true, true);
}

void TButtonItem::MouseLeave(UINT, const TPoint&) {
  TButtonData* d = GetButtonData();
  // Leaving also ends a press, so a release that comes later finds 0 and does nothing.
  if (!d || d->MouseState == 0) return;
  d->MouseState = 0;
  Show(true, true);
}

// Plays a whole press and release for the keyboard, then fires the event. It needs a point of the
// button itself, because LButtonUp acts only where HitTest accepts it.
void TButtonItem::Click() {
  const TPoint corner = Rect().TopLeft();
  LButtonDown(0, corner);
  LButtonUp(0, corner);
  FireEvent(nullptr, false);
}

bool TButtonItem::SysKeyDown(UINT key, UINT, UINT) {
  if (!MatchesHotKey(key)) return false;
  Click();
  return true;
}

void TButtonItem::KeyChar(UINT character, UINT, UINT) {
  if (character == VK_RETURN || MatchesHotKey(character)) Click();
}

std::int16_t TButtonItem::ButtonGroup() const {
  const TButtonData* d = GetButtonData();
  return d ? d->GroupNumber : -1;
}

int TButtonItem::ButtonMode() const {
  const TButtonData* d = GetButtonData();
  return d ? d->Behaviour : TButtonData::kPush;
}

bool TButtonItem::InitiallyPressed() const { return IsRadioDefault(); }

// Sets the state only: no repaint, no bound field and no group sync, so a caller that needs these
// must see to them.
void TButtonItem::SetPressed(bool pressed, std::int32_t stateValue) {
  Selected = pressed;
  if (TButtonData* d = GetButtonData()) d->MouseState = stateValue;
}

void TButtonItem::PageShown() {
  TObjectManager* manager = PageManager();
  if (!manager) return;
  // Range jumps continue after the page on show.
  for (const auto& action : Property().Actions) {
    if (!action->IsEnabled() || action->Kind != kRangeJump || action->Ids.size() < 2) continue;
    const auto at = std::find(action->Ids.begin(), action->Ids.end(), manager->PageInfo.Id);
    // With Ids 5, 8, 9 and page 8 on show, the index is 1 and the position becomes 2, the entry
    // after it. On the last page it equals the number of Ids. A page outside the list leaves it
    // alone.
    if (at != action->Ids.end()) SequencePosition = static_cast<std::int32_t>(at - action->Ids.begin()) + 1;
  }
}

// Can be called for any page object; those that are not buttons are ignored.
void ButtonPageLoaded(TObjectElement& object) {
  if (auto* button = dynamic_cast<TButtonItem*>(&object)) button->PageShown();
}

// --- the object: content and files ------------------------------------------------

void TButtonItem::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TButtonData* d = GetButtonData();
  if (!d) return;
  // Buttons tied to a field take the text as their state: "1" selects, while "0", empty text or
  // text without a leading number clears. Nothing is written back here, and the actions stay
  // untouched.
  if (d->Behaviour == TButtonData::kGroupWritesField || d->Behaviour == TButtonData::kToggleWritesField) {
    Selected = std::atol(text.c_str()) != 0;
    Show(true, true);
    return;
  }
  for (const auto& action : Property().Actions) {
    if (!action->IsEnabled()) continue;
    if (action->Kind == kAbsolutePageJump) {
      if (TOpenBook* book = OpenBook()) {
        const std::int32_t page = book->PageIdByTitle(text);
        // An unknown title gives -1, and the action keeps its old target.
        if (page != -1) action->Param = page;
      }
      continue;
    }
    action->File1 = text;
    if (action->Flags & kSplitFourParts) {
      std::string parts[4] = {action->File1, action->File2, action->Text, action->InfoText};
      SplitBarList(text, parts, 4);
      action->File1 = parts[0];
      action->File2 = parts[1];
      action->Text = parts[2];
      action->InfoText = parts[3];
    } else if (std::count(text.begin(), text.end(), '|') == 1) {
      // Exactly one bar separates two files: "a|b" gives a and b. With two or more bars the text
      // stays whole in File1.
      std::string parts[2];
      SplitBarList(text, parts, 2);
      action->File1 = parts[0];
      action->File2 = parts[1];
    }
  }
}

int TButtonItem::GetFileRefCount() {
  const TButtonData* d = GetButtonData();
  if (!d) return 0;
  switch (d->Kind) {
    case TButtonData::kOneBitmap:
    case TButtonData::kFileIcon: return 1;
    case TButtonData::kTwoBitmaps: return 2;
    case TButtonData::kThreeBitmaps: return 3;
    default: return 0;
  }
}

bool TButtonItem::GetFileRef(int index, bool& linked, std::string& path, std::string& field) {
  const TButtonData* d = GetButtonData();
  // The limit is the three name fields, not the kind, so a name the kind does not use is still
  // returned; GetFileRefCount tells how many count.
  if (!d || index < 0 || index > 2) {
    field.clear();
    return false;
  }
  const std::string* files[] = {&d->BitmapFile1, &d->BitmapFile2, &d->BitmapFile3};
  linked = (d->Flags & TData::kLinkedContent) != 0;
  path = *files[index];
  // path is resolved for opening, while field returns the name as the record holds it.
  ResolveBookPath(path, false);
  field = *files[index];
  return true;
}

bool TButtonItem::ResolveFileRef(int, std::string& path, int& a, int& b) { return ResolveContentFileRef(path, a, b); }

// Transparent parts leave the surface as it is, so what lies behind must be painted first.
bool TButtonItem::NeedsParentPaint() {
  const TButtonData* d = GetButtonData();
  return d && IsBitmapKind(d->Kind) && (d->Transparent1 || d->Transparent2 || d->Transparent3);
}

// --- the object: drawing ----------------------------------------------------------

void TButtonItem::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
  DrawButton(*info.PaintDC, TPoint(info.OriginX, info.OriginY));
  // DrawButton draws nothing for this kind, so the cross is all there is to see.
  if (const TButtonData* d = GetButtonData(); d && d->Kind == TButtonData::kInvisible) DrawDesignCross(info);
}

void TButtonItem::DrawCaption(TDC& dc, const TRect& rect) {
  TButtonData* d = GetButtonData();
  if (!d) return;
  std::unique_ptr<TFont> font(CreateFontFromData(d->Font));
  const HGDIOBJ previous = font ? dc.SelectObject(font.get()) : nullptr;
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(d->Font.Color);
  UINT format = DT_VCENTER | DT_SINGLELINE;
  // 0 centres and 2 sets right; any other value stays left, the default of DrawText.
  if (d->CaptionAlignment == 0) format |= DT_CENTER;
  if (d->CaptionAlignment == 2) format |= DT_RIGHT;
  TRect r = rect;
  dc.DrawText(d->Caption, r, format);
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
  // The font must leave the DC before the unique_ptr deletes it at the end of the method.
  if (font) {
    if (previous)
      dc.SelectObject(previous);
    else
      dc.RestoreFont();
  }
}

void TButtonItem::DrawButton(TDC& dc, const TPoint& origin) {
  TButtonData* d = GetButtonData();
  if (!d) return;
  TRect r = Rect().OffsetBy(-origin.x, -origin.y);
  // false keeps the masks already made unless picture or colour has changed, which spares
  // rebuilding them at each paint.
  if (d->Transparent1) SetTransDib(0, d->Bitmap1.get(), d->TransparentColor1, false);
  if (d->Transparent2) SetTransDib(1, d->Bitmap2.get(), d->TransparentColor2, false);
  if (d->Transparent3) SetTransDib(2, d->Bitmap3.get(), d->TransparentColor3, false);
  const bool captionShown = !(d->Flags & TButtonData::kNoCaption);

  if (IsBitmapKind(d->Kind)) {
    std::int16_t group = 0;
    const bool isGroup = GetRadioGroup(group), isToggle = IsToggle();
    TDib* image = nullptr;
    TTransDib* transparent = nullptr;
    std::unique_ptr<TDib> resource;
    bool radioResource = false;
    // Sets all four together, so a later choice clears the earlier one. The three tests below run
    // in order, and the last to choose wins.
    auto choose = [&](TDib* opaque, TTransDib* trans, std::unique_ptr<TDib> res, bool radio) {
      image = opaque;
      transparent = trans;
      resource = std::move(res);
      radioResource = radio;
    };
    if (d->MouseState == 0 || ((isGroup || isToggle) && !Selected)) {
      if (d->Bitmap1)
        choose(d->Transparent1 ? nullptr : d->Bitmap1.get(), d->Transparent1 ? &TransDibs[0] : nullptr, nullptr,
               false);
      else if (isToggle)
        choose(nullptr, nullptr, LoadObjectBitmap("IDB_CHECKBOX_STD0"), false);
      else if (isGroup)
        choose(nullptr, nullptr, LoadObjectBitmap("IDB_RADIOBUTTON_STD0"), true);
    }
    // A selected toggle at rest passes both this test and the one above and ends with the down
    // picture; so does an unselected one while it is pressed.
    if (d->MouseState == 1 || ((isGroup || isToggle) && Selected)) {
      if (d->Transparent2 || (d->Transparent1 && d->Kind == TButtonData::kOneBitmap)) {
        // A single transparent picture serves both states, so the down state uses slot 0 as well.
        choose(nullptr, d->Kind == TButtonData::kOneBitmap ? &TransDibs[0] : &TransDibs[1], nullptr, false);
      } else if (d->Kind != TButtonData::kOneBitmap && d->Bitmap2) {
        choose(d->Bitmap2.get(), nullptr, nullptr, false);
      } else if (isToggle) {
        choose(nullptr, nullptr, LoadObjectBitmap("IDB_CHECKBOX_STD1"), false);
      } else if (isGroup) {
        choose(nullptr, nullptr, LoadObjectBitmap("IDB_RADIOBUTTON_STD1"), true);
      }
      // A push button without a down picture keeps its up picture; only the caption moves.
    }
    if (d->MouseState == 2 && d->Kind == TButtonData::kThreeBitmaps && d->Bitmap3)
      choose(d->Transparent3 ? nullptr : d->Bitmap3.get(), d->Transparent3 ? &TransDibs[2] : nullptr, nullptr,
             false);

    // The bitmap holds its cells side by side. With a width of 96 and 3 cells each is 32 wide, and
    // index 2 takes 32 to 64. The lower limit of 1 prevents a division by zero.
    const int cells = std::max<int>(d->CellCount, 1), cell = std::max<int>(d->CellIndex, 1);
    if (transparent && transparent->Source) {
      const int cellWidth = transparent->Source->Width() / cells;
      transparent->Draw(&dc, r.left, r.top, r.right, r.bottom, cell - 1, cellWidth);
    } else if (resource) {
      dc.FillRect(r, TBrush(d->FaceColor));
      // Pure red entries take the face colour just filled in behind them, so they blend into the
      // button. RGBQUAD starts with blue, hence the order of the values.
      if (radioResource) {
        RGBQUAD* colours = resource->Colors();
        const RGBQUAD face{GetBValue(d->FaceColor), GetGValue(d->FaceColor), GetRValue(d->FaceColor), 0};
        for (std::size_t i = 0; i < resource->NumColors(); ++i)
          if (colours[i].rgbRed == 255 && colours[i].rgbGreen == 0 && colours[i].rgbBlue == 0) colours[i] = face;
      }
      // A DIB whose rows run top down has a negative height, hence abs.
      const int w = resource->Width(), h = std::abs(resource->Height());
      const bool withCaption = captionShown && !d->Caption.empty();
      int left = r.left;
      // Alignment 1 puts the box at the right: 13 wide in 0 to 100, it starts at 87 and the
      // caption gets 0 to 87. max holds a box wider than the button at the left edge.
      if (d->CaptionAlignment == 1 && withCaption) left = std::max(r.right - w, r.left);
      const int top = std::max(r.top + (r.Height() - h) / 2, r.top);
      DrawDib(&dc, resource.get(), TRect(0, 0, w, h), TRect(left, top, left + w, top + h), true, true);
      if (withCaption) {
        const TRect rest = d->CaptionAlignment == 1 ? TRect(r.left, r.top, left, r.bottom)
                                                    : TRect(left + w, r.top, r.right, r.bottom);
        DrawCaption(dc, rest.InflatedBy(-kCaptionInset, -kCaptionInset));
      }
      // The caption already stands beside the box; going on would draw it again across the whole
      // button.
      return;
    } else if (image) {
      const int cellWidth = image->Width() / cells;
      DrawDib(&dc, image, TRect((cell - 1) * cellWidth, 0, cell * cellWidth, std::abs(image->Height())), r, true,
              true);
    }
  }

  if (d->Kind == TButtonData::kCaption) Draw3DFrame(dc, r, d->FaceColor, d->MouseState == 0);
  if ((d->Kind == TButtonData::kCaption || IsBitmapKind(d->Kind)) && captionShown) {
    // Pressed, the caption sinks with the face.
    if (d->MouseState == 1) r = r.OffsetBy(kPressedShift, kPressedShift);
    DrawCaption(dc, r.InflatedBy(-kCaptionInset, -kCaptionInset));
  }
  // Without a usable icon nothing is drawn, not even the face.
  if ((d->Kind == TButtonData::kSystemIcon || d->Kind == TButtonData::kFileIcon) && Icon && Icon->IsOK()) {
    dc.FillRect(r, TBrush(d->FaceColor));
    // In a button smaller than kIconSize the offsets turn negative, and the icon reaches over the
    // edges.
    const int x = r.left + (r.Width() - kIconSize) / 2, y = r.top + (r.Height() - kIconSize) / 2;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // A system icon is drawn with kIconKey as its transparent colour, so the face shows through; a
    // file icon is fitted from its own size to the kIconSize square.
    if (d->Kind == TButtonData::kSystemIcon)
      DrawDibTransparent(&dc, TRect(x, y, x + kIconSize, y + kIconSize), Icon.get(), kIconKey);
    else
      DrawDib(&dc, Icon.get(), TRect(0, 0, Icon->Width(), std::abs(Icon->Height())),
              TRect(x, y, x + kIconSize, y + kIconSize), true, true);
    dc.SetBkMode(oldMode);
  }
}

// --- factory ----------------------------------------------------------------------

TData* CreateButtonData() { return new TButtonData(); }

// With null data the constructor supplies a default TButtonData.
TObjectElement* CreateButtonItem(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TButtonItem(parent, info, data);
}
