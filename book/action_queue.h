#pragma once
// The pending-action queue: queued copies of actions waiting for their
// kind-7 timer message, each with its key and the keys of its chain
// neighbours; and the seam to the actions subsystem (posting, the action
// interpreter and the scheduler), which it installs. Without it, nothing is
// posted, a due action runs nothing and the scheduler checks nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "book/action_records.h"

class TBookStruct;
class TScheduler;

struct TActionKeyStruct {
  std::unique_ptr<TActionStruct> Action;  // none: an entry that runs nothing
  std::int32_t Key = -1;
  std::int32_t PreviousKey = -1;  // -1: none
  std::int32_t NextKey = -1;
};

// Kept in key order; owns its entries.
class TPendingActionQueue {
 public:
  static constexpr std::int32_t kLastKey = 0x7FFFFFFE;

  // The next key: the counter (back to 0 once it has reached kLastKey),
  // which then counts up.
  std::int32_t NewKey();
  // The key NewKey gives next, without taking it.
  std::int32_t PeekKey() const { return counter_ >= kLastKey ? 0 : counter_; }
  // Inserts in key order (after entries of the same key).
  TActionKeyStruct& Add(std::unique_ptr<TActionKeyStruct> entry);
  TActionKeyStruct* Find(std::int32_t key);
  // Removes and deletes the first entry whose action targets the object and
  // has the kind; false when none does.
  bool Cancel(std::int32_t objectId, int actionKind);
  bool Remove(std::int32_t key);
  void Flush() { entries_.clear(); }

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<std::unique_ptr<TActionKeyStruct>>& Entries() const { return entries_; }

 private:
  std::vector<std::unique_ptr<TActionKeyStruct>> entries_;
  std::int32_t counter_ = 0;
};

// The queue of the open book (created and deleted by the book); null while
// no book is open.
extern TPendingActionQueue* PendingActionQueue;

TActionStruct* FindPendingAction(TBookStruct* book, std::int32_t key);
TActionKeyStruct* FindPendingActionKey(TBookStruct* book, std::int32_t key);
void CancelPendingAction(TBookStruct* book, std::int32_t objectId, int actionKind);

// What the book asks of the actions subsystem.
class TActionServices {
 public:
  virtual ~TActionServices() = default;
  // Queues a copy of every enabled action of the list that matches the
  // event (every enabled one for none), sent by the object senderId or by
  // the book (TActionStruct::kSentByBook); with testOnly nothing is queued.
  // Whether any action matched.
  virtual bool PostEventActions(TBookStruct& /*book*/, TSActionStructArrayManager& /*actions*/,
                                std::int32_t /*senderId*/, const TActionEvent* /*event*/, bool /*testOnly*/) {
    return false;
  }
  // Queues the page's start actions (set 0) or leave actions (set 1).
  virtual void PostPageActions(TBookStruct& /*book*/, int /*set*/) {}
  // Performs one queued action.
  virtual void RunAction(TBookStruct& book, TActionStruct& action, std::int32_t key) = 0;
  // The periodic scheduler check of the book options' scheduler.
  virtual void CheckScheduler(TScheduler& scheduler) = 0;
};
TActionServices* ActionServices();
// Returns the previous services.
TActionServices* SetActionServices(TActionServices* services);

bool PostEventActions(TBookStruct* book, TSActionStructArrayManager& actions, std::int32_t senderId,
                      const TActionEvent* event, bool testOnly);
constexpr int kPageStartActions = 0;
constexpr int kPageLeaveActions = 1;
void PostPageActions(TBookStruct* book, int set);
void RunAction(TBookStruct* book, TActionStruct* action, std::int32_t key);
void CheckScheduler(TScheduler& scheduler);
