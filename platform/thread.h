#pragma once
// The class library's thread: a subclass overrides Run, Start runs it on a
// thread of its own, WaitForExit waits for its end. The object must outlive
// the run: a subclass whose Run uses its own members waits for the end in
// its own destructor (the base waits too, but only after the subclass's
// part is gone).

#include <thread>

class TThread {
 public:
  TThread() = default;
  virtual ~TThread() { WaitForExit(); }
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // False when the thread was started already.
  bool Start() {
    if (thread_.joinable()) return false;
    thread_ = std::thread([this] { exitCode_ = Run(); });
    return true;
  }
  // Returns at once when the thread was never started or has been waited for.
  void WaitForExit() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();  // waited for from its own run: nothing to wait for
    else
      thread_.join();
  }
  // Valid once WaitForExit has returned.
  int GetExitCode() const { return exitCode_; }

 protected:
  virtual int Run() = 0;

 private:
  std::thread thread_;
  int exitCode_ = 0;
};
