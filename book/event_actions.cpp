#include "book/event_actions.h"

#include "book/action_queue.h"
#include "book/book_struct.h"
#include "book/transition_manager.h"

bool PostEventActions(TSActionStructArrayManager& actions, std::int32_t sender, const TActionEvent* event,
                      bool testOnly) {
  if (actions.IsEmpty()) return false;
  TBookStruct* book = CurrentBook;
  TSysTimeManagerMsg msg;
  msg.Receiver = book;
  msg.Kind = kTimerAction;
  msg.TimeOut = kActionTimeOut;

  bool matched = false;
  std::int32_t previous = -1;
  for (int i = 0; i < actions.Count(); ++i) {
    TActionStruct& action = actions[i];
    if (!action.MatchesEvent(event)) continue;
    matched = true;
    if (testOnly) return true;
    if (!book || !PendingActionQueue || !book->TimeManager) return matched;

    bool laterMatches = false;
    for (int j = i + 1; j < actions.Count() && !laterMatches; ++j) laterMatches = actions[j].MatchesEvent(event);
    auto entry = std::make_unique<TActionKeyStruct>();
    entry->Action = std::make_unique<TActionStruct>(action);
    entry->Action->Sender = sender;
    entry->Action->Book = book;
    entry->Key = PendingActionQueue->NewKey();
    entry->PreviousKey = previous;
    entry->NextKey = laterMatches ? PendingActionQueue->PeekKey() : -1;
    msg.Delay = action.StartDelay;
    msg.Param1 = entry->Key;
    previous = entry->Key;
    PendingActionQueue->Add(std::move(entry));
    book->TimeManager->PostMsg(msg);
  }
  return matched;
}

bool TBookObjectServices::PostEventActions(TSActionStructArrayManager& actions, std::int32_t senderId,
                                           const TActionEvent* event, bool testOnly) {
  return ::PostEventActions(actions, senderId, event, testOnly);
}

void TBookObjectServices::StopTransition(std::int32_t transitionId) {
  if (TransitionManager) TransitionManager->StopTransition(transitionId);
}
