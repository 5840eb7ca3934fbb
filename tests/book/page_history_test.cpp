// The undo and redo history over page changes and entry selections, and
// the selection of database entries through a database of the test's own.
#include <gtest/gtest.h>

#include <map>

#include "actions/action_services.h"
#include "book/object_factory.h"
#include "book/tree_database.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;
using presenttest::TBookPlan;

// 30 pages leave room for 25 changes in a row, each to a page not shown before.
class PageHistoryTest : public PresentedBook {
 protected:
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 30;
    return plan;
  }
};

TEST_F(PageHistoryTest, TheTwentySixthStepPushesTheOldestOut) {
  // Opening recorded page 0 as the first step; 25 changes follow.
  for (int page = 1; page <= 25; ++page) ASSERT_TRUE(book_->GotoPage(page, true, -1, true, nullptr));
  // The cursor is the index of the newest step, so 24 means that all 25 places are taken.
  EXPECT_EQ(book_->BackCursor, 24);
  for (int i = 0; i < kHistorySteps; ++i) {
    ASSERT_EQ(book_->BackSteps[static_cast<std::size_t>(i)].size(), 1u) << i;
    // The changes recorded the pages they left, 0 to 24. With the opening's step that makes 26;
    // the oldest fell out and the rest moved down, so place i holds page i.
    EXPECT_EQ(book_->BackSteps[static_cast<std::size_t>(i)][0]->Page, i) << i;
  }
  // Going back 25 times ends on page 0; the step of the opening is lost.
  for (int i = 0; i < kHistorySteps; ++i) book_->HistoryBack();
  EXPECT_EQ(book_->CurrentPage, 0);
  EXPECT_EQ(book_->BackCursor, -1);
  // Each step back put one step into the forward history, which is now full, while -1 marks the
  // back history as empty.
  EXPECT_EQ(book_->ForwardCursor, 24);
}

TEST_F(PageHistoryTest, UndoAndRedoMoveBetweenTheTwoHistories) {
  book_->GotoPage(5, true, -1, true, nullptr);
  book_->GotoPage(9, true, -1, true, nullptr);
  const std::int32_t back = book_->BackCursor;
  book_->HistoryBack();
  EXPECT_EQ(book_->CurrentPage, 5);
  EXPECT_EQ(book_->BackCursor, back - 1);  // the undo itself records no step
  ASSERT_EQ(book_->GetForwardStep().size(), 1u);
  // The forward step holds the page that the undo left, so that the redo can return to it.
  EXPECT_EQ(book_->GetForwardStep()[0]->Page, 9);
  book_->HistoryForward();
  EXPECT_EQ(book_->CurrentPage, 9);
  EXPECT_EQ(book_->ForwardCursor, -1);
  EXPECT_EQ(book_->BackCursor, back);
  // The redo records page 5 in the back history again, and both cursors stand as they did before
  // the undo.
  EXPECT_EQ(book_->GetHistoryStep()[0]->Page, 5);
}

TEST_F(PageHistoryTest, EmptyHistoriesDoNothing) {
  // The step recorded by the opening has to go first, or the undo would have something to work on.
  book_->ClearBackSteps();
  book_->HistoryBack();
  book_->HistoryForward();
  EXPECT_EQ(book_->CurrentPage, 0);
  EXPECT_EQ(book_->BackCursor, -1);
  EXPECT_EQ(book_->ForwardCursor, -1);
}

TEST_F(PageHistoryTest, UndoOfATextDocumentOnAnotherPageDropsTheStep) {
  book_->PushHistoryStep();
  auto entry = std::make_unique<TUndoActionInfo>();
  entry->Kind = TUndoActionInfo::kTextDocument;
  entry->Object = 77;
  // GetHistoryStep() gives access to the newest step, so PushHistoryStep() has to come first or
  // the entry would join the step of the opening.
  book_->GetHistoryStep().push_back(std::move(entry));
  const std::int32_t back = book_->BackCursor;
  book_->HistoryBack();
  EXPECT_EQ(book_->BackCursor, back - 1);
  // The step is used up without effect: the undo takes it off the back history and offers nothing
  // for a redo.
  EXPECT_TRUE(book_->GetForwardStep().empty());
}

