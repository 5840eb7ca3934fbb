/*
 * Stores, copies and draws a piece of text in one font. The record's fields pass through a framed
 * read and write, and the font they describe is turned into FontObject by LoadResources, which has
 * to run again after each change of Font. Painting selects that font, measures the text, moves the
 * rectangle for vertical alignment, then draws the shadow, if wanted, and the text over it.
 * Unrotated text goes through DrawText with wrapping and alignment; rotated text is a single
 * TextOut with a turned copy of the font.
 */
#include "objects/text_object.h"

#include <cmath>
#include <cstdlib>

#include "base/window_helpers.h"
#include "book/open_book.h"

namespace {

constexpr COLORREF kShadowGrey = RGB(128, 128, 128);
// Tenths of a point, so 90 is a 9 point font.
constexpr int kDefaultPointTenths = 90;
constexpr BYTE kProofQuality = 2;
constexpr UINT kBaseFormat = DT_NOPREFIX | DT_EXPANDTABS | DT_VCENTER;

// Books before 2.5 store the shadow offset as two int16. Without an open
// book the record is in the current form.
bool ShadowOffsetIsShort() {
  const TOpenBook* book = OpenBook();
  return book && !book->IsFileNewerThan(2, 4);
}

// x + 0.5, truncated.
int RoundHalfUp(float x) { return static_cast<int>(x + 0.5f); }

}  // namespace

// --- the record -------------------------------------------------------------------

void TTextData::InitDefaults() {
  Flags = kDefaultTextFlags;
  ShadowColor = kShadowGrey;
  ShadowOffset = TShadowOffset();
  Rotation = 0;
  Alignment = 0;
  VerticalAlignment = 0;
  Text = "Text";
  InitFontData(Font, PointSizeToFontHeight(kDefaultPointTenths), true, "Arial");
  Reserved.fill(0);
  LoadResources();
}

void TTextData::FreeResources() { FontObject.reset(); }

// FontObject does not follow Font by itself; whoever changes Font must call this, or Paint goes on
// using the previous font.
void TTextData::LoadResources() {
  FreeResources();
  FontObject.reset(CreateFontFromData(Font));
}

void TTextData::Assign(const TData* other) {
  // Without this test, assigning a record to itself would reset it to the defaults before they
  // were copied.
  if (other == this) return;
  FreeResources();
  InitDefaults();
  // A null or a record of another kind fails the cast, and this record then stays at its defaults
  // with a usable font.
  const auto* text = dynamic_cast<const TTextData*>(other);
  if (!text) return;
  TData::Assign(other);
  Text = text->Text;
  ShadowColor = text->ShadowColor;
  ShadowOffset = text->ShadowOffset;
  Rotation = text->Rotation;
  Alignment = text->Alignment;
  VerticalAlignment = text->VerticalAlignment;
  Font = text->Font;
  Font.Style = nullptr;  // not ours to share
  Reserved = text->Reserved;
  LoadResources();
}

// The chain of reads stops at the first failure, and the fields not reached keep their former
// values. The order is the stored order and has to match Write.
bool TTextData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  bool ok = reader.UInt32(ShadowColor);
  // The short form takes four bytes and the current one eight, so a wrong choice here would shift
  // the position of the fields after it. Both store the vertical part first.
  if (ok && ShadowOffsetIsShort()) {
    std::int16_t vertical = 0, horizontal = 0;
    ok = reader.Int16(vertical) && reader.Int16(horizontal);
    if (ok) ShadowOffset = {vertical, horizontal};
  } else if (ok) {
    ok = reader.Int32(ShadowOffset.Vertical) && reader.Int32(ShadowOffset.Horizontal);
  }
  ok = ok && reader.Int16(Rotation) && reader.Int32(Alignment);
  // Leaves 0 to 3, so a stored 5 becomes 1, centre. A 3 matches neither test in Paint and is drawn
  // at the left.
  Alignment &= 3;
  ok = ok && reader.FontData(Font);
  // Runs even after a failed read, so that FontObject agrees with whatever Font now holds.
  LoadResources();
  ok = ok && reader.String(Text) && reader.Int32(VerticalAlignment) && reader.Bytes(Reserved.data(), Reserved.size());
  return EndFramedRead(reader, start, ok);
}

bool TTextData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  const bool ok = writer.UInt32(ShadowColor) && writer.Int32(ShadowOffset.Vertical) &&
                  writer.Int32(ShadowOffset.Horizontal) && writer.Int16(Rotation) && writer.Int32(Alignment) &&
                  writer.FontData(Font) && writer.String(Text) && writer.Int32(VerticalAlignment) &&
                  writer.Bytes(Reserved.data(), Reserved.size());
  // EndFramedWrite stands before ok so that the frame is closed even when a field could not be
  // written.
  return EndFramedWrite(writer, start) && ok;
}

// --- the object -----------------------------------------------------------------

TTextObject::TTextObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TTextData()) {}

void TTextObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  if (TTextData* data = GetTextData()) data->Text = text;
  Refresh(false);
}

bool TTextObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  linked = false;
  path.clear();
  field.clear();
  return false;
}

