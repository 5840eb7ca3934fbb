#pragma once
// Event actions reach the timer loop here: each enabled action of a list
// that matches the event becomes a queued copy with a key of its own and a
// kind-7 timer message of the open book, linked to the copies posted before
// and after it for the same event. The book hands these services, with the
// transition manager's, to its page objects.

#include <cstdint>

#include "book/action_records.h"
#include "book/object_services.h"

// `sender` goes into every copy (an object id, or TActionStruct::kSenderBook).
// With an event only the actions whose trigger matches it, without one every
// enabled action; with testOnly nothing is posted. Whether any action matched.
bool PostEventActions(TSActionStructArrayManager& actions, std::int32_t sender, const TActionEvent* event,
                      bool testOnly);

class TBookObjectServices : public TPageObjectServices {
 public:
  bool PostEventActions(TSActionStructArrayManager& actions, std::int32_t senderId, const TActionEvent* event,
                        bool testOnly) override;
  // Through the transition manager, while there is one.
  void StopTransition(std::int32_t transitionId) override;
};
