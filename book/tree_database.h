#pragma once
// The book's tree database as the entry selection uses it: entries (records
// and categories) by id, each record with its value list and its action
// set, the field definitions, and the two entries the selection sets. The
// database subsystem gives the book its open database (TBookStruct::
// TreeDatabase) when a page names one.

#include <cstdint>
#include <string>
#include <vector>

#include "book/action_records.h"
#include "book/database_access.h"

class TTreeDatabase {
 public:
  virtual ~TTreeDatabase() = default;
  // The id of the first top-level entry, -1 when there is none.
  virtual std::int32_t FirstTopLevelId() = 0;
  // The first record entry (not a category) at or after the entry in
  // navigation order, -1 when there is none.
  virtual std::int32_t FirstRecordFrom(std::int32_t entry) = 0;
  // The entry's value list and action set; false when the entry has no
  // record or its value list does not exist.
  virtual bool FindRecord(std::int32_t entry, const std::vector<std::string>*& values,
                          TSActionStructArrayManager*& actions) = 0;
  // The field definitions in order.
  virtual int FieldCount() const = 0;
  virtual const TDatabaseField* FieldAt(int index) const = 0;
  // The entry `steps` positions after (negative: before) the entry among
  // its siblings, wrapping when asked; -1 when there is none.
  virtual std::int32_t StepEntry(std::int32_t from, std::int32_t steps, bool wrap, bool flag) = 0;

  // The entry the user selected and the entry whose values are on show.
  std::int32_t CurrentEntry = -1;
  std::int32_t ShownEntry = -1;
};

// The database table view (page object type 22) as the database-control
// action steps through its rows; the table view object has it.
class TDBListStepping {
 public:
  virtual ~TDBListStepping() = default;
  // The entry of the row `step` rows from the focused one (relative) or of
  // the first (last for a negative step) row, wrapping at the ends when
  // asked; -1 without a focused row, without rows or past an end.
  virtual std::int32_t GetIdByStep(std::int32_t step, bool relative, bool wrap) = 0;
};
