#pragma once
// Author-defined menus: TZAVMenuData is one entry, TZAVMenuDataManager one
// menu. The same records serve the page menu bars and context menus, the
// context menu in an object's display properties, the drop-down menus of
// tool-palette buttons and the menu container files. Menus are stored
// inside their owners' records with no length of their own, so the stored
// form below must be exact. The run-time menus are built from them
// elsewhere.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/field_io.h"
#include "book/action_records.h"
#include "platform/choose_font.h"
#include "platform/dib.h"

class TZAVMenuData {
 public:
  static constexpr std::uint32_t kFiresObjectEvent = 0x1;
  static constexpr std::uint32_t kExclusive = 0x2;
  static constexpr std::uint32_t kSeparator = 0x4;
  static constexpr std::uint32_t kGroupStored = 0x10;
  static constexpr std::uint32_t kPicture1Stored = 0x20;
  static constexpr std::uint32_t kShowsPicture = 0x40;
  static constexpr std::uint32_t kHotKeyStored = 0x80;
  static constexpr std::uint32_t kEntryIdStored = 0x100;
  static constexpr std::uint32_t kStatusTextStored = 0x200;
  static constexpr std::uint32_t kPicture2Stored = 0x400;
  static constexpr std::uint32_t kPicturesAlwaysStored = 0x800;
  static constexpr std::uint32_t kSideTitleStored = 0x4000;
  static constexpr std::uint32_t kNewEntry = 0x8000;
  // The block bits every writer sets.
  static constexpr std::uint32_t kStoredBlocks = 0x47B0;
  static constexpr std::size_t kReservedSize = 32;

  TZAVMenuData();
  // Deep copy; the copy's command id is -1.
  TZAVMenuData(const TZAVMenuData& other);
  TZAVMenuData& operator=(const TZAVMenuData& other);
  virtual ~TZAVMenuData() = default;

  // The blocks the flags announce. An entry id left at -1 takes the next
  // running id of the open book's object manager.
  virtual bool Read(TFieldReader& reader);
  // Sets kStoredBlocks. Pictures are stored from their files as they are
  // now on disk (length 0 for a missing file).
  virtual bool Write(TFieldWriter& writer);

  // Whether the picture blocks are stored.
  bool HasPictureBlocks() const { return (Flags & (kShowsPicture | kPicturesAlwaysStored)) != 0; }
  // The first number of the tree position; -1 when it has fewer than four.
  int TreeIndex() const;

  TSActionStructArrayManager Actions;
  std::string Title = "Eintrag";
  // Own index, own depth, parent index, parent depth, each followed by ";".
  std::string TreePosition = "-1;-1;-1;-1;";
  std::int32_t ObjectId = -1;
  std::uint32_t Flags = 0x8001;
  std::array<std::uint8_t, kReservedSize> Reserved{};
  std::int32_t CommandId = -1;  // run time only
  std::int16_t Group = -1;
  std::string Picture1File;
  std::unique_ptr<TDib> Picture1;
  std::string StatusText;
  std::string Picture2File;
  std::unique_ptr<TDib> Picture2;
  TChooseFontDialog::TData Font;
  std::uint8_t HotCtrl = 0;
  std::uint8_t HotAlt = 0;
  std::uint8_t HotShift = 0;
  std::uint32_t HotChar = 0;  // only the low byte counts; 0: the virtual key
  std::uint32_t HotVirtualKey = 0;
  std::uint8_t HotExtra = 0;
  std::int32_t EntryId = -1;
  std::string SideTitle;
  std::array<std::int32_t, 2> SideTitleData{};
  std::uint16_t SideTitleStyle = 7;
  std::uintptr_t Submenu = 0;  // run time only
};

using TZAVMenuEntries = std::vector<std::unique_ptr<TZAVMenuData>>;

// Inserts after every entry whose tree index is smaller or equal.
void InsertMenuEntry(TZAVMenuEntries& entries, std::unique_ptr<TZAVMenuData> entry);
// Empties the target and appends deep copies of the source's entries.
void CopyMenuEntries(const TZAVMenuEntries& source, TZAVMenuEntries& target);

class TZAVMenuDataManager {
 public:
  static constexpr std::uint32_t kXPStyle = 0x1;
  static constexpr std::uint32_t kLargestPictureSize = 0x8000;

  TZAVMenuDataManager() = default;
  TZAVMenuDataManager(const TZAVMenuDataManager& other) { Assign(other); }
  TZAVMenuDataManager& operator=(const TZAVMenuDataManager& other) {
    Assign(other);
    return *this;
  }

  void Assign(const TZAVMenuDataManager& other);
  // The entry with that tree index (binary search), or none.
  TZAVMenuData* FindByIndex(int index) const;
  // Whether another entry names this one as its parent.
  bool IsSubmenu(const TZAVMenuData& entry) const;

  TZAVMenuEntries Entries;  // sorted by tree index
  std::uint16_t Active = 0;
  std::uint32_t Style = kLargestPictureSize;
  std::string Title;
  std::int32_t PictureWidth = 22;
  std::int32_t PictureHeight = 22;
  std::uint16_t DrawMode = 2;
  std::uint16_t TitleStyle = 7;
};

// Empties the menu and reads it: the header (only from books newer than
// 5.4), then the count (wide: uint32; narrow: the active flag unless asked
// not to, then a uint16) and the entries. Returns the entries read, -1 for
// a damaged menu (a count that is negative as int16 or that the remaining
// bytes cannot hold, or a damaged entry).
int ReadMenu(TZAVMenuDataManager& menu, TFieldReader& reader, bool wide, bool withoutActive);
bool WriteMenu(TZAVMenuDataManager& menu, TFieldWriter& writer, bool wide, bool withoutActive);

// An embedded file: its name, an int32 length and its bytes. The reader
// loads the bytes as a picture through a temporary file of the same
// extension; false for a damaged length.
bool ReadEmbeddedPictureFile(TFieldReader& reader, std::string& name, std::unique_ptr<TDib>& picture);
bool WriteEmbeddedPictureFile(TFieldWriter& writer, const std::string& name);
