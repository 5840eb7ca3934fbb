#include "book/page_load_services.h"

#include <utility>

namespace {
TPageBarsBuilder* g_bars = nullptr;
TPageDatabaseLink* g_database = nullptr;
}  // namespace

TPageBarsBuilder* PageBarsBuilder() { return g_bars; }

TPageBarsBuilder* SetPageBarsBuilder(TPageBarsBuilder* builder) {
  return std::exchange(g_bars, builder);
}

TPageDatabaseLink* PageDatabaseLink() { return g_database; }

TPageDatabaseLink* SetPageDatabaseLink(TPageDatabaseLink* link) {
  return std::exchange(g_database, link);
}
