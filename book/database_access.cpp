#include "book/database_access.h"

#include <utility>

namespace {
TOutsideDatabaseBridge* g_bridge = nullptr;
}

TOutsideDatabaseBridge* OutsideDatabaseBridge() { return g_bridge; }

TOutsideDatabaseBridge* SetOutsideDatabaseBridge(TOutsideDatabaseBridge* bridge) {
  return std::exchange(g_bridge, bridge);
}
