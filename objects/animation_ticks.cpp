/*
 * Builds the timer messages that step an animation or announce its end, keeps the lists of living
 * animation objects, and reports a damaged file. Messages go through the current book's
 * TimeManager; without one nothing is posted and an animation stays at its frame.
 */
#include "objects/animation_ticks.h"

#include <algorithm>

#include "book/book_struct.h"
#include "book/program_title.h"
#include "platform/message_box.h"
#include "platform/resource_strings.h"

namespace {

TSysTimeManagerMsg ObjectMessage(TObjectElement& object, std::int32_t kind) {
  TSysTimeManagerMsg msg;
  msg.Receiver = CurrentBook;
  msg.Kind = kind;
  msg.TimeOut = kDefaultTimeOut;
  msg.Value1 = object.Info.Id;
  msg.ObjectId = object.Info.Id;
  msg.Param1 = object.Info.Id;
  return msg;
}

}  // namespace

void PostAnimationTick(TObjectElement& object, std::int32_t kind, std::int32_t delay, std::int32_t generation) {
  if (!CurrentBook || !CurrentBook->TimeManager) return;
  TSysTimeManagerMsg msg = ObjectMessage(object, kind);
  // A negative delay from a file counts as none.
  msg.Delay = std::max(delay, 0);
  msg.Param2 = generation;
  CurrentBook->TimeManager->PostMsg(msg);
}

void PostMediaEnded(TObjectElement& object) {
  if (!CurrentBook || !CurrentBook->TimeManager) return;
  CurrentBook->TimeManager->PostMsg(ObjectMessage(object, kTimerMediaEnded));
}

void RegisterAnimation(TObjectElement& object, bool flc) {
  TAnimationList* list = flc ? FlcAnimations : BitmapAnimations;
  if (!list) return;
  auto entry = std::make_unique<TAnimationEntry>();
  entry->Object = &object;
  list->push_back(std::move(entry));
}

// Call before the object dies, since the entry holds a plain pointer to it. Null entries are swept
// out on the way.
void UnregisterAnimation(TObjectElement& object, bool flc) {
  for (TAnimationList* list : {flc ? FlcAnimations : BitmapAnimations})
    if (list)
      list->erase(std::remove_if(list->begin(), list->end(),
                                 [&](const auto& entry) { return !entry || entry->Object == &object; }),
                  list->end());
}

void ReportDamagedAnimation(TObjectElement& object, const std::string& file) {
  if (object.KindText == file) return;
  // Stored before the box opens, because MessageBox runs its own message loop and a reload during
  // it would otherwise open a second box.
  object.KindText = file;
  std::string text = platform::LoadResString(kDamagedAnimationString);
  const std::size_t at = text.find("%s");
  // Only the first %s is replaced, and a text without one is shown unchanged.
  if (at != std::string::npos) text.replace(at, 2, file);
  HWND owner = object.Parent ? object.Parent->GetHandle() : nullptr;
  MessageBox(owner, text, ProgramTitle, MB_OK | MB_ICONINFORMATION);
}
