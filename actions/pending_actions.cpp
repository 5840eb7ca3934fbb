/*
 * Turns matching actions into queue entries linked by key, and copies the rest of such a chain for
 * a page jump to take along. PostActionList gives each entry its own copy of the action and the
 * keys of its neighbours; QueueEntry stores it and posts a timer message that carries just the
 * key, so the entry has to be looked up again when the message arrives.
 */
#include "actions/pending_actions.h"

#include <algorithm>

namespace {

constexpr std::int16_t kDatabaseControlKind = 24;

bool IsPageJumpKind(std::int16_t kind) {
  return kind == 10 || kind == 11 || kind == 12 || kind == 29 || kind == 102;
}

}  // namespace

bool PostActionList(TBookStruct& book, const std::vector<const TActionStruct*>& actions, std::int32_t senderId,
                    const TActionEvent* event, bool testOnly) {
  auto matches = [event](const TActionStruct* action) { return action && action->MatchesEvent(event); };
  bool any = false;
  std::int32_t previousKey = -1;
  for (auto it = actions.begin(); it != actions.end(); ++it) {
    if (!matches(*it)) continue;
    any = true;
    if (testOnly) return true;
    // The match is reported even when there is no queue to post to.
    if (!PendingActionQueue) return any;

    auto entry = std::make_unique<TActionKeyStruct>();
    entry->Action = std::make_unique<TActionStruct>(**it);
    entry->Action->Book = &book;
    entry->Action->SenderId = senderId;
    // Nothing else may draw a key before the next matching action does, or the link predicted
    // below is wrong. If the first and third of three actions match and get keys 7 and 8, entry 7
    // points on to 8 and entry 8 to -1, the end of the chain.
    entry->Key = PendingActionQueue->NewKey();
    entry->PreviousKey = previousKey;
    // The successor is the next matching action, which takes the next key.
    entry->NextKey = std::any_of(std::next(it), actions.end(), matches) ? PendingActionQueue->PeekKey() : -1;
    previousKey = entry->Key;
    const std::int32_t delay = entry->Action->StartDelay;
    QueueEntry(book, std::move(entry), delay, kActionTimeOut);
  }
  return any;
}

void QueueEntry(TBookStruct& book, std::unique_ptr<TActionKeyStruct> entry, std::int32_t delay, std::int32_t timeOut) {
  if (!PendingActionQueue || !entry) return;
  TSysTimeManagerMsg msg;
  msg.Receiver = &book;
  msg.Kind = kTimerAction;
  msg.Delay = delay;
  msg.TimeOut = timeOut;
  // The key is read before the move below empties the pointer, and the entry is queued before its
  // message is posted.
  msg.Param1 = entry->Key;
  PendingActionQueue->Add(std::move(entry));
  if (book.TimeManager) book.TimeManager->PostMsg(msg);
}

void RemovePendingAction(TBookStruct*, std::int32_t key) {
  if (PendingActionQueue) PendingActionQueue->Remove(key);
}

std::unique_ptr<TCarriedActions> CollectChainRest(TBookStruct* book, std::int32_t key) {
  const TActionKeyStruct* jump = FindPendingActionKey(book, key);
  if (!jump || !jump->Action || !IsPageJumpKind(jump->Action->Kind) || jump->NextKey == -1) return nullptr;
  auto rest = std::make_unique<TCarriedActions>();
  rest->reserve(6);
  // Bounded by the queue's size, so that links that run in a circle end.
  int left = PendingActionQueue ? PendingActionQueue->Count() : 0;
  for (const TActionKeyStruct* next = FindPendingActionKey(book, jump->NextKey); next && left > 0;
       next = FindPendingActionKey(book, next->NextKey), --left) {
    auto copy = std::make_unique<TActionKeyStruct>();
    if (next->Action) copy->Action = std::make_unique<TActionStruct>(*next->Action);
    // The old keys are kept so that the copies still refer to one another; the originals stay
    // queued.
    copy->Key = next->Key;
    copy->PreviousKey = next->PreviousKey;
    copy->NextKey = next->NextKey;
    rest->push_back(std::move(copy));
  }
  return rest;
}

void SetStepInterval(TBookStruct*, std::int32_t interval) {
  if (!PendingActionQueue) return;
  for (const auto& entry : PendingActionQueue->Entries())
    if (entry->Action && entry->Action->Kind == kDatabaseControlKind && (entry->Action->Flags & TActionStruct::kRepeat)) {
      entry->Action->RepeatInterval = static_cast<std::uint32_t>(interval);
      return;
    }
}
