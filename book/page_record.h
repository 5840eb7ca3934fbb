#pragma once
// The stored frame of a page and of the book's shared objects.
//
// A page record, as the writer lays it out:
//   48-byte page header (TPageHeader), its background, the hidden-object id
//   list, the page's object header record (type 0x7FFF) and its database
//   reference, the page object list, the page data list, and the section
//   directory (13 values, 52 bytes) followed by its sections.
// Offsets in the header are absolute (-1: absent); the two object lists
// are offset tables that relocate themselves: an int32 stored base (where
// the table was written), then one int32 offset per entry, moved by
// (where the table is now - stored base) when read.
//
// The shared-object list and the shared-header list (one of each per book):
// magic, uint16 count, int32 stored base, count x int32 offsets.
//
// An object header record is the 74-byte TObjectInfo header, the placement,
// the TProperty record and the timing record.

#include <array>
#include <cstdint>

#include "base/field_io.h"
#include "book/book_file.h"
#include "book/object_records.h"

constexpr std::int64_t kPageHeaderSize = 48;
constexpr std::int64_t kSharedListHeadSize = 10;
// Stands in front of every record of "STANDARD.DAT".
constexpr std::uint32_t kTemplateMagic = 0x79EE3B68;

struct TPageHeader {
  std::uint32_t Magic = RecordMagic;
  std::int32_t RecordOffset = -1;       // 4: this header
  std::int32_t RecordLength = 0;        // 8: the whole page record
  std::int32_t ObjectListOffset = -1;   // 12
  std::int32_t DataListOffset = -1;     // 16
  std::int32_t BackgroundOffset = -1;   // 20
  std::int32_t HiddenIdsOffset = -1;    // 24
  std::int32_t PageInfoOffset = -1;     // 28
  std::int32_t DirectoryOffset = -1;    // 32: -1 when the page has no sections
  std::int32_t Reserved1 = 0;           // 36
  std::int32_t Reserved2 = 0;           // 40
  std::int16_t ObjectCount = 0;         // 44
  std::int16_t DataCount = 0;           // 46

  // False for a short read; the magic is the caller's to check.
  bool Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer) const;
  friend bool operator==(const TPageHeader&, const TPageHeader&) = default;
};

// Section offsets relative to the directory's first byte; -1: absent.
struct TSectionDirectory {
  static constexpr int kCount = 13;
  static constexpr std::int32_t kSize = 52;
  enum : int {
    kActions1 = 0,
    kActions2 = 1,
    kPageMenu = 2,
    kTabOrder = 3,
    kPageOptions = 4,
    kContextMenu = 5,
    kPalettes = 6,
    kStatusLine = 7,
    kGroups = 8,
    kReservedLast = 12,
  };

  TSectionDirectory() { Reset(); }
  // Every value -1 but d12, which is 0.
  void Reset();
  std::int32_t& operator[](int i) { return Values[static_cast<std::size_t>(i)]; }
  std::int32_t operator[](int i) const { return Values[static_cast<std::size_t>(i)]; }
  friend bool operator==(const TSectionDirectory&, const TSectionDirectory&) = default;

  std::array<std::int32_t, kCount> Values{};
};

// d0..d5; then d12 and d6..d11 only when the open book is newer than 5.0.
// Values not read keep what they held.
bool ReadSectionDirectory(TSectionDirectory& directory, TFieldReader& reader);
// d0..d5, d12, d6..d11, whatever the version.
bool WriteSectionDirectory(const TSectionDirectory& directory, TFieldWriter& writer);

// The book's 16-byte object directory, at the file header's offset.
struct TObjectDirectory {
  std::int32_t LastObjectId = -1;
  std::int32_t SharedObjectsOffset = -1;
  std::int32_t SharedHeadersOffset = -1;
  std::int32_t Reserved = -1;  // carried

  bool Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer) const;
  friend bool operator==(const TObjectDirectory&, const TObjectDirectory&) = default;
};

// Header, placement, properties and timing.
bool ReadObjectHeaderRecord(TFieldReader& reader, TObjectInfo& info);
bool WriteObjectHeaderRecord(TFieldWriter& writer, TObjectInfo& info);

// The scope bit of an object (TProperty::kPageObject, kSharedObject or
// kSharedWithPageData, tested in that order), 0 for none.
std::uint32_t ObjectScope(const TProperty& property);
