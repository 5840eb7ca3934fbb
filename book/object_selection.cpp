// The page editor's selection: single objects, whole groups and rubber-band
// selection, collecting and measuring the selection, deleting and copying
// it, layers, the tab order, and moving and sizing the tracking rectangle.
// All of it belongs to design mode, which the presentation never enters.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "book/guide_line_marker.h"
#include "book/object_element.h"
#include "book/object_groups.h"
#include "book/object_manager.h"
#include "book/program_title.h"
#include "book/startup.h"
#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "platform/window/cursors.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace {

constexpr int kNoSelectionString = 1012;
constexpr int kDeleteOneString = 1002;
constexpr int kDeleteSeveralString = 1013;
constexpr int kMoveCursor = 100;
constexpr int kHandleThickness = 4;

// Serialises the collection of the selection; made on first use, kept.
std::mutex& SelectionLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

bool Contains(const std::vector<TObjectElement*>& list, const TObjectElement* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

bool IsLocked(const TObjectElement* object) {
  return (object->Property().Flags2 & TProperty::kLockedInEditor) != 0;
}

TRect RectOfKind(const TObjectElement* object, int kind) {
  TRect rect;
  if (kind == 0)
    object->GetDisplayRect(rect);
  else if (kind == 1)
    object->GetHandlesRect(rect);
  else
    rect = object->Rect();
  return rect;
}

void Unite(TRect& into, const TRect& rect, bool first) {
  if (first) {
    into = rect;
    return;
  }
  into.left = std::min(into.left, rect.left);
  into.top = std::min(into.top, rect.top);
  into.right = std::max(into.right, rect.right);
  into.bottom = std::max(into.bottom, rect.bottom);
}

HWND OwnerOf(TWindow* window) { return window ? window->GetHandle() : nullptr; }

}  // namespace

bool TGroupInfo::ContainsId(std::int32_t id, int* index) const {
  for (std::size_t i = 0; i < Members.size(); ++i)
    if (Members[i] == id) {
      if (index) *index = static_cast<int>(i);
      return true;
    }
  return false;
}

bool TObjectManager::GetGroupOf(std::int32_t id, std::string* name, int* index,
                                std::vector<std::int32_t>* ids) const {
  for (std::size_t g = 0; g < Groups.Groups.size(); ++g) {
    const TGroupInfo& group = Groups.Groups[g];
    if (!group.ContainsId(id)) continue;
    if (name) *name = group.Name;
    if (index) *index = static_cast<int>(g);
    if (ids) ids->insert(ids->end(), group.Members.begin(), group.Members.end());
    return true;
  }
  return false;
}

void TObjectManager::DeselectAll() {
  for (const auto& object : Objects)
    if (object && !IsHidden(object.get()) && object->IsVisible()) object->SetSelected(false);
}

void TObjectManager::SelectObject(TObjectElement* object, bool withGroup) {
  DeselectAll();
  if (!object) return;
  object->SetSelected(true);
  if (withGroup) SelectGroupOf(object, false);
}

void TObjectManager::SelectGroupOf(TObjectElement* object, bool mark) {
  if (!object) return;
  std::vector<std::int32_t> ids;
  if (!GetGroupOf(object->Info.Id, nullptr, nullptr, &ids)) return;
  for (std::int32_t id : ids) {
    TObjectElement* member = FindObject(id);
    if (!member || member->Selected) continue;
    member->SetSelected(true);
    if (mark) member->Mark = 1;
  }
}

void TObjectManager::SelectInRect(const TRect& windowRect) {
  DeselectAll();
  std::int32_t sx = 0, sy = 0;
  GetScrollOffset(sx, sy);
  const TRect r = windowRect.OffsetBy(sx, sy);  // into page coordinates
  for (const auto& object : Objects) {
    if (!object) continue;
    if (!((!IsHidden(object.get()) && object->IsVisible()) || object->Mark)) continue;
    const TRect& p = object->Rect();
    const bool overlaps = p.left < r.right && p.right > r.left && p.top < r.bottom && p.bottom > r.top;
    const bool inside = p.left >= r.left && p.right <= r.right && p.top >= r.top && p.bottom <= r.bottom;
    if (overlaps || inside) {
      object->SetSelected(true);
      SelectGroupOf(object.get(), false);
    }
  }
}

int TObjectManager::CollectSelected(std::vector<TObjectElement*>& out, bool onlyShown, bool onlyMovable,
                                    bool onlySizable, bool stopAtFirst) {
  std::lock_guard<std::mutex> guard(SelectionLock());
  for (const auto& entry : Objects) {
    TObjectElement* object = entry.get();
    if (!object || !object->Selected || Contains(out, object)) continue;
    if (onlyShown && (!object->IsVisible() || IsHidden(object))) continue;
    const std::uint32_t flags = object->Property().Flags;
    if (onlyMovable && (!(flags & TProperty::kPositionChangeable) || IsLocked(object))) continue;
    if (onlySizable && (!(flags & TProperty::kSizeChangeable) || IsLocked(object))) continue;
    int groupIndex = -1;
    std::vector<std::int32_t> ids;
    const bool grouped = GetGroupOf(object->Info.Id, nullptr, &groupIndex, &ids);
    if (onlyMovable && grouped && Groups.Groups[static_cast<std::size_t>(groupIndex)].Movable == 0) continue;
    out.push_back(object);
    if (stopAtFirst) break;
    for (std::int32_t id : ids) {
      TObjectElement* member = FindObject(id);
      if (member && !Contains(out, member)) out.push_back(member);
    }
  }
  return static_cast<int>(out.size());
}

