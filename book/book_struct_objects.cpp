// The book's calls into its object manager: the page objects, the page
// records, the objects' timer kinds and the balloon help.
#include <QImage>

#include "base/files.h"
#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/object_services.h"
#include "book/object_window.h"
#include "book/transition_manager.h"
#include "platform/file_system.h"
#include "platform/fxkit/fxkit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/window/user.h"

void TBookStruct::CreateObjectManager() {
  objectManager_ = std::make_unique<TObjectManager>(PageWindow, nullptr);
  objectManager_->BookOptions = &Options;
  objectManager_->Balloon.Clock = clock_;
  objectManager_->CloseBalloonHelp(true);
}

std::int32_t TBookStruct::PageIdByTitle(std::string_view title) {
  if (!PageTitlesRead && objectManager_) {
    PageTitlesRead = true;
    for (const TPagePointer& entry : PageTable) {
      TPageHeader header;
      TObjectInfo info;
      if (objectManager_->ReadPageHeader(entry.Offset, header) &&
          objectManager_->ReadObjectInfoAt(header.PageInfoOffset, info))
        PageTitles.emplace_back(entry.PageId, info.GetName());
    }
  }
  std::int32_t found = -1;
  for (const auto& [id, name] : PageTitles)
    if (platform::EqualNoCase(name, title)) found = id;
  return found;
}

void TBookStruct::HandFileToObjectManager() {
  if (objectManager_) objectManager_->BookFile = BookFile.get();
}

// The object directory and the two shared-object lists. A book without a
// directory has no shared objects.
bool TBookStruct::ReadBookWideRecords() {
  if (!objectManager_ || !BookFile) return false;
  if (Header.ObjectDirectoryOffset < 0) return true;
  TFieldReader reader(*BookFile);
  TObjectDirectory& directory = objectManager_->ObjectDirectory;
  if (!reader.SeekTo(Header.ObjectDirectoryOffset) || !directory.Read(reader)) return false;
  if (directory.SharedObjectsOffset >= 0 && !objectManager_->ReadSharedObjects(directory.SharedObjectsOffset, nullptr))
    return false;
  return directory.SharedHeadersOffset < 0 || objectManager_->ReadSharedObjectHeaders(directory.SharedHeadersOffset);
}

void TBookStruct::LoadCurrentPage(std::int32_t offset) {
  if (!objectManager_) return;
  objectManager_->ClearPageObjects();
  // A page added in memory (a book without pages) has no record to read.
  if (offset < 0) return;
  TObjectZoom zoom;
  objectManager_->LoadPage(offset, nullptr, GetPageZoom(CurrentPage, zoom, nullptr) ? &zoom : nullptr);
}

void TBookStruct::CloseBalloonHelp() {
  if (objectManager_) objectManager_->CloseBalloonHelp(true);
}

void TBookStruct::SetPageShown(bool shown) {
  if (objectManager_) objectManager_->PageShown = shown ? 1 : 0;
}

TBookStructOptions* TBookStruct::PageOptions() {
  return objectManager_ && objectManager_->HasOwnOptions ? &objectManager_->PageOptions : nullptr;
}

void TBookStruct::ClearBookModified() { BookModified = 0; }

// The presentation's book file is read-only: the new page lives in the page
// table only, without a record, and shows empty.
void TBookStruct::AddNewPage(bool markModified) {
  ++Header.PageIdCounter;
  const TPagePointer page{-1, Header.PageIdCounter};
  if (PageTable.empty()) {
    PageTable.push_back(page);
    CurrentPage = 0;
  } else {
    PageTable.insert(PageTable.begin() + CurrentPage + 1, page);
    ++CurrentPage;
  }
  if (PageWindow && PageWindow->GetHandle()) PageWindow->Invalidate(true);
  if (markModified) {
    BookModified = 1;
    StateByte2 = 1;
  }
}

std::int32_t TBookStruct::NextMenuEntryId() { return objectManager_ ? objectManager_->NextMenuEntryId() : -1; }
TPageObjectServices* TBookStruct::PageObjects() { return objectServices_.get(); }

void TBookStruct::SetClock(Clock clock) {
  clock_ = clock;
  if (objectManager_) objectManager_->Balloon.Clock = clock;
  if (TimeManager) TimeManager->SetClock(std::move(clock));
}

// ---- the kinds that concern page objects ----

void TBookStruct::OnTickBalloon() {
  if (!objectManager_) return;
  TBalloonHelpState& b = objectManager_->Balloon;
  const std::uint32_t now = Now();
  if (now - b.HoverStartTick < kBalloonHoverMs || b.HoveredObjectId == -1 || b.BalloonShown || b.BalloonDone) return;
  TObjectElement* object = objectManager_->FindObject(b.HoveredObjectId);
  if (!object) return;
  const TProperty& property = object->Property();
  if (!(property.Flags & TProperty::kHasToolTip) || !(property.ToolTip.Flags & TToolTipInfo::kBalloon)) return;
  if (!TooltipsEnabled) return;
  TFrameWindow* frame = GetFrameWindow();
  if (!frame || IsIconic(frame->GetHandle()) || !IsFrameActive()) return;
  const HWND balloon = BalloonHelp_LaunchBalloon(property.ToolTip.Title.c_str(), property.ToolTip.Text.c_str(),
                                                 TPoint(b.X, b.Y), kBalloonIcon, kBalloonOptions,
                                                 PageWindow ? PageWindow->GetHandle() : nullptr, "", kBalloonShowMs,
                                                 &BalloonClosed);
  if (balloon) {
    b.Window = balloon;
    b.BalloonShown = 1;
    b.BalloonDone = 1;
  }
  b.HoverStartTick = now;
}

