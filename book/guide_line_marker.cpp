#include "book/guide_line_marker.h"

#include <cstdio>

#include "book/open_book.h"
#include "platform/text_codec.h"

bool GuideLinesShown = true;

void TMarkerData::InitDefaults() {
  TData::InitDefaults();
  Version = kVersion;
  LineColour = 0xFF0000;
  Vertical = 0;
  Laid = 0;
  Centred = 0;
}

void TMarkerData::Assign(const TData* other) {
  if (other == this) return;
  FreeResources();
  InitDefaults();
  const auto* marker = dynamic_cast<const TMarkerData*>(other);
  if (!marker) return;
  TData::Assign(other);
  Vertical = marker->Vertical;
  LineColour = marker->LineColour;
  Laid = marker->Laid;
  Centred = marker->Centred;
}

bool TMarkerData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  bool ok = reader.Int32(Version) && reader.UInt8(Vertical) && reader.UInt32(LineColour);
  if (ok && Version > 1) ok = reader.UInt8(Laid) && reader.UInt8(Centred);
  return EndFramedRead(reader, start, ok);
}

bool TMarkerData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  Version = kVersion;
  const bool ok = writer.Int32(Version) && writer.UInt8(Vertical) && writer.UInt32(LineColour) &&
                  writer.UInt8(Laid) && writer.UInt8(Centred);
  return EndFramedWrite(writer, start) && ok;
}

TMarkerObject::TMarkerObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TMarkerData()) {}

namespace {

TSize PageSize() {
  TOpenBook* book = OpenBook();
  return book ? book->PageSize() : TSize();
}

}  // namespace

void TMarkerObject::Layout() {
  TMarkerData* data = MarkerData();
  if (!data) return;
  const TSize page = PageSize();
  TRect& rect = Info.Placement.Rect;
  char name[TObjectInfo::kNameSize];
  if (data->Vertical) {
    const int x = data->Centred ? page.cx / 2 : rect.left;
    rect = TRect(x, 0, x + kThickness, page.cy);
    if (data->Centred)
      std::snprintf(name, sizeof name, "vertikal-zentriert");
    else
      std::snprintf(name, sizeof name, "vertikal:%d", x);
  } else {
    const int y = data->Centred ? page.cy / 2 : rect.top;
    rect = TRect(0, y, page.cx, y + kThickness);
    if (data->Centred)
      std::snprintf(name, sizeof name, "horizontal-zentriert");
    else
      std::snprintf(name, sizeof name, "horizontal:%d", y);
  }
  const std::string current = platform::Cp1252Lower(Info.GetName());
  bool generated = false;
  for (const char* text : {"vertikal:", "horizontal:", "vertikal-zentriert", "horizontal-zentriert"})
    if (current.find(text) != std::string::npos) generated = true;
  if (!data->Laid || generated) Info.SetName(name);
  data->Laid = 1;
}

void TMarkerObject::Paint(PaintInfo& info) {
  if (!GuideLinesShown) return;
  if (!DesignMode) {
    TObjectElement::Paint(info);
    return;
  }
  if (!Visible || !info.PaintDC) return;
  Layout();
  TMarkerData* data = MarkerData();
  if (!data) return;
  TDC& dc = *info.PaintDC;
  const TSize page = PageSize();
  TPoint from, to;
  if (data->Vertical) {
    const int x = Rect().left + 1;
    from = TPoint(x, 0);
    to = TPoint(x, page.cy);
  } else {
    const int y = Rect().top + 1;
    from = TPoint(0, y);
    to = TPoint(page.cx, y);
  }
  from = from.OffsetBy(-info.OriginX, -info.OriginY);
  to = to.OffsetBy(-info.OriginX, -info.OriginY);
  if (data->Centred) {
    if (data->Vertical)
      for (int y = from.y; y < to.y; y += 2) dc.SetPixel(from.x, y, data->LineColour);
    else
      for (int x = from.x; x < to.x; x += 2) dc.SetPixel(x, from.y, data->LineColour);
    return;
  }
  const TPen pen(data->LineColour, 1);
  dc.SelectObject(pen);
  dc.MoveTo(from);
  dc.LineTo(to);
  dc.RestorePen();
}

TData* CreateMarkerData() { return new TMarkerData(); }

TObjectElement* CreateMarkerObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TMarkerObject(parent, info, data);
}
