// The kinds that drive the presentation, run through the real queue and
// interpreter on a built book: the page jumps with their wrap and limits,
// the range jump of a button, going back and forward through the visited
// pages, the media commands and the button press on their objects, the
// end, and opening documents and help files.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actions/page_actions.h"
#include "actions/pending_actions.h"
#include "tests/actions/actions_fixture.h"

namespace {

using actionstest::Action;
using actionstest::ActionsBook;

constexpr int kPages = 6;  // page ids 1 to 6
constexpr std::int16_t kMediaType = 2;
constexpr std::int32_t kMedia = 30;
constexpr std::int32_t kButton = 50;
constexpr std::int32_t kPlain = 60;  // a clickable object, not a button

// What the page objects were asked, over every page's objects.
struct TCall {
  std::int32_t Object;
  std::string What;
  int Value;
  bool operator==(const TCall&) const = default;
};
std::vector<TCall> Calls;
// The position every button of the test shares.
std::int32_t JumpPosition = 0;

class TRecordingObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  void MediaCommand(int command, int argument) override {
    Calls.push_back({Info.Id, "media", command});
    EXPECT_EQ(argument, 0);
  }
  void LButtonDown(UINT, const TPoint& p) override { Calls.push_back({Info.Id, "down", p.x * 1000 + p.y}); }
  void LButtonUp(UINT, const TPoint& p) override { Calls.push_back({Info.Id, "up", p.x * 1000 + p.y}); }
};

// A kind of page object made by the test, for the length of the test.
class TRecordedKind {
 public:
  explicit TRecordedKind(std::int16_t type)
      : type_(type),
        element_(ObjectElementFactory[type]),
        data_(ObjectDataFactory[type]),
        hook_(ObjectPageLoadedHooks[type]) {
    RegisterObjectKind(
        type, [](TWindow* parent, const TObjectInfo& info, TData* data) -> TObjectElement* {
          return new TRecordingObject(parent, info, data);
        },
        nullptr);
  }
  ~TRecordedKind() {
    ObjectElementFactory[type_] = element_;
    ObjectDataFactory[type_] = data_;
    ObjectPageLoadedHooks[type_] = hook_;
  }

 private:
  std::int16_t type_;
  TObjectElementCreator element_;
  TObjectDataCreator data_;
  TObjectPageLoadedHook hook_;
};

std::int32_t* TestJumpPosition(TObjectElement&) { return &JumpPosition; }

class PageActionsTest : public ActionsBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = kPages;
    // Every page has a media object, a button at the page's corner (with
    // an action of its own on the release) and a plain object.
    plan.fillPage = [](int, TBookWriter& w) {
      w.AddObject(testsupport::ObjectHeader(kMediaType, kMedia, TRect(100, 10, 140, 40)), nullptr);
      TObjectInfo button = testsupport::ObjectHeader(TObjectElement::kButtonType, kButton, TRect(0, 0, 60, 20));
      button.Property.Actions.Add(std::make_unique<TActionStruct>(Action(11)));
      w.AddObject(button, nullptr);
      w.AddObject(testsupport::ObjectHeader(actionstest::kClickableType, kPlain, TRect(10, 100, 50, 140)), nullptr);
    };
    return plan;
  }
  void SetUp() override {
    Calls.clear();
    JumpPosition = 0;
    previousAccess_ = SetJumpPositionAccess(&TestJumpPosition);
    ActionsBook::SetUp();
    ASSERT_EQ(book_->CurrentPage, 0);
    ASSERT_NE(book_->ObjectManager()->FindObject(kButton), nullptr);
  }
  void TearDown() override {
    ActionsBook::TearDown();
    SetJumpPositionAccess(previousAccess_);
  }

  // Fires the actions as one event of the sender and lets them run.
  void Fire(std::vector<TActionStruct> actions, std::int32_t sender = TActionStruct::kSentByBook,
            std::uint32_t ms = 30) {
    TSActionStructArrayManager list;
    for (auto& a : actions) list.Add(std::make_unique<TActionStruct>(std::move(a)));
    ASSERT_TRUE(PostEventActions(book_, list, sender, nullptr, false));
    Run(ms);
  }
  void Fire(TActionStruct action, std::int32_t sender = TActionStruct::kSentByBook) {
    Fire(std::vector<TActionStruct>{std::move(action)}, sender);
  }
  void GoTo(int index) { ASSERT_TRUE(book_->GotoPage(index, false, -1, true, nullptr)); }
  void SetWrap(bool on) {
    if (on)
      book_->Options.Flags1 |= kOptWrapAround;
    else
      book_->Options.Flags1 &= ~kOptWrapAround;
  }

  TRecordedKind media_{kMediaType};
  TRecordedKind button_{TObjectElement::kButtonType};

 private:
  TJumpPositionAccess previousAccess_ = nullptr;
};

