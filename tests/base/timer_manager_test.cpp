// The timer manager's passes on a clock the test turns.
#include "base/timer_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/window/mm_timer.h"

namespace {

struct Receiver : TTimersFriend {
  std::function<int(TSysTimeManagerMsg&)> answer = [](TSysTimeManagerMsg&) { return 1; };
  std::vector<int> kinds;
  int OnTimer(TSysTimeManager* m, TSysTimeManagerMsg* msg) override {
    TTimersFriend::OnTimer(m, msg);
    kinds.push_back(msg->Kind);
    return answer(*msg);
  }
};

struct Fixture : ::testing::Test {
  std::uint32_t now = 1000;
  TSysTimeManager manager;
  Receiver r;
  void SetUp() override { manager.SetClock([this] { return now; }); }
  TSysTimeManagerMsg Msg(int kind, int delay = 0, int timeout = 600000, int param1 = 0) {
    TSysTimeManagerMsg m;
    m.Receiver = &r;
    m.Kind = kind;
    m.Delay = delay;
    m.TimeOut = timeout;
    m.Param1 = param1;
    return m;
  }
};

using TimerManager = Fixture;

TEST_F(TimerManager, PostedMessagesJoinAfterThePassAndKeepTheirOrder) {
  manager.PostMsg(Msg(3));
  manager.PostMsg(Msg(7));  // same millisecond
  EXPECT_EQ(r.Manager, &manager);
  manager.Tick();  // moves them in
  EXPECT_TRUE(r.kinds.empty());
  manager.Tick();
  EXPECT_EQ(r.kinds, (std::vector<int>{3, 7}));
  EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(TimerManager, MessagePostedDuringAPassIsDeliveredInTheNextOne) {
  manager.AddMsg(Msg(1));
  r.answer = [&](TSysTimeManagerMsg& m) {
    if (m.Kind == 1) manager.PostMsg(Msg(2));
    return 1;
  };
  manager.Tick();
  EXPECT_EQ(r.kinds, (std::vector<int>{1}));
  manager.Tick();
  EXPECT_EQ(r.kinds, (std::vector<int>{1, 2}));
}

TEST_F(TimerManager, DelayTimeOutAndKeepingAnswers) {
  manager.AddMsg(Msg(5, 100));          // due after 100 ms
  manager.AddMsg(Msg(6, 100, 50));      // time-out before its delay: never delivered
  auto keep = Msg(8, 0, 300);
  manager.AddMsg(keep);
  r.answer = [](TSysTimeManagerMsg& m) { return m.Kind == 8 ? 0 : 1; };
  manager.Tick();
  EXPECT_EQ(r.kinds, (std::vector<int>{8}));
  now += 99;
  manager.Tick();
  EXPECT_EQ(r.kinds, (std::vector<int>{8, 8}));
  now += 1;
  manager.Tick();
  EXPECT_EQ(r.kinds, (std::vector<int>{8, 8, 5, 8}));
  EXPECT_EQ(manager.ActiveCount(), 1);  // kind 6 dropped unseen, kind 8 kept
  now += 200;                           // kind 8 reaches its time-out
  manager.Tick();
  EXPECT_EQ(r.kinds.size(), 4u);
  EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(TimerManager, ClockWrapsAround) {
  now = 0xFFFFFFF0u;
  manager.AddMsg(Msg(4, 0x20));
  now = 0x10;  // 0x20 ms later
  manager.Tick();
  EXPECT_EQ(r.kinds, (std::vector<int>{4}));
}

TEST_F(TimerManager, MinusOneEndsThePassAndDropsEverything) {
  manager.AddMsg(Msg(1));
  manager.AddMsg(Msg(2));
  manager.AddMsg(Msg(3));
  r.answer = [&](TSysTimeManagerMsg& m) {
    manager.PostMsg(Msg(9));
    return m.Kind == 2 ? -1 : 1;
  };
  manager.Tick();
  EXPECT_EQ(r.kinds, (std::vector<int>{1, 2}));
  EXPECT_EQ(manager.ActiveCount(), 0);
  EXPECT_EQ(manager.PostedCount(), 0);
  EXPECT_EQ(manager.Enabled, 1);
  manager.Tick();
  EXPECT_EQ(r.kinds.size(), 2u);
}

TEST_F(TimerManager, RemovalDuringAPassSkipsTheRemovedMessages) {
  manager.AddMsg(Msg(0));
  manager.AddMsg(Msg(3));
  manager.AddMsg(Msg(7));
  r.answer = [&](TSysTimeManagerMsg& m) {
    if (m.Kind == 0) {
      EXPECT_EQ(manager.RemoveAllButId(0), 1);  // a page change keeps the ticks
      return 0;
    }
    return 1;
  };
  manager.Tick();
  EXPECT_EQ(r.kinds, (std::vector<int>{0}));
  EXPECT_EQ(manager.ActiveCount(), 1);
  // A receiver may remove the message it is handling: it is not deleted twice.
  r.answer = [&](TSysTimeManagerMsg&) { return manager.RemoveMsgsById(0) == 0 ? 1 : 1; };
  manager.Tick();
  EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(TimerManager, RemoveOperationsAndFind) {
  Receiver other;
  for (int kind : {3, 7, 3}) manager.AddMsg(Msg(kind, 0, 600000, kind * 10));
  manager.AddMsg(Msg(0));
  auto foreign = Msg(7);
  foreign.Receiver = &other;
  manager.AddMsg(foreign);
  int index = 0;
  TSysTimeManagerMsg found;
  ASSERT_TRUE(manager.FindMsg(3, index, found));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(manager.FindMsg(3, index, found));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(manager.FindMsg(3, index, found));
  EXPECT_EQ(manager.RemoveMsgsOf(&other), 4);
  EXPECT_EQ(manager.RemoveMsgsFor(70), 3);
  EXPECT_EQ(manager.RemoveAllButId(0), 1);
  EXPECT_EQ(manager.RemoveMsgsById(0), 0);
}

TEST_F(TimerManager, AReceiverTakesItsMessagesWithIt) {
  // Registered or not, and posted or active: nothing may call it once it is gone.
  for (std::uint8_t registered : {0, 1}) {
    {
      Receiver gone;
      gone.Registered = registered;
      auto m = Msg(1);
      m.Receiver = &gone;
      manager.AddMsg(m);
      manager.PostMsg(m);
      manager.AddMsg(Msg(2));
    }
    EXPECT_EQ(manager.ActiveCount(), 1);
    EXPECT_EQ(manager.PostedCount(), 0);
    manager.Tick();
    manager.Tick();
    EXPECT_EQ(r.kinds, (std::vector<int>{2}));
    r.kinds.clear();
  }
}

TEST(TimerManagerLifetime, AReceiverMayOutliveItsManager) {
  struct Lasting : TTimersFriend {} receiver;
  {
    TSysTimeManager manager;
    TSysTimeManagerMsg m;
    m.Receiver = &receiver;
    manager.AddMsg(m);
  }
  EXPECT_NE(receiver.Manager, nullptr);  // stale, and must not be touched when it goes
}

TEST_F(TimerManager, APassDoesNotNest) {
  manager.AddMsg(Msg(1));
  int depth = 0;
  r.answer = [&](TSysTimeManagerMsg&) {
    ++depth;
    manager.Tick();  // a modal loop inside a receiver
    return 1;
  };
  manager.Tick();
  EXPECT_EQ(depth, 1);
}

TEST(SystemTimer, TicksReachTheManagerThroughTheHiddenWindow) {
  auto* manager = new TSysTimeManager;
  Receiver r;
  TSystemTimer timer(10, manager, true);
  ASSERT_NE(timer.Window, nullptr);
  EXPECT_TRUE(IsWindow(timer.Window->GetHandle()));
  EXPECT_EQ(timer.Window->GetCaption(), "TSystemTimerWindow");
  EXPECT_FALSE(timer.Window->IsWindowVisible());
  TSysTimeManagerMsg m;
  m.Receiver = &r;
  m.Kind = 0;
  manager->PostMsg(m);
  ASSERT_TRUE(timer.Start());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (r.kinds.empty() && std::chrono::steady_clock::now() < end) platform::ProcessPendingMessages(5);
  EXPECT_EQ(r.kinds, (std::vector<int>{0}));
  timer.Stop();
  EXPECT_EQ(timer.TimerId, 0u);
}

// The periods that end while Start is still storing the timer's id are not
// lost: their callback waits for the id instead of taking the timer for
// another one.
TEST(SystemTimer, APeriodEndingBeforeTheIdIsStoredStillTicks) {
  auto* manager = new TSysTimeManager;
  Receiver r;
  TSystemTimer timer(10, manager, true);
  TSysTimeManagerMsg m;
  m.Receiver = &r;
  m.Kind = 0;
  manager->AddMsg(m);
  platform::SetTimerStartedHookForTests([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
  const bool started = timer.Start();
  platform::SetTimerStartedHookForTests(nullptr);
  ASSERT_TRUE(started);
  timer.Stop();  // only the periods that ended inside Start can have posted
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (r.kinds.empty() && std::chrono::steady_clock::now() < end) platform::ProcessPendingMessages(5);
  EXPECT_EQ(r.kinds, (std::vector<int>{0}));
}

}  // namespace
