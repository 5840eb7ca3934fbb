#include "book/object_services.h"

#include <utility>

namespace {
TObjectBorderPainter* g_borders = nullptr;
TCursorSource* g_cursors = nullptr;
}  // namespace

TObjectBorderPainter* ObjectBorderPainter() { return g_borders; }

TObjectBorderPainter* SetObjectBorderPainter(TObjectBorderPainter* painter) {
  return std::exchange(g_borders, painter);
}

TCursorSource* CursorSource() { return g_cursors; }

TCursorSource* SetCursorSource(TCursorSource* source) {
  return std::exchange(g_cursors, source);
}