TEST_F(PageHistoryTest, UndoOfAPageWithEntryChangesThePageOnlyOnTheTimer) {
  book_->PushHistoryStep();
  auto entry = std::make_unique<TUndoActionInfo>();
  entry->Kind = TUndoActionInfo::kPageAndRecord;
  entry->Page = 4;
  book_->GetHistoryStep().push_back(std::move(entry));
  book_->HistoryBack();
  // HistoryBack() has only posted the change so far; it takes one pass to make the message active
  // and another to carry it out.
  EXPECT_EQ(book_->CurrentPage, 0);
  Pass();
  Pass();
  EXPECT_EQ(book_->CurrentPage, 4);
}

// ---- database entries ----

// Entries 1 (category) with the records 2 and 3 after it; 5 is a record
// whose value list is gone.
class TFakeTreeDatabase : public TTreeDatabase {
 public:
  TFakeTreeDatabase() {
    // The third field points to column 7, although each record has just two values. The blanks
    // around some of the values are there to be trimmed.
    fields_ = {{"Name", 0, TDatabaseField::kText}, {"Ort", 1, TDatabaseField::kText},
               {"Fehlt", 7, TDatabaseField::kText}};
    values_[2] = {"  Anna  ", "Bonn"};
    values_[3] = {"Bert", " Celle"};
    TActionStruct action;
    action.Kind = 1;
    action.Flags = TActionStruct::kEnabled;
    action.StartDelay = 40;
    actions_[3].Add(std::make_unique<TActionStruct>(action));
  }
  std::int32_t FirstTopLevelId() override { return 1; }
  // The category 1 leads to record 2, and 2, 3 and 5 lead to themselves. Entry 5 passes here and
  // fails in FindRecord, the case of a record without values; other ids give -1.
  std::int32_t FirstRecordFrom(std::int32_t entry) override {
    if (entry == 1) return 2;
    return values_.count(entry) || entry == 5 ? entry : -1;
  }
  bool FindRecord(std::int32_t entry, const std::vector<std::string>*& values,
                  TSActionStructArrayManager*& actions) override {
    // On failure the caller's pointers stay untouched. On success they point into the maps and
    // hold as long as the database does; a record without actions gets an empty list.
    auto it = values_.find(entry);
    if (it == values_.end()) return false;
    values = &it->second;
    actions = &actions_[entry];
    return true;
  }
  int FieldCount() const override { return static_cast<int>(fields_.size()); }
  const TDatabaseField* FieldAt(int i) const override { return &fields_[static_cast<std::size_t>(i)]; }
  std::int32_t StepEntry(std::int32_t from, std::int32_t steps, bool wrap, bool) override {
    std::int32_t to = from + steps;
    // The records are 2 and 3. A step past an end goes to the other end with wrap and gives -1
    // without: from 3 one step on is 4, so 2 or -1.
    if (to < 2) to = wrap ? 3 : -1;
    if (to > 3) to = wrap ? 2 : -1;
    return to;
  }

 private:
  std::vector<TDatabaseField> fields_;
  std::map<std::int32_t, std::vector<std::string>> values_;
  std::map<std::int32_t, TSActionStructArrayManager> actions_;
};

// Content given to an object, by object id.
std::map<std::int32_t, std::string>* g_contents = nullptr;

class TBoundObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  // The factory creates these objects while a page loads, so the texts go to a global map where
  // the test can read them by object id.
  void SetContent(const std::string& text) override {
    if (g_contents) (*g_contents)[Info.Id] = text;
  }
};

class DatabasePageTest : public PresentedBook {
 protected:
  void SetUp() override {
    g_contents = &contents_;
    // Texts, factory and services are set before the base opens the book, the database after it,
    // since book_ does not exist earlier. The old creator is kept because the factory table is
    // shared with other tests.
    previous_ = ObjectElementFactory[kBoundType];
    ObjectElementFactory[kBoundType] = [](TWindow* parent, const TObjectInfo& info, TData* data) -> TObjectElement* {
      return new TBoundObject(parent, info, data);
    };
    previousServices_ = SetActionServices(&services_);
    PresentedBook::SetUp();
    book_->TreeDatabase = &database_;
    contents_.clear();
  }
  void TearDown() override {
    // The book is taken down while the creator, the services and the text map are still in place;
    // only then are the old ones put back.
    PresentedBook::TearDown();
    SetActionServices(previousServices_);
    ObjectElementFactory[kBoundType] = previous_;
    g_contents = nullptr;
  }
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 2;
    plan.fillPage = [](int index, TBookWriter& w) {
      if (index != 1) return;
      w.Objects().PageDatabase.Flags = TdBaseInfo::kActive;
      for (std::int32_t id : {1, 2}) {
        TObjectInfo info = testsupport::ObjectHeader(kBoundType, id, TRect(0, 0, 10, 10));
        // The names differ from the fields "Name" and "Ort" in upper and lower case, so the
        // binding has to disregard case.
        info.Property.Name = id == 1 ? "NAME" : "ort";
        w.AddObject(info, nullptr);
      }
    };
    return plan;
  }
  static constexpr std::int16_t kBoundType = 24;
  TFakeTreeDatabase database_;
  std::map<std::int32_t, std::string> contents_;
  TObjectElementCreator previous_ = nullptr;
  TBookActionServices services_;
  TActionServices* previousServices_ = nullptr;
};

