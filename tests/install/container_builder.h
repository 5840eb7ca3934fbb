#pragma once
// File containers byte by byte, for the tests: nothing in the system writes
// them. Data blocks come after an optional prefix (a container may follow
// other content), then the directory and the trailer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/record_io.h"

namespace containertest {

using testsupport::Fixed;
using testsupport::Le16;
using testsupport::Le32;
using testsupport::Str;

struct Entry {
  Entry(std::string n, std::string d, std::string t = {}, std::uint32_t f = 0, std::uint8_t z = 0,
        std::uint16_t tm = 0, std::uint16_t dt = 0)
      : name(std::move(n)), data(std::move(d)), target(std::move(t)), flags(f), zipped(z), time(tm), date(dt) {}
  std::string name;
  std::string data;
  std::string target;
  std::uint32_t flags = 0;
  std::uint8_t zipped = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};

struct Luggage {
  std::string name;
  std::string stored;
};

struct Plan {
  std::string prefix;
  std::string startProgram = "zavrun32.exe";
  std::string project = "C:\\Projekt\\buch.zrt";
  std::vector<std::string> startup;
  std::vector<Entry> entries;
  std::vector<Luggage> files;
  std::vector<Luggage> folders;
};

// The 537-byte directory record of an entry whose block is at `offset`.
inline std::string EntryRecord(const Entry& e, std::uint32_t offset) {
  return Fixed(e.name, 260) + Fixed(e.target, 260) + Le32(offset) + Le32(0) + Le32(e.flags) +
         std::string(1, static_cast<char>(e.zipped)) + Le16(e.time) + Le16(e.date);
}

inline std::string LuggageRecord(const Luggage& l) { return Fixed(l.name, 260) + Fixed(l.stored, 260); }

// The directory part from its magic to the folder luggage, with the
// records' data offsets as given.
inline std::string Directory(const Plan& plan, const std::vector<std::uint32_t>& offsets) {
  std::string d = Le32(666999) + Str(plan.startProgram) + Str(plan.project);
  d += Le32(static_cast<std::uint32_t>(plan.startup.size()));
  for (const auto& s : plan.startup) d += Str(s);
  d += Le32(static_cast<std::uint32_t>(plan.entries.size()));
  for (std::size_t i = 0; i < plan.entries.size(); ++i) d += EntryRecord(plan.entries[i], offsets[i]);
  d += Le32(static_cast<std::uint32_t>(plan.files.size()));
  for (const auto& l : plan.files) d += LuggageRecord(l);
  d += Le32(static_cast<std::uint32_t>(plan.folders.size()));
  for (const auto& l : plan.folders) d += LuggageRecord(l);
  return d;
}

inline std::string Build(const Plan& plan) {
  std::string bytes = plan.prefix;
  std::vector<std::uint32_t> offsets;
  for (const auto& e : plan.entries) {
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes += Le32(static_cast<std::uint32_t>(e.data.size())) + e.data;
  }
  const auto directory = static_cast<std::uint32_t>(bytes.size());
  return bytes + Directory(plan, offsets) + Le32(directory);
}

// DOS date and time fields.
constexpr std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr std::uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

}  // namespace containertest
