#pragma once
// A presented book for the dispatcher's and the start-up's tests: a book
// file, the page window that opens it, the book on a clock of the test's
// own (the 10-ms timer stopped), and an action interpreter that records
// what it runs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/action_queue.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "platform/window/decorated_frame.h"
#include "book/password_sessions.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/mm_timer.h"
#include "platform/window/user.h"
#include "tests/book/book_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

namespace presenttest {

// A database of one text field, lent to the book while it lives; objects
// bound to the field write the current entry's value.
class TLentDatabase : public booktest::TTestDatabase {
 public:
  TLentDatabase(TBookStruct& book, const char* field, std::int32_t entry) : book_(book), previous_(book.DatabaseAccess) {
    Fields = {{field, 0, TDatabaseField::kText}};
    CurrentEntry = entry;
    book.DatabaseAccess = this;
  }
  ~TLentDatabase() override { book_.DatabaseAccess = previous_; }
  std::string Value() { return Values[{CurrentEntry, 0}]; }

 private:
  TBookStruct& book_;
  TDatabaseAccess* previous_;
};

struct TBookPlan {
  int pages = 5;
  int versionMajor = 5;
  int versionMinor = 9;
  std::uint32_t flags1 = kOptRuntimeBook;
  std::uint32_t flags2 = 0;
  std::string caption;
  std::string password;
  // Anything else of the book options.
  std::function<void(TBookStructOptions& options)> options;
  // Fills page `index` (0-based); page ids are index + 1.
  std::function<void(int index, TBookWriter& writer)> fillPage;
};

// The book through the book builder.
inline bool WriteBookFile(const std::string& path, const TBookPlan& plan) {
  testsupport::BookBuilder book;
  book.Version(plan.versionMajor, plan.versionMinor);
  TBookStructOptions& o = book.Options();
  o.Flags1 = (o.Flags1 & ~kOptRuntimeBook) | plan.flags1;
  o.Flags2 |= plan.flags2;
  o.Caption = plan.caption;
  o.Password = plan.password;
  if (plan.options) plan.options(o);
  for (int i = 0; i < plan.pages; ++i)
    book.Page(i + 1, [&plan, i](TBookWriter& w) {
      if (plan.fillPage) plan.fillPage(i, w);
    });
  return book.Write(path);
}

// Records every action it runs and removes its queue entry, as the
// interpreter does when an action is done.
class TRecordingInterpreter : public TActionServices {
 public:
  TRecordingInterpreter() : previous_(SetActionServices(this)) {}
  ~TRecordingInterpreter() override { SetActionServices(previous_); }
  void RunAction(TBookStruct&, TActionStruct&, std::int32_t key) override {
    Ran.push_back(key);
    if (PendingActionQueue) PendingActionQueue->Remove(key);
  }
  void CheckScheduler(TScheduler&) override { ++SchedulerChecks; }

  std::vector<std::int32_t> Ran;
  int SchedulerChecks = 0;

 private:
  TActionServices* previous_;
};

class PresentedBook : public ::testing::Test {
 protected:
  void SetUp() override {
    PassWordSessions.Empty();
    path_ = dir_.Win("buch.zrt");
    ASSERT_TRUE(WriteBookFile(path_, Plan()));
    // The page window as the client of a frame, as the program has it.
    page_ = new TObjectWindow(nullptr, path_.c_str());
    frame_ = std::make_unique<TDecoratedFrame>(nullptr, "Rahmen", page_);
    frame_->Attr.X = frame_->Attr.Y = 0;
    frame_->Attr.W = 640;
    frame_->Attr.H = 480;
    ASSERT_TRUE(frame_->Create());
    book_ = CurrentBook;
    ASSERT_NE(book_, nullptr);
    ASSERT_TRUE(book_->Opened);
    book_->SystemTimer->Stop();
    now_ = timeGetTime();
    book_->SetClock([this] { return now_; });
  }
  void TearDown() override {
    frame_.reset();
    DropQuit();
    PassWordSessions.Empty();
  }
  virtual TBookPlan Plan() const { return {}; }

  // One pass of the timer manager at the test's time.
  void Pass(std::uint32_t advanceMs = 0) {
    now_ += advanceMs;
    book_->TimeManager->Tick();
  }
  TSysTimeManagerMsg Message(std::int32_t kind) {
    TSysTimeManagerMsg m;
    m.Receiver = book_;
    m.Kind = kind;
    m.TimeOut = kind == kTimerAction ? kActionTimeOut : kDefaultTimeOut;
    return m;
  }
  // Posts a message and lets it join the active list.
  void Post(const TSysTimeManagerMsg& m) {
    book_->TimeManager->PostMsg(m);
    Pass();
  }
  // Whether a quit waits in the queue (taken out).
  static bool DropQuit() {
    MSG m;
    bool found = false;
    while (PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) found = true;
    return found;
  }
  std::vector<std::int32_t> ActiveKinds() {
    std::vector<std::int32_t> kinds;
    for (std::int32_t k = 0; k <= kTimerDisappearWithTransition; ++k) {
      int index = 0;
      TSysTimeManagerMsg found;
      while (book_->TimeManager->FindMsg(k, index, found)) kinds.push_back(k);
    }
    return kinds;
  }

  testsupport::TempDir dir_;
  platform::DialogAnswers answers_;
  std::string path_;
  std::unique_ptr<TFrameWindow> frame_;
  TObjectWindow* page_ = nullptr;  // the frame's
  TBookStruct* book_ = nullptr;
  std::uint32_t now_ = 0;
};

}  // namespace presenttest
