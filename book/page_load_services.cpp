#include "book/page_load_services.h"

namespace {
TPageBarsBuilder* g_bars = nullptr;
TPageDatabaseLink* g_database = nullptr;
}  // namespace

TPageBarsBuilder* PageBarsBuilder() { return g_bars; }

TPageBarsBuilder* SetPageBarsBuilder(TPageBarsBuilder* builder) {
  TPageBarsBuilder* previous = g_bars;
  g_bars = builder;
  return previous;
}

TPageDatabaseLink* PageDatabaseLink() { return g_database; }

TPageDatabaseLink* SetPageDatabaseLink(TPageDatabaseLink* link) {
  TPageDatabaseLink* previous = g_database;
  g_database = link;
  return previous;
}
