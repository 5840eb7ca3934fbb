#pragma once
// The stored records of a page object: the 74-byte header (TObjectInfo),
// its placement, its display properties (TProperty, holding the tooltip,
// the action list and the context menu), its timing and the record of its
// kind (a TData subclass). Pages carry the same header (type 0x7FFF);
// TLongArray holds page-level id lists.
//
// Every record reads and writes through the field reader and writer at the
// current position. Kind records are framed: they start with their own byte
// length, and a reader always ends at start + that length, so trailing
// fields of newer writers are skipped and a damaged kind record does not
// shift the records after it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/field_io.h"
#include "base/strings.h"
#include "book/action_records.h"
#include "book/menu_records.h"
#include "platform/dib.h"
#include "platform/geometry.h"
#include "platform/win_types.h"

// Base of every kind's record. Each class level's destructor frees its own
// level's resources.
class TData {
 public:
  static constexpr std::uint32_t kDefaultFlags = 0x1000;
  // The content (picture, document, media) lives in an outside file whose
  // name the record holds; clear: it is embedded.
  static constexpr std::uint32_t kLinkedContent = 0x1000;
  // The head: length, flags and the two carried int32.
  static constexpr std::int32_t kHeadSize = 16;

  TData() { TData::InitDefaults(); }
  TData(const TData&) = delete;
  TData& operator=(const TData&) = delete;
  virtual ~TData() = default;

  virtual void InitDefaults();
  // Releases run-time resources built from the record (pictures, fonts).
  virtual void FreeResources() {}
  virtual void LoadResources() {}
  // Copies the head from another record (nothing for none or itself).
  virtual void Assign(const TData* other);
  // The 16-byte head at the current position.
  virtual bool Read(TFieldReader& reader);
  virtual bool Write(TFieldWriter& writer);

  std::int32_t RecordLength = 0;
  std::uint32_t Flags = kDefaultFlags;
  std::int32_t Value1 = -1;  // carried for the kinds
  std::int32_t Value2 = -1;

 protected:
  // The framing of a kind's Read: frees the resources, remembers the start
  // and reads the head. Returns the start (-1 when the reader cannot tell).
  std::int64_t BeginFramedRead(TFieldReader& reader);
  // Moves to start + RecordLength, whatever was consumed; true when the
  // fields read were whole and the stored end exists.
  bool EndFramedRead(TFieldReader& reader, std::int64_t start, bool fieldsOk);
  // The framing of a kind's Write: the head with the old length.
  std::int64_t BeginFramedWrite(TFieldWriter& writer);
  // Patches RecordLength to the bytes written since start.
  bool EndFramedWrite(TFieldWriter& writer, std::int64_t start);
};

struct TObjectPlacement {
  TRect Rect{0, 0, 100, 100};
  std::int16_t Layer = 6;

  void Init() { *this = TObjectPlacement(); }
  // Layer, then the rectangle.
  bool Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer) const;
  bool IsEqual(const TObjectPlacement& other) const { return Rect == other.Rect && Layer == other.Layer; }
  friend bool operator==(const TObjectPlacement&, const TObjectPlacement&) = default;
};

struct TObjectTiming {
  static constexpr std::uint32_t kShownAtStart = 0x1;
  static constexpr std::uint32_t kStaysToPageEnd = 0x2;
  static constexpr std::uint32_t kMilliseconds = 0x4;
  static constexpr std::int32_t kUntilPageEnd = 0x7FFFFFFF;
  // Older files count 125-ms ticks.
  static constexpr std::int32_t kTickMs = 125;

  std::uint32_t Flags = kShownAtStart;
  std::int32_t Factor = 1;
  std::int32_t Delay = 0;
  std::int32_t InTime = 0;
  std::int32_t ShowTime = kUntilPageEnd;
  std::int32_t OutTime = 0;

