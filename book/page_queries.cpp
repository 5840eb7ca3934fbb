#include "book/page_queries.h"

#include <cstdlib>

#include "book/object_factory.h"
#include "book/open_book.h"
#include "book/page_record.h"
#include "book/palette_records.h"

namespace {

bool SeekIn(TFile& file, TFieldReader& reader, std::int64_t offset, std::uint64_t need) {
  const std::int64_t length = file.Length();
  if (offset < 0 || length < 0 || offset > length || static_cast<std::uint64_t>(length - offset) < need) return false;
  return reader.SeekTo(offset);
}

bool ReadHeaderOf(TFile& file, TFieldReader& reader, const std::vector<TPagePointer>& table, int index,
                  TPageHeader& header) {
  if (index < 0 || index >= static_cast<int>(table.size())) return false;
  return SeekIn(file, reader, table[static_cast<std::size_t>(index)].Offset, kPageHeaderSize) &&
         header.Read(reader) && header.Magic == RecordMagic;
}

// 1: a shown record was found, 0: none, -1: a damaged section.
int AnyShown(TFile& file, TFieldReader& reader, std::int64_t at, int capacity) {
  std::uint16_t count = 0;
  if (!SeekIn(file, reader, at, 2) || !reader.UInt16(count) || count > capacity) return -1;
  for (int i = 0; i < count; ++i) {
    TToolPalButtonInfoManager palette;
    if (!palette.Read(reader)) return -1;
    if (palette.Active != 0) return 1;
  }
  return 0;
}

}  // namespace

bool AnyPageHasPalette(TFile& file, const std::vector<TPagePointer>& table, int index) {
  const int pages = static_cast<int>(table.size());
  if (index != -1 && (index < 0 || index >= pages)) return false;
  TFieldReader reader(file);
  for (int page = index == -1 ? 0 : index; page < (index == -1 ? pages : index + 1); ++page) {
    TPageHeader header;
    if (!ReadHeaderOf(file, reader, table, page, header)) return false;
    if (header.DirectoryOffset == -1) continue;
    TSectionDirectory directory;
    if (!SeekIn(file, reader, header.DirectoryOffset, 24) || !ReadSectionDirectory(directory, reader)) return false;
    const std::int64_t base = header.DirectoryOffset;
    for (auto [part, capacity] : {std::pair{TSectionDirectory::kPalettes, 12}, std::pair{TSectionDirectory::kStatusLine, 1}}) {
      if (directory[part] == -1) continue;
      const int found = AnyShown(file, reader, base + directory[part], capacity);
      if (found != 0) return found > 0;
    }
  }
  return false;
}

bool ReadPageOptions(TFile& file, const std::vector<TPagePointer>& table, int index, TBookStructOptions& out,
                     bool* hasOwn, bool interactive, bool* unlocked, std::int32_t pageId) {
  if (hasOwn) *hasOwn = false;
  if (unlocked) *unlocked = true;
  TFieldReader reader(file);
  TPageHeader header;
  if (!ReadHeaderOf(file, reader, table, index, header)) return false;
  if (header.DirectoryOffset == -1) return true;
  std::int32_t values[6];
  if (!SeekIn(file, reader, header.DirectoryOffset, sizeof values)) return false;
  for (std::int32_t& value : values)
    if (!reader.Int32(value)) return false;
  const std::int32_t d4 = values[TSectionDirectory::kPageOptions];
  if (d4 == -1) return true;
  std::int16_t own = 0;
  if (!SeekIn(file, reader, std::int64_t{header.DirectoryOffset} + d4, 2) || !reader.Int16(own)) return false;
  const TReadStatus status = out.Read(reader, interactive, pageId);
  if (status == TReadStatus::Damaged) return false;
  if (unlocked) *unlocked = status == TReadStatus::Ok;
  if (hasOwn) *hasOwn = own != 0;
  return true;
}

bool GetPageDatabaseInfo(TFile& file, const std::vector<TPagePointer>& table, int index, TdBaseInfo& out) {
  TFieldReader reader(file);
  TPageHeader header;
  TObjectInfo info;
  return ReadHeaderOf(file, reader, table, index, header) &&
         SeekIn(file, reader, header.PageInfoOffset, TObjectInfo::kHeaderSize) &&
         ReadObjectHeaderRecord(reader, info) && out.Read(reader);
}

std::int16_t GetPageObjectCount(TFile& file, const std::vector<TPagePointer>& table, int index) {
  TFieldReader reader(file);
  TPageHeader header;
  return ReadHeaderOf(file, reader, table, index, header) ? header.ObjectCount : 0;
}

bool ReadPageObjectRecord(TFile& file, const std::vector<TPagePointer>& table, int index, int count, int n,
                          TObjectInfo& header, std::unique_ptr<TData>& data) {
  TFieldReader reader(file);
  TPageHeader page;
  if (!ReadHeaderOf(file, reader, table, index, page) || count < 0 || n < 0 || n >= count) return false;
  const std::int64_t list = page.ObjectListOffset;
  std::int32_t storedBase = 0, entry = 0;
  if (!SeekIn(file, reader, list, 4 + static_cast<std::uint64_t>(count) * 4) || !reader.Int32(storedBase) ||
      !SeekIn(file, reader, list + 4 + std::int64_t{n} * 4, 4) || !reader.Int32(entry))
    return false;
  TObjectInfo info;
  if (!SeekIn(file, reader, entry + (list - storedBase), TObjectInfo::kHeaderSize) ||
      !ReadObjectHeaderRecord(reader, info) || !IsValidObjectType(info.Type))
    return false;
  std::unique_ptr<TData> record(ObjectDataFactory[info.Type]());
  if (!record->Read(reader)) return false;
  header = std::move(info);
  data = std::move(record);
  return true;
}

void ParseCommaPair(const std::string& text, std::int32_t* first, std::int32_t* second) {
  const std::size_t comma = text.find(',');
  const std::string a = text.substr(0, comma);
  std::string b;
  if (comma != std::string::npos) {
    const std::size_t next = text.find(',', comma + 1);
    b = text.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
  }
  if (first) *first = static_cast<std::int32_t>(std::atol(a.c_str()));
  if (second) *second = static_cast<std::int32_t>(std::atol(b.c_str()));
}

bool ResolveContainerFile(std::string& name) {
  if (name.empty()) return false;
  if (TOpenBook* book = OpenBook()) book->ExtractFromContainer(name);
  return true;
}
