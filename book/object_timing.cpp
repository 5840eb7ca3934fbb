// The time line of a page's objects: when the page is shown, each object's
// appearance and disappearance is posted to the book's timer manager as
// its timing record and transitions say.
#include <cstdint>
#include <string>

#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/transition_manager.h"

namespace {

constexpr std::int32_t kForever = TObjectTiming::kUntilPageEnd;
constexpr std::int32_t kMediaStartDelay = 500;

// Durations multiply in 32-bit arithmetic, as stored books expect.
std::int32_t Times(std::int32_t factor, std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(factor) * static_cast<std::uint32_t>(value));
}

bool HasEffect(const TProperty& p, const std::string& name, const std::string& params, std::int32_t duration) {
  if ((name.empty() && p.TransitionLookup != 1) || duration <= 0 || !TransitionManager) return false;
  return !TransitionManager->FindEffect(name, params).empty();
}

}  // namespace

void TBookStruct::ScheduleObjectTiming() {
  if (DesignMode || !objectManager_ || !TimeManager) return;
  const bool transitions = !(GetEffectiveOptions().Flags1 & kOptNoTransitions);
  const TObjectTiming& page = objectManager_->PageInfo.Timing;
  const std::int32_t pageTotal = page.ShowTime == kForever ? kForever : Times(page.Factor, page.TotalTime());
  auto post = [this](std::int32_t kind, std::int32_t delay, std::int32_t objectId) {
    TSysTimeManagerMsg msg;
    msg.Receiver = this;
    msg.Kind = kind;
    msg.Delay = delay;
    msg.TimeOut = kDefaultTimeOut;
    msg.ObjectId = objectId;
    TimeManager->PostMsg(msg);
  };
  for (const auto& object : objectManager_->Objects) {
    if (!object || (object->HiddenAtStart && !object->IsPaletteHosted())) continue;
    const TObjectTiming& t = object->Info.Timing;
    const TProperty& p = object->Property();
    const std::int32_t id = object->Info.Id;
    const bool atStart = (t.Flags & TObjectTiming::kShownAtStart) != 0;

    if (HasEffect(p, p.InTransition, p.InTransitionParams, Times(t.Factor, t.InTime)) && transitions) {
      post(kTimerAppearWithTransition, atStart ? 0 : Times(t.Factor, t.Delay), id);
    } else if (atStart) {
      if (p.Flags & TProperty::kMediaStartInView) {
        object->Show(true, false);
        post(kTimerAppeared, kMediaStartDelay, id);
      } else {
        post(kTimerAppeared, 0, id);
      }
      continue;
    } else {
      post(kTimerAppeared, Times(t.Factor, t.Delay), id);
    }

    if (HasEffect(p, p.OutTransition, p.OutTransitionParams, Times(t.Factor, t.OutTime)) && transitions) {
      std::int32_t delay;
      if (t.Flags & (TObjectTiming::kShownAtStart | TObjectTiming::kStaysToPageEnd))
        delay = pageTotal - Times(t.Factor, t.OutTime);
      else
        delay = t.ShowTime == kForever ? kForever : Times(t.Factor, t.Delay + t.InTime + t.ShowTime);
      post(kTimerDisappearWithTransition, delay, id);
    } else if (!(t.Flags & TObjectTiming::kStaysToPageEnd)) {
      post(kTimerDisappeared, t.ShowTime == kForever ? kForever : Times(t.Factor, t.TotalTime()), id);
    }
  }
}
