#include "book/stored_strings.h"

#include <string>
#include <vector>

bool ReadStoredStrings(TFieldReader& reader, TUSStrings& list) {
  list.Flush();
  std::uint16_t count = 0;
  if (!reader.UInt16(count)) return false;
  // Every stored string takes at least its 2-byte length.
  if (static_cast<std::uint64_t>(count) * 2 > reader.Remaining()) return false;
  std::vector<std::string> strings(count);
  for (std::string& s : strings)
    if (!reader.String(s)) return false;
  if (list.AllowDuplicates()) {
    list = TUSStrings(strings);
    list.SetAllowDuplicates(true);
  } else {
    for (const std::string& s : strings) list.Add(s);  // the first of equal strings stays
  }
  return true;
}

bool WriteStoredStrings(TFieldWriter& writer, const TUSStrings& list) {
  if (list.Count() > 0xFFFF) return false;
  if (!writer.UInt16(static_cast<std::uint16_t>(list.Count()))) return false;
  for (const std::string& s : list)
    if (!writer.String(s)) return false;
  return true;
}