TActionStruct Jump(std::int16_t kind, std::int32_t param, std::int32_t high = -1, std::int32_t low = -1) {
  TActionStruct a = Action(kind);
  a.Param = param;
  a.RangeHigh = high;
  a.RangeLow = low;
  return a;
}

TEST_F(PageActionsTest, RelativeAndAbsoluteJumpsLandWhereTheWrapAndTheLimitsSay) {
  struct Case {
    const char* name;
    bool wrap;
    int from;
    TActionStruct action;
    int expected;
  };
  const Case cases[] = {
      {"+1 on the last page wraps to the first", true, 5, Jump(10, 1), 0},
      {"+1 on the last page without the wrap", false, 5, Jump(10, 1), 5},
      {"-3 on index 1 wraps to the last page", true, 1, Jump(10, -3), 5},
      {"-3 on index 1 without the wrap", false, 1, Jump(10, -3), 1},
      {"+2 past the end wraps to the first, not beyond", true, 4, Jump(10, 2), 0},
      {"+2 inside the book", false, 1, Jump(10, 2), 3},
      {"-1 to the first page", false, 1, Jump(10, -1), 0},
      {"target 5 is above the highest page 5", false, 4, Jump(10, 1, 5), 4},
      {"target 5 is the highest page 6", false, 4, Jump(10, 1, 6), 5},
      {"target 1 is below the lowest page 3", false, 3, Jump(10, -2, -1, 3), 3},
      {"target 1 is the lowest page 2", false, 3, Jump(10, -2, -1, 2), 1},
      {"the wrap lands on 0, below the lowest page 2", true, 5, Jump(10, 1, -1, 2), 5},
      {"the wrap lands on the last page, above the highest page 5", true, 0, Jump(10, -1, 5), 0},
      {"a distance beyond any page is refused", false, 1, Jump(10, INT_MAX), 1},
      {"a distance beyond any page wraps", true, 1, Jump(10, INT_MAX), 0},
      {"a distance before any page wraps", true, 1, Jump(10, INT_MIN), 5},
      {"absolute jump to page id 4", false, 0, Jump(11, 4), 3},
      {"absolute jump to a page id the book lacks", false, 2, Jump(11, 99), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWrap(false);
    GoTo(c.from);
    SetWrap(c.wrap);
    Fire(c.action);
    EXPECT_EQ(book_->CurrentPage, c.expected);
    // The jump's entry has gone with the old page's queue, or at its end.
    EXPECT_EQ(PendingActionQueue->Count(), 0);
  }
}

TEST_F(PageActionsTest, TheActionsAfterAJumpRunOnTheNewPage) {
  TActionStruct stop = Action(1);
  stop.TargetId = kMedia;
  TActionStruct pause = Action(2, 40);
  pause.TargetId = kMedia;
  Fire({Jump(11, 3), stop, pause});
  EXPECT_EQ(book_->CurrentPage, 2);
  // The old page's objects were paused by the change itself.
  const std::vector<TCall> change{{kMedia, "media", 2}, {kButton, "media", 2}};
  std::vector<TCall> expected = change;
  expected.push_back({kMedia, "media", 1});
  EXPECT_EQ(Calls, expected);
  // The start delay counts from the new page.
  Run(40);
  expected.push_back({kMedia, "media", 2});
  EXPECT_EQ(Calls, expected);
  EXPECT_EQ(PendingActionQueue->Count(), 0);
}

TEST_F(PageActionsTest, AWaitingMediaStartHoldsTheJumpUntilTheMediaEnds) {
  TActionStruct start = Action(0, 0, 1);
  start.TargetId = kMedia;
  Fire({start, Jump(11, 5)}, TActionStruct::kSentByBook, 100);
  EXPECT_EQ(Calls, (std::vector<TCall>{{kMedia, "media", 0}}));
  EXPECT_EQ(book_->CurrentPage, 0);
  ASSERT_EQ(PendingActionQueue->Count(), 2);  // the start stays queued

  TSysTimeManagerMsg ended = Message(kTimerMediaEnded);
  ended.Value1 = kMedia;
  Post(ended);
  Run(20);
  EXPECT_EQ(book_->CurrentPage, 4);
  EXPECT_EQ(PendingActionQueue->Count(), 0);

  // Without the wait byte the jump goes at once.
  start.Wait = 0;
  Fire({start, Jump(11, 2)});
  EXPECT_EQ(book_->CurrentPage, 1);
}

TEST_F(PageActionsTest, MediaKindsSendTheirCommandsToTheirTarget) {
  const int commands[] = {0, 1, 2, 6, 4, 3, 5};
  for (std::int16_t kind = 0; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    Calls.clear();
    TActionStruct a = Action(kind);
    a.TargetId = kMedia;
    Fire(a);
    EXPECT_EQ(Calls, (std::vector<TCall>{{kMedia, "media", commands[kind]}}));
    // Another object or none: nothing.
    Calls.clear();
    a.TargetId = 999;
    Fire(a);
    EXPECT_TRUE(Calls.empty());
  }
  // Only a start waits; the wait byte keeps its entry even without its
  // object, and the tail neither repeats nor removes it.
  for (std::int32_t target : {kMedia, 999}) {
    TActionStruct start = actionstest::Repeating(0, 10);
    start.Wait = 1;
    start.TargetId = target;
    Fire(start);
    EXPECT_EQ(PendingActionQueue->Count(), 1) << target;
    GoTo(book_->CurrentPage);
  }
  TActionStruct stop = Action(1, 0, 1);
  stop.TargetId = kMedia;
  Fire(stop);
  EXPECT_EQ(PendingActionQueue->Count(), 0);
}

TEST_F(PageActionsTest, ARangeJumpGoesThroughTheFiringButtonsList) {
  TActionStruct range = Action(12);
  range.Ids = {3, 5};
  Fire(range, kButton);
  EXPECT_EQ(book_->CurrentPage, 2);
  EXPECT_EQ(JumpPosition, 1);
  Fire(range, kButton);
  EXPECT_EQ(book_->CurrentPage, 4);
  EXPECT_EQ(JumpPosition, 2);
  // At the end of the list the press does nothing.
  Fire(range, kButton);
  EXPECT_EQ(book_->CurrentPage, 4);
  EXPECT_EQ(JumpPosition, 2);

  // A single page: every press goes there.
  JumpPosition = 0;
  range.Ids = {2};
  Fire(range, kButton);
  EXPECT_EQ(book_->CurrentPage, 1);
  EXPECT_EQ(JumpPosition, 0);

  struct Case {
    const char* name;
    std::vector<std::int32_t> ids;
    std::int32_t sender;
    std::int32_t position;
  };
  const Case nothing[] = {
      {"fired by the book (a menu entry)", {3, 5}, TActionStruct::kSentByBook, 0},
      {"fired by an object that is not a button", {3, 5}, kPlain, 0},
      {"fired by an object the page lacks", {3, 5}, 777, 0},
      {"a page id the book lacks", {99, 5}, kButton, 0},
      {"a position before the list", {3, 5}, kButton, -1},
      {"an empty list", {}, kButton, 0},
  };
  for (const Case& c : nothing) {
    SCOPED_TRACE(c.name);
    GoTo(0);
    JumpPosition = c.position;
    range.Ids = c.ids;
    Fire(range, c.sender);
    EXPECT_EQ(book_->CurrentPage, 0);
    EXPECT_EQ(JumpPosition, c.position);
  }

  // Without a way to the buttons' positions no button is found.
  SetJumpPositionAccess(nullptr);
  range.Ids = {3};
  Fire(range, kButton);
  EXPECT_EQ(book_->CurrentPage, 0);
}

TEST_F(PageActionsTest, BackAndForwardWalkTheVisitedPages) {
  // Right after the first page nothing is behind it.
  Fire(Action(29));
  EXPECT_EQ(book_->CurrentPage, 0);
  Fire(Action(102));
  EXPECT_EQ(book_->CurrentPage, 0);

  Fire(Jump(11, 3));
  Fire(Jump(11, 5));
  ASSERT_EQ(book_->VisitedPages, (std::vector<std::int32_t>{0, 2, 4}));
  const std::pair<std::int16_t, int> steps[] = {{29, 2}, {29, 0}, {29, 0}, {102, 2}, {102, 4}, {102, 4}, {29, 2}};
  for (const auto& [kind, page] : steps) {
    Fire(Action(kind));
    EXPECT_EQ(book_->CurrentPage, page) << kind;
  }
  // The walk leaves the list alone; a new page from the middle goes after
  // the cursor.
  EXPECT_EQ(book_->VisitedPages, (std::vector<std::int32_t>{0, 2, 4}));
  Fire(Jump(11, 2));
  EXPECT_EQ(book_->VisitedPages, (std::vector<std::int32_t>{0, 2, 1, 4}));
  Fire(Action(29));
  Fire(Action(102));
  EXPECT_EQ(book_->CurrentPage, 1);

  // The actions after a step back run on the page it reaches.
  TActionStruct stop = Action(1);
  stop.TargetId = kMedia;
  Calls.clear();
  Fire({Action(29), stop});
  EXPECT_EQ(book_->CurrentPage, 2);
  // After the change's pauses of the old page's objects.
  EXPECT_EQ(Calls, (std::vector<TCall>{{kMedia, "media", 2}, {kButton, "media", 2}, {kMedia, "media", 1}}));
}

TEST_F(PageActionsTest, UndoAndRedoGoThroughTheRecordedPageChanges) {
  // Nothing recorded: both do nothing.
  book_->ClearBackSteps();
  book_->ClearForwardSteps();
  Fire(Action(73));
  Fire(Action(74));
  EXPECT_EQ(book_->CurrentPage, 0);

  Fire(Jump(11, 3));
  Fire(Jump(11, 5));
  const std::pair<std::int16_t, int> steps[] = {{73, 2}, {73, 0}, {73, 0}, {74, 2}, {74, 4}, {74, 4}, {73, 2}};
  for (const auto& [kind, page] : steps) {
    Fire(Action(kind));
    EXPECT_EQ(book_->CurrentPage, page) << kind;
  }
}

TEST_F(PageActionsTest, APressIsTheButtonsDownAndUpAtTheCornerWithoutItsActions) {
  TActionStruct press = Action(TActionStruct::kPressButton);
  press.TargetId = kButton;
  Fire(press);
  EXPECT_EQ(Calls, (std::vector<TCall>{{kButton, "down", 0}, {kButton, "up", 0}}));
  // The button's own jump was not posted.
  EXPECT_EQ(book_->CurrentPage, 0);
  EXPECT_EQ(PendingActionQueue->Count(), 0);

  Calls.clear();
  for (std::int32_t target : {kPlain, kMedia, 777}) {
    press.TargetId = target;
    Fire(press);
  }
  EXPECT_TRUE(Calls.empty());
}

TEST_F(PageActionsTest, TheEndPostsTheQuit) {
  DropQuit();
  Fire(Action(8));
  EXPECT_TRUE(DropQuit());
}

TEST_F(PageActionsTest, OpeningAFileWaitsForItsProgramOrReportsTheFileAndTheFrameComesBack) {
  for (int param : {0, 1}) {
    SCOPED_TRACE(param);
    answers_.Boxes.Clear();
    TActionStruct open = Action(46);
    open.File1 = dir_.Win("fehlt.txt");
    open.Param = param;
    open.Flags |= 0x400000;
    Fire(open);
    const auto texts = answers_.Boxes.TextsUtf8();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("fehlt.txt"), std::string::npos) << texts[0];
    EXPECT_EQ(answers_.Boxes.Shown()[0].caption, "Error");
    EXPECT_FALSE(IsIconic(frame_->GetHandle()));
  }
  // With the wait the kind returns once the started program has ended.
  const std::filesystem::path script = dir_.Path() / "lauf.sh";
  std::ofstream(script) << "#!/bin/sh\nsleep 0.3\necho fertig > \"$(dirname \"$0\")/fertig.txt\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  answers_.Boxes.Clear();
  TActionStruct run = Action(46);
  run.File1 = dir_.Win("lauf.sh");
  run.Flags |= 0x400000;
  Fire(run);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "fertig.txt"));
  EXPECT_TRUE(answers_.Boxes.Shown().empty());
  EXPECT_FALSE(IsIconic(frame_->GetHandle()));

  // A missing help file is the viewer's to report.
  answers_.Boxes.Clear();
  TActionStruct help = Action(94);
  help.File1 = dir_.Win("fehlt.hlp");
  help.Param = 12;
  Fire(help);
  EXPECT_TRUE(answers_.Boxes.Shown().empty());
}

}  // namespace
