#pragma once
// The presentation's clock: timer messages held by TSysTimeManager and
// delivered to their receivers (TTimersFriend) when due, one pass per tick
// of the 10-ms multimedia timer TSystemTimer, whose callback posts 1025 to
// the hidden window TSystemTimerWnd.

#include <cstdint>
#include <atomic>
#include <mutex>
#include <functional>
#include <list>

#include "platform/window/window.h"

class TSysTimeManager;
class TSystemTimer;

struct TSysTimeManagerMsg {
  class TTimersFriend* Receiver = nullptr;
  std::uint8_t Reserved = 0;
  std::uint32_t StartTime = 0;
  std::int32_t Delay = 0;
  std::int32_t TimeOut = 600000;
  std::int32_t Value1 = 0;
  std::int32_t ObjectId = 0;
  std::int32_t Value3 = 0;
  std::int32_t Kind = -1;
  std::int32_t Param1 = 0;
  std::int32_t Param2 = 0;
  std::int32_t Param3 = 0;
};

class TTimersFriend {
 public:
  TTimersFriend() = default;
  // Takes every message for it out of its manager.
  virtual ~TTimersFriend();
  // Answers 0 to keep the message, -1 to end the pass and drop every
  // message, anything else to have the message deleted.
  virtual int OnTimer(TSysTimeManager* manager, TSysTimeManagerMsg* msg);

  TSysTimeManager* Manager = nullptr;
  std::uint8_t Registered = 0;
};

class TSysTimeManager {
 public:
  using Clock = std::function<std::uint32_t()>;

  TSysTimeManager();
  ~TSysTimeManager();
  TSysTimeManager(const TSysTimeManager&) = delete;
  TSysTimeManager& operator=(const TSysTimeManager&) = delete;

  // The multimedia time by default; tests give a clock of their own.
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  void PostMsg(const TSysTimeManagerMsg& msg);
  void AddMsg(const TSysTimeManagerMsg& msg);
  int RemoveMsgsOf(TTimersFriend* receiver);
  // Removes a receiver's messages from both lists (it is being destroyed).
  void ForgetReceiver(TTimersFriend* receiver);
  int RemoveMsgsById(int kind);
  int RemoveAllButId(int kind);
  int RemoveMsgsFor(int object);
  bool FindMsg(int kind, int& index, TSysTimeManagerMsg& out) const;
  void Tick();

  int ActiveCount() const;
  int PostedCount() const { return static_cast<int>(posted_.size()); }

  TSystemTimer* Timer = nullptr;
  std::uint8_t Enabled = 1;

 private:
  struct Entry {
    TSysTimeManagerMsg msg;
    bool dead = false;
    bool fresh = false;  // added during the running pass
  };
  using List = std::list<Entry>;
  static void Insert(List& list, const TSysTimeManagerMsg& msg, bool fresh);
  template <class Pred>
  int RemoveIf(Pred pred);
  void Sweep();

  Clock clock_;
  List active_;
  List posted_;
  bool inPass_ = false;
};

class TSystemTimerWnd : public TWindow {
 public:
  explicit TSystemTimerWnd(TSystemTimer* timer);
  LRESULT EvTick(WPARAM, LPARAM);

  TSystemTimer* SystemTimer;

  DECLARE_RESPONSE_TABLE(TSystemTimerWnd);
};

class TSystemTimer {
 public:
  TSystemTimer(int intervalMs, TSysTimeManager* manager, bool ownsManager);
  ~TSystemTimer();
  TSystemTimer(const TSystemTimer&) = delete;
  TSystemTimer& operator=(const TSystemTimer&) = delete;

  bool Start();
  void Stop();

  std::uint32_t Resolution = 1;
  std::uint8_t Ok = 1;
  // Read by the timer thread: stored under StartLock, which a callback that
  // does not yet see its id waits for.
  std::atomic<std::uint32_t> TimerId{0};
  std::int32_t Interval = 10;
  TSysTimeManager* Manager = nullptr;
  void (*Callback)(UINT, UINT, std::uintptr_t, std::uintptr_t, std::uintptr_t) = nullptr;
  std::atomic<std::uint8_t> Busy{0};
  TSystemTimerWnd* Window = nullptr;
  std::uint8_t OwnsManager = 0;
  std::mutex StartLock;
};

void SystemTimerCallback(UINT timerId, UINT msg, std::uintptr_t user, std::uintptr_t, std::uintptr_t);
