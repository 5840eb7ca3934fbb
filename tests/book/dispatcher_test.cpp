// The presentation's timer dispatcher on a clock of the test's own: action
// chains that wait for their predecessor, the page guards of the page
// changes, the page change that clears every pending message but the tick.
#include <gtest/gtest.h>

#include <QWidget>

#include "book/object_element.h"
#include "tests/book/book_fixture.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;
using presenttest::TRecordingInterpreter;

// Counts its animation steps.
class TAnimatedObject : public TObjectElement {
 public:
  TAnimatedObject(TWindow* parent, std::int32_t id)
      : TObjectElement(parent, testsupport::ObjectHeader(10, id, TRect(0, 0, 10, 10)), nullptr) {}
  // Keeps the kind instead of a bare count, so a test can tell which animation message reached the
  // object.
  void AnimationTick(const TSysTimeManagerMsg& m) override { Steps.push_back(m.Kind); }
  std::vector<std::int32_t> Steps;
};

// Counts the questions for the current entry.
class TAskedDatabase : public booktest::TTestDatabase {
 public:
  bool CurrentRecord(std::int32_t& entry, std::int32_t& key) override {
    ++Asked;
    return TTestDatabase::CurrentRecord(entry, key);
  }
  int Asked = 0;
};

// The helpers build queue entries and post messages that refer to them by key. Nothing is
// dispatched until Pass moves the test's clock, so a test decides what is waiting when a pass
// begins.
class DispatcherTest : public PresentedBook {
 protected:
  // A queued action; `waits`: later actions of its chain wait for it.
  std::int32_t Queue(std::int32_t previousKey, bool waits) {
    // Links the chain in both directions: the new entry names its predecessor, and the
    // predecessor, if still queued, gets the new key as NextKey. With -1 the entry starts a chain.
    auto entry = std::make_unique<TActionKeyStruct>();
    entry->Action = std::make_unique<TActionStruct>();
    entry->Action->Wait = waits ? 1 : 0;
    entry->Key = PendingActionQueue->NewKey();
    entry->PreviousKey = previousKey;
    // Copied out before the entry is moved into the queue, after which the local pointer is null.
    const std::int32_t key = entry->Key;
    if (TActionKeyStruct* before = PendingActionQueue->Find(previousKey)) before->NextKey = key;
    PendingActionQueue->Add(std::move(entry));
    return key;
  }
  // Unlike the other posting helpers this one makes no pass, so several actions can be posted
  // before the dispatcher sees the first.
  void PostAction(std::int32_t key, std::int32_t delay = 0) {
    TSysTimeManagerMsg m = Message(kTimerAction);
    m.Param1 = key;
    m.Delay = delay;
    Post(m);
  }
  void PostPageMessage(std::int32_t kind, std::int32_t p1, std::int32_t p2 = 0, std::int32_t p3 = -1) {
    TSysTimeManagerMsg m = Message(kind);
    m.Param1 = p1;
    m.Param2 = p2;
    m.Param3 = p3;
    Post(m);
    Pass();
  }
  // For kinds that carry their object id in Value1. The page kinds use Param1 to Param3 instead.
  void PostKind(std::int32_t kind, std::int32_t value1 = 0) {
    TSysTimeManagerMsg m = Message(kind);
    m.Value1 = value1;
    Post(m);
    Pass();
  }
  // A queued action of a kind for an object.
  std::int32_t QueueFor(std::int16_t kind, std::int32_t target) {
    auto entry = std::make_unique<TActionKeyStruct>();
    entry->Action = std::make_unique<TActionStruct>();
    entry->Action->Kind = kind;
    entry->Action->TargetId = target;
    entry->Key = PendingActionQueue->NewKey();
    const std::int32_t key = entry->Key;
    PendingActionQueue->Add(std::move(entry));
    return key;
  }
  std::vector<std::int32_t> QueuedKeys() {
    std::vector<std::int32_t> keys;
    // The keys come in queue order, so a comparison notices a wrong order as well as a wrong
    // removal.
    for (const auto& e : PendingActionQueue->Entries()) keys.push_back(e->Key);
    return keys;
  }
  int Pending(std::int32_t kind) {
    int n = 0;
    for (std::int32_t k : ActiveKinds()) n += k == kind ? 1 : 0;
    return n;
  }

