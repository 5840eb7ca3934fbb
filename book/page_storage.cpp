// The readers and writers of the stored page record, the page's two
// object lists and the book's two shared lists.
#include <algorithm>
#include <limits>

#include "book/object_manager.h"

namespace {

bool Fits32(std::int64_t value) { return value >= 0 && value <= std::numeric_limits<std::int32_t>::max(); }

std::int32_t ScaleValue(std::int32_t value, double scale) {
  return static_cast<std::int32_t>(static_cast<double>(value) * scale + 0.5);
}

void ApplyZoom(TRect& rect, const TObjectZoom& zoom) {
  const std::int32_t width = rect.Width();
  const std::int32_t height = rect.Height();
  if (zoom.Flags & 0x1) {
    rect.left = ScaleValue(rect.left, zoom.ScaleX);
    rect.top = ScaleValue(rect.top, zoom.ScaleY);
  }
  if (zoom.Flags & 0x2) {
    rect.right = ScaleValue(rect.right, zoom.ScaleX);
    rect.bottom = ScaleValue(rect.bottom, zoom.ScaleY);
  } else {
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
  }
}

}  // namespace

TObjectManager::TBufferedBookRead::TBufferedBookRead(TObjectManager& manager) : manager_(manager) {
  if (manager_.bufferedBook_ || !manager_.BookFile || !manager_.BookFile->IsOpen()) return;
  source_ = std::make_unique<TBufferedHandleBytes>(manager_.BookFile->GetHandle());
  manager_.bufferedBook_ = source_.get();
}

TObjectManager::TBufferedBookRead::~TBufferedBookRead() {
  if (source_) manager_.bufferedBook_ = nullptr;
}

TFieldReader TObjectManager::BookReader() {
  return bufferedBook_ ? TFieldReader(*bufferedBook_) : TFieldReader(*BookFile);
}

void TObjectManager::SeekBookToEnd(TFieldReader& reader) {
  if (bufferedBook_)
    reader.SeekTo(bufferedBook_->Length());
  else
    BookFile->SeekToEnd();
}

std::int64_t TObjectManager::FileLength() const {
  if (bufferedBook_) return bufferedBook_->Length();
  return BookFile && BookFile->IsOpen() ? BookFile->Length() : -1;
}

bool TObjectManager::SeekInside(TFieldReader& reader, std::int64_t offset, std::uint64_t need) const {
  const std::int64_t length = FileLength();
  if (offset < 0 || length < 0 || offset > length || static_cast<std::uint64_t>(length - offset) < need) return false;
  return reader.SeekTo(offset);
}

TKeptObject* TObjectManager::FindKept(std::int32_t id) {
  for (TKeptObject& kept : KeptObjects)
    if (kept.Info.Id == id) return &kept;
  return nullptr;
}

// --- readers ----------------------------------------------------------------------

bool TObjectManager::ReadPageHeader(std::int32_t offset, TPageHeader& header) {
  if (!BookFile) return false;
  TFieldReader reader = BookReader();
  TPageHeader read;
  if (!SeekInside(reader, offset, kPageHeaderSize) || !read.Read(reader) || read.Magic != RecordMagic) return false;
  header = read;
  return true;
}

bool TObjectManager::ReadRecordAt(std::int32_t offset, TBackground& record) {
  if (!BookFile) return false;
  TFieldReader reader = BookReader();
  return SeekInside(reader, offset, 4) && record.Read(reader) == TReadStatus::Ok;
}

bool TObjectManager::ReadIdListAt(std::int32_t offset, TLongArray& ids) {
  if (!BookFile) return false;
  TFieldReader reader = BookReader();
  return SeekInside(reader, offset, 2) && ids.Read(reader);
}

bool TObjectManager::ReadObjectInfoAt(std::int32_t offset, TObjectInfo& info) {
  if (!BookFile) return false;
  TFieldReader reader = BookReader();
  return SeekInside(reader, offset, TObjectInfo::kHeaderSize) && ReadObjectHeaderRecord(reader, info);
}

