// Page change on a presented book: the range check, the reload, the
// visited pages, carried actions, the automatic advance on the test's
// clock, the page actions with their chain keys and a change that a timer
// pass inside it cannot nest.
#include <gtest/gtest.h>

#include <algorithm>

#include "actions/action_services.h"
#include "book/button_groups.h"
#include "book/object_element.h"
#include "book/password_dialog.h"
#include "book/search_windows.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;
using presenttest::TBookPlan;

// The program's posting of page actions, with the running of an action
// only recorded.
class TPostingServices : public TBookActionServices {
 public:
  // Installs itself and keeps the services it replaces, which the destructor puts back. As a
  // member of the fixture it is in place before SetUp, so the opening of the book posts through it
  // too.
  TPostingServices() : previous_(SetActionServices(this)) {}
  ~TPostingServices() override { SetActionServices(previous_); }
  // The delay is read before Remove, because the queue entry owns its action. The entry has to be
  // removed here, as nothing else in this override takes it out and the tests count what is
  // queued.
  void RunAction(TBookStruct&, TActionStruct& action, std::int32_t key) override {
    Ran.push_back(action.StartDelay);
    if (PendingActionQueue) PendingActionQueue->Remove(key);
  }
  std::vector<std::int32_t> Ran;  // by start delay

 private:
  TActionServices* previous_;
};

// The start delay doubles as the action's identity: the tests give each action a different one and
// look for it in Ran and in the queue.
TActionStruct PageAction(std::int32_t startDelay, bool enabled = true) {
  TActionStruct a;
  a.Kind = 1;
  a.Flags = enabled ? TActionStruct::kEnabled : 0;
  a.StartDelay = startDelay;
  return a;
}

class PageChangeTest : public PresentedBook {
 protected:
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 4;
    // Each page gets the same actions, so the counts expected after a change do not depend on
    // which page is shown. Only the first page has a different title.
    plan.fillPage = [](int index, TBookWriter& w) {
      w.Objects().PageInfo.SetName(index == 0 ? "Start" : "Seite");
      // Start actions in slots 0 and 2, a disabled one in 1; leave action in 3.
      auto& start = w.Objects().PageActions[kPageStartActions];
      start[0] = PageAction(100);
      // The disabled slot lies between two enabled ones, so the chain has to step over it from 100
      // to 200.
      start[1] = PageAction(150, false);
      start[2] = PageAction(200);
      w.Objects().PageActions[kPageLeaveActions][3] = PageAction(300);
    };
    return plan;
  }
  // The pointers are borrowed from the queue and last no longer than its entries. Fetch the list
  // again after a pass or a page change, since either can remove entries.
  std::vector<const TActionKeyStruct*> Queue() const {
    std::vector<const TActionKeyStruct*> out;
    for (const auto& e : PendingActionQueue->Entries()) out.push_back(e.get());
    return out;
  }
  TPostingServices services_;
};

TEST_F(PageChangeTest, AnIndexOutsideThePageTableChangesNothing) {
  // Starting on page 2 gives the history, the visited pages and the queue some content that a
  // refused change could damage.
  ASSERT_TRUE(book_->GotoPage(2, true, -1, true, nullptr));
  Pass();
  const auto kinds = ActiveKinds();
  const int queued = PendingActionQueue->Count();
  const auto visited = book_->VisitedPages;
  const std::int32_t cursor = book_->BackCursor;
  // With four pages the valid indexes are 0 to 3, so -1 and 4 are the nearest values outside on
  // either side.
  for (std::int32_t target : {-1, book_->PageCount()}) {
    EXPECT_FALSE(book_->GotoPage(target, true, -1, true, nullptr)) << target;
    // A message posted by mistake would become active in this pass and show up in ActiveKinds().
    Pass();
    EXPECT_EQ(book_->CurrentPage, 2);
    EXPECT_EQ(ActiveKinds(), kinds);
    EXPECT_EQ(PendingActionQueue->Count(), queued);
    EXPECT_EQ(book_->VisitedPages, visited);
    EXPECT_EQ(book_->BackCursor, cursor);
  }
}

