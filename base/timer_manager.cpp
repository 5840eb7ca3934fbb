#include "base/timer_manager.h"

#include <unordered_set>

#include "platform/window/mm_timer.h"

namespace {

// The managers alive now (GUI thread only), so that a receiver outliving its
// manager never reaches into a destroyed one.
std::unordered_set<const TSysTimeManager*>& LiveManagers() {
  static std::unordered_set<const TSysTimeManager*> live;
  return live;
}

}  // namespace

// A receiver that goes away takes all its messages with it, posted ones too,
// registered or not: a message left behind would call a destroyed object.
TTimersFriend::~TTimersFriend() {
  if (Manager && LiveManagers().count(Manager)) Manager->ForgetReceiver(this);
}

int TTimersFriend::OnTimer(TSysTimeManager* manager, TSysTimeManagerMsg*) {
  Manager = manager;
  return 1;
}

TSysTimeManager::TSysTimeManager() : clock_([] { return static_cast<std::uint32_t>(timeGetTime()); }) {
  LiveManagers().insert(this);
}

TSysTimeManager::~TSysTimeManager() {
  LiveManagers().erase(this);
  Enabled = 0;
  active_.clear();
  posted_.clear();
}

// After every entry with an equal key, walking back from the end: the
// usual newest posting costs one comparison.
void TSysTimeManager::Insert(List& list, const TSysTimeManagerMsg& msg, bool fresh) {
  auto it = list.end();
  while (it != list.begin()) {
    auto prev = std::prev(it);
    const auto& m = prev->msg;
    if (m.Reserved < msg.Reserved || (m.Reserved == msg.Reserved && m.StartTime <= msg.StartTime)) break;
    it = prev;
  }
  list.insert(it, Entry{msg, false, fresh});
}

void TSysTimeManager::PostMsg(const TSysTimeManagerMsg& msg) {
  TSysTimeManagerMsg copy = msg;
  if (copy.Receiver) copy.Receiver->Manager = this;
  copy.StartTime = clock_();
  Insert(posted_, copy, false);
}

void TSysTimeManager::AddMsg(const TSysTimeManagerMsg& msg) {
  TSysTimeManagerMsg copy = msg;
  if (copy.Receiver) copy.Receiver->Manager = this;
  copy.StartTime = clock_();
  Insert(active_, copy, inPass_);
}

template <class Pred>
int TSysTimeManager::RemoveIf(Pred pred) {
  const std::uint8_t saved = Enabled;
  Enabled = 0;
  int left = 0;
  for (auto it = active_.begin(); it != active_.end();) {
    if (!it->dead && pred(it->msg)) {
      // During a pass the entry only dies; the pass sweeps it away.
      if (inPass_) {
        it->dead = true;
        ++it;
      } else {
        it = active_.erase(it);
      }
      continue;
    }
    if (!it->dead) ++left;
    ++it;
  }
  Enabled = saved;
  return left;
}

int TSysTimeManager::RemoveMsgsOf(TTimersFriend* r) {
  return RemoveIf([r](const TSysTimeManagerMsg& m) { return m.Receiver == r; });
}
void TSysTimeManager::ForgetReceiver(TTimersFriend* r) {
  RemoveMsgsOf(r);
  posted_.remove_if([r](const Entry& e) { return e.msg.Receiver == r; });
}

int TSysTimeManager::RemoveMsgsById(int kind) {
  return RemoveIf([kind](const TSysTimeManagerMsg& m) { return m.Kind == kind; });
}
int TSysTimeManager::RemoveAllButId(int kind) {
  return RemoveIf([kind](const TSysTimeManagerMsg& m) { return m.Kind != kind; });
}
int TSysTimeManager::RemoveMsgsFor(int object) {
  return RemoveIf([object](const TSysTimeManagerMsg& m) { return m.Param1 == object; });
}

bool TSysTimeManager::FindMsg(int kind, int& index, TSysTimeManagerMsg& out) const {
  int pos = 0;
  const int from = index > 0 ? index : 0;
  for (const auto& e : active_) {
    if (e.dead) continue;
    if (pos >= from && e.msg.Kind == kind) {
      out = e.msg;
      index = pos + 1;
      return true;
    }
    ++pos;
  }
  return false;
}

