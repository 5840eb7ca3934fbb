#include "actions/action_services.h"

#include "actions/page_actions.h"
#include "actions/pending_actions.h"
#include "actions/scheduler.h"
#include "book/object_manager.h"

bool TBookActionServices::PostEventActions(TBookStruct& book, TSActionStructArrayManager& actions,
                                           std::int32_t senderId, const TActionEvent* event, bool testOnly) {
  std::vector<const TActionStruct*> list;
  list.reserve(static_cast<std::size_t>(actions.Count()));
  for (const auto& action : actions) list.push_back(action.get());
  return PostActionList(book, list, senderId, event, testOnly);
}

void TBookActionServices::PostPageActions(TBookStruct& book, int set) {
  TObjectManager* manager = book.ObjectManager();
  if (!manager || set < 0 || set >= TObjectManager::kPageActionSets) return;
  std::vector<const TActionStruct*> list;
  for (const TActionStruct& action : manager->PageActions[static_cast<std::size_t>(set)]) list.push_back(&action);
  PostActionList(book, list, TActionStruct::kSentByBook, nullptr, false);
}

void TBookActionServices::RunAction(TBookStruct& book, TActionStruct& action, std::int32_t key) {
  interpreter_.Run(book, action, key);
}

void TBookActionServices::CheckScheduler(TScheduler& scheduler) { CheckSchedulerDue(scheduler); }

void RegisterActions() {
  static TBookActionServices services;
  SetActionServices(&services);
  SetJumpPositionAccess(&ButtonJumpPosition);
}
