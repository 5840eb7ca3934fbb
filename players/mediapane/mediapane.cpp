// The media-player window: a child window that plays one medium through
// Qt Multimedia, forwards its mouse and key input to a target window and
// posts the notification message there when the medium has played to its
// end. Plain C exports; no exception leaves the library.

#include <QWidget>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/geometry.h"
#include "platform/showpane/playback.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

#define ZAV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kControlId = 666;
constexpr UINT kNcHitTest = 0x0084;
constexpr LRESULT kHitTransparent = -1;

class CMediaPlayer : public TWindow {
 public:
  explicit CMediaPlayer(TWindow* parent) : TWindow(parent) {}
  ~CMediaPlayer() override {
    playback.reset();
    if (GetHandle()) Destroy();
  }

  HWND target = nullptr;
  UINT message = 0;
  bool transparent = false;
  TRect movieRect;
  bool autoSize = false;
  std::unique_ptr<platform::TPlayback> playback;

  void MakePlayback() {
    if (!ClientWidget()) return;
    playback = std::make_unique<platform::TPlayback>(ClientWidget());
    playback->OnEnd = [this] {
      if (::IsWindow(target)) ::PostMessage(target, message, 0, 0);
    };
  }

  void ApplyTransparency() {
    if (Widget()) Widget()->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    if (ClientWidget()) ClientWidget()->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
  }

  void FitToMovie() {
    if (!autoSize || !GetHandle() || movieRect.right <= 0) return;
    const int barH = playback && playback->IsBarShown() ? platform::TPlayback::kBarHeight : 0;
    const TRect r = GetWindowRect();
    TPoint origin(r.left, r.top);
    if (GetParent()) GetParent()->ScreenToClient(origin);
    TWindow::MoveWindow(origin.x, origin.y, movieRect.right, movieRect.bottom + barH, true);
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = TWindow::WindowProc(msg, wParam, lParam);
    const bool toTarget = ::IsWindow(target);
    switch (msg) {
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        if (toTarget) ::SendMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        break;
      case WM_LBUTTONUP:
        if (toTarget) ::SendMessage(target, WM_LBUTTONUP, MK_LBUTTON, lParam);
        break;
      case WM_LBUTTONDBLCLK:
        if (toTarget) ::SendMessage(target, WM_LBUTTONDBLCLK, wParam, lParam);
        break;
      case WM_KEYDOWN:
        if (toTarget) ::SendMessage(target, WM_KEYDOWN, wParam, 0);
        break;
      case kNcHitTest:
        if (transparent) return kHitTransparent;
        break;
      case WM_SIZE:
        if (playback) playback->Fit();
        break;
      default:
        break;
    }
    return result;
  }
};

CMediaPlayer* Player(void* handle) { return static_cast<CMediaPlayer*>(handle); }

long long Ms(double seconds) { return std::llround(seconds * 1000.0); }

template <typename Fn>
auto Guard(void* handle, Fn fn) -> decltype(fn(Player(handle))) {
  if (!handle) return {};
  try {
    return fn(Player(handle));
  } catch (...) {
    return {};
  }
}

}  // namespace

ZAV_EXPORT void InitMP() {}
ZAV_EXPORT void ExitMP() {}
// Qt Multimedia is linked in, so playback is always there.
ZAV_EXPORT int IsMPInstalled() { return 1; }

ZAV_EXPORT void* CreateMPWnd(HWND parent, int left, int top, int right, int bottom, DWORD style, int) {
  try {
    auto* player = new CMediaPlayer(platform::WindowFromHandle(parent));
    player->Attr.Style = style | WS_CHILD;
    player->Attr.X = left;
    player->Attr.Y = top;
    player->Attr.W = right - left;
    player->Attr.H = bottom - top;
    player->Attr.Id = kControlId;
    if (player->GetParent() && player->GetParent()->GetHandle() && player->Create()) player->MakePlayback();
    return player;
  } catch (...) {
    return nullptr;
  }
}

ZAV_EXPORT BOOL DeleteMPWnd(void* handle) {
  return Guard(handle, [](CMediaPlayer* p) -> BOOL {
    delete p;
    return 1;
  });
}

ZAV_EXPORT BOOL ShowMPControllerBar(void* handle, BOOL show) {
  return Guard(handle, [show](CMediaPlayer* p) -> BOOL {
    if (p->playback) p->playback->ShowBar(show != 0);
    p->FitToMovie();
    return 1;
  });
}

