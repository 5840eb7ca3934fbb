/*
 * Sets up, copies and stores the record behind the list and combo objects. The font and the brush
 * are derived from the stored fields by LoadResources, so setting defaults, copying and reading
 * each call it once the font and colour are in place. Read and Write go through the fields in the
 * same order and have to be changed together.
 */
#include "objects/list_item_data.h"

#include <typeinfo>

#include "base/window_helpers.h"
#include "book/open_book.h"
#include "book/path_resolver.h"

namespace {
constexpr int kListFontHeight = 17;
constexpr int kComboPointTenths = 90;
}  // namespace

void TListRecordData::InitListDefaults() {
  Flags = kDefaultListFlags;
  BackColor = kDefaultBackColor;
  PageLinks.clear();
  AnchorValue = 0;
  ItemSource.clear();
  Reserved.fill(0);
}

void TListItemData::InitDefaults() {
  InitListDefaults();
  InitFontData(Font, kListFontHeight, false, "Arial");
  LoadResources();
}

void TComboItemData::InitDefaults() {
  InitListDefaults();
  InitFontData(Font, PointSizeToFontHeight(kComboPointTenths), true, "Arial");
  LoadResources();
}

void TListRecordData::FreeResources() {
  FontObject.reset();
  BackBrush.reset();
}

void TListRecordData::LoadResources() {
  FreeResources();
  FontObject.reset(CreateFontFromData(Font));
  BackBrush = std::make_unique<TBrush>(BackColor);
}

// The self test comes first because the reset to defaults would wipe the source too. A null source
// or one of another class leaves the defaults: a combo record given a list record copies nothing.
void TListRecordData::Assign(const TData* other) {
  if (other == this) return;
  FreeResources();
  InitDefaults();
  if (!other || typeid(*other) != typeid(*this)) return;
  const auto& list = static_cast<const TListRecordData&>(*other);
  TData::Assign(other);
  PageLinks = list.PageLinks;
  BackColor = list.BackColor;
  Font = list.Font;
  Font.Style = nullptr;  // not ours to share
  AnchorValue = list.AnchorValue;
  ItemSource = list.ItemSource;
  Reserved = list.Reserved;
  LoadResources();
}

bool TListRecordData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  bool ok = reader.UInt32(BackColor) && reader.FontData(Font);
  // Runs even when the reads above failed, so the record still has a font and a brush.
  LoadResources();
  std::uint16_t count = 0;
  ok = ok && reader.UInt16(count);
  PageLinks.clear();
  // The first failed read ends the loop, and the links read before it stay.
  for (std::uint16_t i = 0; ok && i < count; ++i) {
    std::int32_t id = 0;
    ok = reader.Int32(id);
    if (ok) PageLinks.push_back(id);
  }
  ok = ok && reader.Int32(AnchorValue) && reader.String(ItemSource);
  if (ok && !ItemSource.empty())
    if (TOpenBook* book = OpenBook()) {
      // Resolved before it is registered, so that the database files are looked up from the
      // resolved path.
      book->ResolvePath(ItemSource, kFileModeNearBook, false);
      book->RegisterDatabaseFiles(ItemSource);
    }
  ok = ok && reader.Bytes(Reserved.data(), Reserved.size());
  return EndFramedRead(reader, start, ok);
}

bool TListRecordData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  bool ok = writer.UInt32(BackColor) && writer.FontData(Font) &&
            writer.UInt16(static_cast<std::uint16_t>(PageLinks.size()));
  for (std::int32_t id : PageLinks) ok = ok && writer.Int32(id);
  ok = ok && writer.Int32(AnchorValue) && writer.String(ItemSource) && writer.Bytes(Reserved.data(), Reserved.size());
  return EndFramedWrite(writer, start) && ok;
}

TData* CreateListData() { return new TListItemData(); }
TData* CreateComboItemData() { return new TComboItemData(); }
