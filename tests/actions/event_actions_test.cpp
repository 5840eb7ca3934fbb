// Event actions of page objects on a presented book: the book's object
// services hand them to the actions subsystem, which posts them as queued
// copies with timer messages, chained in list order, and the dispatcher
// hands them to the interpreter.
#include <gtest/gtest.h>

#include "actions/action_services.h"
#include "book/object_element.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;
using presenttest::TBookPlan;

// The real posting, with the runs recorded instead of interpreted.
class TRecordingActions : public TBookActionServices {
 public:
  TRecordingActions() : previous_(SetActionServices(this)) {}
  ~TRecordingActions() override { SetActionServices(previous_); }
  void RunAction(TBookStruct&, TActionStruct&, std::int32_t key) override {
    Ran.push_back(key);
    if (PendingActionQueue) PendingActionQueue->Remove(key);
  }

  std::vector<std::int32_t> Ran;

 private:
  TActionServices* previous_;
};

constexpr std::int32_t kObject = 21;

std::unique_ptr<TActionStruct> Action(std::int16_t kind, std::uint16_t trigger, bool enabled = true) {
  auto a = std::make_unique<TActionStruct>();
  a->Kind = kind;
  a->TriggerMessage = trigger;
  if (enabled)
    a->Flags |= TActionStruct::kEnabled;
  else
    a->Flags &= ~TActionStruct::kEnabled;
  return a;
}

class EventActionsTest : public PresentedBook {
 protected:
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 2;
    plan.fillPage = [](int index, TBookWriter& w) {
      if (index != 0) return;
      TObjectInfo info = testsupport::ObjectHeader(24, kObject, TRect(10, 10, 110, 40));
      // Two actions on the button's release (the second waits 250 ms), one
      // on the press, and one on the release that is switched off.
      info.Property.Actions.Add(Action(17, 514));
      auto delayed = Action(18, 514);
      delayed->StartDelay = 250;
      info.Property.Actions.Add(std::move(delayed));
      info.Property.Actions.Add(Action(19, 513));
      info.Property.Actions.Add(Action(20, 514, false));
      w.AddObject(info, nullptr);
    };
    return plan;
  }
  const std::vector<std::unique_ptr<TActionKeyStruct>>& Queue() { return PendingActionQueue->Entries(); }

  TRecordingActions interpreter_;
};

TEST_F(EventActionsTest, AnObjectsEventPostsItsMatchingActionsThroughTheBook) {
  TObjectElement* object = book_->ObjectManager()->FindObject(kObject);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(book_->PageObjects(), nullptr);

  const TActionEvent release{514, 0, 0};
  // Only asked: a match, nothing posted.
  EXPECT_TRUE(object->FireEvent(&release, true));
  EXPECT_TRUE(Queue().empty());

  EXPECT_TRUE(object->FireEvent(&release, false));
  ASSERT_EQ(Queue().size(), 2u);
  const TActionKeyStruct& first = *Queue()[0];
  const TActionKeyStruct& second = *Queue()[1];
  EXPECT_EQ(first.Action->Kind, 17);
  EXPECT_EQ(second.Action->Kind, 18);
  for (const auto* e : {&first, &second}) {
    EXPECT_EQ(e->Action->SenderId, kObject);
    EXPECT_EQ(e->Action->Book, book_);
  }
  // The chain: the switched-off action after the second is not counted.
  EXPECT_EQ(first.PreviousKey, -1);
  EXPECT_EQ(first.NextKey, second.Key);
  EXPECT_EQ(second.PreviousKey, first.Key);
  EXPECT_EQ(second.NextKey, -1);
  const std::int32_t firstKey = first.Key, secondKey = second.Key;

  // Each waits for its start delay in a kind-7 message.
  Pass();
  Pass();
  EXPECT_EQ(interpreter_.Ran, std::vector<std::int32_t>{firstKey});
  Pass(200);
  EXPECT_EQ(interpreter_.Ran, std::vector<std::int32_t>{firstKey});
  Pass(60);
  EXPECT_EQ(interpreter_.Ran, (std::vector<std::int32_t>{firstKey, secondKey}));

  // Without an event every enabled action goes.
  EXPECT_TRUE(object->FireEvent(nullptr, false));
  EXPECT_EQ(Queue().size(), 3u);
  // An event no action reacts to posts nothing.
  PendingActionQueue->Flush();
  const TActionEvent doubleClick{515, 0, 0};
  EXPECT_FALSE(object->FireEvent(&doubleClick, false));
  EXPECT_TRUE(Queue().empty());
}

TEST_F(EventActionsTest, TheBookSendsTheActionsOfAMenuEntry) {
  auto entry = std::make_unique<TZAVMenuData>();
  entry->CommandId = 150;
  entry->Flags &= ~TZAVMenuData::kFiresObjectEvent;
  entry->Actions.Add(Action(30, 514));
  entry->Actions.Add(Action(31, 514, false));
  book_->ObjectManager()->PageMenu.Entries.push_back(std::move(entry));
  book_->ObjectManager()->NextCommandId = 300;
  page_->SendMessage(WM_COMMAND, 150, 0);
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue()[0]->Action->Kind, 30);
  EXPECT_EQ(Queue()[0]->Action->SenderId, TActionStruct::kSentByBook);

  TSActionStructArrayManager none;
  EXPECT_FALSE(::PostEventActions(book_, none, kObject, nullptr, false));
}

}  // namespace