TEST_F(DatabasePageTest, ADatabasePageShowsItsFirstEntryWithoutBlanks) {
  ASSERT_TRUE(book_->GotoPage(1, false, -1, true, nullptr));
  // The category leads to its first record.
  EXPECT_EQ(database_.CurrentEntry, 2);
  EXPECT_EQ(database_.ShownEntry, 2);
  // Entry 1 leads to record 2, whose "  Anna  " from column 0 reaches object 1 without its blanks.
  EXPECT_EQ(contents_, (std::map<std::int32_t, std::string>{{1, "Anna"}, {2, "Bonn"}}));
}

TEST_F(DatabasePageTest, TheGivenEntryIsSelectedAfterThePageIsBuiltAndItsActionsPosted) {
  ASSERT_TRUE(book_->GotoPage(1, false, 3, true, nullptr));
  EXPECT_EQ(database_.CurrentEntry, 3);
  EXPECT_EQ(contents_[2], "Celle");
  bool posted = false;
  // The delay 40 belongs to the action of record 3 alone, so finding it in the queue shows that
  // this record's actions were posted.
  for (const auto& e : PendingActionQueue->Entries()) posted |= e->Action && e->Action->StartDelay == 40;
  EXPECT_TRUE(posted);
}

TEST_F(DatabasePageTest, AnUnknownEntryEmptiesTheBoundObjects) {
  ASSERT_TRUE(book_->GotoPage(1, false, -1, true, nullptr));
  EXPECT_FALSE(book_->SelectRecord(5, true));
  EXPECT_EQ(contents_, (std::map<std::int32_t, std::string>{{1, ""}, {2, ""}}));
  // The failed selection does not fall back to record 2, which was shown before: both entries are
  // set to -1.
  EXPECT_EQ(database_.CurrentEntry, -1);
  EXPECT_EQ(database_.ShownEntry, -1);
}

TEST_F(DatabasePageTest, EachSelectionWithHistoryIsUndoneInTurn) {
  ASSERT_TRUE(book_->GotoPage(1, false, -1, true, nullptr));  // shows 2
  EXPECT_TRUE(book_->SelectRecord(3, true));
  EXPECT_TRUE(book_->SelectRecord(2, true));
  // The selections went 2, 3, 2, so the first undo returns to 3 and the second to 2, and the
  // objects' texts follow.
  book_->HistoryBack();
  EXPECT_EQ(database_.CurrentEntry, 3);
  book_->HistoryBack();
  EXPECT_EQ(database_.CurrentEntry, 2);
  EXPECT_EQ(contents_[1], "Anna");
}

TEST_F(DatabasePageTest, TheStepKindMovesAmongTheSiblings) {
  ASSERT_TRUE(book_->GotoPage(1, false, -1, true, nullptr));  // shows 2
  TSysTimeManagerMsg step = Message(kTimerStepRecord);
  struct Case {
    std::int32_t param1, param2, param3, expected;
  };
  // The cases build on each other, starting at entry 2. With 0x100 a step past an end changes
  // nothing, 0x8100 also wraps, so -1 leads from 2 to 3. With 0x80 Param1 names the entry itself,
  // and with no bit set the step to 3 is not made.
  for (const Case& c : {Case{0, -1, 0x100, 2}, Case{0, -1, 0x8100, 3}, Case{0, 1, 0x100, 3},
                        Case{2, 0, 0x80, 2}, Case{0, 1, 0, 2}}) {
    step.Param1 = c.param1;
    step.Param2 = c.param2;
    step.Param3 = c.param3;
    book_->StepDatabaseRecord(step);
    EXPECT_EQ(database_.CurrentEntry, c.expected) << std::hex << c.param3 << " " << c.param2;
  }
}

}  // namespace
