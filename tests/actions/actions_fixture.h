#pragma once
// A presented book on the test's clock with the actions subsystem
// installed, its trace lines kept; a clickable page-object kind for the
// book's pages; and small builders of actions.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "actions/action_services.h"
#include "book/object_element.h"
#include "book/object_factory.h"
#include "tests/book/presentation_fixture.h"

namespace actionstest {

// A plain page object that a click hits.
constexpr std::int16_t kClickableType = 13;

class TClickableKind {
 public:
  TClickableKind()
      : element_(ObjectElementFactory[kClickableType]),
        data_(ObjectDataFactory[kClickableType]),
        hook_(ObjectPageLoadedHooks[kClickableType]) {
    RegisterObjectKind(
        kClickableType,
        [](TWindow* parent, const TObjectInfo& info, TData* data) { return new TObjectElement(parent, info, data); },
        nullptr);
  }
  ~TClickableKind() {
    ObjectElementFactory[kClickableType] = element_;
    ObjectDataFactory[kClickableType] = data_;
    ObjectPageLoadedHooks[kClickableType] = hook_;
  }

 private:
  TObjectElementCreator element_;
  TObjectDataCreator data_;
  TObjectPageLoadedHook hook_;
};

// An enabled action of the kind that fires on the left button's release.
inline TActionStruct Action(std::int16_t kind, std::int32_t startDelay = 0, std::uint8_t wait = 0) {
  TActionStruct a;
  a.Kind = kind;
  a.Flags |= TActionStruct::kEnabled;
  a.StartDelay = startDelay;
  a.Wait = wait;
  a.TriggerMessage = WM_LBUTTONUP;
  return a;
}

inline TActionStruct Repeating(std::int16_t kind, std::uint32_t interval) {
  TActionStruct a = Action(kind);
  a.Flags |= TActionStruct::kRepeat;
  a.RepeatInterval = interval;
  return a;
}

// Installs the actions subsystem (before the book opens, so that its first
// page's start actions are posted) and keeps its trace.
class TInstalledActions {
 public:
  TInstalledActions()
      : services_([this](const std::string& line) { Lines.push_back(line); }), previous_(SetActionServices(&services_)) {}
  ~TInstalledActions() { SetActionServices(previous_); }

  // The kinds the trace names, in order.
  std::vector<int> TracedKinds() const {
    std::vector<int> kinds;
    const std::string mark = "action kind ";
    for (const std::string& line : Lines) {
      const auto at = line.find(mark);
      if (at != std::string::npos) kinds.push_back(std::atoi(line.c_str() + at + mark.size()));
    }
    return kinds;
  }

  std::vector<std::string> Lines;

 private:
  TBookActionServices services_;
  TActionServices* previous_;
};

class ActionsBook : public presenttest::PresentedBook {
 protected:
  // Each queue entry as {key, previous, next, kind}.
  struct Entry {
    std::int32_t Key, Previous, Next;
    int Kind;
    bool operator==(const Entry&) const = default;
  };
  static std::vector<Entry> Queue() {
    std::vector<Entry> entries;
    for (const auto& e : PendingActionQueue->Entries())
      entries.push_back({e->Key, e->PreviousKey, e->NextKey, e->Action ? e->Action->Kind : -9999});
    return entries;
  }
  static std::vector<std::int32_t> Keys() {
    std::vector<std::int32_t> keys;
    for (const auto& e : PendingActionQueue->Entries()) keys.push_back(e->Key);
    return keys;
  }
  // The active kind-7 messages.
  std::vector<TSysTimeManagerMsg> ActionMessages() {
    std::vector<TSysTimeManagerMsg> found;
    int index = 0;
    TSysTimeManagerMsg m;
    while (book_->TimeManager->FindMsg(kTimerAction, index, m)) found.push_back(m);
    return found;
  }
  // Time passes in steps of the 10-ms timer.
  void Run(std::uint32_t ms) {
    for (std::uint32_t t = 0; t < ms; t += 10) Pass(10);
  }

  TClickableKind clickable_;
  TInstalledActions actions_;
};

}  // namespace actionstest
