// The undo history of the user's steps: 25 steps back and 25 forward, the
// oldest step lost when a 26th is opened.
#include <algorithm>

#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"

namespace {

constexpr std::int16_t kTextDocumentType = 8;
constexpr std::int16_t kTransparentTextDocumentType = 15;

void PushStep(std::array<THistoryStep, kHistorySteps>& steps, std::int32_t& cursor) {
  ++cursor;
  if (cursor < kHistorySteps) return;
  steps[0].clear();
  for (int i = 1; i < kHistorySteps; ++i) {
    auto& from = steps[static_cast<std::size_t>(i)];
    auto& to = steps[static_cast<std::size_t>(i - 1)];
    for (auto& e : from) to.push_back(std::move(e));
    from.clear();
  }
  cursor = kHistorySteps - 1;
}

THistoryStep& Newest(std::array<THistoryStep, kHistorySteps>& steps, std::int32_t cursor) {
  return steps[static_cast<std::size_t>(std::clamp(cursor, 0, kHistorySteps - 1))];
}

void ClearSteps(std::array<THistoryStep, kHistorySteps>& steps, std::int32_t& cursor) {
  for (auto& step : steps) step.clear();
  cursor = -1;
}

}  // namespace

void TBookStruct::PushHistoryStep() { PushStep(BackSteps, BackCursor); }
void TBookStruct::PushForwardStep() { PushStep(ForwardSteps, ForwardCursor); }
THistoryStep& TBookStruct::GetHistoryStep() { return Newest(BackSteps, BackCursor); }
THistoryStep& TBookStruct::GetForwardStep() { return Newest(ForwardSteps, ForwardCursor); }
void TBookStruct::ClearBackSteps() { ClearSteps(BackSteps, BackCursor); }
void TBookStruct::ClearForwardSteps() { ClearSteps(ForwardSteps, ForwardCursor); }

// Carries out the entries of the step, each first recording its
// counter-entry in the newest step of the other history.
void TBookStruct::CarryOutStep(THistoryStep& step, THistoryStep& counter) {
  // The step is flushed by the caller; the entries are copied so that a
  // page change inside cannot pull them away.
  std::vector<TUndoActionInfo> entries;
  for (const auto& e : step)
    if (e) entries.push_back(*e);
  for (const TUndoActionInfo& e : entries) {
    auto back = std::make_unique<TUndoActionInfo>();
    back->Kind = e.Kind;
    switch (e.Kind) {
      case TUndoActionInfo::kPage:
        back->Page = CurrentPage;
        counter.push_back(std::move(back));
        GotoPage(e.Page, true, -1, false, nullptr);
        break;
      case TUndoActionInfo::kRecord:
        back->Entry = CurrentDatabaseEntry();
        counter.push_back(std::move(back));
        SelectRecord(e.Entry, false);
        break;
      case TUndoActionInfo::kPageAndRecord: {
        back->Page = CurrentPage;
        back->Entry = CurrentDatabaseEntry();
        counter.push_back(std::move(back));
        if (!TimeManager) break;
        TSysTimeManagerMsg msg;
        msg.Receiver = this;
        msg.Kind = kTimerGotoPageWithEntry;
        msg.TimeOut = kDefaultTimeOut;
        msg.Param1 = e.Page;
        msg.Param2 = 0;
        msg.Param3 = e.Entry;
        TimeManager->PostMsg(msg);
        break;
      }
      case TUndoActionInfo::kTextDocument: {
        TObjectElement* object = objectManager_ ? objectManager_->FindObject(e.Object) : nullptr;
        if (!object ||
            (object->Info.Type != kTextDocumentType && object->Info.Type != kTransparentTextDocumentType))
          break;
        back->Object = e.Object;
        back->Text = object->KindText;
        counter.push_back(std::move(back));
        object->SetContent(e.Text);
        break;
      }
      default:
        break;
    }
  }
}

void TBookStruct::HistoryBack() {
  if (BackCursor == -1) return;
  PushForwardStep();
  const std::int32_t at = BackCursor;
  CarryOutStep(BackSteps[static_cast<std::size_t>(at)], GetForwardStep());
  BackSteps[static_cast<std::size_t>(at)].clear();
  BackCursor = at - 1;
}

void TBookStruct::HistoryForward() {
  if (ForwardCursor == -1) return;
  PushHistoryStep();
  const std::int32_t at = ForwardCursor;
  CarryOutStep(ForwardSteps[static_cast<std::size_t>(at)], GetHistoryStep());
  ForwardSteps[static_cast<std::size_t>(at)].clear();
  ForwardCursor = at - 1;
}