TEST_F(PageChangeTest, StartActionsAreChainedOnlyToALaterEnabledSlot) {
  ASSERT_TRUE(book_->GotoPage(1, false, -1, true, nullptr));
  const auto q = Queue();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0]->Action->StartDelay, 100);
  // -1 marks an end of the chain, at the front in PreviousKey and at the back in NextKey. The keys
  // themselves are given out by the posting, so they are compared with each other and not with
  // fixed numbers.
  EXPECT_EQ(q[0]->PreviousKey, -1);
  EXPECT_EQ(q[0]->NextKey, q[1]->Key);
  EXPECT_EQ(q[1]->PreviousKey, q[0]->Key);
  EXPECT_EQ(q[1]->NextKey, -1);
  Pass(100);
  // The two passes add up to 200 ms since the change, enough for both actions; the disabled 150
  // must not turn up between them.
  Pass(100);
  EXPECT_EQ(services_.Ran, (std::vector<std::int32_t>{100, 200}));
}

TEST_F(PageChangeTest, ANormalChangeRunsTheLeaveActionsOnTheNewPage) {
  ASSERT_TRUE(book_->GotoPage(1, true, -1, true, nullptr));
  // The old page's leave action, then the new page's two start actions.
  const auto q = Queue();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0]->Action->StartDelay, 300);
  // The leave action forms a chain of its own and is not linked to the start actions queued after
  // it.
  EXPECT_EQ(q[0]->NextKey, -1);
  Pass(300);
  // The first pass makes the messages active and lets 300 ms go by, the second finds all three
  // due.
  Pass(0);
  // Sorted because the test is about which actions ran, not about their order among each other.
  std::sort(services_.Ran.begin(), services_.Ran.end());
  EXPECT_EQ(services_.Ran, (std::vector<std::int32_t>{100, 200, 300}));
  // Without normal, no leave actions.
  ASSERT_TRUE(book_->GotoPage(2, false, -1, true, nullptr));
  EXPECT_EQ(Queue().size(), 2u);
}

TEST_F(PageChangeTest, TheCurrentPageIsLoadedAgainWithItsActionsAndAnUndoStep) {
  // 50 ms is short of the first start action at 100, so the opening's two actions are still
  // waiting when the page is loaded again.
  Pass(50);
  TObjectManager* manager = book_->ObjectManager();
  // Changed in memory only: if the title is "Start" again afterwards, the page was really read
  // from the book. The manager pointer is kept across the change, which refills the same manager.
  manager->PageInfo.SetName("geändert");
  const std::int32_t cursor = book_->BackCursor;
  ASSERT_TRUE(book_->GotoPage(book_->CurrentPage, false, -1, true, nullptr));
  EXPECT_EQ(manager->PageInfo.GetName(), "Start");
  // Two and not four: the actions waiting from the first showing are replaced, not added to.
  EXPECT_EQ(PendingActionQueue->Count(), 2);
  EXPECT_EQ(book_->BackCursor, cursor + 1);
  ASSERT_FALSE(book_->GetHistoryStep().empty());
  // The step names the page that was left, which here is also the page that was loaded.
  EXPECT_EQ(book_->GetHistoryStep()[0]->Page, 0);
}

TEST_F(PageChangeTest, CarriedActionsRunOnTheNewPageWithTheirOwnKeys) {
  auto carried = std::make_unique<TCarriedActions>();
  auto entry = std::make_unique<TActionKeyStruct>();
  entry->Action = std::make_unique<TActionStruct>(PageAction(50));
  entry->Key = 9000;
  // No entry has the key 8999; the value shows that the chain keys are taken over as they are, not
  // checked or numbered anew.
  entry->PreviousKey = 8999;
  carried->push_back(std::move(entry));
  carried->push_back(std::make_unique<TActionKeyStruct>());  // no action: dropped
  // The list is handed over with its entries, so the test reaches the entry afterwards through the
  // queue and its key.
  ASSERT_TRUE(book_->GotoPage(3, false, -1, true, std::move(carried)));
  const TActionKeyStruct* kept = PendingActionQueue->Find(9000);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->PreviousKey, 8999);
  // One carried action and the two start actions of page 3; the entry without an action is not
  // counted.
  EXPECT_EQ(PendingActionQueue->Count(), 3);
  Pass(50);
  Pass();
  // After 50 ms the carried action is due, while the start actions at 100 and 200 still wait.
  EXPECT_EQ(services_.Ran, (std::vector<std::int32_t>{50}));
}