int TSysTimeManager::ActiveCount() const {
  int n = 0;
  for (const auto& e : active_) n += e.dead ? 0 : 1;
  return n;
}

void TSysTimeManager::Sweep() {
  active_.remove_if([](const Entry& e) { return e.dead; });
  for (auto& e : active_) e.fresh = false;
}

void TSysTimeManager::Tick() {
  const std::uint32_t now = clock_();
  if (Enabled == 0) return;
  Enabled = 0;
  inPass_ = true;
  for (auto it = active_.begin(); it != active_.end(); ++it) {
    Entry& e = *it;
    if (e.dead || e.fresh) continue;
    const std::uint32_t elapsed = now - e.msg.StartTime;
    if (elapsed < static_cast<std::uint32_t>(e.msg.Delay) && e.msg.Delay > 0) continue;
    if (e.msg.TimeOut >= 0 && elapsed >= static_cast<std::uint32_t>(e.msg.TimeOut)) {
      e.dead = true;
      continue;
    }
    if (!e.msg.Receiver) continue;
    TSysTimeManagerMsg msg = e.msg;
    const int result = e.msg.Receiver->OnTimer(this, &msg);
    if (result == 0) continue;
    if (result == -1) {
      active_.clear();
      posted_.clear();
      inPass_ = false;
      Enabled = 1;
      return;
    }
    e.dead = true;
  }
  inPass_ = false;
  Sweep();
  for (auto& e : posted_) Insert(active_, e.msg, false);
  posted_.clear();
  Enabled = 1;
}

// ---- the hidden window and the multimedia timer ----
TSystemTimerWnd::TSystemTimerWnd(TSystemTimer* timer) : TWindow(nullptr, "TSystemTimerWindow"), SystemTimer(timer) {
  Attr.Style = WS_POPUP;
  Attr.X = Attr.Y = Attr.W = Attr.H = 0;
}

DEFINE_RESPONSE_TABLE(TSystemTimerWnd, TWindow,
  EV_MESSAGE(WM_SYSTEMTIMER_TICK, EvTick))

LRESULT TSystemTimerWnd::EvTick(WPARAM, LPARAM) {
  if (!SystemTimer || !SystemTimer->Manager) return 0;
  SystemTimer->Busy = 1;
  SystemTimer->Manager->Tick();
  SystemTimer->Busy = 0;
  return 0;
}

void SystemTimerCallback(UINT timerId, UINT, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
  auto* timer = reinterpret_cast<TSystemTimer*>(user);
  if (!timer) return;
  if (timer->TimerId.load() != timerId) {
    // The first periods can end before Start has stored the id.
    std::lock_guard started(timer->StartLock);
    if (timer->TimerId.load() != timerId) return;
  }
  if (timer->Busy) return;
  ::PostMessage(timer->Window ? timer->Window->GetHandle() : nullptr, WM_SYSTEMTIMER_TICK, 0, 0);
}

TSystemTimer::TSystemTimer(int intervalMs, TSysTimeManager* manager, bool ownsManager)
    : Interval(intervalMs), Manager(manager), Callback(&SystemTimerCallback), OwnsManager(ownsManager) {
  Window = new TSystemTimerWnd(this);
  Window->Create();
  if (Manager) Manager->Timer = this;
  TIMECAPS caps;
  if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) {
    Ok = 0;
  } else {
    Resolution = std::min(std::max<std::uint32_t>(Resolution, caps.wPeriodMin), caps.wPeriodMax);
  }
  if (Ok) timeBeginPeriod(Resolution);
}

TSystemTimer::~TSystemTimer() {
  if (OwnsManager) {
    delete Manager;
    Manager = nullptr;
  }
  Stop();
  delete Window;
  Window = nullptr;
}

bool TSystemTimer::Start() {
  if (Ok) {
    std::lock_guard starting(StartLock);
    TimerId = timeSetEvent(static_cast<UINT>(Interval), Resolution, Callback, reinterpret_cast<std::uintptr_t>(this),
                           TIME_PERIODIC);
    if (TimerId == 0) Ok = 0;
  }
  return Ok;
}

void TSystemTimer::Stop() {
  if (TimerId && Ok) {
    timeKillEvent(TimerId);
    TimerId = 0;
    timeEndPeriod(Resolution);
  }
}
