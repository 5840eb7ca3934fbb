#pragma once
// A window that records the messages that reach it, and a wait that pumps
// messages until a condition holds, for the tests of the window layer.

#include <chrono>
#include <initializer_list>
#include <vector>

#include "platform/window/user.h"
#include "platform/window/window.h"

namespace windowtest {

struct Seen {
  UINT msg;
  WPARAM w;
  LPARAM l;
};

// Records every message that reaches it, or only those `keep` accepts.
class RecordingWindow : public TWindow {
 public:
  explicit RecordingWindow(TWindow* parent = nullptr, bool (*keep)(UINT msg) = nullptr)
      : TWindow(parent, "Aufnahme"), keep_(keep) {
    Attr.Style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.W = 200;
    Attr.H = 100;
  }
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (!keep_ || keep_(msg)) seen.push_back({msg, w, l});
    return TWindow::WindowProc(msg, w, l);
  }
  std::vector<UINT> Of(std::initializer_list<UINT> kinds) const {
    std::vector<UINT> out;
    for (const auto& s : seen)
      for (UINT k : kinds)
        if (s.msg == k) out.push_back(s.msg);
    return out;
  }
  const Seen* First(UINT msg) const {
    for (const auto& s : seen)
      if (s.msg == msg) return &s;
    return nullptr;
  }
  std::vector<Seen> seen;

 private:
  bool (*keep_)(UINT msg);
};

template <class Pred>
bool WaitFor(Pred done, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) platform::ProcessPendingMessages(5);
  return done();
}

}  // namespace windowtest