TEST_F(PageChangeTest, VisitedPagesInsertAfterTheCursorAndKeepTheLaterEntries) {
  // Opening showed page 0.
  EXPECT_EQ(book_->VisitedPages, (std::vector<std::int32_t>{0}));
  book_->GotoPage(1, true, -1, true, nullptr);
  book_->GotoPage(2, true, -1, true, nullptr);
  EXPECT_EQ(book_->VisitedPages, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(book_->VisitedCursor, 2);
  // Back through the list: the page at the cursor inserts nothing.
  book_->VisitedCursor = 1;
  // Moving the cursor is up to the caller. The change finds page 1 already at the cursor and
  // leaves list and cursor alone.
  book_->GotoPage(1, true, -1, true, nullptr);
  EXPECT_EQ(book_->VisitedPages, (std::vector<std::int32_t>{0, 1, 2}));
  // With the cursor at 1, page 3 goes in at index 2 and pushes page 2 to index 3; the cursor moves
  // on to the new entry.
  book_->GotoPage(3, true, -1, true, nullptr);
  EXPECT_EQ(book_->VisitedPages, (std::vector<std::int32_t>{0, 1, 3, 2}));
  EXPECT_EQ(book_->VisitedCursor, 2);
}

// The index counts from 0 and the shown number from 1. For an index past the end the line is still
// overwritten, with an empty title, so a caller has to go by the result and not by the text.
TEST_F(PageChangeTest, PageEntriesNameTheNumberAndTheTitle) {
  std::string line;
  EXPECT_TRUE(book_->FormatPageEntry(0, line));
  EXPECT_EQ(line, "Seite: 1, \tTitel: Start");
  EXPECT_TRUE(book_->FormatPageEntry(3, line));
  EXPECT_EQ(line, "Seite: 4, \tTitel: Seite");
  EXPECT_FALSE(book_->FormatPageEntry(4, line));
  EXPECT_EQ(line, "Seite: 5, \tTitel: ");
}

// A search window that stays open and, when it is shown again, lets a
// timer pass run inside the change.
class TNestingSearchWindow : public TSearchWindow {
 public:
  // The callback runs inside Show, in the middle of the page change. A change calls Show first
  // with 0 and then with 5, and only the 5 sets it off, so the nested pass runs once.
  explicit TNestingSearchWindow(std::function<void()> onShow) : onShow_(std::move(onShow)) {}
  // Must be true for the window of the nesting test: it lives on the stack, and a window not meant
  // to stay is deleted by the change.
  bool StaysOpenOverPageChange() const override { return true; }
  void Show(int command) override {
    shows.push_back(command);
    if (command == 5 && onShow_) onShow_();
  }
  std::vector<int> shows;

 private:
  std::function<void()> onShow_;
};

TEST_F(PageChangeTest, ATimerPassInsideTheChangeDefersWhatCouldChangePages) {
  std::vector<std::int32_t> ranInside;
  std::int32_t pageInside = -1;
  TNestingSearchWindow window([&] {
    // The first pass makes the new messages active, the second finds them due.
    Pass(1000);
    Pass();
    // Copied on the spot, since the state during the change can no longer be told from the state
    // after it once GotoPage has returned.
    ranInside = services_.Ran;
    pageInside = book_->CurrentPage;
  });
  SearchDialog = &window;
  ASSERT_TRUE(book_->GotoPage(1, true, -1, true, nullptr));
  // The global has to let go of the window before the local object ends, or the fixture's teardown
  // could still reach it.
  SearchDialog = nullptr;
  EXPECT_EQ(window.shows, (std::vector<int>{0, 5}));
  // 1000 ms cover the delays of 100, 200 and 300, so all three actions were due inside the change
  // and were held back.
  EXPECT_TRUE(ranInside.empty());
  // The new page is already the current one when the search window is shown again.
  EXPECT_EQ(pageInside, 1);
  Pass();
  // Held back does not mean lost: the leave action and both start actions run in the next pass
  // outside the change.
  EXPECT_EQ(services_.Ran.size(), 3u);
}

TEST_F(PageChangeTest, ASearchWindowNotMeantToStayIsClosedByTheChange) {
  struct TClosingWindow : TSearchWindow {
    // The flag lies outside the window, because the window itself can no longer be asked once it
    // is gone.
    bool* deleted;
    explicit TClosingWindow(bool* d) : deleted(d) {}
    ~TClosingWindow() override { *deleted = true; }
    bool StaysOpenOverPageChange() const override { return false; }
    void Show(int) override {}
  };
  bool deleted = false;
  // Allocated with new because the page change deletes it; the global must be null afterwards so
  // that nothing uses the deleted window.
  SearchListDialog = new TClosingWindow(&deleted);
  book_->GotoPage(1, true, -1, true, nullptr);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(SearchListDialog, nullptr);
}

// ---- the automatic advance ----

struct TAdvancePlan {
  std::uint32_t flags;
  std::vector<std::int32_t> order;  // page ids
  // The default serves the derived books that name just flags and order; AdvanceNever gives its
  // own value.
  std::int32_t showTime = 1000;
};

class AdvanceBook : public PresentedBook {
 protected:
  // The plan comes through the constructor because it must be there when SetUp asks for Plan().
  explicit AdvanceBook(TAdvancePlan plan) : plan_(std::move(plan)) {}
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 3;
    // Assigned and not added, so kOptRuntimeBook has to be named along with the flags under test.
    plan.flags1 = kOptRuntimeBook | plan_.flags;
    // Order and show time are captured as copies, since the functions are called after this method
    // has returned and its locals are gone.
    const auto order = plan_.order;
    plan.options = [order](TBookStructOptions& o) {
      for (std::int32_t id : order) o.PageOrder.Add(id);
    };
    const std::int32_t show = plan_.showTime;
    plan.fillPage = [show](int index, TBookWriter& w) {
      w.Objects().PageInfo.Timing.Set(0, 0, show, 0, 0);
      // One object that appears at 200 ms and goes at 700 ms.
      TObjectInfo info = testsupport::ObjectHeader(24, 1, TRect(0, 0, 50, 5));
      info.Timing.Set(200, 0, 500, 0, 0);
      w.AddObject(info, nullptr);
      (void)index;
    };
    return plan;
  }
  // The pages shown, one per page time, from the first.
  std::vector<std::int32_t> Steps(int count) {
    // The starting page is the first entry, so count steps give count + 1 pages: Steps(2) gives 0,
    // 1, 2.
    std::vector<std::int32_t> pages{book_->CurrentPage};
    for (int i = 0; i < count; ++i) {
      Pass(plan_.showTime);
      // A second pass is needed where the first only made the advance message active, as on the
      // page shown by the opening.
      Pass();
      pages.push_back(book_->CurrentPage);
    }
    return pages;
  }
  TAdvancePlan plan_;
};