  void Init() { *this = TObjectTiming(); }
  void Set(std::int32_t delay, std::int32_t inTime, std::int32_t showTime, std::int32_t outTime, std::uint32_t flags);
  void Assign(const TObjectTiming& other) {
    if (&other != this) *this = other;
  }
  bool IsEqual(const TObjectTiming& other) const;
  bool Read(TFieldReader& reader);
  // Sets kMilliseconds.
  bool Write(TFieldWriter& writer);
  // Delay + InTime + ShowTime + OutTime in 32-bit arithmetic.
  std::int32_t TotalTime() const;
  bool EndsWithin(std::int32_t t) const;
};

class TToolTipInfo {
 public:
  static constexpr std::uint16_t kText = 0;
  static constexpr std::uint16_t kPicture = 1;
  static constexpr std::uint32_t kBalloon = 0x2;
  static constexpr std::uint32_t kHasTitle = 0x4;
  static constexpr std::size_t kReservedSize = 20;

  TToolTipInfo();
  TToolTipInfo(const TToolTipInfo& other) { *this = other; }
  // Copies every field, the picture as a new DIB.
  TToolTipInfo& operator=(const TToolTipInfo& other);

  bool Read(TFieldReader& reader);
  // Sets kHasTitle.
  bool Write(TFieldWriter& writer);
  // Drops the picture and loads PictureFile; whether one was loaded.
  bool LoadPicture();

  std::uint16_t Kind = kText;
  COLORREF Colour = 0xC0C0C0;
  std::string Text;
  TChooseFontDialog::TData Font;
  std::uint32_t Flags = 0;
  std::string PictureFile;
  std::array<std::uint8_t, kReservedSize> Reserved{};
  std::uint16_t Extra = 0;  // stored before the title, carried
  std::string Title;
  std::unique_ptr<TDib> Picture;  // run time only
};

class TProperty {
 public:
  // Scope of the object (see the object manager).
  static constexpr std::uint32_t kSharedObject = 0x1;
  static constexpr std::uint32_t kSharedWithPageData = 0x2;
  static constexpr std::uint32_t kPageObject = 0x4;
  static constexpr std::uint32_t kNoDesignCross = 0x20;
  static constexpr std::uint32_t kFillBeforeBorder = 0x40;
  static constexpr std::uint32_t kSizeChangeable = 0x80;
  static constexpr std::uint32_t kPositionChangeable = 0x100;
  static constexpr std::uint32_t kMediaStartInView = 0x1000;
  static constexpr std::uint32_t kTabStop = 0x20000;
  static constexpr std::uint32_t kFocusFrame = 0x40000;
  static constexpr std::uint32_t kHideWhenEmpty = 0x200000;
  static constexpr std::uint32_t kHasToolTip = 0x400000;
  static constexpr std::uint32_t kHiddenInEditor = 0x800000;
  // Presence bits of the stored form, always set when written.
  static constexpr std::uint32_t kActionsStored = 0x1000000;
  static constexpr std::uint32_t kNameStored = 0x2000000;
  static constexpr std::uint32_t kTransitionsStored = 0x4000000;
  static constexpr std::uint32_t kDefaultFlags = 0x184;

  static constexpr std::uint32_t kMenuStored = 0x1;
  static constexpr std::uint32_t kOwnContextMenu = 0x2;
  static constexpr std::uint32_t kText5Stored = 0x4;
  static constexpr std::uint32_t kCreatedStored = 0x8;
  static constexpr std::uint32_t kBoundToField = 0x10;
  static constexpr std::uint32_t kCursorStored = 0x20;
  static constexpr std::uint32_t kLockedInEditor = 0x80;

  static constexpr std::int16_t kSystemCursor = 0;
  static constexpr std::int16_t kResourceCursor = 1;
  static constexpr std::int16_t kCursorFile = 2;

  static constexpr std::size_t kOldNameSize = 11;
  static constexpr std::size_t kCreatedSize = 16;

  TProperty() = default;
  TProperty(const TProperty& other) { Assign(other); }
  TProperty& operator=(const TProperty& other) {
    Assign(other);
    return *this;
  }

