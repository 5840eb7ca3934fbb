#include "book/object_services.h"

namespace {
TObjectBorderPainter* g_borders = nullptr;
TCursorSource* g_cursors = nullptr;
}  // namespace

TObjectBorderPainter* ObjectBorderPainter() { return g_borders; }

TObjectBorderPainter* SetObjectBorderPainter(TObjectBorderPainter* painter) {
  TObjectBorderPainter* previous = g_borders;
  g_borders = painter;
  return previous;
}

TCursorSource* CursorSource() { return g_cursors; }

TCursorSource* SetCursorSource(TCursorSource* source) {
  TCursorSource* previous = g_cursors;
  g_cursors = source;
  return previous;
}
