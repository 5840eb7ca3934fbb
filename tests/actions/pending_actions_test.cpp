// The road of an event's actions through the pending-action queue of a
// presented book, on the real timer manager and the test's clock: the
// keys and chains a click and a page start give their actions, the wait
// rule, repetitions, the page change that drops what is pending and the
// chain rest that a page jump carries over.
#include <gtest/gtest.h>

#include "actions/pending_actions.h"
#include "tests/actions/actions_fixture.h"

namespace {

using actionstest::Action;
using actionstest::ActionsBook;
using actionstest::kClickableType;
using actionstest::Repeating;

constexpr std::int32_t kButton = 5;
// Lies within the button's rectangle, which runs from (10, 10) to (110, 60), so a press and a
// release here both hit it.
const TPoint kInside(20, 20);

// The book built here gives each test its own starting page: index 0 has the button and a leave
// action, index 1 a start chain with a waiting action, index 2 a repetition. Index 3 gets no
// actions, so going there shows what a page change alone leaves in the queue.
class PendingActionsTest : public ActionsBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.fillPage = [](int index, TBookWriter& w) {
      // List 0 holds what the page posts when it starts, list 1 what it posts when it is left.
      auto& start = w.Objects().PageActions[0];
      if (index == 0) {
        TObjectInfo button = testsupport::ObjectHeader(kClickableType, kButton, TRect(10, 10, 110, 60));
        TSActionStructArrayManager& list = button.Property.Actions;
        list.Add(std::make_unique<TActionStruct>(Action(42)));
        // The other actions keep the trigger that Action gives them and fire on the release; this
        // one alone moves to the press.
        TActionStruct down = Action(43);
        down.TriggerMessage = WM_LBUTTONDOWN;
        list.Add(std::make_unique<TActionStruct>(down));
        list.Add(std::make_unique<TActionStruct>(Action(44, 100)));
        TActionStruct off = Action(45, 150);
        // The delay of 150 falls between its neighbours' 100 and 200, so if the disabled action
        // were queued after all, it would show up in the middle of the traced order.
        off.Flags &= ~TActionStruct::kEnabled;
        list.Add(std::make_unique<TActionStruct>(off));
        list.Add(std::make_unique<TActionStruct>(Action(41, 200)));
        w.AddObject(button, nullptr);
        w.Objects().PageActions[1][0] = Action(50);
      } else if (index == 1) {
        // Page actions keep their slots: a waiting action may come first
        // with the longest delay.
        start[0] = Action(95, 300, 1);
        // Slot 1 stays empty on purpose, to show that a gap neither takes a key nor breaks the
        // chain.
        start[2] = Action(96);
        start[3] = Action(97);
      } else if (index == 2) {
        start[0] = Repeating(70, 500);
      }
    };
    return plan;
  }

  // Shows the button as its appearance timer does, then clicks it.
  void Click() {
    TSysTimeManagerMsg appear = Message(kTimerAppeared);
    appear.ObjectId = kButton;
    Post(appear);
    // The appearance message has to be handled before the mouse calls, as the button must be
    // visible for the click. The two calls then go straight to the manager, so their actions are
    // already queued when Click returns, while their timer messages follow on the next pass.
    Pass();
    ASSERT_TRUE(ButtonObject()->IsVisible());
    TObjectManager* manager = book_->ObjectManager();
    manager->LButtonDown(0, kInside, nullptr);
    manager->LButtonUp(0, kInside, nullptr);
  }
  TObjectElement* ButtonObject() { return book_->ObjectManager()->FindObject(kButton); }
  std::vector<int> QueuedKinds() {
    std::vector<int> kinds;
    for (const Entry& e : Queue()) kinds.push_back(e.Kind);
    return kinds;
  }
  // Queues the actions as the events of one object do.
  std::vector<std::int32_t> PostList(std::vector<TActionStruct> actions) {
    TSActionStructArrayManager list;
    for (TActionStruct& a : actions) list.Add(std::make_unique<TActionStruct>(a));
    // Read before posting, because the posting itself uses up the keys. The keys returned are
    // counted from here, which holds only if each action of the list is really queued; a disabled
    // one would shift those after it.
    const std::int32_t first = PendingActionQueue->PeekKey();
    EXPECT_TRUE(PostEventActions(book_, list, kButton, nullptr, false));
    std::vector<std::int32_t> keys;
    for (int i = 0; i < list.Count(); ++i) keys.push_back(first + i);
    return keys;
  }
};