ZAV_EXPORT BOOL OpenMPMovie(void* handle, const char* path) {
  return Guard(handle, [path](CMediaPlayer* p) -> BOOL {
    p->movieRect = TRect();
    if (!p->playback || !path || !p->playback->Open(path)) return 0;
    const QSize size = p->playback->VideoSize();
    p->movieRect.right = size.width();
    p->movieRect.bottom = size.height();
    p->FitToMovie();
    return 1;
  });
}

ZAV_EXPORT HWND GetMPWnd(void* handle) {
  return Guard(handle, [](CMediaPlayer* p) -> HWND { return ::IsWindow(p->GetHandle()) ? p->GetHandle() : nullptr; });
}

ZAV_EXPORT BOOL GetMPMovieRect(void* handle, TRect* out) {
  if (!handle) {
    if (out) *out = TRect();
    return 0;
  }
  return Guard(handle, [out](CMediaPlayer* p) -> BOOL {
    if (out) *out = p->movieRect;
    return 1;
  });
}

ZAV_EXPORT BOOL PlayBackMPMovie(void* handle, int mode, double start, double end) {
  return Guard(handle, [=](CMediaPlayer* p) -> BOOL {
    platform::TPlayback* pb = p->playback.get();
    if (!pb) return 1;
    switch (mode) {
      case 0: {
        const double to = end == -1.0 ? pb->Duration() / 1000.0 : end;
        pb->SetPosition(Ms(start));
        pb->Play(Ms(to));
        break;
      }
      case 1:
        pb->Pause();
        break;
      case 2:
        pb->SetPosition(0);
        break;
      case 3:
        pb->SetPosition(pb->Duration() - 1000);
        break;
      case 4:
        pb->Pause();
        break;
      default:
        break;
    }
    return 1;
  });
}

ZAV_EXPORT BOOL SetMPMsgWindow(void* handle, HWND target, UINT message) {
  return Guard(handle, [=](CMediaPlayer* p) -> BOOL {
    p->target = target;
    p->message = message;
    return 1;
  });
}

ZAV_EXPORT BOOL ShowMPWnd(void* handle, BOOL show) {
  return Guard(handle, [show](CMediaPlayer* p) -> BOOL {
    if (p->GetHandle()) ::ShowWindow(p->GetHandle(), show ? SW_SHOW : SW_HIDE);
    return 1;
  });
}

ZAV_EXPORT double GetMPMovieDuration(void* handle) {
  return Guard(handle, [](CMediaPlayer* p) -> double { return p->playback ? p->playback->Duration() / 1000.0 : 0.0; });
}

ZAV_EXPORT double GetMPMovieCurTimePos(void* handle) {
  return Guard(handle, [](CMediaPlayer* p) -> double { return p->playback ? p->playback->Position() / 1000.0 : 0.0; });
}

ZAV_EXPORT BOOL SetMPMovieCurTimePos(void* handle, double position) {
  return Guard(handle, [position](CMediaPlayer* p) -> BOOL {
    if (p->playback) p->playback->SetPosition(Ms(position));
    return 1;
  });
}

ZAV_EXPORT BOOL SetMPWndParent(void* handle, HWND parent) {
  return Guard(handle, [parent](CMediaPlayer* p) -> BOOL {
    if (TWindow* w = platform::WindowFromHandle(parent)) p->SetParent(w);
    return 1;
  });
}

ZAV_EXPORT BOOL SetMPWndTransparency(void* handle, BOOL transparent) {
  return Guard(handle, [transparent](CMediaPlayer* p) -> BOOL {
    p->transparent = transparent != 0;
    if (p->GetHandle()) p->EnableWindow(!p->transparent);
    p->ApplyTransparency();
    return 1;
  });
}

ZAV_EXPORT BOOL SetMPAutoSize(void* handle, BOOL on) {
  return Guard(handle, [on](CMediaPlayer* p) -> BOOL {
    p->autoSize = on != 0;
    p->FitToMovie();
    return 1;
  });
}

ZAV_EXPORT BOOL SetMPVolume(void* handle, int volume) {
  return Guard(handle, [volume](CMediaPlayer* p) -> BOOL {
    if (p->playback) p->playback->SetVolume(platform::VolumeFromHundredthsDb(volume));
    return 1;
  });
}
