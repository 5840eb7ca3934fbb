#include "platform/window/mm_timer.h"

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Event {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
};

std::mutex eventsMutex;
std::map<UINT, std::shared_ptr<Event>>& Events() {
  static std::map<UINT, std::shared_ptr<Event>> map;
  return map;
}
UINT nextId = 1;

std::function<void()>& StartedHook() {
  static std::function<void()> hook;
  return hook;
}

// Timers still running when the process ends stop before the statics
// their callbacks reach are destroyed.
void StopAllTimers() {
  std::vector<UINT> ids;
  {
    std::lock_guard lock(eventsMutex);
    for (const auto& [id, event] : Events()) ids.push_back(id);
  }
  for (UINT id : ids) timeKillEvent(id);
}

}  // namespace

DWORD timeGetTime() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) { return period ? TIMERR_NOERROR : TIMERR_NOCANDO; }
MMRESULT timeEndPeriod(UINT period) { return period ? TIMERR_NOERROR : TIMERR_NOCANDO; }

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (!callback || delay == 0) return 0;
  auto event = std::make_shared<Event>();
  UINT id;
  {
    std::lock_guard lock(eventsMutex);
    static const bool stopAtExit = [] {
      Events();
      return std::atexit(StopAllTimers) == 0;
    }();
    (void)stopAtExit;
    id = nextId++;
    Events()[id] = event;
  }
  const bool periodic = flags & TIME_PERIODIC;
  event->thread = std::thread([event, id, delay, callback, user, periodic] {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(event->mutex);
    while (!event->stop) {
      next += std::chrono::milliseconds(delay);
      if (event->wake.wait_until(lock, next, [&] { return event->stop; })) break;
      lock.unlock();
      callback(id, 0, user, 0, 0);
      lock.lock();
      if (!periodic) break;
      // A callback that took longer than a period does not make the timer race.
      const auto now = std::chrono::steady_clock::now();
      if (next < now - std::chrono::milliseconds(delay)) next = now;
    }
  });
  if (const auto& hook = StartedHook()) hook();
  return id;
}

MMRESULT timeKillEvent(UINT id) {
  std::shared_ptr<Event> event;
  {
    std::lock_guard lock(eventsMutex);
    auto it = Events().find(id);
    if (it == Events().end()) return TIMERR_NOCANDO;
    event = it->second;
    Events().erase(it);
  }
  {
    std::lock_guard lock(event->mutex);
    event->stop = true;
  }
  event->wake.notify_all();
  if (event->thread.get_id() == std::this_thread::get_id()) event->thread.detach();
  else if (event->thread.joinable()) event->thread.join();
  return TIMERR_NOERROR;
}

namespace platform {

void SetTimerStartedHookForTests(std::function<void()> hook) { StartedHook() = std::move(hook); }

}  // namespace platform
