#include "book/book_object_services.h"

#include "book/action_queue.h"
#include "book/book_struct.h"
#include "book/transition_manager.h"

bool TBookObjectServices::PostEventActions(TSActionStructArrayManager& actions, std::int32_t senderId,
                                           const TActionEvent* event, bool testOnly) {
  return ::PostEventActions(CurrentBook, actions, senderId, event, testOnly);
}

void TBookObjectServices::StopTransition(std::int32_t transitionId) {
  if (TransitionManager) TransitionManager->StopTransition(transitionId);
}
