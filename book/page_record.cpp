#include "book/page_record.h"

#include "book/open_book.h"

bool TPageHeader::Read(TFieldReader& r) {
  TPageHeader read;
  if (!(r.UInt32(read.Magic) && r.Int32(read.RecordOffset) && r.Int32(read.RecordLength) &&
        r.Int32(read.ObjectListOffset) && r.Int32(read.DataListOffset) && r.Int32(read.BackgroundOffset) &&
        r.Int32(read.HiddenIdsOffset) && r.Int32(read.PageInfoOffset) && r.Int32(read.DirectoryOffset) &&
        r.Int32(read.Reserved1) && r.Int32(read.Reserved2) && r.Int16(read.ObjectCount) && r.Int16(read.DataCount)))
    return false;
  *this = read;
  return true;
}

bool TPageHeader::Write(TFieldWriter& w) const {
  return w.UInt32(Magic) && w.Int32(RecordOffset) && w.Int32(RecordLength) && w.Int32(ObjectListOffset) &&
         w.Int32(DataListOffset) && w.Int32(BackgroundOffset) && w.Int32(HiddenIdsOffset) &&
         w.Int32(PageInfoOffset) && w.Int32(DirectoryOffset) && w.Int32(Reserved1) && w.Int32(Reserved2) &&
         w.Int16(ObjectCount) && w.Int16(DataCount);
}

void TSectionDirectory::Reset() {
  Values.fill(-1);
  Values[kReservedLast] = 0;
}

bool ReadSectionDirectory(TSectionDirectory& d, TFieldReader& r) {
  for (int i = 0; i <= TSectionDirectory::kContextMenu; ++i)
    if (!r.Int32(d[i])) return false;
  if (!BookFileNewerThan(5, 0)) return true;
  if (!r.Int32(d[TSectionDirectory::kReservedLast])) return false;
  for (int i = TSectionDirectory::kPalettes; i < TSectionDirectory::kReservedLast; ++i)
    if (!r.Int32(d[i])) return false;
  return true;
}

bool WriteSectionDirectory(const TSectionDirectory& d, TFieldWriter& w) {
  for (int i = 0; i <= TSectionDirectory::kContextMenu; ++i) w.Int32(d[i]);
  w.Int32(d[TSectionDirectory::kReservedLast]);
  for (int i = TSectionDirectory::kPalettes; i < TSectionDirectory::kReservedLast; ++i) w.Int32(d[i]);
  return w.Ok();
}

bool TObjectDirectory::Read(TFieldReader& r) {
  TObjectDirectory read;
  if (!(r.Int32(read.LastObjectId) && r.Int32(read.SharedObjectsOffset) && r.Int32(read.SharedHeadersOffset) &&
        r.Int32(read.Reserved)))
    return false;
  *this = read;
  return true;
}

bool TObjectDirectory::Write(TFieldWriter& w) const {
  return w.Int32(LastObjectId) && w.Int32(SharedObjectsOffset) && w.Int32(SharedHeadersOffset) && w.Int32(Reserved);
}

bool ReadObjectHeaderRecord(TFieldReader& r, TObjectInfo& info) {
  return info.ReadHeader(r) && info.Placement.Read(r) && info.Property.Read(r) && info.Timing.Read(r);
}

bool WriteObjectHeaderRecord(TFieldWriter& w, TObjectInfo& info) {
  return info.WriteHeader(w) && info.Placement.Write(w) && info.Property.Write(w) && info.Timing.Write(w);
}

std::uint32_t ObjectScope(const TProperty& property) {
  for (std::uint32_t bit : {TProperty::kPageObject, TProperty::kSharedObject, TProperty::kSharedWithPageData})
    if (property.Flags & bit) return bit;
  return 0;
}
