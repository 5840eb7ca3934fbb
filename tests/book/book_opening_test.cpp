// Opening a book in the book object: its own options read in the form of
// the file's version, and another book taking the place of the open one.
#include <gtest/gtest.h>

#include "book/action_queue.h"
#include "book/startup.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;
using presenttest::TBookPlan;

// A book of version 5.1: its scheduler's actions carry the first string
// list (from 3.2 on) and the server list (from 5.0 on) but not the second
// string list (from 5.3 on).
class OldSchedulerBook : public PresentedBook {
 protected:
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.pages = 1;
    plan.versionMajor = 5;
    plan.versionMinor = 1;
    plan.options = [](TBookStructOptions& o) {
      TSchedulerInfo entry;
      auto first = std::make_unique<TActionStruct>();
      first->Kind = 17;
      first->File1 = "C:\\PROGRAMME\\start.exe";
      first->Strings1.Add("eins");
      first->Strings2.Add("nicht in 5.1");
      entry.Actions.Add(std::move(first));
      auto second = std::make_unique<TActionStruct>();
      second->Kind = 18;
      second->Text = "danach";
      entry.Actions.Add(std::move(second));
      entry.Times = "10:00:00";
      o.Scheduler.Entries = {entry};
      o.Scheduler.TaskName = "Plan";
      o.CreatedAt = {2021, 3, 1, 15, 8, 9, 10, 11};
    };
    return plan;
  }
};

TEST_F(OldSchedulerBook, TheSchedulersActionsAreReadInTheFormOfTheFilesVersion) {
  const TBookStructOptions& o = book_->Options;
  EXPECT_EQ(o.VersionMajor, 5);
  EXPECT_EQ(o.VersionMinor, 1);
  EXPECT_TRUE(book_->IsFileNewerThan(5, 0));
  EXPECT_FALSE(book_->IsFileNewerThan(5, 1));
  ASSERT_EQ(o.Scheduler.Entries.size(), 1u);
  const TSchedulerInfo& entry = o.Scheduler.Entries[0];
  ASSERT_EQ(entry.Actions.Count(), 2);
  const TActionStruct& first = entry.Actions[0];
  EXPECT_EQ(first.Kind, 17);
  ASSERT_EQ(first.Strings1.Count(), 1);
  EXPECT_EQ(first.Strings1.GetAt(0), "eins");
  // Not stored before 5.3: the list holds the first file.
  ASSERT_EQ(first.Strings2.Count(), 1);
  EXPECT_EQ(first.Strings2.GetAt(0), "C:\\PROGRAMME\\start.exe");
  EXPECT_EQ(entry.Actions[1].Kind, 18);
  EXPECT_EQ(entry.Actions[1].Text, "danach");
  // What follows the actions is in its place.
  EXPECT_EQ(entry.Times, "10:00:00");
  EXPECT_EQ(o.Scheduler.TaskName, "Plan");
  EXPECT_EQ(o.CreatedAt, (SYSTEMTIME{2021, 3, 1, 15, 8, 9, 10, 11}));
}

class LoadProjectTest : public PresentedBook {
 protected:
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.caption = "Erstes Buch";
    return plan;
  }
  std::string SecondBook(TBookPlan plan = {}) {
    plan.pages = 2;
    plan.caption = "Zweites Buch";
    plan.fillPage = [](int index, TBookWriter& w) {
      w.AddObject(testsupport::ObjectHeader(24, 50 + index, TRect(0, 0, 40, 3)), nullptr);
    };
    const std::string path = dir_.Win("zweites.zrt");
    EXPECT_TRUE(presenttest::WriteBookFile(path, plan));
    return path;
  }
};

TEST_F(LoadProjectTest, AnotherBookTakesThePlaceOfTheOpenOne) {
  ASSERT_TRUE(book_->GotoPage(3, true, -1, true, nullptr));
  auto queued = std::make_unique<TActionKeyStruct>();
  queued->Action = std::make_unique<TActionStruct>();
  queued->Key = PendingActionQueue->NewKey();
  PendingActionQueue->Add(std::move(queued));
  BitmapAnimations->push_back(std::make_unique<TAnimationEntry>());
  FlcAnimations->push_back(std::make_unique<TAnimationEntry>());
  book_->PageValue = 7;
  book_->Value1 = book_->Value2 = 3;

  const std::string second = SecondBook();
  book_->LoadProject(second.c_str());
  EXPECT_TRUE(book_->Opened);
  EXPECT_EQ(CurrentBook, book_);
  EXPECT_EQ(book_->BookPath, second);
  EXPECT_EQ(CurrentBookPath, second);
  EXPECT_EQ(book_->Options.Caption, "Zweites Buch");
  EXPECT_EQ(book_->PageCount(), 2);
  EXPECT_EQ(book_->CurrentPage, 0);
  EXPECT_EQ(book_->VisitedPages, std::vector<std::int32_t>{0});
  ASSERT_NE(book_->ObjectManager(), nullptr);
  EXPECT_EQ(book_->ObjectManager()->PageInfo.Id, 1);
  EXPECT_NE(book_->ObjectManager()->FindObject(50), nullptr);
  EXPECT_EQ(PendingActionQueue->Count(), 0);
  EXPECT_TRUE(BitmapAnimations->empty());
  EXPECT_TRUE(FlcAnimations->empty());
  EXPECT_EQ(book_->PageValue, -1);
  EXPECT_EQ(book_->Value1, 0);
  EXPECT_EQ(book_->Value2, 0);
  // The frame follows the new book's options.
  EXPECT_EQ(frame_->GetWindowText(), "Zweites Buch");
  // The presentation goes on in it.
  ASSERT_TRUE(book_->GotoPage(1, true, -1, true, nullptr));
  EXPECT_NE(book_->ObjectManager()->FindObject(51), nullptr);

  // No path: nothing changes.
  book_->LoadProject(nullptr);
  EXPECT_EQ(book_->BookPath, second);
  EXPECT_EQ(book_->CurrentPage, 1);
}

TEST_F(LoadProjectTest, ABookRefusedWhileOpeningLeavesItClosed) {
  TBookPlan newer;
  newer.versionMajor = 6;
  newer.versionMinor = 0;
  const std::string caption = frame_->GetWindowText();
  book_->LoadProject(SecondBook(newer).c_str());
  EXPECT_FALSE(book_->Opened);
  EXPECT_EQ(answers_.Boxes.TextsUtf8(),
            std::vector<std::string>{"Die zu öffnende Datei ist mit einer neueren Version erstellt worden!"});
  EXPECT_EQ(book_->PageCount(), 0);
  EXPECT_EQ(frame_->GetWindowText(), caption);
}

}  // namespace
