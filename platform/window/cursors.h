#pragma once
// Cursors of the program's own resources and of cursor files: ".cur" (the
// icon directory of a cursor, with its hot spot) and ".ani" (a RIFF "ACON"
// list of such cursors with display rates and an optional sequence, which
// the window layer animates while the cursor is set). The handles work with
// SetCursor like the system cursors of LoadCursor.

#include <cstddef>
#include <string_view>

#include "platform/win_types.h"
#include "platform/window/messages.h"

class QWidget;

// The program's own module, for LoadCursor of its cursor resources.
namespace platform {
HINSTANCE ProgramInstance();
}  // namespace platform

// A cursor file (Windows path, Windows-1252); none when it cannot be read.
// The same file gives the same handle for the whole run.
HCURSOR LoadCursorFromFile(const char* fileName);

namespace platform::detail {

// A cursor resource of the program (LoadCursor with the program's module);
// none for a number the program has no cursor of.
HCURSOR ProgramCursor(int id);
// The bytes of a .cur or .ani file as a new cursor; none when they are no
// cursor.
HCURSOR CursorFromBytes(std::string_view bytes);
bool IsLoadedCursor(HCURSOR cursor);
// Shows the cursor on the widget, animated when it has several steps; any
// earlier animation stops.
void ShowLoadedCursor(HCURSOR cursor, QWidget* target);
void StopCursorAnimation();

}  // namespace platform::detail
