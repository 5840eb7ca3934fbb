#pragma once
// The actions subsystem behind the book's seam: the posting of event and
// page actions into the pending-action queue and the action interpreter.
// RegisterActions installs the program's one instance at start-up.

#include "actions/action_interpreter.h"
#include "book/action_queue.h"

class TBookActionServices : public TActionServices {
 public:
  explicit TBookActionServices(TActionInterpreter::TTrace trace = {}) : interpreter_(std::move(trace)) {}

  bool PostEventActions(TBookStruct& book, TSActionStructArrayManager& actions, std::int32_t senderId,
                        const TActionEvent* event, bool testOnly) override;
  void PostPageActions(TBookStruct& book, int set) override;
  void RunAction(TBookStruct& book, TActionStruct& action, std::int32_t key) override;
  void CheckScheduler(TScheduler& scheduler) override;

 private:
  TActionInterpreter interpreter_;
};

void RegisterActions();
