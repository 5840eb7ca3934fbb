// What the presentation asks of the object manager besides the input: the
// media of the objects around page changes and appearances, and the
// objects following the window's size.
#include <algorithm>
#include <cctype>
#include <string>

#include "book/book_options.h"
#include "book/button_groups.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "book/presentation_services.h"
#include "book/page_record.h"
#include "platform/window/window.h"

namespace {

constexpr std::int16_t kSoundType = 4;
constexpr std::int16_t kDirectShowType = 17;
constexpr std::int16_t kAnimatedBitmapType = 10;

bool IsAudioFileName(const std::string& file) {
  const auto dot = file.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = file.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* audio : {"wav", "mp3", "mid", "midi", "rmi", "wma", "aif", "aiff", "au", "snd", "mp2", "ogg"})
    if (ext == audio) return true;
  return false;
}

// A sound, or a player object that plays only sound.
bool IsSound(const TObjectElement& object) {
  return object.Info.Type == kSoundType ||
         (object.Info.Type == kDirectShowType && IsAudioFileName(object.MediaFile()));
}

std::int32_t Scaled(std::int32_t value, double scale) {
  return static_cast<std::int32_t>(static_cast<double>(value) * scale + 0.5);
}

}  // namespace

void TObjectManager::StopMedia(bool all, bool pause) {
  for (std::size_t i = 0; i < Objects.size(); ++i)
    if (TObjectElement* object = Objects[i].get())
      if (all || !IsSound(*object)) object->MediaCommand(pause ? kMediaPause : kMediaStop, 0);
}

void TObjectManager::StopSounds() {
  for (std::size_t i = 0; i < Objects.size(); ++i)
    if (TObjectElement* object = Objects[i].get())
      if (IsSound(*object)) object->MediaCommand(kMediaStop, 0);
}

void TObjectManager::StartMedia(TObjectElement* object) {
  if (!object || !(object->Property().Flags & TProperty::kMediaStartInView)) return;
  if (ObjectScope(object->Property()) == TProperty::kSharedObject && object->Started) {
    if (!IsSound(*object)) object->MediaCommand(kMediaContinue, 0);
    return;
  }
  object->Started = 1;
  object->MediaCommand(kMediaStart, 0);
}

void TObjectManager::StopObjectMedia(TObjectElement* object) {
  if (object) object->MediaCommand(kMediaStop, 0);
}

void TObjectManager::ApplyZoom(const TObjectZoom& record, std::vector<TObjectElement*>* deferred) {
  if (DesignMode || !PageWindow || !PageWindow->GetParent()) return;
  // Objects grow with the window but never shrink below their stored size.
  const double sx = std::max(record.ScaleX, 1.0);
  const double sy = std::max(record.ScaleY, 1.0);
  const bool clip = (EffectiveOptions().Flags1 & kOptScaleToWindow) != 0;
  const TRect client = PageWindow->GetHandle() ? PageWindow->GetClientRect() : TRect();
  for (std::size_t i = 0; i < Objects.size(); ++i) {
    TObjectElement* object = Objects[i].get();
    if (!object) continue;
    const TRect& stored = object->StoredRect;
    if (stored.left == 0 && stored.top == 0 && stored.right == 0 && stored.bottom == 0) continue;
    const std::uint8_t mode = object->Property().ZoomMode;
    TRect rect = stored;
    if (mode != 0) {
      std::int32_t left = stored.left, top = stored.top, width = stored.Width(), height = stored.Height();
      if (mode & 0x1) {
        left = Scaled(left, sx);
        top = Scaled(top, sy);
      }
      if ((mode & 0x2) && object->Info.Type != kAnimatedBitmapType) {
        width = Scaled(width, sx);
        height = Scaled(height, sy);
      }
      rect = TRect(left, top, left + width, top + height);
      if (clip && client.Contains(rect.TopLeft()) && !client.Contains(TPoint(rect.right, rect.bottom))) {
        rect.right = std::min(rect.right, client.right);
        rect.bottom = std::min(rect.bottom, client.bottom);
      }
    }
    if (rect == object->Rect() && !object->NeedsParentPaint()) {
      object->UpdateToolTip();
      continue;
    }
    const HWND own = object->GetHandle();
    if (::IsWindow(own) && rect != object->Rect())
      ::SetWindowPos(own, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER);
    object->Info.Placement.Rect = rect;
    if (deferred) {
      deferred->push_back(object);
      continue;
    }
    object->UpdateToolTip();
    object->UpdatePlacement();
    if (object->NeedsParentPaint() && ::IsWindow(own)) object->Refresh(true);
  }
}