bool TObjectManager::ReadOffsetTable(TFieldReader& reader, std::int32_t listOffset, std::int64_t count,
                                     std::int64_t storedBaseAt, std::vector<std::int32_t>& table) {
  table.clear();
  if (count < 0 || !SeekInside(reader, storedBaseAt, 4 + static_cast<std::uint64_t>(count) * 4)) return false;
  std::int32_t storedBase = 0;
  if (!reader.Int32(storedBase)) return false;
  const std::int64_t displacement = std::int64_t{listOffset} - storedBase;
  table.resize(static_cast<std::size_t>(count));
  for (std::int32_t& entry : table) {
    std::int32_t stored = 0;
    if (!reader.Int32(stored)) return false;
    const std::int64_t moved = stored + displacement;
    // An entry moved outside the file stays outside it: its seek fails.
    entry = Fits32(moved) ? static_cast<std::int32_t>(moved) : -1;
  }
  return true;
}

bool TObjectManager::ReadObjectEntry(TFieldReader& reader, bool headerOnly, const TObjectZoom* zoom) {
  TObjectInfo info;
  if (!ReadObjectHeaderRecord(reader, info) || !IsValidObjectType(info.Type)) return false;
  if (headerOnly) {
    if (!IsObjectKindBuilt(info.Type)) {
      KeepObject(std::move(info), nullptr, -1);
      return true;
    }
    return CreateObject(info, nullptr, false) != nullptr;
  }
  const std::int64_t dataOffset = reader.Position();
  std::unique_ptr<TData> data = CreateData(info.Type);
  if (!data || !data->Read(reader)) return false;
  const std::int32_t storedAt = Fits32(dataOffset) ? static_cast<std::int32_t>(dataOffset) : -1;
  if (!IsObjectKindBuilt(info.Type)) {
    KeepObject(std::move(info), std::move(data), storedAt);
    return true;
  }
  const TRect stored = info.Placement.Rect;
  if (zoom && zoom->Flags != 0) ::ApplyZoom(info.Placement.Rect, *zoom);
  TObjectElement* object = CreateObject(info, data.get(), false);
  if (!object) return true;  // skipped
  data.release();
  object->DataOffset = storedAt;
  object->StoredRect = stored;
  object->Zoom = zoom ? *zoom : TObjectZoom();
  return true;
}

bool TObjectManager::LoadPageObjects(std::int32_t listOffset, std::int16_t count, std::vector<std::int32_t>* table,
                                     bool create, const TObjectZoom* zoom) {
  if (!BookFile) return false;
  TFieldReader reader = BookReader();
  std::vector<std::int32_t> offsets;
  if (!ReadOffsetTable(reader, listOffset, count, listOffset, offsets)) return false;
  if (create)
    for (std::int32_t entry : offsets) {
      if (!SeekInside(reader, entry, TObjectInfo::kHeaderSize)) continue;
      if (!ReadObjectEntry(reader, false, zoom)) return false;
    }
  if (table) *table = std::move(offsets);
  SeekBookToEnd(reader);
  return true;
}

bool TObjectManager::ReloadObjectData(std::int32_t listOffset, std::int16_t count, std::vector<std::int32_t>* table,
                                      bool create, bool refresh) {
  if (!BookFile) return false;
  TFieldReader reader = BookReader();
  std::vector<std::int32_t> offsets;
  if (!ReadOffsetTable(reader, listOffset, count, listOffset, offsets)) return false;
  if (create)
    for (std::int32_t entry : offsets) {
      std::int32_t id = 0;
      if (!SeekInside(reader, entry, 4) || !reader.Int32(id)) continue;
      const std::int64_t at = reader.Position();
      const std::int32_t dataOffset = Fits32(at) ? static_cast<std::int32_t>(at) : -1;
      if (TObjectElement* object = FindObject(id)) {
        std::unique_ptr<TData> data = CreateData(object->Info.Type);
        if (!data || !data->Read(reader)) return false;
        object->DataOffset = dataOffset;
        object->SetData(data.release());
        if (refresh) object->Refresh(true);
      } else if (TKeptObject* kept = FindKept(id)) {
        std::unique_ptr<TData> data = CreateData(kept->Info.Type);
        if (!data || !data->Read(reader)) return false;
        kept->Data = std::move(data);
        kept->DataOffset = dataOffset;
      }
    }
  if (table) *table = std::move(offsets);
  SeekBookToEnd(reader);
  return true;
}

