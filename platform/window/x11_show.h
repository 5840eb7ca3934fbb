#pragma once
// The show command of a started program on X11: its first windows are
// hidden, minimised or maximised as the command asks, once they appear.
// A window is the program's when its _NET_WM_PID names the process or one
// of its children. Minimising and maximising are requests to the window
// manager; hiding works without one. Commands that show a window normally
// leave it alone, and so does a session without an X display.

#include <sys/types.h>

namespace platform {

// Returns at once; a thread of its own looks for the windows for a while.
void ApplyShowCommand(pid_t process, int show);

}  // namespace platform
