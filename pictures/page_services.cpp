/*
 * Hands over one shared border painter and a function that creates a scroller per window.
 */
#include "pictures/page_services.h"

#include "book/object_services.h"
#include "book/object_window.h"
#include "pictures/object_border.h"
#include "pictures/page_scroller.h"

namespace {

TScroller* CreatePageScroller(TWindow* window, int xUnit, int yUnit, std::int32_t xRange, std::int32_t yRange) {
  return new _TScroller(window, xUnit, yUnit, xRange, yRange);
}

}  // namespace

void RegisterPageServices() {
  // Static because its address is handed over and must outlive this call.
  static TObjectBorders borders;
  SetObjectBorderPainter(&borders);
  SetPageScrollerCreator(CreatePageScroller);
}