class AdvanceInOrder : public AdvanceBook {
 protected:
  AdvanceInOrder() : AdvanceBook({kOptAutoAdvance, {}}) {}
};
class AdvanceWrapping : public AdvanceBook {
 protected:
  AdvanceWrapping() : AdvanceBook({kOptAutoAdvance | kOptWrapAround, {}}) {}
};
class AdvanceByOrderList : public AdvanceBook {
 protected:
  // The list holds page ids and not indexes: 3 is the page at index 2 and 1 the page at index 0.
  AdvanceByOrderList() : AdvanceBook({kOptAutoAdvance | kOptFollowPageOrder, {3, 1}}) {}
};
class AdvanceByEmptyOrderList : public AdvanceBook {
 protected:
  AdvanceByEmptyOrderList() : AdvanceBook({kOptAutoAdvance | kOptFollowPageOrder, {}}) {}
};
class AdvanceNever : public AdvanceBook {
 protected:
  AdvanceNever() : AdvanceBook({kOptAutoAdvance, {}, TObjectTiming::kUntilPageEnd}) {}
};

TEST_F(AdvanceInOrder, PagesFollowOnTheTimerAndTheLastEndsThePresentation) {
  EXPECT_EQ(Steps(2), (std::vector<std::int32_t>{0, 1, 2}));
  // Reaching the last page is not yet the end; the quit comes when that page's own time is up, and
  // page 2 stays the current one.
  EXPECT_FALSE(DropQuit());
  Pass(1000);
  EXPECT_TRUE(DropQuit());
  EXPECT_EQ(book_->CurrentPage, 2);
}