namespace {

// The head of a shared list: magic and count; false for another magic.
bool ReadSharedHead(TFieldReader& reader, std::uint16_t& count) {
  std::uint32_t magic = 0;
  return reader.UInt32(magic) && magic == RecordMagic && reader.UInt16(count);
}

}  // namespace

bool TObjectManager::ReadSharedObjects(std::int32_t offset, const TObjectZoom* zoom) {
  if (!BookFile) return false;
  const TBufferedBookRead buffered(*this);
  TFieldReader reader = BookReader();
  std::uint16_t count = 0;
  std::vector<std::int32_t> offsets;
  if (!SeekInside(reader, offset, kSharedListHeadSize) || !ReadSharedHead(reader, count) ||
      !ReadOffsetTable(reader, offset, count, std::int64_t{offset} + 6, offsets))
    return false;
  for (std::int32_t entry : offsets) {
    if (!SeekInside(reader, entry, TObjectInfo::kHeaderSize)) continue;
    if (!ReadObjectEntry(reader, false, zoom)) return false;
  }
  return true;
}

bool TObjectManager::ReadSharedObjectHeaders(std::int32_t offset) {
  if (!BookFile) return false;
  const TBufferedBookRead buffered(*this);
  TFieldReader reader = BookReader();
  std::uint16_t count = 0;
  std::vector<std::int32_t> offsets;
  if (!SeekInside(reader, offset, kSharedListHeadSize) || !ReadSharedHead(reader, count) ||
      !ReadOffsetTable(reader, offset, count, std::int64_t{offset} + 6, offsets))
    return false;
  for (std::int32_t entry : offsets) {
    if (!SeekInside(reader, entry, TObjectInfo::kHeaderSize)) continue;
    if (!ReadObjectEntry(reader, true, nullptr)) return false;
  }
  return true;
}

bool TObjectManager::ReadPageBackground(const std::vector<TPagePointer>& pageTable, int index,
                                        TBackground& out) {
  if (index < 0 || index >= static_cast<int>(pageTable.size())) return false;
  TPageHeader header;
  return ReadPageHeader(pageTable[static_cast<std::size_t>(index)].Offset, header) &&
         ReadRecordAt(header.BackgroundOffset, out);
}

// --- writers ----------------------------------------------------------------------

int TObjectManager::CountObjectsByScope(int& pageObjects, int& sharedObjects, int& sharedWithPageData) const {
  pageObjects = sharedObjects = sharedWithPageData = 0;
  auto count = [&](const TProperty& property) {
    switch (ObjectScope(property)) {
      case TProperty::kPageObject: ++pageObjects; break;
      case TProperty::kSharedObject: ++sharedObjects; break;
      case TProperty::kSharedWithPageData: ++sharedWithPageData; break;
      default: break;
    }
  };
  for (const auto& object : Objects)
    if (object) count(object->Property());
  for (const TKeptObject& kept : KeptObjects) count(kept.Info.Property);
  return ObjectCount() + static_cast<int>(KeptObjects.size());
}

bool TObjectManager::WriteObjectEntry(TFieldWriter& writer, TObjectInfo& info, TData* data, bool withHeader) {
  if (withHeader && !WriteObjectHeaderRecord(writer, info)) return false;
  if (!withHeader && !writer.Int32(info.Id)) return false;
  if (data) return data->Write(writer);
  std::unique_ptr<TData> defaults = CreateData(info.Type);
  return defaults && defaults->Write(writer);
}

namespace {

// The objects and kept objects of one scope, in list order.
struct TListEntry {
  TObjectInfo* Info;
  TData* Data;
  std::uint64_t InsertionOrder;
};

// A kept object stands where the list's insertion rule would have put it:
// after the lower layers, and within its layer after those inserted later.
std::vector<TListEntry> EntriesOfScope(TObjectManager& manager, std::uint32_t scope, bool keptNeedData) {
  std::vector<TListEntry> entries;
  for (const auto& object : manager.Objects)
    if (object && ObjectScope(object->Property()) == scope)
      entries.push_back({&object->Info, object->Data, object->InsertionOrder});
  for (TKeptObject& kept : manager.KeptObjects) {
    if (ObjectScope(kept.Info.Property) != scope || (!kept.Data && keptNeedData)) continue;
    const std::int16_t layer = kept.Info.Placement.Layer;
    auto at = std::find_if(entries.begin(), entries.end(), [&](const TListEntry& e) {
      const std::int16_t other = e.Info->Placement.Layer;
      return other > layer || (other == layer && e.InsertionOrder < kept.InsertionOrder);
    });
    entries.insert(at, {&kept.Info, kept.Data.get(), kept.InsertionOrder});
  }
  return entries;
}

}  // namespace

