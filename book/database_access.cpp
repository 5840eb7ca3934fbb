#include "book/database_access.h"

namespace {
TOutsideDatabaseBridge* g_bridge = nullptr;
}

TOutsideDatabaseBridge* OutsideDatabaseBridge() { return g_bridge; }

TOutsideDatabaseBridge* SetOutsideDatabaseBridge(TOutsideDatabaseBridge* bridge) {
  TOutsideDatabaseBridge* previous = g_bridge;
  g_bridge = bridge;
  return previous;
}