TEST_F(AdvanceInOrder, ObjectsAppearAndGoOnTimeOnEachPage) {
  // The first page again, on the test's clock (the pass makes the
  // opening's messages active, so that the change removes them).
  Pass();
  ASSERT_TRUE(book_->GotoPage(0, false, -1, false, nullptr));
  for (int page = 0; page < 2; ++page) {
    // Looked up again in each round, because the page change replaces the page's objects and the
    // pointer from the last round no longer holds.
    TObjectElement* object = book_->ObjectManager()->FindObject(1);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->IsVisible());
    // The passes stop 1 ms before each switch and then on it: 199 + 1 = 200, then 499 + 1 = 700,
    // and 300 more make the page time of 1000.
    Pass(199);
    EXPECT_FALSE(object->IsVisible());
    Pass(1);
    EXPECT_TRUE(object->IsVisible());
    Pass(499);
    EXPECT_TRUE(object->IsVisible());
    Pass(1);
    EXPECT_FALSE(object->IsVisible());
    Pass(300);
    Pass();
    EXPECT_EQ(book_->CurrentPage, page + 1);
  }
}

TEST_F(AdvanceWrapping, TheLastPageLeadsBackToTheFirst) {
  EXPECT_EQ(Steps(4), (std::vector<std::int32_t>{0, 1, 2, 0, 1}));
  EXPECT_FALSE(DropQuit());
}

TEST_F(AdvanceByOrderList, TheOrderListIsFollowedCyclically) {
  // The first advance takes entry 0 (id 3, index 2), the next entry 1 (id 1, index 0), then the
  // list starts over without kOptWrapAround. After four steps the cursor is on entry 1.
  EXPECT_EQ(Steps(4), (std::vector<std::int32_t>{0, 2, 0, 2, 0}));
  EXPECT_EQ(book_->PageOrderCursor, 1);
}

TEST_F(AdvanceByEmptyOrderList, AnEmptyOrderListEndsThePresentation) {
  Pass();
  Pass(1000);
  // The empty list does not fall back to the page sequence: the presentation ends on page 0
  // instead of going to page 1.
  EXPECT_TRUE(DropQuit());
  EXPECT_EQ(book_->CurrentPage, 0);
}

TEST_F(AdvanceNever, APageShownUntilItsEndIsNeverLeft) {
  Pass();
  int index = 0;
  TSysTimeManagerMsg advance;
  // The advance message is posted even for such a page, with kUntilPageEnd as its delay, and must
  // not come due however much time passes.
  ASSERT_TRUE(book_->TimeManager->FindMsg(kTimerAutoAdvance, index, advance));
  EXPECT_EQ(advance.Delay, TObjectTiming::kUntilPageEnd);
  Pass(100000);
  EXPECT_EQ(book_->CurrentPage, 0);
}

}  // namespace

namespace {

class PageStartTest : public PresentedBook {
 protected:
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 4;
    plan.caption = "Buch";
    plan.fillPage = [](int index, TBookWriter& w) {
      if (index == 3) {
        w.Objects().HasOwnOptions = 1;
        // The page's options start as a copy of the book's, so the password is their single
        // difference; page 1 does the same with its caption.
        w.Objects().PageOptions = w.Book().Options;
        w.Objects().PageOptions.Password = "geheim";
      }
      if (index == 1) {
        w.Objects().HasOwnOptions = 1;
        w.Objects().PageOptions = w.Book().Options;
        w.Objects().PageOptions.Caption = "Eigene Seite";
      }
      if (index != 0) return;
      auto add = [&w](std::int32_t id, std::uint32_t flags, std::int32_t delay) {
        TObjectInfo info = testsupport::ObjectHeader(24, id, TRect(0, 10 * id, 50, 10 * id + 5));
        info.Timing.Set(delay, 0, TObjectTiming::kUntilPageEnd, 0, flags);
        w.AddObject(info, nullptr);
      };
      add(1, TObjectTiming::kShownAtStart, 0);
      add(2, 0, 300);
      add(3, TObjectTiming::kShownAtStart, 0);
      // Object 3 is marked as shown at the start and also listed as hidden, so the test can tell
      // which of the two wins.
      w.Objects().HiddenIds.Add(3);
    };
    return plan;
  }
  bool Posted(std::int32_t kind, std::int32_t objectId) {
    int index = 0;
    TSysTimeManagerMsg m;
    while (book_->TimeManager->FindMsg(kind, index, m))
      if (m.ObjectId == objectId) return true;
    return false;
  }
};

