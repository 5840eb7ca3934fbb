#pragma once
// Work that must run on the GUI thread (message boxes, dialogs), asked for
// from a worker thread. On the GUI thread itself it runs at once.

#include <functional>

namespace platform {

bool IsGuiThread();
// Runs the work on the GUI thread and waits for its end. False (the work
// not run) when the application is gone or ends meanwhile.
bool RunOnGuiThread(const std::function<void()>& work);

}  // namespace platform
