#pragma once
// A presented book for the dispatcher's and the start-up's tests: a book
// file, the page window that opens it, the book on a clock of the test's
// own (the 10-ms timer stopped), and an action interpreter that records
// what it runs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/action_queue.h"
#include "book/book_struct.h"
#include "book/object_window.h"
#include "book/password_sessions.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/mm_timer.h"
#include "platform/window/user.h"
#include "tests/support/temp_dir.h"

namespace presenttest {

struct TBookSpec {
  int pages = 5;
  std::uint8_t versionMajor = 5;
  std::uint8_t versionMinor = 9;
  std::uint32_t flags1 = kOptRuntimeBook;
  std::uint32_t flags2 = 0;
  std::string caption;
  std::string password;
};

// Writes a book frame the way the writers do: header and options, then the
// page table, then the header again with the table's offset.
inline bool WriteBookFile(const std::string& path, const TBookSpec& spec) {
  TBookFile book;
  book.Options.Flags1 |= spec.flags1;
  book.Options.Flags2 |= spec.flags2;
  book.Options.Caption = spec.caption;
  book.Options.Password = spec.password;
  book.Header.PageIdCounter = spec.pages;
  for (int i = 0; i < spec.pages; ++i) book.PageTable.push_back({-1, i + 1});
  TFile file;
  if (!file.Open(path, TFile::ReadWrite | TFile::Create | TFile::Truncate | TFile::TypeBinary)) return false;
  TFieldWriter w(file);
  if (!book.WriteHeader(w)) return false;
  book.Header.PageTableOffset = static_cast<std::int32_t>(w.Position());
  if (!book.WritePageTable(w)) return false;
  // The version as the spec says, written over this program's own stamp.
  if (!w.SeekTo(kBookOptionsOffset + 4 + 4 + 1 + 2)) return false;
  w.UInt8(spec.versionMajor);
  w.UInt8(spec.versionMinor);
  return w.SeekTo(0) && book.Header.Write(w);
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
    ASSERT_TRUE(WriteBookFile(path_, Spec()));
    window_ = std::make_unique<TObjectWindow>(nullptr, path_.c_str());
    window_->Attr.Style = WS_POPUP | WS_VISIBLE;
    window_->Attr.W = 640;
    window_->Attr.H = 480;
    ASSERT_TRUE(window_->Create());
    book_ = CurrentBook;
    ASSERT_NE(book_, nullptr);
    ASSERT_TRUE(book_->Opened);
    book_->SystemTimer->Stop();
    now_ = timeGetTime();
    book_->SetClock([this] { return now_; });
  }
  void TearDown() override {
    window_.reset();
    DropQuit();
    PassWordSessions.Empty();
  }
  virtual TBookSpec Spec() const { return {}; }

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
  std::unique_ptr<TObjectWindow> window_;
  TBookStruct* book_ = nullptr;
  std::uint32_t now_ = 0;
};

}  // namespace presenttest
