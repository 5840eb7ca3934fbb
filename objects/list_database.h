#pragma once
// What the list and combo objects use of a tree database: the book's open
// database (siblings and branches) and databases of a list's own, loaded
// from a ".dbd" file or built from an ".imp" import definition. The
// database subsystem installs the source; without one a list in a database
// mode stays empty.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/database_access.h"

// A node of the database's tree; null for none.
using TListNode = const void*;

class TListDatabase {
 public:
  virtual ~TListDatabase() = default;
  // The current entry, -1 for none.
  virtual std::int32_t CurrentEntry() const = 0;
  // The entry's title (its category's name or its record's title); false
  // when no entry has the id.
  virtual bool EntryTitle(std::int32_t entry, std::string& title) const = 0;
  // The next entry among the entry's siblings in tree order, -1 at the end.
  virtual std::int32_t NextSibling(std::int32_t entry) const = 0;
  // The node at the level (0 the root) on the entry's path.
  virtual TListNode AncestorAtLevel(std::int32_t entry, int level) const = 0;
  virtual TListNode FindNode(std::int32_t entry) const = 0;
  virtual std::int32_t NodeEntry(TListNode node) const = 0;
  // The node's children in slot order, empty slots left out.
  virtual std::vector<TListNode> NodeChildren(TListNode node) const = 0;
  // Every entry in tree order.
  virtual std::vector<std::int32_t> EntriesInTreeOrder() const = 0;
  // A value of the entry's record; false when there is none.
  virtual bool GetValue(std::int32_t entry, int valueIndex, std::string& value) const = 0;
  // The field definitions in their order.
  virtual int FieldCount() const = 0;
  virtual TDatabaseField FieldAt(int index) const = 0;
};

class TListDatabaseSource {
 public:
  virtual ~TListDatabaseSource() = default;
  // The database of the book's object manager, or none.
  virtual TListDatabase* BookDatabase() = 0;
  // A database of the caller's own; none when it cannot be made (an
  // unreadable file gives an empty database).
  virtual std::unique_ptr<TListDatabase> LoadDbd(const std::string& path) = 0;
  virtual std::unique_ptr<TListDatabase> Import(const std::string& definition) = 0;
  // A stored value in the display form of the field's type, and back.
  virtual std::string ToDisplayText(const TDatabaseField& field, const std::string& stored) = 0;
  virtual std::string ToStoredText(const TDatabaseField& field, const std::string& shown) = 0;
};

TListDatabaseSource* ListDatabaseSource();
// Installs the source (null removes it); returns the previous one.
TListDatabaseSource* SetListDatabaseSource(TListDatabaseSource* source);

// Whether the node is the entry's or holds it somewhere below.
bool IsEntryInSubtree(const TListDatabase& database, TListNode node, std::int32_t entry);
