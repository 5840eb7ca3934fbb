// The action interpreter's kind table and its tail: every kind of the kind
// table has a handler, each runs on a built book's page without harm, the
// kinds not there yet say so once, and a finished action leaves the queue,
// a repeating one coming back under a new key.
#include <gtest/gtest.h>

#include <algorithm>

#include "actions/action_kinds.h"
#include "actions/pending_actions.h"
#include "platform/window/dialog_answers.h"
#include "tests/actions/actions_fixture.h"

namespace {

using actionstest::Action;
using actionstest::ActionsBook;
using actionstest::kClickableType;
using actionstest::Repeating;

constexpr std::int32_t kTarget = 7;
constexpr int kWalkPage = 1;

std::vector<int> KnownKinds() {
  std::vector<int> kinds;
  for (int kind = -1000; kind <= 1000; ++kind)
    if (IsKnownActionKind(kind)) kinds.push_back(kind);
  return kinds;
}

TEST(ActionKindTable, EveryKindHasItsHandlerAndNoOtherValueHasOne) {
  const std::vector<int> known = KnownKinds();
  ASSERT_EQ(known.size(), 104u);
  for (int kind = -1000; kind <= 1000; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(FindActionHandler(kind) != nullptr, IsKnownActionKind(kind));
  }
  for (int kind : {7, 19, 20}) EXPECT_EQ(FindActionHandler(kind), &RunNoAction) << kind;
}

class ActionInterpreterTest : public ActionsBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.fillPage = [](int index, TBookWriter& w) {
      if (index == kWalkPage)
        w.AddObject(testsupport::ObjectHeader(kClickableType, kTarget, TRect(0, 0, 40, 40)), nullptr);
    };
    return plan;
  }
  void SetUp() override {
    ActionsBook::SetUp();
    ASSERT_TRUE(book_->GotoPage(kWalkPage, false, -1, false, nullptr));
    ASSERT_NE(book_->ObjectManager()->FindObject(kTarget), nullptr);
  }
  // The kinds that ask are answered by no one: their dialogs close at once.
  platform::DialogAnswers answers_;
  // Queues each kind as an event of its own, repeating far in the future.
  std::vector<std::int32_t> PostEach(const std::vector<int>& kinds) {
    std::vector<std::int32_t> keys;
    for (int kind : kinds) {
      TSActionStructArrayManager list;
      TActionStruct a = Repeating(static_cast<std::int16_t>(kind), 600000);
      a.TargetId = kTarget;
      list.Add(std::make_unique<TActionStruct>(a));
      keys.push_back(PendingActionQueue->PeekKey());
      EXPECT_TRUE(PostEventActions(book_, list, kTarget, nullptr, false));
    }
    return keys;
  }
};

TEST_F(ActionInterpreterTest, EveryKindRunsOnceOnAPageAndTheKindsNotThereYetSaySoOnce) {
  std::vector<int> kinds = KnownKinds();
  // The jumps that leave the page (a relative jump by 0 shows the page
  // again, the steps back go to the first page) end the walk's queue.
  std::erase_if(kinds, [](int kind) { return kind == 10 || kind == 29 || kind == 73; });
  // Values without a case run nothing and still end in the tail.
  kinds.push_back(103);
  kinds.push_back(-1);
  const std::vector<std::int32_t> keys = PostEach(kinds);
  Run(20);

  std::vector<int> expected;
  for (int kind : kinds)
    if (FindActionHandler(kind) == &RunNotYetBuilt) expected.push_back(kind);
  std::vector<int> traced = actions_.TracedKinds();
  EXPECT_EQ(traced, expected);
  for (const std::string& line : actions_.Lines) EXPECT_NE(line.find("does nothing yet"), std::string::npos) << line;

  // Each entry has gone; each repetition waits under a key of its own.
  ASSERT_EQ(PendingActionQueue->Count(), static_cast<int>(kinds.size()));
  for (std::int32_t key : keys) EXPECT_EQ(FindPendingActionKey(book_, key), nullptr) << key;
  std::vector<int> repeated;
  for (const auto& e : PendingActionQueue->Entries()) {
    EXPECT_GT(e->Key, keys.back());
    EXPECT_EQ(e->PreviousKey, -1);
    EXPECT_EQ(e->Action->SenderId, TActionStruct::kSentByBook);
    repeated.push_back(e->Action->Kind);
  }
  EXPECT_EQ(repeated, kinds);

  // A second walk says nothing new.
  ASSERT_TRUE(book_->GotoPage(kWalkPage, false, -1, false, nullptr));
  PostEach(kinds);
  Run(20);
  EXPECT_EQ(actions_.TracedKinds(), expected);
  EXPECT_EQ(PendingActionQueue->Count(), static_cast<int>(kinds.size()));
}

TEST_F(ActionInterpreterTest, AnActionRunWithoutItsQueueIsNotRepeatedAndLeavesTheQueueAlone) {
  const std::int32_t queued = PostEach({19})[0];
  TActionStruct direct = Repeating(20, 10);
  direct.SenderId = kTarget;
  RunAction(book_, &direct, -1);
  EXPECT_EQ(Keys(), std::vector<std::int32_t>{queued});
  EXPECT_EQ(direct.SenderId, kTarget);
  EXPECT_EQ(direct.Flags & TActionStruct::kRepeat, TActionStruct::kRepeat);
  Pass();
  EXPECT_EQ(ActionMessages().size(), 1u);
}

TEST_F(ActionInterpreterTest, ARepetitionIsMadeFromTheQueuedActionAndItsEntryRemoved) {
  const std::int32_t key = PostEach({7})[0];
  TActionKeyStruct* entry = FindPendingActionKey(book_, key);
  ASSERT_NE(entry, nullptr);
  entry->Action->Text = "gespeichert";
  // The dispatcher hands the entry's own action over.
  RunAction(book_, entry->Action.get(), key);
  EXPECT_EQ(FindPendingActionKey(book_, key), nullptr);
  ASSERT_EQ(PendingActionQueue->Count(), 1);
  const TActionKeyStruct& again = *PendingActionQueue->Entries()[0];
  EXPECT_GT(again.Key, key);
  EXPECT_EQ(again.Action->Text, "gespeichert");
  EXPECT_EQ(again.Action->Book, book_);
  Pass();
  const auto messages = ActionMessages();
  ASSERT_EQ(messages.size(), 2u);  // the first one's message is dropped when it falls due
  EXPECT_EQ(messages[1].Param1, again.Key);
  EXPECT_EQ(messages[1].Delay, 600000);
  EXPECT_EQ(messages[1].TimeOut, kDefaultTimeOut);
}

}  // namespace