TEST_F(PageStartTest, ObjectsStartShownHiddenOrWaitingAsTheirTimingSays) {
  Pass();
  ASSERT_TRUE(book_->GotoPage(0, false, -1, false, nullptr));
  TObjectManager* m = book_->ObjectManager();
  struct Case {
    std::int32_t id;
    bool visible, hiddenAtStart, appears;
  };
  Pass();
  // Objects 2 and 3 are both invisible. What tells them apart is that 2 has an appearance posted
  // for 300 ms, while 3 is marked HiddenAtStart and has none.
  for (const Case& c : {Case{1, true, false, true}, Case{2, false, false, true}, Case{3, false, true, false}}) {
    TObjectElement* object = m->FindObject(c.id);
    ASSERT_NE(object, nullptr) << c.id;
    EXPECT_EQ(object->IsVisible(), c.visible) << c.id;
    EXPECT_EQ(object->HiddenAtStart != 0, c.hiddenAtStart) << c.id;
    EXPECT_EQ(Posted(kTimerAppeared, c.id), c.appears) << c.id;
  }
}

TEST_F(PageStartTest, APageWithOwnOptionsShapesTheFrameAndTheNextPageRestoresTheBooks) {
  ASSERT_TRUE(book_->GotoPage(1, false, -1, true, nullptr));
  EXPECT_EQ(frame_->GetWindowText(), "Eigene Seite");
  ASSERT_TRUE(book_->GotoPage(2, false, -1, true, nullptr));
  EXPECT_EQ(frame_->GetWindowText(), "Buch");
  // Between two pages without options of their own nothing is applied.
  frame_->SetCaption("Unberührt");
  // A caption set by hand survives the change from page 2 to page 0, which shows that the book's
  // options were not applied again.
  ASSERT_TRUE(book_->GotoPage(0, false, -1, true, nullptr));
  EXPECT_EQ(frame_->GetWindowText(), "Unberührt");
}

TEST_F(PageStartTest, APagePasswordNotGivenKeepsTheCurrentPage) {
  const std::int32_t cursor = book_->BackCursor;
  const auto visited = book_->VisitedPages;
  // The answer has to be set up before GotoPage, which asks for the password while it runs. The
  // question comes before the change touches page, history or visited list.
  answers_.Answer("IDD_INPUTDIA2").SetText(kPasswordEditId, "").Press(IDCANCEL);
  EXPECT_FALSE(book_->GotoPage(3, true, -1, true, nullptr));
  EXPECT_EQ(book_->CurrentPage, 0);
  EXPECT_EQ(book_->BackCursor, cursor);
  EXPECT_EQ(book_->VisitedPages, visited);
  ASSERT_NE(book_->ObjectManager()->FindObject(1), nullptr);  // page 0's objects stay
  // Given once, the password is not asked again when the page loads.
  answers_.Answer("IDD_INPUTDIA2").SetText(kPasswordEditId, "geheim").Press(IDOK);
  EXPECT_TRUE(book_->GotoPage(3, true, -1, true, nullptr));
  EXPECT_EQ(book_->CurrentPage, 3);
  // One dialog for each of the two attempts; a second question during the loading would make it
  // three.
  EXPECT_EQ(answers_.Shown().size(), 2u);
}

}  // namespace

namespace {

using presenttest::PresentedBook;
using presenttest::TBookPlan;

// A page object that lasts over pages and records its media commands.
class TLastingMedia : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  void MediaCommand(int command, int) override { Commands.push_back(command); }
  std::string MediaFile() const override { return File; }
  std::vector<int> Commands;
  std::string File;
};

// All toggles belong to group 1, and SetPressed just stores the value, so Pressed shows what the
// page start decided for each button.
class TLastingToggle : public TObjectElement, public TGroupButton {
 public:
  using TObjectElement::TObjectElement;
  std::int16_t ButtonGroup() const override { return 1; }
  int ButtonMode() const override { return kToggle; }
  bool InitiallyPressed() const override { return Initially; }
  bool IsPressed() const override { return Pressed; }
  void SetPressed(bool pressed, std::int32_t) override { Pressed = pressed; }
  bool Initially = false;
  bool Pressed = false;
};

