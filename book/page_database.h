#pragma once
// The page's database reference: the name of the tree database the page
// shows (relative to the book's folder), its flags and the names of the
// database's fields as the page objects are bound to them. It is stored
// right after the page's object header record in books newer than 2.7;
// opening the database it names belongs to the database subsystem.

#include <array>
#include <cstdint>
#include <string>

#include "base/field_io.h"

class TdBaseInfo {
 public:
  // A database is attached; the bound objects show its current record.
  static constexpr std::uint8_t kActive = 0x1;
  // A category entry may itself be the current entry.
  static constexpr std::uint8_t kCategoryMayBeCurrent = 0x4;
  static constexpr std::size_t kSlotCount = 33;
  static constexpr std::size_t kSlotSize = 11;
  static constexpr std::size_t kTableSize = kSlotCount * kSlotSize;  // 363
  static constexpr int kDataFieldCount = 30;

  // Empty name, flags 4, the default field names: "CAT", "SUBCAT", "DATA",
  // then "Feld01".."Feld08", "Memo01", "Memo02", and so on.
  TdBaseInfo();

  // uint16-length name, the flag byte, the 363-byte name table.
  bool Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer) const;

  bool IsActive() const { return (Flags & kActive) != 0; }
  // The name in a slot (0-32), up to its terminator.
  std::string SlotName(int slot) const;
  // Data field 0-29 is slot + 3; empty outside.
  std::string DataFieldName(int field) const;
  // At most 10 characters.
  void SetSlotName(int slot, const std::string& name);

  friend bool operator==(const TdBaseInfo&, const TdBaseInfo&) = default;

  std::string Name;
  std::uint8_t Flags = kCategoryMayBeCurrent;
  std::array<char, kTableSize> FieldNames{};
};
