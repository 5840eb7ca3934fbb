#include "book/object_services.h"

#include <utility>

#include "platform/window/cursors.h"
#include "platform/window/user.h"

namespace {

// The window layer's program cursors and cursor files, until a neighbour
// brings cursors of its own.
class TWindowCursorSource : public TCursorSource {
 public:
  HCURSOR ProgramCursor(std::int32_t id) override { return ::LoadCursor(platform::ProgramInstance(), id); }
  HCURSOR CursorFile(const std::string& path) override { return ::LoadCursorFromFile(path.c_str()); }
};

TWindowCursorSource g_windowCursors;
TObjectBorderPainter* g_borders = nullptr;
TCursorSource* g_cursors = &g_windowCursors;

}  // namespace

TObjectBorderPainter* ObjectBorderPainter() { return g_borders; }

TObjectBorderPainter* SetObjectBorderPainter(TObjectBorderPainter* painter) {
  return std::exchange(g_borders, painter);
}

TCursorSource* CursorSource() { return g_cursors; }

TCursorSource* SetCursorSource(TCursorSource* source) {
  return std::exchange(g_cursors, source);
}