  TRecordingInterpreter interpreter_;
};

TEST_F(DispatcherTest, AWaitingChainIsOfferedAgainUntilItsPredecessorHasRun) {
  const std::int32_t first = Queue(-1, true);
  const std::int32_t second = Queue(first, false);
  // The second action is posted while the first merely sits in the queue. Five passes must neither
  // run it nor lose its message.
  PostAction(second);
  for (int i = 0; i < 5; ++i) Pass(10);
  EXPECT_TRUE(interpreter_.Ran.empty());
  EXPECT_EQ(Pending(kTimerAction), 1);

  PostAction(first, 50);
  // The first action is due after 50 ms: 49 are too few, and one more makes it run. The further
  // pass gives the second action its turn if it was offered before its predecessor in the same
  // pass.
  Pass(49);
  EXPECT_TRUE(interpreter_.Ran.empty());
  Pass(1);
  Pass(10);
  EXPECT_EQ(interpreter_.Ran, (std::vector<std::int32_t>{first, second}));
  EXPECT_EQ(Pending(kTimerAction), 0);
}

TEST_F(DispatcherTest, APredecessorWithoutWaitOrOutOfTheQueueHoldsNothingUp) {
  const std::int32_t first = Queue(-1, false);
  const std::int32_t second = Queue(first, false);
  const std::int32_t third = Queue(-1, true);
  const std::int32_t fourth = Queue(third, false);
  // Removed after the fourth action was linked to it, so that action names a predecessor which the
  // queue no longer has. The first action is still queued but has no Wait, so it holds nothing up
  // either.
  PendingActionQueue->Remove(third);
  PostAction(second);
  PostAction(fourth);
  Pass();
  EXPECT_EQ(interpreter_.Ran, (std::vector<std::int32_t>{second, fourth}));
}

TEST_F(DispatcherTest, AWaitingActionIsDroppedAfterAnHourWithoutRunning) {
  const std::int32_t first = Queue(-1, true);
  const std::int32_t second = Queue(first, false);
  PostAction(second);
  // The boundary is exact: one millisecond before the limit the message is still pending, at the
  // limit it goes. The clock is the test's own, so no real time passes.
  Pass(kActionTimeOut - 1);
  EXPECT_EQ(Pending(kTimerAction), 1);
  Pass(1);
  EXPECT_EQ(Pending(kTimerAction), 0);
  EXPECT_TRUE(interpreter_.Ran.empty());
}

TEST_F(DispatcherTest, AnActionNoLongerQueuedRunsNothing) {
  const std::int32_t key = Queue(-1, false);
  PendingActionQueue->Remove(key);
  PostAction(key);
  Pass();
  EXPECT_TRUE(interpreter_.Ran.empty());
  EXPECT_EQ(Pending(kTimerAction), 0);
}

