#pragma once
// The multimedia timer: millisecond time and periodic callbacks on a timer
// thread of their own. The callback may only post messages.

#include <cstdint>
#include <functional>

#include "platform/win_types.h"

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;
using LPTIMECALLBACK = void (*)(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

struct TIMECAPS {
  UINT wPeriodMin = 0;
  UINT wPeriodMax = 0;
};

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr UINT TIME_ONESHOT = 0x0;
constexpr UINT TIME_PERIODIC = 0x1;

// Milliseconds of a steady clock, wrapping at 2^32.
DWORD timeGetTime();
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
MMRESULT timeBeginPeriod(UINT periodMs);
MMRESULT timeEndPeriod(UINT periodMs);
// Returns the timer id, 0 when it cannot run.
MMRESULT timeSetEvent(UINT delayMs, UINT resolutionMs, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Stops the timer; once it returns the callback runs no more (unless it is
// called from the callback itself).
MMRESULT timeKillEvent(UINT timerId);

namespace platform {

// Tests: runs on the caller's thread after a timer has started and before
// timeSetEvent returns its id (to stand for a caller that is slow to store
// it). Empty: none.
void SetTimerStartedHookForTests(std::function<void()> hook);

}  // namespace platform
