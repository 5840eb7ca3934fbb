#pragma once
// The bitmap container: a file that catalogues pictures, each with its
// file's name and a small DIB of it, and a few settings of the thumbnail
// overview; and its page object (type 13), which shows a symbol and opens
// the overview over the container's pictures on a double click.
//
// File (little-endian, no magic): uint16 version 1, uint32 options,
// uint32 frame colour, uint16 frame style, int16 count, then the items:
// name (stored string), uint32 mark 0x006874C5, uint16 has-DIB, the stored
// DIB when has-DIB is not 0. An item without the mark ends the reading.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/field_io.h"
#include "book/object_element.h"
#include "book/object_records.h"
#include "platform/dib.h"
#include "platform/file.h"

constexpr std::uint16_t kBmpContainerVersion = 1;
constexpr std::uint32_t BmpItemMark = 0x006874C5;
constexpr std::uint32_t ContOptionOpenPicture = 0x1;
constexpr std::uint32_t ContOptionShowNames = 0x2;

class TBmpItem {
 public:
  TBmpItem() = default;
  TBmpItem(HGLOBAL dib, std::string name) : Name(std::move(name)), Dib(dib) {}
  ~TBmpItem();
  TBmpItem(const TBmpItem&) = delete;
  TBmpItem& operator=(const TBmpItem&) = delete;

  // False only when the mark is wrong (or missing).
  bool Read(TFieldReader& reader);
  // False when writing the DIB fails.
  bool Write(TFieldWriter& writer) const;

  std::string Name;  // resolved through the book when read
  HGLOBAL Dib = nullptr;  // packed DIB, owned
};

class TBmpContainer {
 public:
  TBmpContainer() { Items.reserve(11); }

  // The whole container from the reader's position. A version other than 1
  // leaves it empty with its settings unchanged; the items before a bad
  // one stay. Whether the version was known.
  bool Read(TFieldReader& reader);
  bool Read(TFile& file);
  // The last item's result; true for an empty container.
  bool Write(TFieldWriter& writer) const;
  // Only the version and the settings; false when the file cannot be
  // opened or its version is not 1.
  bool ReadHeader(std::string_view path);
  // Overwrites the first 12 bytes of an existing file.
  bool WriteHeader(std::string_view path) const;
  // Takes over the DIB.
  void AddItem(HGLOBAL dib, std::string name);

  std::vector<std::unique_ptr<TBmpItem>> Items;
  std::uint16_t FrameStyle = 0;
  std::uint32_t FrameColor = 0x00FFFF;  // yellow
  std::uint32_t Options = ContOptionOpenPicture | ContOptionShowNames;
};

class TBmpContData : public TData {
 public:
  static constexpr std::int16_t kType = 13;
  static constexpr std::uint32_t BmpContFlagShowSymbol = 0x1;
  static constexpr std::uint32_t kDefaultBmpContFlags = 0x1001;
  static constexpr std::size_t kReservedSize = 32;

  TBmpContData() { TBmpContData::InitDefaults(); }
  void InitDefaults() override;
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;

  std::string ContainerFile;
  std::array<std::uint8_t, kReservedSize> Reserved{};
};

// Opens the thumbnail overview over a container it takes (the slide-show
// code installs it); none: no overview opens.
using TBmpOverviewOpener = void (*)(TWindow* parent, std::unique_ptr<TBmpContainer> container);
TBmpOverviewOpener SetBmpOverviewOpener(TBmpOverviewOpener opener);

class TBmpContObject : public TObjectElement {
 public:
  // Takes the symbol's size, whatever rectangle the header gives.
  TBmpContObject(TWindow* parent, const TObjectInfo& info, TData* data);

  void LButtonDblClk(UINT keys, const TPoint& point) override;
  void Paint(PaintInfo& info) override;
  void SetContent(const std::string& text) override;
  int GetFileRefCount() override { return 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;

  TBmpContData* GetBmpContData() const { return dynamic_cast<TBmpContData*>(Data); }
  // Reads the container (from the open file container when it holds it)
  // and, when it has items, opens an overview of its own over it.
  void OpenOverview();
  // The container the object names, read as OpenOverview reads it.
  std::unique_ptr<TBmpContainer> ReadContainer() const;
};

TData* CreateBmpContData();
TObjectElement* NewBmpContObject(TWindow* parent, const TObjectInfo& info, TData* data);

// Sets colour-table entry i of a packed DIB with a 40-byte header from the
// 5-5-5 value i (each channel times 8); the fourth bytes stay.
void SetDibColorsFromRgb555(HGLOBAL dib, const std::int32_t* values);
