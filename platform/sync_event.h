#pragma once
// Event objects, as far as the system uses them: an event that a thread sets
// and another waits for (registry change notification).

#include "platform/win_types.h"

using HANDLE = void*;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Unnamed events only; the security attributes are ignored.
HANDLE CreateEvent(const SECURITY_ATTRIBUTES* security, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// An auto-reset event is cleared by the wait that sees it set.
DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds);
// The event goes once the last user (a waiter or a setter) is done with it.
BOOL CloseHandle(HANDLE event);

namespace platform {

// For a setter on another thread: keeps the event alive until the returned
// reference is released with ReleaseEvent.
HANDLE RetainEvent(HANDLE event);
void ReleaseEvent(HANDLE event);

}  // namespace platform
