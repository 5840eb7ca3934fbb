#pragma once
// What the book offers its page objects: their event actions go to the
// actions subsystem's posting (queued copies with kind-7 timer messages),
// their transitions to the transition manager.

#include <cstdint>

#include "book/action_records.h"
#include "book/object_services.h"

class TBookObjectServices : public TPageObjectServices {
 public:
  // `senderId` goes into every copy (an object id, or
  // TActionStruct::kSentByBook). Whether any action matched.
  bool PostEventActions(TSActionStructArrayManager& actions, std::int32_t senderId, const TActionEvent* event,
                        bool testOnly) override;
  // Through the transition manager, while there is one.
  void StopTransition(std::int32_t transitionId) override;
};