bool TObjectManager::HasSelection(bool, bool) {
  std::vector<TObjectElement*> found;
  return CollectSelected(found, true, false, false, true) > 0;
}

int TObjectManager::SelectionBounds(TRect& rect, int kind, bool onlyMovable, bool onlySizable) {
  rect = TRect();
  std::vector<TObjectElement*> selected;
  CollectSelected(selected, true, onlyMovable, onlySizable, false);
  for (std::size_t i = 0; i < selected.size(); ++i) Unite(rect, RectOfKind(selected[i], kind), i == 0);
  return static_cast<int>(selected.size());
}

bool TObjectManager::GroupBounds(TObjectElement* object, TRect& rect, int kind, std::string* groupName) {
  rect = TRect();
  if (!object) return false;
  std::vector<std::int32_t> ids;
  if (!GetGroupOf(object->Info.Id, groupName, nullptr, &ids)) return false;
  bool first = true;
  for (std::int32_t id : ids)
    if (TObjectElement* member = FindObject(id)) {
      Unite(rect, RectOfKind(member, kind), first);
      first = false;
    }
  return true;
}

bool TObjectManager::DeleteSelection() {
  std::vector<TObjectElement*> selected;
  CollectSelectedShown(selected);
  const HWND owner = OwnerOf(PageWindow);
  if (selected.empty()) {
    MessageBox(owner, LoadResString(kNoSelectionString), ProgramTitle, MB_ICONINFORMATION);
    return false;
  }
  std::string question;
  if (selected.size() == 1) {
    question = LoadResString(kDeleteOneString);
  } else {
    const std::string pattern = LoadResString(kDeleteSeveralString);
    std::vector<char> text(pattern.size() + 16);
    std::snprintf(text.data(), text.size(), pattern.c_str(), static_cast<int>(selected.size()));
    question = text.data();
  }
  if (MessageBox(owner, question, ProgramTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  for (TObjectElement* object : selected) {
    if (TrackedObject == object) TrackedObject = nullptr;
    DeleteObject(object, false);
  }
  BookModified = 1;
  return true;
}

bool TObjectManager::CopySelection(bool cut) {
  std::vector<TObjectElement*> selected;
  CollectSelectedShown(selected);
  if (selected.empty()) {
    MessageBox(OwnerOf(PageWindow), LoadResString(kNoSelectionString), ProgramTitle, MB_ICONINFORMATION);
    return false;
  }
  Clipboard.clear();
  for (TObjectElement* object : selected)
    if (TObjectElement* copy = CloneObject(object)) Clipboard.emplace_back(copy);
  if (cut) DeleteSelection();
  return true;
}

bool TObjectManager::SetObjectMark(int index, std::uint8_t mark) {
  TObjectElement* object = nullptr;
  if (!GetObjectAt(index, object) || !object) return false;
  object->Mark = mark;
  return true;
}

void TObjectManager::SetAllObjectMarks(std::uint8_t mark) {
  for (const auto& object : Objects)
    if (object) object->Mark = mark;
}

void TObjectManager::ShowAllObjects() {
  for (const auto& object : Objects)
    if (object) object->Visible = 1;
}

void TObjectManager::SetActiveLayer(std::int16_t layer) {
  if (!DesignMode) return;
  ActiveLayer = layer;
  for (const auto& object : Objects) {
    if (!object) continue;
    if (IsHidden(object.get()))
      object->Hide(false, false);
    else
      object->Show(false, false);
  }
  if (PageWindow) PageWindow->Invalidate(true);
}

void TObjectManager::RebuildTabOrder() {
  for (const auto& object : Objects) {
    if (!object) continue;
    const std::int32_t id = object->Info.Id;
    int at;
    const bool leaves = HiddenIds.IndexOf(id, &at) || !(object->Property().Flags & TProperty::kTabStop);
    if (leaves)
      TabOrder.Remove(id);
    else if (!TabOrder.IndexOf(id, &at))
      TabOrder.Add(id);
  }
}

bool TObjectManager::HasTabStops() const {
  return std::any_of(Objects.begin(), Objects.end(), [](const auto& object) {
    return object && (object->Property().Flags & TProperty::kTabStop);
  });
}

bool TObjectManager::MoveTrackingRect(std::int32_t dx, std::int32_t dy) {
  TRect candidate = TrackingRect.OffsetBy(dx, dy);
  if (candidate.left < 0 || candidate.top < 0) {
    TObjectElement* dragged = TrackedObject;
    if (dragged && dragged->Info.Type == TMarkerObject::kType) {
      const auto* marker = dynamic_cast<const TMarkerData*>(dragged->Data);
      const bool vertical = marker && marker->Vertical;
      if ((vertical && candidate.left < 0) || (!vertical && candidate.top < 0)) {
        // a guide line pulled off the page goes
        TrackedObject = nullptr;
        DeleteObject(dragged, false);
        return false;
      }
    }
    candidate.Offset(candidate.left < 0 ? -candidate.left : 0, candidate.top < 0 ? -candidate.top : 0);
  }
  SetCursor(LoadCursor(platform::ProgramInstance(), kMoveCursor));
  DrawTrackingRect(TrackingRect);
  DrawTrackingRect(candidate);
  TrackingRect = candidate;
  BookModified = 1;
  return true;
}

bool TObjectManager::SizeTrackingRect(int handle, std::int32_t dx, std::int32_t dy) {
  SetHandleCursor(handle);
  DrawTrackingRect(TrackingRect);
  ResizeByHandle(handle, TrackingRect, dx, dy);
  DrawTrackingRect(TrackingRect);
  BookModified = 1;
  return true;
}

bool TObjectManager::HitSizingHandle(int& handle, const TRect& rect, const TPoint& point) const {
  handle = -1;
  if (!rect.Contains(point)) return false;
  const int column = point.x < rect.left + kHandleThickness ? 0 : point.x >= rect.right - kHandleThickness ? 2 : 1;
  const int row = point.y < rect.top + kHandleThickness ? 0 : point.y >= rect.bottom - kHandleThickness ? 2 : 1;
  handle = row * 3 + column;
  return true;
}

void TObjectManager::ResizeByHandle(int handle, TRect& rect, std::int32_t dx, std::int32_t dy) const {
  TRect r = rect;
  switch (handle) {
    case 0: r.left += dx; r.top += dy; break;
    case 1: r.top += dy; break;
    case 2: r.right += dx; r.top += dy; break;
    case 3: r.left += dx; break;
    case 5: r.right += dx; break;
    case 6: r.left += dx; r.bottom += dy; break;
    case 7: r.bottom += dy; break;
    case 8: r.right += dx; r.bottom += dy; break;
    default: return;
  }
  r = r.Normalized();
  if (r.Width() >= 2 * kHandleThickness && r.Height() >= 2 * kHandleThickness && r.left >= -1 && r.top >= -1)
    rect = r;
}

int TObjectManager::SetHandleCursor(int handle) {
  if (handle == 4) {
    SetCursor(LoadCursor(platform::ProgramInstance(), kMoveCursor));
    return 1;
  }
  if (handle < 0 || handle > 8) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return 0;
  }
  static constexpr int kSizing[9] = {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, 0,
                                     IDC_SIZEWE,   IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE};
  SetCursor(LoadCursor(nullptr, kSizing[handle]));
  return 2;
}

int TObjectManager::UpdateEditCursor(const TPoint& point) {
  if (DesignMode && !TrackedObject) {
    TObjectElement* object = nullptr;
    if (ObjectFromPoint(point, object, false) && object) {
      const std::uint32_t flags = object->Property().Flags;
      const bool movable = (flags & TProperty::kPositionChangeable) != 0;
      const bool sizable = (flags & TProperty::kSizeChangeable) != 0;
      if (!(movable || sizable) || IsLocked(object)) return 0;
      TRect handles;
      object->GetHandlesRect(handles);
      int handle = -1;
      HitSizingHandle(handle, handles, point);
      SizingHandle = handle;
      if (handle < 0 || (handle == 4 && !movable) || (handle != 4 && !sizable)) {
        SizingHandle = -1;
        return 0;
      }
      return SetHandleCursor(handle);
    }
  }
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  return 0;
}

void TObjectManager::BeginMouseCapture() {
  // The window layer has no cursor confinement; the capture keeps the
  // mouse messages with the page window while the editor tracks.
  if (PageWindow && PageWindow->GetHandle()) SetCapture(PageWindow->GetHandle());
}

void TObjectManager::EndMouseCapture() {
  ReleaseCapture();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void TObjectManager::SnapToGrid(TRect& rect) const {
  if (!EditOptions.Snap) return;
  const std::int32_t g = EditOptions.RasterWidth > 0 ? EditOptions.RasterWidth : 1;
  auto snapped = [g](std::int32_t v) {
    const std::int32_t rest = ((v % g) + g) % g;
    // on the grid already: stays (also with g = 1, where g / 2 is 0)
    if (rest == 0) return v;
    return rest < g / 2 ? v - rest : v + (g - rest);
  };
  rect.Offset(snapped(rect.left) - rect.left, snapped(rect.top) - rect.top);
}

int TObjectManager::IndexOfObjectAt(const TPoint& point) const {
  for (int i = ObjectCount() - 1; i >= 0; --i) {
    const TObjectElement* object = Objects[static_cast<std::size_t>(i)].get();
    if (object && object->IsVisible() && object->Rect().Contains(point)) return i;
  }
  return -1;
}

bool TObjectManager::GetObjectRect(int index, TRect& rect) const {
  TObjectElement* object = nullptr;
  if (!GetObjectAt(index, object) || !object) return false;
  rect = object->Rect();
  return true;
}