TEST_F(PendingActionsTest, AClickQueuesEachEventsMatchingActionsUnderConsecutiveKeysInOneChain) {
  ASSERT_NE(ButtonObject(), nullptr);
  ASSERT_TRUE(Queue().empty());
  const std::int32_t k = PendingActionQueue->PeekKey();
  // An entry reads key, previous key, next key, kind, with -1 for no neighbour. Press and release
  // are separate events, so 43 is not linked to 42, though their keys are consecutive. The
  // disabled 45 takes no key, and 44 links directly to 41.
  Click();
  // The press fires its one action; the release its three enabled ones,
  // each linked to the one posted before and after it.
  EXPECT_EQ(Queue(), (std::vector<Entry>{{k, -1, -1, 43},
                                         {k + 1, -1, k + 2, 42},
                                         {k + 2, k + 1, k + 3, 44},
                                         {k + 3, k + 2, -1, 41}}));
  for (const auto& e : PendingActionQueue->Entries()) {
    EXPECT_EQ(e->Action->SenderId, kButton);
    EXPECT_EQ(e->Action->Book, book_);
  }
  // The object's own actions stay as they were.
  for (const auto& a : ButtonObject()->Property().Actions) {
    EXPECT_EQ(a->Book, nullptr);
    EXPECT_EQ(a->SenderId, TActionStruct::kSentByBook);
  }

  Pass();
  std::vector<std::array<std::int32_t, 3>> messages;  // key, delay, lifetime
  for (const TSysTimeManagerMsg& m : ActionMessages()) {
    EXPECT_EQ(m.Receiver, book_);
    messages.push_back({m.Param1, m.Delay, m.TimeOut});
  }
  // Each delay is the action's own, counted from the event and not added up along the chain: 41 is
  // due at 200, not at 100 + 200.
  EXPECT_EQ(messages, (std::vector<std::array<std::int32_t, 3>>{
                          {k, 0, kActionTimeOut}, {k + 1, 0, kActionTimeOut}, {k + 2, 100, kActionTimeOut},
                          {k + 3, 200, kActionTimeOut}}));

  Run(250);
  EXPECT_EQ(actions_.TracedKinds(), (std::vector<int>{43, 42, 44, 41}));
  EXPECT_TRUE(Queue().empty());
  EXPECT_TRUE(ActionMessages().empty());
}

TEST_F(PendingActionsTest, AnEventOnlyAskedAboutOrMatchingNothingQueuesNothing) {
  const TActionEvent up{WM_LBUTTONUP, 0, 0};
  const TActionEvent dblclk{WM_LBUTTONDBLCLK, 0, 0};
  // With the second argument true the call only answers whether something would fire; the queue
  // must still be empty further down.
  EXPECT_TRUE(ButtonObject()->FireEvent(&up, true));
  EXPECT_FALSE(ButtonObject()->FireEvent(&dblclk, false));
  TSActionStructArrayManager empty;
  EXPECT_FALSE(PostEventActions(book_, empty, kButton, nullptr, false));
  EXPECT_TRUE(Queue().empty());
  Pass();
  EXPECT_TRUE(ActionMessages().empty());
}

TEST_F(PendingActionsTest, AWaitingActionHoldsOnlyItsImmediateSuccessorUntilItHasRun) {
  const std::int32_t k = PendingActionQueue->PeekKey();
  ASSERT_TRUE(book_->GotoPage(1, false, -1, false, nullptr));
  // The empty slot takes no key.
  ASSERT_EQ(Queue(), (std::vector<Entry>{{k, -1, k + 1, 95}, {k + 1, k, k + 2, 96}, {k + 2, k + 1, -1, 97}}));
  // Stops just short of the 300 that 95 waits for. 96 has no delay of its own, so only the wait of
  // 95 can be holding it.
  Run(290);
  // 96 waits for 95; 97 follows 96, whose wait byte is clear.
  EXPECT_EQ(actions_.TracedKinds(), std::vector<int>{97});
  EXPECT_EQ(Keys(), (std::vector<std::int32_t>{k, k + 1}));
  // Passes 300: 95 runs and leaves the queue, which releases 96 in the same stretch.
  Run(20);
  EXPECT_EQ(actions_.TracedKinds(), (std::vector<int>{97, 95, 96}));
  EXPECT_TRUE(Queue().empty());
}

