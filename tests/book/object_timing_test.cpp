// The page's time line for its objects: what the page start posts for each
// object from its timing record and its transitions.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "book/transition_manager.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;
using presenttest::TBookPlan;

// Kind and Delay are what the tests compare; the object id is the key of the map that Posted()
// returns.
struct TPosted {
  std::int32_t Kind;
  std::int32_t Delay;
  friend bool operator==(const TPosted&, const TPosted&) = default;
};

class ObjectTimingTest : public PresentedBook {
 protected:
  // The effects must be in place before the base opens the book, because showing the first page
  // already chooses between plain messages and those with a transition.
  void SetUp() override {
    TransitionManager = &transitions_;
    PresentedBook::SetUp();
  }
  // The base goes first, so that the manager is still set while the book is taken down.
  void TearDown() override {
    PresentedBook::TearDown();
    TransitionManager = nullptr;
  }
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 1;
    plan.fillPage = [](int, TBookWriter& w) {
      w.Objects().PageInfo.Timing.Set(0, 0, 1000, 0, 0);
      auto add = [&w](std::int32_t id, std::uint32_t flags, std::int32_t factor, std::int32_t delay,
                      std::int32_t in, std::int32_t show, std::int32_t out, const char* effect) {
        TObjectInfo info = testsupport::ObjectHeader(24, id, TRect(0, 10 * id, 50, 10 * id + 3));
        // Set takes the times first and the flags last, in another order than add.
        info.Timing.Set(delay, in, show, out, flags);
        info.Timing.Factor = factor;
        info.Property.InTransition = info.Property.OutTransition = effect;
        w.AddObject(info, nullptr);
      };
      const std::int32_t untilEnd = TObjectTiming::kUntilPageEnd;
      add(1, TObjectTiming::kShownAtStart, 1, 0, 0, untilEnd, 0, "");
      // Factor 2 stretches the times: the object appears at 2 * 100 = 200 and goes at 2 * (100 + 0
      // + 300 + 50) = 900.
      add(2, 0, 2, 100, 0, 300, 50, "");
      add(3, TObjectTiming::kStaysToPageEnd, 1, 50, 0, untilEnd, 0, "");
      // Its out effect takes 200 ms and has to end with the page, so it starts at 1000 - 200 = 800
      // and not after its own 100 + 500.
      add(4, TObjectTiming::kShownAtStart, 1, 0, 100, 500, 200, "Fade");
      add(5, 0, 1, 0, 0, untilEnd, 0, "");
      // Without kShownAtStart the object's own times count: the out effect starts at 30 + 100 +
      // 500 = 630.
      add(6, 0, 1, 30, 100, 500, 200, "Fade");
      add(7, TObjectTiming::kShownAtStart, 0, 0, 100, 500, 200, "Fade");  // factor 0: no effect
    };
    return plan;
  }
  // The messages the page start posted, by object.
  std::map<std::int32_t, std::vector<TPosted>> Posted() {
    Pass();  // posted messages become active at the end of a pass
    std::map<std::int32_t, std::vector<TPosted>> out;
    for (std::int32_t kind : {kTimerAppeared, kTimerDisappeared, kTimerAppearWithTransition,
                              kTimerDisappearWithTransition}) {
      // The index carries on from one find to the next, so it starts again for each kind.
      // Appearances are collected before disappearances, whatever order they were posted in.
      int index = 0;
      TSysTimeManagerMsg m;
      while (book_->TimeManager->FindMsg(kind, index, m)) out[m.ObjectId].push_back({m.Kind, m.Delay});
    }
    return out;
  }

  TTransitionManager transitions_;
};

}  // namespace

TEST_F(ObjectTimingTest, EachObjectGetsItsAppearanceAndDisappearance) {
  // If Fade were not found, the transition kinds expected below would fail for another reason than
  // the timing.
  ASSERT_FALSE(transitions_.FindEffect("Fade", "").empty());
  auto posted = Posted();
  const std::int32_t untilEnd = TObjectTiming::kUntilPageEnd;
  EXPECT_EQ(posted[1], (std::vector<TPosted>{{kTimerAppeared, 0}}));
  EXPECT_EQ(posted[2], (std::vector<TPosted>{{kTimerAppeared, 200}, {kTimerDisappeared, 900}}));
  EXPECT_EQ(posted[3], (std::vector<TPosted>{{kTimerAppeared, 50}}));
  // The effect ends with the page (1000 ms).
  EXPECT_EQ(posted[4], (std::vector<TPosted>{{kTimerAppearWithTransition, 0}, {kTimerDisappearWithTransition, 800}}));
  // A disappearance is posted here with the constant itself as its delay, while objects 1 and 3,
  // whose flags differ, get none.
  EXPECT_EQ(posted[5], (std::vector<TPosted>{{kTimerAppeared, 0}, {kTimerDisappeared, untilEnd}}));
  EXPECT_EQ(posted[6], (std::vector<TPosted>{{kTimerAppearWithTransition, 30}, {kTimerDisappearWithTransition, 630}}));
  EXPECT_EQ(posted[7], (std::vector<TPosted>{{kTimerAppeared, 0}}));

  // Shown at the start, they are visible after the next pass.
  Pass();
  EXPECT_TRUE(book_->ObjectManager()->FindObject(1)->IsVisible());
  EXPECT_FALSE(book_->ObjectManager()->FindObject(2)->IsVisible());
}

class ObjectTimingWithoutTransitionsTest : public ObjectTimingTest {
 protected:
  TBookPlan Plan() const override {
    TBookPlan plan = ObjectTimingTest::Plan();
    // The flag is added to the base's plan, so the same seven objects are posted and the results
    // can be compared one by one.
    plan.flags1 |= kOptNoTransitions;
    return plan;
  }
};

TEST_F(ObjectTimingWithoutTransitionsTest, ObjectsAppearAndGoPlainly) {
  auto posted = Posted();
  // Without the effect object 4 also loses its disappearance, as object 7 does with factor 0.
  EXPECT_EQ(posted[4], (std::vector<TPosted>{{kTimerAppeared, 0}}));
  // The 200 ms of the out effect now count as time on the page: 30 + 100 + 500 + 200 = 830 instead
  // of 630.
  EXPECT_EQ(posted[6], (std::vector<TPosted>{{kTimerAppeared, 30}, {kTimerDisappeared, 830}}));
}
