/*
 * Holds the pending actions in key order and passes action requests on to the installed services.
 * A key comes from NewKey, the entry goes in through Add, and it is later looked up by key or
 * dropped by key or by target and kind. The free functions wrap the global queue and the global
 * services pointer, and they do nothing or return an empty result while the one they need is null.
 */
#include "book/action_queue.h"

#include <algorithm>
#include <utility>

TPendingActionQueue* PendingActionQueue = nullptr;

namespace {
TActionServices* g_actionServices = nullptr;
}

std::int32_t TPendingActionQueue::NewKey() {
  // kLastKey itself is never handed out: the highest key is 0x7FFFFFFD, and the next call starts
  // again at 0. Keys are therefore never negative, which leaves -1 free to mean none.
  if (counter_ >= kLastKey) counter_ = 0;
  return counter_++;
}

TActionKeyStruct& TPendingActionQueue::Add(std::unique_ptr<TActionKeyStruct> entry) {
  const std::int32_t key = entry->Key;
  auto at = std::upper_bound(entries_.begin(), entries_.end(), key,
                             [](std::int32_t k, const std::unique_ptr<TActionKeyStruct>& e) { return k < e->Key; });
  // The reference is to the entry, not to the vector slot, so it survives later insertions and
  // ends when the entry is removed.
  return **entries_.insert(at, std::move(entry));
}

TActionKeyStruct* TPendingActionQueue::Find(std::int32_t key) {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const std::unique_ptr<TActionKeyStruct>& e, std::int32_t k) { return e->Key < k; });
  // The search stops at the first key that is not smaller, which may be a larger one, hence the
  // comparison. Among equal keys this is the one added first.
  return at != entries_.end() && (*at)->Key == key ? at->get() : nullptr;
}

bool TPendingActionQueue::Cancel(std::int32_t objectId, int actionKind) {
  // The entries are sorted by key, not by target, so this has to scan them all. Entries without an
  // action are passed over.
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const std::unique_ptr<TActionKeyStruct>& e) {
    return e->Action && e->Action->TargetId == objectId && e->Action->Kind == actionKind;
  });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

bool TPendingActionQueue::Remove(std::int32_t key) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [key](const std::unique_ptr<TActionKeyStruct>& e) { return e->Key == key; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

TActionKeyStruct* FindPendingActionKey(TBookStruct*, std::int32_t key) {
  return PendingActionQueue ? PendingActionQueue->Find(key) : nullptr;
}

TActionStruct* FindPendingAction(TBookStruct* book, std::int32_t key) {
  TActionKeyStruct* entry = FindPendingActionKey(book, key);
  return entry ? entry->Action.get() : nullptr;
}

void CancelPendingAction(TBookStruct*, std::int32_t objectId, int actionKind) {
  if (PendingActionQueue) PendingActionQueue->Cancel(objectId, actionKind);
}

TActionServices* ActionServices() { return g_actionServices; }

TActionServices* SetActionServices(TActionServices* services) {
  // The caller gets the former pointer back and can reinstall it later; neither one is deleted
  // here.
  return std::exchange(g_actionServices, services);
}

bool PostEventActions(TBookStruct* book, TSActionStructArrayManager& actions, std::int32_t senderId,
                      const TActionEvent* event, bool testOnly) {
  return g_actionServices && book && g_actionServices->PostEventActions(*book, actions, senderId, event, testOnly);
}

void PostPageActions(TBookStruct* book, int set) {
  if (g_actionServices && book) g_actionServices->PostPageActions(*book, set);
}

void RunAction(TBookStruct* book, TActionStruct* action, std::int32_t key) {
  if (g_actionServices && book && action) g_actionServices->RunAction(*book, *action, key);
}

void CheckScheduler(TScheduler& scheduler) {
  if (g_actionServices) g_actionServices->CheckScheduler(scheduler);
}