TEST_F(PendingActionsTest, ARepetitionRunsAtItsIntervalUnderNewKeysUntilThePageChanges) {
  ASSERT_TRUE(book_->GotoPage(2, false, -1, false, nullptr));
  ASSERT_EQ(Keys().size(), 1u);
  std::vector<std::uint32_t> runs;  // when the pending key changed
  std::int32_t key = Keys()[0];
  const std::uint32_t start = now_;
  // 170 steps of 10 ms make 1700 ms. Four runs 500 apart span 1500, so the first must come within
  // the first 200 ms and does not wait out an interval.
  for (int step = 0; step < 170; ++step) {
    Pass(10);
    ASSERT_EQ(Queue().size(), 1u);
    const auto& entry = *PendingActionQueue->Entries()[0];
    // An unchanged key means the action has not run since the last step, as each run queues the
    // repetition again under a higher key.
    if (entry.Key == key) continue;
    EXPECT_GT(entry.Key, key);
    key = entry.Key;
    runs.push_back(now_ - start);
    // A repetition belongs to no chain and is sent by the book.
    EXPECT_EQ(entry.PreviousKey, -1);
    EXPECT_EQ(entry.NextKey, -1);
    EXPECT_EQ(entry.Action->SenderId, TActionStruct::kSentByBook);
  }
  ASSERT_EQ(runs.size(), 4u);
  for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i] - runs[i - 1], 500u);
  Pass();
  const auto messages = ActionMessages();
  ASSERT_EQ(messages.size(), 1u);
  // A repetition's message has the default lifetime, unlike the first posting of an action, which
  // has kActionTimeOut.
  EXPECT_EQ(messages[0].TimeOut, kDefaultTimeOut);

  ASSERT_TRUE(book_->GotoPage(3, false, -1, false, nullptr));
  EXPECT_TRUE(Queue().empty());
  EXPECT_TRUE(ActionMessages().empty());
  // Long enough for four more intervals, so a repetition that survived the page change would show.
  Run(2000);
  EXPECT_TRUE(Queue().empty());
}

TEST_F(PendingActionsTest, AnIntervalBeyondTheMessagesRangeIsNoRepetitionAtOnce) {
  ASSERT_TRUE(book_->GotoPage(2, false, -1, false, nullptr));
  // Set on the queued entry before its first run, so the repetition queued by that run is the
  // first to use it.
  PendingActionQueue->Entries()[0]->Action->RepeatInterval = 0xFFFFFFFFu;
  Run(30);
  ASSERT_EQ(Queue().size(), 1u);
  const std::int32_t key = Keys()[0];
  Pass();
  ASSERT_EQ(ActionMessages().size(), 1u);
  // The message's delay is signed. The interval is capped at the largest value it can hold; taken
  // over bit for bit it would become -1 and be due at once.
  EXPECT_EQ(ActionMessages()[0].Delay, 0x7FFFFFFF);
  Run(1000);
  EXPECT_EQ(Keys(), std::vector<std::int32_t>{key});
}

TEST_F(PendingActionsTest, APageChangeDropsThePendingActionsAndQueuesTheOldPagesLeaveActions) {
  Click();
  ASSERT_EQ(Queue().size(), 4u);
  // Read after the click, whose four actions have used their keys. The page change empties the
  // queue but does not set the counter back.
  const std::int32_t k = PendingActionQueue->PeekKey();
  ASSERT_TRUE(book_->GotoPage(1, true, -1, true, nullptr));
  // The leave action is posted before the new page's start actions and forms a chain of its own,
  // so the wait of 95 does not touch it.
  EXPECT_EQ(Queue(), (std::vector<Entry>{{k, -1, -1, 50},
                                         {k + 1, -1, k + 2, 95},
                                         {k + 2, k + 1, k + 3, 96},
                                         {k + 3, k + 2, -1, 97}}));
  Run(400);
  // Nothing of the click runs on the new page.
  EXPECT_EQ(actions_.TracedKinds(), (std::vector<int>{50, 97, 95, 96}));

  // A change that is no normal one plays no leave actions.
  ASSERT_TRUE(book_->GotoPage(0, false, -1, true, nullptr));
  // Page 0 has the leave action 50 and page 3 has no actions, so an empty queue shows that 50 was
  // not posted.
  ASSERT_TRUE(book_->GotoPage(3, false, -1, true, nullptr));
  EXPECT_TRUE(Queue().empty());
}

