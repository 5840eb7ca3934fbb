#include "platform/sync_event.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr unsigned kMagic = 0x45564E54;  // "EVNT"

struct Event {
  unsigned magic = kMagic;
  std::mutex lock;
  std::condition_variable changed;
  bool manualReset = false;
  bool set = false;
  std::atomic<int> users{1};
};

Event* Of(HANDLE h) {
  auto* e = static_cast<Event*>(h);
  return e && e->magic == kMagic ? e : nullptr;
}

}  // namespace

HANDLE CreateEvent(const SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, const char* name) {
  if (name && *name) return nullptr;
  auto* e = new Event;
  e->manualReset = manualReset != FALSE;
  e->set = initialState != FALSE;
  return e;
}

BOOL SetEvent(HANDLE h) {
  Event* e = Of(h);
  if (!e) return FALSE;
  {
    std::lock_guard g(e->lock);
    e->set = true;
  }
  e->changed.notify_all();
  return TRUE;
}

BOOL ResetEvent(HANDLE h) {
  Event* e = Of(h);
  if (!e) return FALSE;
  std::lock_guard g(e->lock);
  e->set = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
  Event* e = Of(h);
  if (!e) return WAIT_FAILED;
  std::unique_lock g(e->lock);
  auto isSet = [e] { return e->set; };
  if (ms == INFINITE)
    e->changed.wait(g, isSet);
  else if (!e->changed.wait_for(g, std::chrono::milliseconds(ms), isSet))
    return WAIT_TIMEOUT;
  if (!e->manualReset) e->set = false;
  return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE h) {
  if (!Of(h)) return FALSE;
  platform::ReleaseEvent(h);
  return TRUE;
}

namespace platform {

HANDLE RetainEvent(HANDLE h) {
  Event* e = Of(h);
  if (e) ++e->users;
  return e;
}

void ReleaseEvent(HANDLE h) {
  Event* e = Of(h);
  if (e && --e->users == 0) {
    e->magic = 0;
    delete e;
  }
}

}  // namespace platform