bool TTextObject::ResolveFileRef(int, std::string&, int& a, int& b) {
  a = b = -1;
  return true;
}

// Finds where TextOut must begin so that the turned line's bounding box touches the rectangle's
// top left corner. The angle is in whole degrees, counter-clockwise, with one formula per quarter
// turn. An extent of 100 x 20 at 270 degrees gives (20, 0): the line runs downwards, its height
// lying to the left of the start.
TPoint TTextObject::RotatedTextStart(int angle, const TSize& extent) {
  const float theta = -static_cast<float>(angle) * 0.017453292f;
  const float s = std::sin(theta), k = std::cos(theta);
  const float w = static_cast<float>(extent.cx), h = static_cast<float>(extent.cy);
  // The sign is dropped after rounding, so a negative product loses a pixel: width 100 at 90
  // degrees gives -100 + 0.5 = -99.5, cut to -99, and y is 99.
  auto a = [](float x) { return std::abs(RoundHalfUp(x)); };
  if (angle >= 0 && angle <= 90) return TPoint(0, a(w * s));
  if (angle >= 91 && angle <= 180) return TPoint(a(w * k), a(h * k) + a(w * s));
  if (angle >= 181 && angle <= 270) return TPoint(a(h * s) + a(w * k), a(h * k));
  if (angle >= 271 && angle <= 360) return TPoint(a(h * s), 0);
  // An angle outside 0 to 360 starts at the corner itself.
  return TPoint();
}

void TTextObject::DrawRotatedText(TDC& dc, const TRect& rect, int angle, const TSize& extent) {
  TTextData* data = GetTextData();
  if (!data) return;
  LOGFONT turned = data->Font.LogFont;
  // Escapement counts tenths of a degree, so 45 degrees becomes 450.
  turned.lfEscapement = angle * 10;
  turned.lfQuality = kProofQuality;
  TFont font(turned);
  // The caller's clipping stays; the rectangle narrows it for this line.
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(rect);
  const HGDIOBJ previous = dc.SelectObject(&font);
  const TPoint start = RotatedTextStart(angle, extent);
  dc.TextOut(rect.left + start.x, rect.top + start.y, data->Text);
  // The local font must be out of the device context before it is destroyed at the end of the
  // method.
  if (previous) dc.SelectObject(previous);
  dc.RestoreDC(saved);
}

void TTextObject::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
  TTextData* data = GetTextData();
  if (!data) return;
  TDC& dc = *info.PaintDC;
  const int oldMode = dc.SetBkMode(TRANSPARENT);

  UINT format = kBaseFormat;
  if (data->Flags & TTextData::TextFlagWordWrap) format |= DT_WORDBREAK;
  if (data->Alignment == 2) format |= DT_RIGHT;
  if (data->Alignment == 1) format |= DT_CENTER;

  HGDIOBJ oldFont = nullptr;
  if (data->FontObject) oldFont = dc.SelectObject(data->FontObject.get());
  // Measured while the object's font is selected; DrawRotatedText needs the size of the unturned
  // line.
  const TSize extent = dc.GetTextExtent(data->Text);

  TRect rect = Rect().OffsetBy(-info.OriginX, -info.OriginY);
  // DT_CALCRECT overwrites the rectangle it is given, so the measuring works on a copy.
  TRect measured = rect;
  dc.DrawText(data->Text, measured, format | DT_CALCRECT);
  const int h = measured.Height(), height = rect.Height();
  // Text as tall as the object or taller stays at the top, so its beginning remains visible. In a
  // height of 100, text 31 high moves down by 50 - 15 = 35 when centred and by 69 at the bottom.
  if (h < height && data->Rotation == 0 && data->VerticalAlignment != 0) {
    if (data->VerticalAlignment == 1) {
      rect.top += height / 2 - h / 2;
      rect.bottom = rect.top + h;
    } else if (data->VerticalAlignment == 2) {
      rect.top += height - h;
      rect.bottom = rect.top + h;
    }
  }
  const TRect shadow = rect.OffsetBy(data->ShadowOffset.Horizontal, data->ShadowOffset.Vertical);

  auto draw = [&](const TRect& where) {
    TRect r = where;
    if (data->Rotation == 0)
      dc.DrawText(data->Text, r, format);
    else
      DrawRotatedText(dc, r, data->Rotation, extent);
  };
  // Set even when no shadow is drawn, because this call also yields the old colour to put back.
  const COLORREF oldColour = dc.SetTextColor(data->ShadowColor);
  if (data->Flags & TTextData::TextFlagShadow) draw(shadow);
  dc.SetTextColor(data->Font.Color);
  draw(rect);

  // The record may delete FontObject at its next LoadResources, so it must not stay selected in
  // the page's context.
  if (data->FontObject) {
    if (oldFont)
      dc.SelectObject(oldFont);
    else
      dc.RestoreFont();
  }
  dc.SetTextColor(oldColour);
  if (data->Text.empty()) DrawDesignCross(info);
  dc.SetBkMode(oldMode);
}

// --- factory ----------------------------------------------------------------------

TData* CreateTextData() { return new TTextData(); }

TObjectElement* CreateTextObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TTextObject(parent, info, data);
}