bool TObjectManager::WriteOffsetList(std::int32_t& offset, std::int16_t& count, std::vector<std::int32_t>* table,
                                     std::uint32_t scope) {
  if (!BookFile || !BookFile->IsOpen()) return false;
  const std::int64_t listOffset = BookFile->SeekToEnd();
  const bool pageObjects = scope == TProperty::kPageObject;
  std::vector<TListEntry> entries = EntriesOfScope(*this, scope, !pageObjects);
  if (!Fits32(listOffset) || entries.size() > 0x7FFF) return false;
  TFieldWriter writer(*BookFile);
  writer.Int32(static_cast<std::int32_t>(listOffset));
  for (std::size_t i = 0; i < entries.size(); ++i) writer.Int32(-1);
  std::vector<std::int32_t> positions;
  for (TListEntry& entry : entries) {
    const std::int64_t at = writer.Position();
    if (!Fits32(at) || !WriteObjectEntry(writer, *entry.Info, entry.Data, pageObjects)) return false;
    positions.push_back(static_cast<std::int32_t>(at));
  }
  const std::int64_t end = writer.Position();
  writer.SeekTo(listOffset + 4);
  for (std::int32_t position : positions) writer.Int32(position);
  writer.SeekTo(end);
  if (!writer.Ok()) return false;
  offset = static_cast<std::int32_t>(listOffset);
  count = static_cast<std::int16_t>(entries.size());
  if (table) *table = std::move(positions);
  return true;
}

bool TObjectManager::WritePageObjects(std::int32_t& offset, std::int16_t& count, std::vector<std::int32_t>* table) {
  return WriteOffsetList(offset, count, table, TProperty::kPageObject);
}

bool TObjectManager::WritePageObjectData(std::int32_t& offset, std::int16_t& count,
                                         std::vector<std::int32_t>* table) {
  return WriteOffsetList(offset, count, table, TProperty::kSharedWithPageData);
}

bool TObjectManager::WriteSharedList(std::int32_t& offset, std::uint32_t scope) {
  if (!BookFile || !BookFile->IsOpen()) return false;
  const std::int64_t listOffset = BookFile->SeekToEnd();
  const bool withData = scope == TProperty::kSharedObject;
  std::vector<TListEntry> entries = EntriesOfScope(*this, scope, false);
  if (!Fits32(listOffset) || entries.size() > 0xFFFF) return false;
  TFieldWriter writer(*BookFile);
  writer.UInt32(RecordMagic);
  writer.UInt16(static_cast<std::uint16_t>(entries.size()));
  writer.Int32(static_cast<std::int32_t>(listOffset));
  for (std::size_t i = 0; i < entries.size(); ++i) writer.Int32(-1);
  std::vector<std::int32_t> positions;
  for (TListEntry& entry : entries) {
    const std::int64_t at = writer.Position();
    if (!Fits32(at) || !WriteObjectHeaderRecord(writer, *entry.Info)) return false;
    if (withData) {
      std::unique_ptr<TData> defaults;
      TData* data = entry.Data;
      if (!data) {
        defaults = CreateData(entry.Info->Type);
        data = defaults.get();
      }
      if (!data || !data->Write(writer)) return false;
    }
    positions.push_back(static_cast<std::int32_t>(at));
  }
  const std::int64_t end = writer.Position();
  writer.SeekTo(listOffset + kSharedListHeadSize);
  for (std::int32_t position : positions) writer.Int32(position);
  writer.SeekTo(end);
  if (!writer.Ok()) return false;
  offset = static_cast<std::int32_t>(listOffset);
  return true;
}

bool TObjectManager::WriteSharedObjects(std::int32_t& offset) { return WriteSharedList(offset, TProperty::kSharedObject); }

bool TObjectManager::WriteSharedObjectHeaders(std::int32_t& offset) {
  return WriteSharedList(offset, TProperty::kSharedWithPageData);
}