TEST_F(PendingActionsTest, APageJumpCarriesTheRestOfItsChainToTheNewPageUnderTheOldKeys) {
  const auto keys = PostList({Action(11), Action(42, 100), Action(43, 100)});
  // Collecting copies the successors and leaves the queue as it is: the originals are still found
  // below, with action objects of their own. The copies are needed because the page change drops
  // the queued entries.
  auto rest = CollectChainRest(book_, keys[0]);
  ASSERT_NE(rest, nullptr);
  ASSERT_EQ(rest->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const TActionKeyStruct& carried = *(*rest)[i];
    const TActionKeyStruct* queued = FindPendingActionKey(book_, keys[i + 1]);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(carried.Key, queued->Key);
    EXPECT_EQ(carried.PreviousKey, queued->PreviousKey);
    EXPECT_EQ(carried.NextKey, queued->NextKey);
    ASSERT_NE(carried.Action, nullptr);
    EXPECT_NE(carried.Action.get(), queued->Action.get());
    EXPECT_EQ(carried.Action->Kind, queued->Action->Kind);
  }

  const std::int32_t k = PendingActionQueue->PeekKey();
  ASSERT_TRUE(book_->GotoPage(1, true, -1, true, std::move(rest)));
  // The carried entries come first and use no new keys, so the new page's actions start at k. 42
  // still names the jump as its predecessor although that entry is gone, and this does not hold it
  // back.
  EXPECT_EQ(Queue(), (std::vector<Entry>{{keys[1], keys[0], keys[2], 42},
                                         {keys[2], keys[1], -1, 43},
                                         {k, -1, -1, 50},
                                         {k + 1, -1, k + 2, 95},
                                         {k + 2, k + 1, k + 3, 96},
                                         {k + 3, k + 2, -1, 97}}));
  // Their delays count from the new page on.
  Run(90);
  // 95 is still waiting for its 300 and holds 96, so neither shows up here or after the next 20
  // ms.
  EXPECT_EQ(actions_.TracedKinds(), (std::vector<int>{50, 97}));
  Run(20);
  EXPECT_EQ(actions_.TracedKinds(), (std::vector<int>{50, 97, 42, 43}));
}

TEST_F(PendingActionsTest, OnlyAPageJumpWithASuccessorHasAChainRest) {
  struct Case {
    const char* name;
    std::int16_t kind;
    bool last;  // the jump ends its chain
    bool carries;
  };
  const Case cases[] = {
      {"relative jump", 10, false, true},  {"absolute jump", 11, false, true}, {"range jump", 12, false, true},
      {"history back", 29, false, true},   {"history forward", 102, false, true},
      {"jump at the chain's end", 11, true, false}, {"a file action", 13, false, false},
      {"media start", 0, false, false},    {"button press", -333, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PendingActionQueue->Flush();
    // The jump goes second when it is to end its chain, and first otherwise, so that 42 is its
    // successor.
    const auto keys = c.last ? PostList({Action(42), Action(c.kind)}) : PostList({Action(c.kind), Action(42)});
    const std::int32_t jump = c.last ? keys[1] : keys[0];
    auto rest = CollectChainRest(book_, jump);
    ASSERT_EQ(rest != nullptr, c.carries);
    if (rest) {
      ASSERT_EQ(rest->size(), 1u);
      EXPECT_EQ((*rest)[0]->Key, keys[1]);
    }
  }
  // A key that is not in the queue gives no rest either.
  EXPECT_EQ(CollectChainRest(book_, 0x7FFFFFF0), nullptr);
}

TEST_F(PendingActionsTest, TheStepIntervalGoesToTheFirstRepeatingDatabaseControlAction) {
  TActionStruct step = Action(24);
  TActionStruct repeatingStep = Repeating(24, 1000);
  const std::int32_t plain = PostList({step})[0];
  const std::int32_t other = PostList({Repeating(40, 1000)})[0];
  const std::int32_t first = PostList({repeatingStep})[0];
  const std::int32_t second = PostList({repeatingStep})[0];
  SetStepInterval(book_, 250);
  // The plain step has an interval of 1000 as well, yet it is passed over: having an interval does
  // not make an action a repeating one.
  EXPECT_EQ(FindPendingAction(book_, plain)->RepeatInterval, 1000u);
  EXPECT_EQ(FindPendingAction(book_, other)->RepeatInterval, 1000u);
  EXPECT_EQ(FindPendingAction(book_, first)->RepeatInterval, 250u);
  EXPECT_EQ(FindPendingAction(book_, second)->RepeatInterval, 1000u);

  RemovePendingAction(book_, first);
  RemovePendingAction(book_, second);
  // Removing a key that is already gone does nothing.
  RemovePendingAction(book_, second);
  // With both repeating steps removed there is no entry to take the interval, and the two left
  // keep theirs.
  SetStepInterval(book_, 75);
  EXPECT_EQ(Keys(), (std::vector<std::int32_t>{plain, other}));
  EXPECT_EQ(FindPendingAction(book_, plain)->RepeatInterval, 1000u);
}

}  // namespace
