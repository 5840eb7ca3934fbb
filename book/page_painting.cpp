// The page is painted double-buffered: background and objects into one
// off-screen bitmap, the bitmap onto the window in one block, and then the
// frames that lie on top straight onto the window.
#include <algorithm>

#include "book/background.h"
#include "book/object_manager.h"
#include "book/page_window_services.h"
#include "platform/window/window.h"

TPageBitmapCache PageBitmapCache;

void ReleasePageBitmap() {
  PageBitmapCache.Bitmap.reset();
  PageBitmapCache.DeviceCompatible = true;
}

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kLightGrey = 0xC0C0C0;

// A bitmap of the size; both kinds hold 32-bit pixels here, so the kind is
// the size rule's answer. None when no memory is left for it.
bool MakePageBitmap(TSize size) {
  PageBitmapCache.Bitmap.reset();
  const std::int64_t pixels = std::int64_t{size.cx} * size.cy;
  PageBitmapCache.DeviceCompatible = pixels < TPageBitmapCache::kCompatibleLimit;
  auto bitmap = std::make_unique<TBitmap>(size.cx, size.cy);
  if (bitmap->Image().isNull()) {
    if (!PageBitmapCache.DeviceCompatible) return false;
    PageBitmapCache.DeviceCompatible = false;
    bitmap = std::make_unique<TBitmap>(size.cx, size.cy);
    if (bitmap->Image().isNull()) return false;
  }
  PageBitmapCache.Bitmap = std::move(bitmap);
  return true;
}

TBitmap* CachedPageBitmap(TSize size) {
  if (!PageBitmapCache.Bitmap) {
    const TSize screen = platform::ScreenSize();
    size = TSize(std::max(size.cx, screen.cx), std::max(size.cy, screen.cy));
    if (!MakePageBitmap(size)) return nullptr;
  } else if (PageBitmapCache.Bitmap->Width() < size.cx || PageBitmapCache.Bitmap->Height() < size.cy) {
    if (!MakePageBitmap(size)) return nullptr;
  }
  return PageBitmapCache.Bitmap.get();
}

bool IsExcluded(const TObjectElement& object, const std::vector<TObjectElement*>* excluded) {
  if (!excluded) return false;
  return std::any_of(excluded->begin(), excluded->end(),
                     [&](const TObjectElement* e) { return e && e->Info.Id == object.Info.Id; });
}

}  // namespace

const TBookStructOptions& TObjectManager::EffectiveOptions() const {
  static const TBookStructOptions defaults;
  if (HasOwnOptions) return PageOptions;
  return BookOptions ? *BookOptions : defaults;
}

// Whether a pass leaves the object out.
static bool LeftOut(const TObjectManager& m, const std::unique_ptr<TObjectElement>& object, const PaintInfo& info,
                    const std::vector<TObjectElement*>* excluded) {
  if (!object || m.IsHidden(object.get())) return true;
  if (info.Flags & PaintInfo::kSkipOutside) {
    TRect display;
    object->GetDisplayRect(display);
    if (!info.PaintRect.Contains(display) && !info.PaintRect.Touches(display)) return true;
  }
  return IsExcluded(*object, excluded);
}