// Clicks in the windows of embedded browser, Flash and video objects become
// the objects' events before those windows see them.
bool TObjectManager::RouteEmbeddedMouse(const MSG& message) {
  constexpr std::int16_t kFlashType = 21;
  const UINT msg = message.message;
  if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONUP && msg != WM_LBUTTONDBLCLK && msg != WM_RBUTTONDOWN) return true;
  if (!PageWindow || !PageWindow->GetHandle() || message.hwnd == PageWindow->GetHandle()) return true;
  TPoint point = message.pt;
  ::ScreenToClient(PageWindow->GetHandle(), &point);
  std::int32_t sx = 0, sy = 0;
  GetScrollOffset(sx, sy);
  point.x += sx;
  point.y += sy;

  TObjectElement* owner = nullptr;
  for (std::size_t i = 0; i < Objects.size() && !owner; ++i) {
    TObjectElement* object = Objects[i].get();
    if (!object || !(object->IsVisible() || object->IsPaletteHosted())) continue;
    const std::int16_t type = object->Info.Type;
    const HWND own = object->GetHandle();
    if (type != TObjectElement::kHtmlType && type != kFlashType && !(type == kDirectShowType && ::IsWindow(own)))
      continue;
    if (type != kDirectShowType && (message.hwnd == own || message.hwnd == object->GetInnerHandle()))
      return true;  // its own window handles the click
    if (!own) continue;
    for (HWND up = ::GetParent(message.hwnd); up; up = ::GetParent(up))
      if (up == own) {
        owner = object;
        break;
      }
  }
  if (!owner) return true;
  if (!owner->HitTest(point) && !owner->IsPaletteHosted()) return true;
  if (msg != WM_RBUTTONDOWN) {
    const TActionEvent event{static_cast<std::uint16_t>(msg), 0, 0};
    return !owner->FireEvent(&event, false);
  }
  if (!(owner->Property().Flags2 & TProperty::kOwnContextMenu)) return true;
  if (!owner->IsPaletteHosted()) {
    ::PostMessage(PageWindow->GetHandle(), WM_RBUTTONDOWN, 1,
                  static_cast<LPARAM>((point.x & 0xFFFF) | ((point.y & 0xFFFF) << 16)));
    return false;
  }
  const HWND host = ::GetParent(owner->GetHandle());
  TPoint at = message.pt;
  if (host) ::ScreenToClient(host, &at);
  RButtonDown(0, TPoint(owner->Rect().left + at.x - owner->PaletteOffsetX, owner->Rect().top + at.y - owner->PaletteOffsetY),
              owner);
  return false;
}

namespace {

TGroupButton* GroupButton(TObjectElement* object) {
  if (!object || object->Info.Type != TObjectElement::kButtonType) return nullptr;
  auto* button = dynamic_cast<TGroupButton*>(object);
  return button && button->InGroup() ? button : nullptr;
}

}  // namespace

void TObjectManager::InitButtonGroups() {
  if (DesignMode) return;
  std::vector<std::int16_t> handled;
  for (std::size_t i = 0; i < Objects.size(); ++i) {
    TObjectElement* object = Objects[i].get();
    TGroupButton* button = GroupButton(object);
    if (!button || !button->InitiallyPressed()) continue;
    const std::int16_t group = button->ButtonGroup();
    if (std::find(handled.begin(), handled.end(), group) != handled.end()) continue;
    handled.push_back(group);
    button->SetPressed(true, 1);
    object->Show(true, true);
    SyncButtonGroup(object);
  }
}

void TObjectManager::SyncButtonGroup(TObjectElement* object) {
  TGroupButton* button = GroupButton(object);
  if (DesignMode || !button) return;
  const bool pressed = button->IsPressed();
  for (std::size_t i = 0; i < Objects.size(); ++i) {
    TObjectElement* other = Objects[i].get();
    TGroupButton* member = GroupButton(other);
    if (!member || other == object || member->ButtonGroup() != button->ButtonGroup()) continue;
    member->SetPressed(!pressed, 0);
    other->Show(true, true);
    if (member->ButtonMode() == TGroupButton::kToggleWithField) other->WriteBoundField(pressed ? "0" : "1");
  }
}

namespace {

std::size_t PictureFileRef(const TBackground& background, std::string& file) {
  if (background.Kind != TBackground::kStretched && background.Kind != TBackground::kTiled) return 0;
  if (!(background.Flags & TBackground::kLinkedPicture)) return 0;
  file = background.PictureFile;
  return file.size();
}

}  // namespace

std::size_t TObjectManager::GetOptionsBackgroundFileRef(std::string& file) const {
  return PictureFileRef(EffectiveOptions().Background, file);
}

std::size_t TObjectManager::GetPageBackgroundFileRef(std::string& file) const {
  return PictureFileRef(PageBackground, file);
}

std::size_t TObjectManager::GetOutlineFileRef(std::string& file) const {
  const TBookStructOptions& options = EffectiveOptions();
  if (!(options.Flags1 & kOptOutlineRegion)) return 0;
  file = options.OutlineFile;
  return file.size();
}

namespace {

TLinkedPlainTextReader g_linkedPlainText = nullptr;

}  // namespace

TLinkedPlainTextReader SetLinkedPlainTextReader(TLinkedPlainTextReader reader) {
  TLinkedPlainTextReader previous = g_linkedPlainText;
  g_linkedPlainText = reader;
  return previous;
}

bool ResolveFileRefForType(std::int16_t type, std::string& path, std::int32_t& a, std::int32_t& b) {
  a = b = -1;
  auto resolve = [&path] {
    if (TOpenBook* book = OpenBook()) book->ResolvePath(path, -1, false);
    return true;
  };
  switch (type) {
    case 0: case 5: case 7: case 9: case 11: case 12: case 14: case 16:
      return true;
    case 8: case 15:
      return g_linkedPlainText && g_linkedPlainText(path, a, b);
    case 18: case 21:
      // Addresses and names without a drive are the web kinds' own.
      if (path.find("://") != std::string::npos || path.find(":\\") == std::string::npos) return true;
      return resolve();
    case 1: case 2: case 3: case 4: case 6: case 10: case 13: case 17:
      return resolve();
    default:
      return false;
  }
}
