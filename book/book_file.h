#pragma once
// The frame of a book file: the 16-byte file header, the book options that
// follow it at position 16, and the page table that lists the page records.
//
//   0    FileHeader: page-table offset, object-directory offset, last page
//        id given out, a reserved value (offsets are absolute; -1: none)
//   16   the book's TBookStructOptions record
//   ...  page records, the page table, the shared lists, reached by offsets
//
// The page table is RecordMagic, an int32 count and count TPagePointer.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/field_io.h"
#include "book/book_options.h"
#include "platform/file.h"
#include "platform/win_types.h"

// Stands in front of the page table, every page header and the shared lists.
constexpr std::uint32_t RecordMagic = 0x79EE9540;
constexpr std::int64_t kBookOptionsOffset = 16;

// Strings of the opening checks.
constexpr int kNewerVersionString = 2354;

struct FileHeader {
  std::int32_t PageTableOffset = -1;
  std::int32_t ObjectDirectoryOffset = -1;
  std::int32_t PageIdCounter = 0;
  std::int32_t HeaderReserved = -1;

  bool Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer) const;
  friend bool operator==(const FileHeader&, const FileHeader&) = default;
};

struct TPagePointer {
  std::int32_t Offset = -1;  // file offset of the page record's header
  std::int32_t PageId = 0;
  friend bool operator==(const TPagePointer&, const TPagePointer&) = default;
};

// How opening a book's frame ended.
enum class TBookOpenStatus {
  Opened,
  NotABook,    // no file, or no page table where the header says
  Refused,     // the password dialog was cancelled
  Damaged,     // counts or lengths beyond the file's end
  NewerBook,   // written by a version above this program's (string 2354 shown)
  NotRuntime,  // options without the runtime-book flag
};

class TBookFile {
 public:
  // Header, page-table magic at the header's offset, then the book options.
  // NotABook (options not read) when the magic is missing.
  TBookOpenStatus ReadHeader(TFieldReader& reader, bool interactive, std::int32_t sessionId);
  // The header at 0, then the book options with this program's version stamp.
  bool WriteHeader(TFieldWriter& writer);
  // The table is emptied first; a missing magic or a count of 0 or less
  // leaves it empty. Damaged for a count beyond the file's end.
  TBookOpenStatus ReadPageTable(TFieldReader& reader, std::int32_t offset);
  bool WritePageTable(TFieldWriter& writer) const;

  // The book options' version compared with a given one, as major + minor / 10
  // in single precision, strictly.
  bool IsFileNewerThan(int major, int minor) const { return Options.IsNewerThan(major, minor); }
  bool IsFileOlderThan(int major, int minor) const { return Options.IsOlderThan(major, minor); }

  // Opens the named book read-only and reads its frame: header and options
  // (interactive, the book's password session), the version check, the
  // runtime-book check and the page table. A newer book is reported here
  // with string 2354 in a box owned by `owner`; every other refusal is the
  // caller's to report (BookOpenErrorString). The file stays open in File
  // when the frame is opened.
  TBookOpenStatus Open(std::string_view path, HWND owner);

  FileHeader Header;
  std::vector<TPagePointer> PageTable;
  TBookStructOptions Options;
  // Never read: its version stamp is this program's own.
  TBookStructOptions VersionReference;
  std::unique_ptr<TFile> File;
};

// The string a caller reports a refused book with: 1011 for every refusal
// (after 2354 for a newer book), 0 for an opened one.
int BookOpenErrorString(TBookOpenStatus status);
