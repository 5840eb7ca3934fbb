#include "book/page_database.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

TdBaseInfo::TdBaseInfo() {
  SetSlotName(0, "CAT");
  SetSlotName(1, "SUBCAT");
  SetSlotName(2, "DATA");
  // Blocks of eight text fields, each followed by two memo fields.
  int slot = 3;
  for (int block = 0; block < 3; ++block) {
    char name[12];
    for (int i = 1; i <= 8; ++i) {
      std::snprintf(name, sizeof name, "Feld%02d", block * 8 + i);
      SetSlotName(slot++, name);
    }
    for (int i = 1; i <= 2; ++i) {
      std::snprintf(name, sizeof name, "Memo%02d", block * 2 + i);
      SetSlotName(slot++, name);
    }
  }
}

bool TdBaseInfo::Read(TFieldReader& r) {
  TdBaseInfo read;
  if (!(r.String(read.Name) && r.UInt8(read.Flags) && r.Bytes(read.FieldNames.data(), kTableSize))) return false;
  *this = std::move(read);
  return true;
}

bool TdBaseInfo::Write(TFieldWriter& w) const {
  return w.String(Name) && w.UInt8(Flags) && w.Bytes(FieldNames.data(), kTableSize);
}

std::string TdBaseInfo::SlotName(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(kSlotCount)) return {};
  const char* at = FieldNames.data() + static_cast<std::size_t>(slot) * kSlotSize;
  return std::string(at, strnlen(at, kSlotSize));
}

std::string TdBaseInfo::DataFieldName(int field) const {
  return field >= 0 && field < kDataFieldCount ? SlotName(field + 3) : std::string();
}

void TdBaseInfo::SetSlotName(int slot, const std::string& name) {
  if (slot < 0 || slot >= static_cast<int>(kSlotCount)) return;
  char* at = FieldNames.data() + static_cast<std::size_t>(slot) * kSlotSize;
  std::memset(at, 0, kSlotSize);
  std::memcpy(at, name.data(), std::min(name.size(), kSlotSize - 1));
}