TEST_F(DispatcherTest, PageChangesHappenOnlyWhileThePageTheyWerePostedForIsShown) {
  ASSERT_TRUE(book_->GotoPage(4, false, -1, false, nullptr));
  struct Case {
    const char* name;
    std::int32_t kind, p1, p2;
    std::int32_t page;  // the page afterwards
    bool changes;       // a page change with its history step
  };
  // The rows build on each other, starting from page 4, so their order matters. The first auto
  // advance names page 3 as its origin and is ignored; the second names 4 and leads to page 1,
  // where the next row begins.
  const Case cases[] = {
      {"auto advance posted on another page", kTimerAutoAdvance, 1, 3, 4, false},
      {"auto advance posted on this page", kTimerAutoAdvance, 1, 4, 1, true},
      {"a jump to the page on show", kTimerGotoPage, 1, 0, 1, false},
      {"a jump to another page", kTimerGotoPage, 2, 0, 2, true},
      {"a jump past the last page", kTimerGotoPage, 5, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read afresh for each row, because a row that changes the page moves the cursor on for the
    // rows after it.
    const std::int32_t back = book_->BackCursor;
    PostPageMessage(c.kind, c.p1, c.p2);
    EXPECT_EQ(book_->CurrentPage, c.page);
    EXPECT_EQ(book_->BackCursor, back + (c.changes ? 1 : 0));
    if (c.changes) {
      ASSERT_EQ(book_->GetHistoryStep().size(), 1u);
      EXPECT_EQ(book_->GetHistoryStep()[0]->Kind, TUndoActionInfo::kPage);
    }
  }
  // Page 0 comes from opening the book and 4 from the jump at the start. The three refused changes
  // leave no trace in the list.
  EXPECT_EQ(book_->VisitedPages, (std::vector<std::int32_t>{0, 4, 1, 2}));
}

TEST_F(DispatcherTest, TheQuitMessageEndsOnlyThePageItWasPostedFor) {
  ASSERT_TRUE(book_->GotoPage(4, false, -1, false, nullptr));
  // Param1 names the page the message was meant for. With page 4 on show, 3 has no effect and 4
  // ends the presentation.
  PostPageMessage(kTimerQuit, 3);
  EXPECT_FALSE(DropQuit());
  PostPageMessage(kTimerQuit, 4);
  EXPECT_TRUE(DropQuit());
}

TEST_F(DispatcherTest, APageChangeWithEntryRemovesEveryMessageButTheTick) {
  ASSERT_TRUE(book_->GotoPage(2, false, -1, false, nullptr));
  Pass();
  // Both messages are due only after 60 seconds, so they are certain to be pending when the page
  // change arrives.
  PostAction(Queue(-1, false), 60000);
  TSysTimeManagerMsg later = Message(kTimerAutoAdvance);
  later.Delay = 60000;
  Post(later);
  ASSERT_EQ(Pending(kTimerTick), 1);
  ASSERT_EQ(Pending(kTimerAction), 1);
  ASSERT_EQ(Pending(kTimerAutoAdvance), 1);

  // Even a change that does not happen (no such page) clears them.
  const std::int32_t back = book_->BackCursor;
  PostPageMessage(kTimerGotoPageWithEntry, 99, 0);
  EXPECT_EQ(ActiveKinds(), std::vector<std::int32_t>{kTimerTick});
  EXPECT_EQ(book_->CurrentPage, 2);
  EXPECT_EQ(book_->BackCursor, back);

  // With Param2 1 the change is a history step of page and entry.
  PostPageMessage(kTimerGotoPageWithEntry, 2, 1, 77);
  EXPECT_EQ(ActiveKinds(), std::vector<std::int32_t>{kTimerTick});
  ASSERT_EQ(book_->BackCursor, back + 1);
  const THistoryStep& step = book_->GetHistoryStep();
  ASSERT_EQ(step.size(), 1u);
  EXPECT_EQ(step[0]->Kind, TUndoActionInfo::kPageAndRecord);
  // The target is the page already on show, which kTimerGotoPage would have ignored; here it still
  // makes a history step. The step holds the entry -1, not the 77 from the message.
  EXPECT_EQ(step[0]->Page, 2);
  EXPECT_EQ(step[0]->Entry, -1);
}

TEST_F(DispatcherTest, TheTickPostsItsSuccessorAndRunsTheSchedulerCheck) {
  // Opening the book may already have run checks, so the test counts from here. Each pass of 125
  // ms, the tick interval, must add exactly one.
  const int checks = interpreter_.SchedulerChecks;
  Pass(125);
  Pass(125);
  Pass(125);
  EXPECT_EQ(interpreter_.SchedulerChecks, checks + 3);
  // One chain of ticks only, whatever the opening posted.
  EXPECT_EQ(Pending(kTimerTick), 1);
}

TEST_F(DispatcherTest, DesignModeLeavesEveryKindButShowObjectAlone) {
  DesignMode = 1;
  PostPageMessage(kTimerGotoPage, 3);
  // The message was posted and dispatched inside the helper while design mode was on. It is
  // dropped rather than kept, so switching the mode off does not bring the page change back.
  DesignMode = 0;
  EXPECT_EQ(book_->CurrentPage, 0);
  EXPECT_EQ(Pending(kTimerGotoPage), 0);
}

TEST_F(DispatcherTest, AnimationKindsStepTheObjectInTheirOwnList) {
  TAnimatedObject flc(page_, 31), bitmap(page_, 32);
  FlcAnimations->push_back(std::make_unique<TAnimationEntry>(TAnimationEntry{&flc}));
  BitmapAnimations->push_back(std::make_unique<TAnimationEntry>(TAnimationEntry{&bitmap}));
  struct Case {
    std::int32_t kind, object;
    std::vector<std::int32_t> flcSteps, bitmapSteps;
  };
  // The expected steps are running totals over the rows. Object 32 is missing from the FLC list,
  // so the second row adds nothing, and 99 is in neither list.
  const std::vector<Case> cases = {
      {kTimerFlcAnimation, 31, {kTimerFlcAnimation}, {}},
      {kTimerFlcAnimation, 32, {kTimerFlcAnimation}, {}},  // not in the FLC list
      {kTimerBitmapAnimation, 32, {kTimerFlcAnimation}, {kTimerBitmapAnimation}},
      {kTimerBitmapAnimation, 31, {kTimerFlcAnimation}, {kTimerBitmapAnimation}},
      {kTimerBitmapAnimation, 99, {kTimerFlcAnimation}, {kTimerBitmapAnimation}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " for " + std::to_string(c.object));
    PostKind(c.kind, c.object);
    EXPECT_EQ(flc.Steps, c.flcSteps);
    EXPECT_EQ(bitmap.Steps, c.bitmapSteps);
    EXPECT_EQ(ActiveKinds(), std::vector<std::int32_t>{kTimerTick});  // each message goes
  }
  // The lists are global and hold plain pointers to the two local objects, so they must be emptied
  // before those objects go out of scope.
  FlcAnimations->clear();
  BitmapAnimations->clear();
}

TEST_F(DispatcherTest, AMediaEndTakesTheWaitingStartOfItsObjectOutOfTheQueue) {
  QueueFor(0, 40);  // the first start of object 40
  const std::int32_t stop = QueueFor(1, 40);
  const std::int32_t otherStart = QueueFor(0, 41);
  const std::int32_t secondStart = QueueFor(0, 40);
  // One message takes out one start, the earliest for its object. The first removes the oldest
  // start of 40, the second the later one; the stop of 40 and the start of 41 stay, and 42 matches
  // nothing.
  PostKind(kTimerMediaEnded, 40);
  EXPECT_EQ(QueuedKeys(), (std::vector<std::int32_t>{stop, otherStart, secondStart}));
  PostKind(kTimerMediaEnded, 40);
  EXPECT_EQ(QueuedKeys(), (std::vector<std::int32_t>{stop, otherStart}));
  PostKind(kTimerMediaEnded, 42);
  EXPECT_EQ(QueuedKeys(), (std::vector<std::int32_t>{stop, otherStart}));
}

TEST_F(DispatcherTest, ARedrawTakesTheFrameOutOfTheTopUnlessTheOptionsWantItThere) {
  // Reads the flag from the Qt widget itself, so the test sees the real window state and not a
  // value remembered by the frame.
  auto onTop = [&] { return frame_->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
  frame_->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_TRUE(onTop());
  // The same redraw is sent twice with the window on top. With the option set it leaves the window
  // there, and with the option cleared it takes it down.
  book_->Options.Flags1 |= kOptTopMost;
  PostKind(kTimerRedraw);
  EXPECT_TRUE(onTop());
  book_->Options.Flags1 &= ~kOptTopMost;
  PostKind(kTimerRedraw);
  EXPECT_FALSE(onTop());
  EXPECT_EQ(ActiveKinds(), std::vector<std::int32_t>{kTimerTick});
}

TEST_F(DispatcherTest, TheCurrentEntryIsSelectedAgainOnlyByItsKind) {
  TAskedDatabase database;
  database.CurrentEntry = 12;
  book_->DatabaseAccess = &database;
  // A redraw must not ask the database for its entry; the reselect message asks exactly once.
  PostKind(kTimerRedraw);
  EXPECT_EQ(database.Asked, 0);
  PostKind(kTimerReselectRecord);
  EXPECT_EQ(database.Asked, 1);
  EXPECT_EQ(ActiveKinds(), std::vector<std::int32_t>{kTimerTick});
  // The database is a local object, so the book has to let go of it before the test ends and the
  // fixture's TearDown runs.
  book_->DatabaseAccess = nullptr;
}

}  // namespace