  void Init() { *this = TProperty(); }
  // Deep copy of every stored field.
  void Assign(const TProperty& other);
  // Optional parts are read as the presence bits and the open book's version
  // say; parts not read keep their values.
  bool Read(TFieldReader& reader);
  // Sets the presence bits.
  bool Write(TFieldWriter& writer);
  bool HasCursor(bool checkFile) const;

  std::uint32_t Flags = kDefaultFlags;
  std::int16_t BorderType = 0;
  TSize SizePair{1, 1};      // carried for the kinds
  TPoint PointPair{-1, -1};  // carried for the kinds
  COLORREF FillColour = 0;
  std::uint8_t Byte1 = 0;
  std::uint8_t Byte2 = 0;
  std::array<char, kOldNameSize> OldName{};
  std::uint8_t Byte3 = 0;  // the byte after OldName, stored before it
  std::uint8_t ZoomMode = 3;
  std::array<std::uint8_t, 3> Bytes3{};
  TToolTipInfo ToolTip;
  TSActionStructArrayManager Actions;
  std::uint32_t Flags2 = 0;
  std::string Name;
  std::string InTransition;
  std::string OutTransition;
  std::string InTransitionParams;
  std::string OutTransitionParams;
  TUSStrings Strings;
  // 1: the page start looks the transitions up even when their names are empty.
  std::uint8_t TransitionLookup = 0;
  TZAVMenuDataManager Menu;
  std::string Text5;  // status-line text
  std::array<std::uint8_t, kCreatedSize> Created{};  // a SYSTEMTIME
  std::int16_t CursorKind = kSystemCursor;
  std::int32_t CursorId = -1;
  std::string CursorFile;
};

class TObjectInfo {
 public:
  static constexpr std::int16_t kPageType = 0x7FFF;
  static constexpr std::int16_t kLastObjectType = 24;
  static constexpr std::size_t kNameSize = 32;
  static constexpr std::size_t kHeaderSize = 74;

  TObjectInfo() { SetDefaults(); }

  void SetDefaults();
  // A null name gives the default name.
  void Set(std::int16_t type, std::int32_t id, std::int32_t origId, const char* name);
  // The name; an empty one is first replaced by the default name.
  std::string GetName();
  void SetName(std::string_view name);
  std::string GetKeyword() const;
  void SetKeyword(std::string_view keyword);
  bool IsSameObject(const TObjectInfo& other) const { return Id == other.Id; }
  // The 74-byte raw block: type, id, second id, name, keyword.
  bool ReadHeader(TFieldReader& reader);
  bool WriteHeader(TFieldWriter& writer) const;
  // The raw block, placement, properties and timing of another header.
  void Assign(const TObjectInfo& other);

  std::int16_t Type = -1;
  std::int32_t Id = 0;
  std::int32_t OrigId = -1;
  std::array<char, kNameSize> Name{};
  std::array<char, kNameSize> Keyword{};
  TObjectPlacement Placement;
  TProperty Property;
  TObjectTiming Timing;
};

// The default name word of an object type ("Seite#" for pages, "???" for
// an unknown type).
std::string DefaultNameWord(std::int16_t type);

class TLongArray {
 public:
  static constexpr std::int32_t kMaxCount = 0x7FFF;

  // Frees the ids; the count stays.
  void Clear() { Ids.clear(); }
  bool IsValidIndex(int i) const { return i >= 0 && i < Count && i < static_cast<int>(Ids.size()); }
  void Assign(const TLongArray& other);
  bool Get(int i, std::int32_t* out) const;
  bool Swap(int i, int j);
  bool IndexOf(std::int32_t id, int* out) const;
  bool Remove(std::int32_t id);
  // False when the id is there already or the list is full.
  bool Add(std::int32_t id);
  // A stored count above 32767 is a damaged list: false, and it stays empty.
  bool Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer) const;
  // The ids the list holds, in order.
  friend bool operator==(const TLongArray& a, const TLongArray& b);

  std::int16_t Count = 0;
  std::vector<std::int32_t> Ids;
};