// The objects of the first page lie at their stored places for a window of
// 320 x 240 and follow the page window's size.
class PageServicesTest : public PresentedBook {
 protected:
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 2;
    plan.flags1 = kOptRuntimeBook | kOptScaleToWindow;
    plan.options = [](TBookStructOptions& o) { o.WindowPlacement.Rect = TRect(0, 0, 320, 240); };
    plan.fillPage = [](int, TBookWriter& w) {
      w.AddObject(testsupport::ObjectHeader(24, 7, TRect(10, 20, 110, 30)), nullptr);
    };
    return plan;
  }
  template <class T>
  T* AddLasting(std::int16_t type, std::int32_t id) {
    TObjectInfo info;
    info.Set(type, id, -1, "Bleibt");
    // Swapping the page flag for the shared one makes the object outlast the page change, so the
    // tests can go on using the returned pointer after GotoPage.
    info.Property.Flags = (info.Property.Flags & ~TProperty::kPageObject) | TProperty::kSharedObject;
    auto* object = new T(page_, info, nullptr);
    book_->ObjectManager()->InsertObject(object, false);
    return object;
  }
  // The stored rectangle scaled to the page window, never shrunk.
  TRect Expected(const TRect& stored) const {
    const TRect client = page_->GetClientRect();
    // The limit of 1.0 means that a window smaller than 320 x 240 leaves the stored size as it is.
    const double sx = std::max(1.0, client.Width() / 320.0), sy = std::max(1.0, client.Height() / 240.0);
    auto s = [](std::int32_t v, double f) { return static_cast<std::int32_t>(v * f + 0.5); };
    const std::int32_t left = s(stored.left, sx), top = s(stored.top, sy);
    // Left and width are rounded separately and then added. With a client 334 wide the factor is
    // 1.04375: 10 becomes 10 and the width 100 becomes 104, so right is 114, while scaling 110
    // directly would give 115.
    return TRect(left, top, left + s(stored.Width(), sx), top + s(stored.Height(), sy));
  }
};

TEST_F(PageServicesTest, APageChangePausesMediaWhileSoundsGoOn) {
  auto* sound = AddLasting<TLastingMedia>(4, 50);
  auto* music = AddLasting<TLastingMedia>(17, 51);
  music->File = "C:\\TON\\Lied.wav";
  auto* video = AddLasting<TLastingMedia>(17, 52);
  video->File = "C:\\FILME\\Reise.avi";
  ASSERT_TRUE(book_->GotoPage(1, true, -1, true, nullptr));
  // Checked before the pointer is used again: had the change removed the video, reading its
  // commands would touch a deleted object.
  ASSERT_TRUE(book_->ObjectManager()->ContainsObject(video));
  EXPECT_TRUE(sound->Commands.empty());
  // Both objects of type 17 differ in their file: the .wav goes on, the .avi is paused.
  EXPECT_TRUE(music->Commands.empty());
  EXPECT_EQ(video->Commands, (std::vector<int>{TObjectManager::kMediaPause}));
  // A change refused by the range check stops nothing.
  EXPECT_FALSE(book_->GotoPage(5, true, -1, true, nullptr));
  EXPECT_EQ(video->Commands.size(), 1u);
}

TEST_F(PageServicesTest, AShownPageFollowsTheWindowSizeAndAResizeLaysItOutAgain) {
  ASSERT_TRUE(book_->GotoPage(1, false, -1, true, nullptr));
  TObjectElement* line = book_->ObjectManager()->FindObject(7);
  ASSERT_NE(line, nullptr);
  // In a window no wider than 320 the horizontal factor would be 1, and the comparison could not
  // show that the width was scaled.
  ASSERT_GT(page_->GetClientRect().Width(), 320);
  EXPECT_EQ(line->Rect(), Expected(TRect(10, 20, 110, 30)));

  frame_->SetWindowPos(nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(line->Rect(), Expected(TRect(10, 20, 110, 30)));
  EXPECT_EQ(DeferredObjects, (std::vector<TObjectElement*>{line}));
  EXPECT_EQ(page_->DeferredRefreshPending, 1);
}

TEST_F(PageServicesTest, AShownPagePressesTheInitiallyPressedButtonOfEachGroup) {
  auto* first = AddLasting<TLastingToggle>(TObjectElement::kButtonType, 60);
  auto* second = AddLasting<TLastingToggle>(TObjectElement::kButtonType, 61);
  // The wrong button starts out pressed, so the test sees both halves: the initial button is
  // pressed and the other one in its group released.
  first->Pressed = true;
  second->Initially = true;
  ASSERT_TRUE(book_->GotoPage(1, false, -1, true, nullptr));
  EXPECT_TRUE(second->Pressed);
  EXPECT_FALSE(first->Pressed);
}

}  // namespace