void TBookStruct::ShowObject(std::int32_t objectId) {
  if (!objectManager_) return;
  if (TObjectElement* object = objectManager_->FindObject(objectId)) object->Show(true, false);
}

void TBookStruct::ObjectAppeared(std::int32_t objectId) {
  if (!objectManager_) return;
  TObjectElement* object = objectManager_->FindObject(objectId);
  if (!object) return;
  object->TransitionId = -1;
  object->Show(true, false);
  objectManager_->StartMedia(object);
}

void TBookStruct::ObjectDisappeared(std::int32_t objectId) {
  if (!objectManager_) return;
  TObjectElement* object = objectManager_->FindObject(objectId);
  if (!object) return;
  object->MediaCommand(1, 0);
  object->Hide(false, true);
}

void TBookStruct::PaintTransitionPictures(TObjectElement& object, const TRect& area, TBitmap& without, TBitmap& with) {
  if (!objectManager_) return;
  // Without the object: the page as it is painted, background and the
  // other objects, with only this one left out.
  {
    TMemoryDC dc(without);
    const std::vector<TObjectElement*> excluded{&object};
    const TRect client =
        PageWindow && PageWindow->GetHandle() ? PageWindow->GetClientRect() : TRect(TPoint(), area.Size());
    objectManager_->PaintObjects(dc, nullptr, area, client, true, nullptr, true, &excluded, 0);
  }
  with.Image().fill(Qt::white);
  if (object.NeedsParentPaint() || object.Info.Type == 0) with.Image() = without.Image().copy();
  TMemoryDC dc(with);
  PaintInfo info;
  info.PaintDC = &dc;
  info.PaintRect = area;
  info.PageRect = area;
  info.OriginX = area.left;
  info.OriginY = area.top;
  info.Flags = PaintInfo::kSnapshot | PaintInfo::kPaintInvisible;
  object.Paint(info);
}

// The object's area painted without and with the object, handed to the
// transition library in memory; its notification (1025 in, 1026
// out) completes the appearance through the kinds 4 and 5.
void TBookStruct::ObjectTransition(const TSysTimeManagerMsg& msg) {
  if (DesignMode || !objectManager_) return;
  TObjectElement* object = objectManager_->FindObject(msg.ObjectId);
  if (!object || object->Rect().Width() <= 0 || object->Rect().Height() <= 0) return;
  const bool appearing = msg.Kind == kTimerAppearWithTransition;

  TRect area;
  object->GetDisplayRect(area);
  if (object->Info.Type == TObjectElement::kComboType && IsWindow(object->GetHandle())) {
    TRect window;
    GetWindowRect(object->GetHandle(), &window);
    area.right = area.left + window.Width() + (area.right - object->Rect().right);
    area.bottom = area.top + window.Height() + (area.bottom - object->Rect().bottom);
  }
  if (area.Width() <= 0 || area.Height() <= 0) return;

  TBitmap without(area.Width(), area.Height());
  TBitmap with(area.Width(), area.Height());
  PaintTransitionPictures(*object, area, without, with);

  const TObjectTiming& timing = object->Info.Timing;
  const TProperty& property = object->Property();
  const HWND page = PageWindow ? PageWindow->GetHandle() : nullptr;
  const UINT done = appearing ? WM_SYSTEMTIMER_TICK : WM_TRANSITION_OUT_DONE;
  if (!appearing && IsWindow(object->GetHandle())) {
    SendMessage(object->GetHandle(), WM_SETREDRAW, FALSE, 0);
    if (TWindow* own = platform::WindowFromHandle(object->GetHandle())) own->ModifyStyle(WS_VISIBLE, 0);
  }
  if (TransitionManager) {
    const double seconds =
        static_cast<double>(timing.Factor) * (appearing ? timing.InTime : timing.OutTime) * 0.001;
    const std::string effect = appearing
                                   ? TransitionManager->FindEffect(property.InTransition, property.InTransitionParams)
                                   : TransitionManager->FindEffect(property.OutTransition, property.OutTransitionParams);
    object->TransitionId = TransitionManager->AddTransition(
        effect, appearing ? without.Image() : with.Image(), appearing ? with.Image() : without.Image(), seconds,
        nullptr, page, page,
        done, msg.ObjectId, area.left, area.top, area.right, area.bottom, 0);
  } else {
    // Without the library the object appears or goes at once.
    PostMessage(page, done, 0, msg.ObjectId);
  }
}
