// The button kinds on the standard button object: a range jump steps
// through the firing button's list, and a press by program is a click at
// the page's corner, which switches only a toggle that covers it.
#include <gtest/gtest.h>

#if __has_include("objects/button_object.h")

#include "actions/page_actions.h"
#include "objects/button_object.h"
#include "objects/register_objects.h"
#include "tests/actions/actions_fixture.h"

namespace {

using actionstest::Action;

constexpr std::int32_t kCornerToggle = 50;
constexpr std::int32_t kAwayToggle = 51;
constexpr std::int32_t kRangeButton = 52;

std::unique_ptr<TButtonData> Toggle() {
  auto data = std::make_unique<TButtonData>();
  data->Behaviour = TButtonData::kToggle;
  data->StyleFlags |= TButtonData::kBehaviourStored;
  return data;
}

class ButtonActionsTest : public actionstest::ActionsBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 4;
    plan.fillPage = [](int index, TBookWriter& w) {
      if (index != 0) return;
      w.AddObject(testsupport::ObjectHeader(TButtonData::kType, kCornerToggle, TRect(0, 0, 60, 20)), Toggle());
      w.AddObject(testsupport::ObjectHeader(TButtonData::kType, kAwayToggle, TRect(100, 100, 160, 120)), Toggle());
      w.AddObject(testsupport::ObjectHeader(TButtonData::kType, kRangeButton, TRect(200, 200, 260, 220)),
                  std::make_unique<TButtonData>());
    };
    return plan;
  }
  void SetUp() override {
    RegisterStandardObjects();
    previous_ = SetJumpPositionAccess(&ButtonJumpPosition);
    ActionsBook::SetUp();
  }
  void TearDown() override {
    ActionsBook::TearDown();
    SetJumpPositionAccess(previous_);
  }
  TButtonItem* Button(std::int32_t id) {
    return dynamic_cast<TButtonItem*>(book_->ObjectManager()->FindObject(id));
  }
  void Fire(const TActionStruct& action, std::int32_t sender) {
    TSActionStructArrayManager list;
    list.Add(std::make_unique<TActionStruct>(action));
    ASSERT_TRUE(PostEventActions(book_, list, sender, nullptr, false));
    Run(30);
  }

 private:
  TJumpPositionAccess previous_ = nullptr;
};

TEST_F(ButtonActionsTest, APressByProgramSwitchesOnlyTheToggleAtTheCorner) {
  ASSERT_NE(Button(kCornerToggle), nullptr);
  ASSERT_NE(Button(kAwayToggle), nullptr);
  TActionStruct press = Action(TActionStruct::kPressButton);
  for (bool expected : {true, false}) {
    press.TargetId = kCornerToggle;
    Fire(press, TActionStruct::kSentByBook);
    EXPECT_EQ(Button(kCornerToggle)->Selected, expected);
    press.TargetId = kAwayToggle;
    Fire(press, TActionStruct::kSentByBook);
    EXPECT_FALSE(Button(kAwayToggle)->Selected);
  }
  // Released, not left pressed.
  EXPECT_EQ(Button(kCornerToggle)->GetButtonData()->MouseState, 0);
  EXPECT_EQ(Button(kAwayToggle)->GetButtonData()->MouseState, 0);
}

TEST_F(ButtonActionsTest, ARangeJumpGoesToThePageAtTheFiringButtonsPosition) {
  ASSERT_NE(Button(kRangeButton), nullptr);
  ASSERT_EQ(Button(kRangeButton)->SequencePosition, 0);
  TActionStruct range = Action(12);
  range.Ids = {3, 4};
  struct Case {
    std::int32_t position;
    std::int32_t sender;
    int expected;
  };
  const Case cases[] = {
      {0, kRangeButton, 2},
      {1, kRangeButton, 3},
      {2, kRangeButton, 0},                // past the end of the list
      {0, TActionStruct::kSentByBook, 0},  // from a menu entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    ASSERT_TRUE(book_->GotoPage(0, false, -1, true, nullptr));
    Button(kRangeButton)->SequencePosition = c.position;
    Fire(range, c.sender);
    EXPECT_EQ(book_->CurrentPage, c.expected);
  }
}

}  // namespace

#endif
