#include "book/transition_manager.h"

#include <QImage>
#include <exception>
#include <vector>

#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/paint_info.h"
#include "platform/fxkit/fxkit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/text_codec.h"
#include "platform/window/user.h"

TTransitionManager* TransitionManager = nullptr;

// No system library of extra effects is copied or registered here: on
// Linux the effects are the library's own.
TTransitionManager::TTransitionManager() {
  handle_ = InitDXTrans(0);
  const char* const* names = nullptr;
  int count = 0;
  if (handle_ && DXGetEffects(handle_, &names, &count) && names)
    for (int i = 0; i < count; ++i)
      if (names[i]) effects_.Add(names[i]);
}

TTransitionManager::~TTransitionManager() {
  if (handle_) ExitDXTrans(handle_);
}

std::string TTransitionManager::FindEffect(const std::string& name, const std::string& alternative) const {
  auto find = [this](const std::string& wanted) -> std::string {
    for (const std::string& e : effects_)
      if (platform::EqualNoCase(e, wanted)) return e;
    return {};
  };
  if (!name.empty())
    if (std::string found = find(name); !found.empty()) return found;
  if (alternative.empty()) return {};
  return find(alternative);
}

std::int32_t TTransitionManager::AddTransition(const std::string& effect, const std::string& startPicture,
                                               const std::string& endPicture, double seconds, HDC dc, HWND window,
                                               HWND notifyWindow, UINT message, LPARAM parameter, int left, int top,
                                               int right, int bottom, int mode) {
  if (!handle_) return 0;
  return AddDXTrans(handle_, effect.c_str(), startPicture.c_str(), endPicture.c_str(), seconds, dc, window,
                    notifyWindow, message, parameter, left, top, right, bottom, mode);
}

std::int32_t TTransitionManager::AddTransition(const std::string& effect, const QImage& startPicture,
                                               const QImage& endPicture, double seconds, HDC dc, HWND window,
                                               HWND notifyWindow, UINT message, LPARAM parameter, int left, int top,
                                               int right, int bottom, int mode) {
  if (!handle_) return 0;
  return AddDXTransImages(handle_, effect.c_str(), startPicture, endPicture, seconds, dc, window, notifyWindow,
                          message, parameter, left, top, right, bottom, mode);
}

std::int32_t TTransitionManager::StopTransition(std::int32_t transition) {
  if (!handle_) return 0;
  DXStopTrans(handle_, transition);
  return 0;
}

std::int32_t TTransitionManager::StopAllTransitions() {
  if (!handle_) return 0;
  DXStopAllTrans(handle_);
  return 0;
}

int TransitionThread::Run() {
  try {
    TObjectManager* manager = book_ ? book_->ObjectManager() : nullptr;
    TObjectWindow* window = book_ ? book_->PageWindow : nullptr;
    if (!manager || !window || !window->GetHandle() || !TransitionManager) return 0;
    const TRect client = window->GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0) return 0;
    std::int32_t scrollX = 0, scrollY = 0;
    manager->GetScrollOffset(scrollX, scrollY);
    const TRect page(scrollX, scrollY, scrollX + client.Width(), scrollY + client.Height());

    std::vector<TObjectElement*> all, later;
    for (const auto& object : manager->Objects) {
      if (!object) continue;
      all.push_back(object.get());
      const TObjectTiming& t = object->Info.Timing;
      if (static_cast<std::int64_t>(t.Factor) * t.Delay > 0) later.push_back(object.get());
    }

    TBitmap shown(client.Width(), client.Height());
    TBitmap background(client.Width(), client.Height());
    const std::uint8_t paintable = ObjectsPaintable;
    ObjectsPaintable = 1;
    {
      // The new page's objects are not visible yet: they are painted anyway.
      TMemoryDC dc(shown);
      manager->PaintObjects(dc, nullptr, page, client, true, nullptr, true, incoming_ ? &later : nullptr,
                            incoming_ ? PaintInfo::kPaintInvisible : 0);
    }
    {
      TMemoryDC dc(background);
      manager->PaintObjects(dc, nullptr, page, client, true, nullptr, true, &all, 0);
    }
    ObjectsPaintable = paintable;

    if (!incoming_) {
      // The old page's windows must not paint over the effect.
      for (TObjectElement* object : all)
        if (const HWND own = object->GetHandle(); IsWindow(own)) {
          SendMessage(own, WM_SETREDRAW, FALSE, 0);
          if (TWindow* w = platform::WindowFromHandle(own)) w->ModifyStyle(WS_VISIBLE, 0);
        }
    }

    const TObjectTiming& timing = manager->PageInfo.Timing;
    const TProperty& property = manager->PageInfo.Property;
    const double seconds =
        static_cast<double>(timing.Factor) * (incoming_ ? timing.InTime : timing.OutTime) * 0.001;
    const std::string effect = incoming_ ? TransitionManager->FindEffect(property.InTransition, property.InTransitionParams)
                                         : TransitionManager->FindEffect(property.OutTransition, property.OutTransitionParams);
    const HWND handle = window->GetHandle();
    TransitionManager->AddTransition(effect, incoming_ ? background.Image() : shown.Image(),
                                     incoming_ ? shown.Image() : background.Image(), seconds, nullptr, handle, handle,
                                     4, -1, client.left, client.top, client.right, client.bottom, 1);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

bool PlayPageTransition(TBookStruct& book, bool incoming) {
  TObjectManager* manager = book.ObjectManager();
  if (DesignMode || !TransitionManager || !manager || (book.Options.Flags1 & kOptNoTransitions)) return false;
  const TProperty& property = manager->PageInfo.Property;
  const std::string effect = incoming ? TransitionManager->FindEffect(property.InTransition, property.InTransitionParams)
                                      : TransitionManager->FindEffect(property.OutTransition, property.OutTransitionParams);
  if (effect.empty()) return false;
  TransitionThread thread(&book, incoming);
  return thread.Run() == 1;
}
