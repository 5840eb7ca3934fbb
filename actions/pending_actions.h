#pragma once
// Posting actions into the open book's pending-action queue: each as a
// queued copy under a fresh key, chained to the copies posted just before
// and after it for the same event, with a kind-7 timer message that
// carries the key. The book's dispatcher runs a copy when its message is
// due and its predecessor does not hold it back; the interpreter removes it
// when it is done. Also the queue operations the action kinds use.

#include <cstdint>
#include <memory>
#include <vector>

#include "book/action_queue.h"
#include "book/book_struct.h"

// Queues, in list order, a copy of every action that is enabled and matches
// the event (every enabled one for none); the copies carry the book and
// the sender. With testOnly nothing is queued. Whether any action matched.
bool PostActionList(TBookStruct& book, const std::vector<const TActionStruct*>& actions, std::int32_t senderId,
                    const TActionEvent* event, bool testOnly);

// Adds the entry to the queue and posts its kind-7 message.
void QueueEntry(TBookStruct& book, std::unique_ptr<TActionKeyStruct> entry, std::int32_t delay, std::int32_t timeOut);

// Removes and deletes the entry of the key; nothing when there is none.
void RemovePendingAction(TBookStruct* book, std::int32_t key);

// For a page jump (kinds 10, 11, 12, 29, 102) that has a successor: copies
// of the entries that follow it in its chain, with their keys and links,
// for the page change to queue again on the new page. None otherwise.
std::unique_ptr<TCarriedActions> CollectChainRest(TBookStruct* book, std::int32_t key);

// The repeat interval of the first repeating database-control action in
// key order; nothing when none is queued.
void SetStepInterval(TBookStruct* book, std::int32_t interval);
