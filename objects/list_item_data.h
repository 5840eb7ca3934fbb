#pragma once
// The stored record of the list objects (TListItemData, kinds 9 and 19) and
// of the combo object (TComboItemData, kind 11): the same fields in the same
// stored form, only the default font differs. It says how the entries look
// (background colour, font, scroll bars) and where they come from (page
// links, the book's database, or a database of the list's own).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/object_records.h"
#include "platform/choose_font.h"
#include "platform/gdi/objects.h"

class TListRecordData : public TData {
 public:
  static constexpr std::uint32_t ListFlagVScroll = 0x1;
  static constexpr std::uint32_t ListFlagHScroll = 0x2;
  static constexpr std::uint32_t ListFlagPageLinks = 0x4;
  static constexpr std::uint32_t ListFlagSecondName = 0x8;
  static constexpr std::uint32_t ListFlagSiblings = 0x10;
  static constexpr std::uint32_t ListFlagBranch = 0x20;
  static constexpr std::uint32_t ListFlagPageNames = 0x80;
  static constexpr std::uint32_t ListFlagIntegralHeight = 0x200;
  static constexpr std::uint32_t ListFlagOwnDatabase = 0x400;
  static constexpr std::uint32_t kDefaultListFlags = ListFlagVScroll | ListFlagPageLinks;
  static constexpr COLORREF kDefaultBackColor = 0xC0C0C0;
  static constexpr std::size_t kReservedSize = 10;

  ~TListRecordData() override { TListRecordData::FreeResources(); }

  void FreeResources() override;
  void LoadResources() override;
  // Resets the record; copies everything only from a record of the very
  // same class.
  void Assign(const TData* other) override;
  // The source path is resolved by the open book and registered with its
  // database files.
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;

  bool Has(std::uint32_t flag) const { return (Flags & flag) != 0; }

  COLORREF BackColor = kDefaultBackColor;
  TChooseFontDialog::TData Font;  // its colour is the text colour
  std::vector<std::int32_t> PageLinks;
  std::int32_t AnchorValue = 0;  // an entry id (siblings) or a tree level (branch)
  std::string ItemSource;        // a ".dbd" file or an ".imp" definition
  std::array<std::uint8_t, kReservedSize> Reserved{};

  // Run time only.
  std::unique_ptr<TFont> FontObject;
  std::unique_ptr<TBrush> BackBrush;

 protected:
  TListRecordData() = default;
  // Every own field but the font.
  void InitListDefaults();
};

class TListItemData : public TListRecordData {
 public:
  static constexpr std::int16_t kType = 9;
  static constexpr std::int16_t kTransparentType = 19;
  TListItemData() { TListItemData::InitDefaults(); }
  // Arial, 17 pixels.
  void InitDefaults() override;
};

class TComboItemData : public TListRecordData {
 public:
  static constexpr std::int16_t kType = 11;
  TComboItemData() { TComboItemData::InitDefaults(); }
  // Arial, 9 points, scalable only.
  void InitDefaults() override;
};

TData* CreateListData();
TData* CreateComboItemData();
