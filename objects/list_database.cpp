/*
 * Keeps the one installed database source, which is not owned here, and searches database subtrees
 * for an entry.
 */
#include "objects/list_database.h"

#include <utility>

namespace {
TListDatabaseSource* g_source = nullptr;
}

TListDatabaseSource* ListDatabaseSource() { return g_source; }
TListDatabaseSource* SetListDatabaseSource(TListDatabaseSource* source) { return std::exchange(g_source, source); }

// Depth first, stopping at the first match; a null node holds nothing.
bool IsEntryInSubtree(const TListDatabase& database, TListNode node, std::int32_t entry) {
  if (!node) return false;
  if (database.NodeEntry(node) == entry) return true;
  for (TListNode child : database.NodeChildren(node))
    if (IsEntryInSubtree(database, child, entry)) return true;
  return false;
}