void TObjectManager::PaintObjects(TDC& windowDC, void* drawDib, const TRect& paintRect, const TRect& clientRect,
                                  bool snapshot, TBitmap* bitmap, bool toOrigin,
                                  const std::vector<TObjectElement*>* excluded, std::uint32_t extraFlags) {
  const TBookStructOptions& options = EffectiveOptions();
  const std::uint32_t flags = options.Flags1;
  // The page area: the size of the options' window, from the page's origin.
  TRect page(TPoint(), options.WindowPlacement.Rect.Size());
  if (!DesignMode && (flags & kOptScaleToWindow)) page = page | clientRect;
  const bool fillSurround = !DesignMode && !(flags & kOptScaleToWindow) && (flags & kOptSizableFrame) &&
                            (page.Width() < clientRect.Width() || page.Height() < clientRect.Height());
  const TSize size(std::max(page.Width(), clientRect.Width()), std::max(page.Height(), clientRect.Height()));

  TMemoryDC memory(windowDC);
  TBitmap* target = bitmap ? bitmap : CachedPageBitmap(size);
  if (!target) return;
  memory.SelectObject(*target);
  if (DesignMode) {
    const bool whitePage = PageBackground.Kind == TBackground::kColour &&
                           static_cast<COLORREF>(PageBackground.Colour1) == kWhite;
    memory.FillRect(TRect(0, 0, target->Width(), target->Height()), TBrush(whitePage ? kLightGrey : kWhite));
  } else if (fillSurround) {
    memory.FillRect(clientRect, TBrush(SystemWindowColour()));
  }

  PaintInfo info;
  info.PaintDC = &memory;
  info.WindowDC = &windowDC;
  info.DrawDib = drawDib;
  info.PaintRect = paintRect;
  info.OriginX = paintRect.left;
  info.OriginY = paintRect.top;
  info.PageRect = page;
  info.Flags = PaintInfo::kSkipOutside | PaintInfo::kAlwaysSet | (snapshot ? PaintInfo::kSnapshot : 0) | extraFlags;

  if (DesignMode) {
    const TRect visible = paintRect & page;
    memory.IntersectClipRect(TRect(TPoint(), visible.Size()));
    PageBackground.PaintPage(info);
    memory.SelectClipRgn(nullptr);
    if (GridShown) {
      const TPoint previous = memory.SetViewportOrg(TPoint(-paintRect.left, -paintRect.top));
      DrawGrid(memory, paintRect);
      memory.SetViewportOrg(previous);
    }
  } else {
    PageBackground.PaintPage(info);
  }
  PaintObjectLayer(info, excluded);

  const TPoint at = toOrigin ? TPoint() : paintRect.TopLeft();
  windowDC.BitBlt(at.x, at.y, paintRect.Width(), paintRect.Height(), memory, 0, 0, SRCCOPY);
  memory.RestoreObjects();
  memory.RestoreBitmap();
  PaintObjectFrames(info, excluded);
}

void TObjectManager::PaintObjectLayer(PaintInfo& info, const std::vector<TObjectElement*>* excluded) {
  if (!ObjectsPaintable) return;
  for (const auto& object : Objects) {
    if (LeftOut(*this, object, info, excluded)) continue;
    object->Paint(info);
  }
}

void TObjectManager::PaintObjectFrames(PaintInfo& info, const std::vector<TObjectElement*>* excluded) {
  if (!ObjectsPaintable || !info.WindowDC) return;
  for (const auto& object : Objects) {
    if (LeftOut(*this, object, info, excluded)) continue;
    if (DesignMode) {
      if (object->Selected) object->DrawHandles(*info.WindowDC);
    } else {
      object->DrawFocusFrame(*info.WindowDC, true);
    }
  }
}

bool TObjectManager::GetScrollOffset(std::int32_t& x, std::int32_t& y) const {
  x = y = 0;
  auto* page = dynamic_cast<TPageWindowServices*>(PageWindow);
  TPoint origin;
  if (!page || !page->GetScrollPixels(origin)) return false;
  x = origin.x;
  y = origin.y;
  return true;
}

void TObjectManager::DrawGrid(TDC& dc, const TRect& rect) {
  if (!GridShown || GridStep <= 0) return;
  std::int32_t sx = 0, sy = 0;
  GetScrollOffset(sx, sy);
  const int previous = dc.SetROP2(R2_NOT);
  for (int y = sy; y < sy + rect.Height(); y += GridStep)
    for (int x = sx; x < sx + rect.Width(); x += GridStep) {
      dc.MoveTo(x, y);
      dc.LineTo(x + 1, y);
    }
  dc.SetROP2(previous);
}

void TObjectManager::DrawTrackingRect(const TRect& rect) {
  PaintDevice device(*this);
  device.DrawTrackingRect(rect);
}

TObjectManager::PaintDevice::PaintDevice(TObjectManager& manager) : manager_(manager) {
  if (auto* page = dynamic_cast<TPageWindowServices*>(manager_.PageWindow)) dc_ = page->ClientDC();
  manager_.GetScrollOffset(scroll_.x, scroll_.y);
  if (dc_) previousOrigin_ = dc_->SetViewportOrg(TPoint(-scroll_.x, -scroll_.y));
}

TObjectManager::PaintDevice::~PaintDevice() {
  if (dc_) dc_->SetViewportOrg(previousOrigin_);
}

void TObjectManager::PaintDevice::DrawTrackingRect(const TRect& rect) {
  if (dc_) dc_->DrawFocusRect(rect);
}