bool TObjectManager::WritePageHeader(std::int32_t offset, const TPageHeader& header) {
  if (!BookFile || !BookFile->IsOpen()) return false;
  TFieldWriter writer(*BookFile);
  return writer.SeekTo(offset) && header.Write(writer);
}

bool TObjectManager::WriteSharedObjectLists() {
  return WriteSharedObjects(ObjectDirectory.SharedObjectsOffset) &&
         WriteSharedObjectHeaders(ObjectDirectory.SharedHeadersOffset);
}

bool TObjectManager::RebuildSharedObjects(bool writeFirst) {
  if (writeFirst) WriteSharedObjectLists();
  DeleteSharedObjects();
  ReadSharedObjects(ObjectDirectory.SharedObjectsOffset, nullptr);
  return ReadSharedObjectHeaders(ObjectDirectory.SharedHeadersOffset);
}

void TObjectManager::ClearPageActions() {
  for (auto& set : PageActions)
    for (TActionStruct& action : set) action = TActionStruct();
}

bool TObjectManager::WritePageRecord(std::int32_t& offset, TPageHeader* header, bool keepModified) {
  if (!BookFile || !BookFile->IsOpen()) return false;
  TPageHeader& h = header ? *header : PageHeader;
  const std::int64_t start = BookFile->SeekToEnd();
  if (!Fits32(start)) return false;
  TFieldWriter w(*BookFile);
  auto here = [&w]() { return static_cast<std::int32_t>(w.Position()); };

  h.Magic = RecordMagic;
  h.Reserved1 = 0;
  h.Reserved2 = 0;
  bool ok = h.Write(w);
  h.BackgroundOffset = here();
  ok = ok && PageBackground.Write(w);
  h.HiddenIdsOffset = here();
  ok = ok && HiddenIds.Write(w);
  h.PageInfoOffset = here();
  ok = ok && WriteObjectHeaderRecord(w, PageInfo) && PageDatabase.Write(w);
  ok = ok && WritePageObjects(h.ObjectListOffset, h.ObjectCount) && WritePageObjectData(h.DataListOffset, h.DataCount);
  if (!ok) return false;

  const std::int64_t directory = w.Position();
  if (!Fits32(directory)) return false;
  SectionDirectory.Reset();
  ok = WriteSectionDirectory(SectionDirectory, w);
  auto section = [&](int part) { SectionDirectory[part] = static_cast<std::int32_t>(w.Position() - directory); };
  for (int set = 0; set < kPageActionSets; ++set) {
    section(TSectionDirectory::kActions1 + set);
    for (TActionStruct& action : PageActions[static_cast<std::size_t>(set)]) ok = ok && action.Write(w);
  }
  section(TSectionDirectory::kPageMenu);
  ok = ok && WriteMenu(PageMenu, w, false, false);
  section(TSectionDirectory::kTabOrder);
  ok = ok && TabOrder.Write(w);
  section(TSectionDirectory::kPageOptions);
  ok = ok && w.Int16(HasOwnOptions) && PageOptions.Write(w);
  section(TSectionDirectory::kContextMenu);
  ok = ok && WriteMenu(PageContextMenu, w, false, false);
  section(TSectionDirectory::kPalettes);
  ok = ok && w.Int16(kPaletteCount);
  for (int i = 0; i < kPaletteCount; ++i) ok = ok && Palettes[static_cast<std::size_t>(i)].Write(w);
  section(TSectionDirectory::kStatusLine);
  ok = ok && w.Int16(1) && Palettes[kStatusLine].Write(w);
  section(TSectionDirectory::kGroups);
  ok = ok && Groups.Write(w);

  const std::int64_t end = w.Position();
  if (!ok || !Fits32(end)) return false;
  ok = w.SeekTo(directory) && WriteSectionDirectory(SectionDirectory, w);
  h.DirectoryOffset = static_cast<std::int32_t>(directory);
  h.RecordLength = static_cast<std::int32_t>(end - start);
  h.RecordOffset = static_cast<std::int32_t>(start);
  ok = ok && w.SeekTo(start) && h.Write(w) && w.SeekTo(end);
  if (!ok) return false;
  if (!keepModified) BookModified = 0;
  offset = static_cast<std::int32_t>(start);
  return true;
}
