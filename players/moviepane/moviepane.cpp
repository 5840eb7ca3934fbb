// The movie window: a child window that plays one movie through Qt
// Multimedia with a controller bar under the picture. Times are in the
// movie's own time scale, 600 units a second, as the movie files have it.
// It posts the notification message to its target window when the movie
// has reached its end. Plain C exports; no exception leaves the library.

#include <QWidget>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/gdi/objects.h"
#include "platform/geometry.h"
#include "platform/showpane/playback.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

#define ZAV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr long long kTimeScale = 600;
constexpr std::size_t kMaxPath = 255;  // the movie's file name field holds no more
constexpr UINT kNcHitTest = 0x0084;
constexpr LRESULT kHitTransparent = -1;
constexpr COLORREF kNoMovieColour = RGB(120, 120, 120);

int nextWindowId = 0;

class TQTMovieWnd : public TWindow {
 public:
  explicit TQTMovieWnd(TWindow* parent) : TWindow(parent) {}
  ~TQTMovieWnd() override {
    playback.reset();
    if (GetHandle()) Destroy();
  }

  bool transparent = false;
  HWND target = nullptr;
  UINT message = 0;
  bool open = false;
  TRect movieBox;  // the box the movie had when it was opened, at the origin
  std::string fileName;
  bool controllerVisible = true;
  bool atEnd = false;  // the movie rests at its end
  std::unique_ptr<platform::TPlayback> playback;

  void MakePlayback() {
    if (!ClientWidget()) return;
    playback = std::make_unique<platform::TPlayback>(ClientWidget());
    playback->ShowBar(true);
    playback->OnEnd = [this] {
      atEnd = true;
      PostEnd(0);
    };
  }

  void PostEnd(WPARAM wParam) {
    if (::IsWindow(target)) ::PostMessage(target, message, wParam, 0);
  }

  long long Units(long long ms) const { return ms * kTimeScale / 1000; }
  long long Ms(long long units) const { return units * 1000 / kTimeScale; }
  int Duration() const { return open ? static_cast<int>(Units(playback->Duration())) : 0; }
  int Time() const { return !open ? 0 : atEnd ? Duration() : static_cast<int>(Units(playback->Position())); }

  void Close() {
    open = false;
    atEnd = false;
    if (playback) playback->Close();
    movieBox = TRect();
    fileName.clear();
  }

  bool OpenFile(const char* path) {
    if (!path || !*path) return false;
    Close();
    if (std::strlen(path) > kMaxPath || !playback) return false;
    fileName = path;
    if (!playback->Open(path)) {
      fileName.clear();
      return false;
    }
    const QSize size = playback->VideoSize();
    movieBox = TRect(0, 0, size.width(), size.height());
    playback->ShowBar(controllerVisible);
    open = true;
    return true;
  }

  void Paint(TDC& dc, bool erase, TRect& rect) override {
    if (!open) dc.FillRect(rect, TBrush(kNoMovieColour));
    TWindow::Paint(dc, erase, rect);
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kNcHitTest && transparent) return kHitTransparent;
    const LRESULT result = TWindow::WindowProc(msg, wParam, lParam);
    if (msg == WM_SIZE && playback) playback->Fit();
    return result;
  }
};

TQTMovieWnd* Wnd(void* handle) { return static_cast<TQTMovieWnd*>(handle); }

template <typename Fn>
auto Guard(void* handle, Fn fn, decltype(fn(Wnd(handle))) onError = {}) -> decltype(fn(Wnd(handle))) {
  if (!handle) return {};
  try {
    return fn(Wnd(handle));
  } catch (...) {
    return onError;
  }
}

}  // namespace

ZAV_EXPORT int InitQT() { return 0; }
ZAV_EXPORT void ExitQT() {}
ZAV_EXPORT int IsQTInstalled() { return 1; }

ZAV_EXPORT void* CreateMoviepane(HWND parent, int left, int top, int right, int bottom, DWORD style, int id) {
  try {
    auto* wnd = new TQTMovieWnd(platform::WindowFromHandle(parent));
    wnd->Attr.Style = style | WS_CHILD;
    wnd->Attr.X = left;
    wnd->Attr.Y = top;
    wnd->Attr.W = right - left;
    wnd->Attr.H = bottom - top;
    wnd->Attr.Id = id == -1 ? ++nextWindowId : id;
    if (wnd->GetParent() && wnd->GetParent()->GetHandle() && wnd->Create()) wnd->MakePlayback();
    return wnd;
  } catch (...) {
    return nullptr;
  }
}

ZAV_EXPORT BOOL DeleteMoviepane(void* handle) {
  return Guard(handle, [](TQTMovieWnd* w) -> BOOL {
    delete w;
    return 1;
  });
}

ZAV_EXPORT HWND GetMoviepane(void* handle) {
  return Guard(handle, [](TQTMovieWnd* w) -> HWND { return ::IsWindow(w->GetHandle()) ? w->GetHandle() : nullptr; });
}

ZAV_EXPORT BOOL ShowMoviepane(void* handle, BOOL show) {
  return Guard(handle, [show](TQTMovieWnd* w) -> BOOL {
    if (w->GetHandle()) ::ShowWindow(w->GetHandle(), show ? SW_SHOW : SW_HIDE);
    return 1;
  });
}

ZAV_EXPORT BOOL SetMoviepaneParent(void* handle, HWND parent) {
  return Guard(handle, [parent](TQTMovieWnd* w) -> BOOL {
    if (TWindow* p = platform::WindowFromHandle(parent)) w->SetParent(p);
    return 1;
  });
}

ZAV_EXPORT BOOL SetMoviepaneTransparency(void* handle, BOOL transparent) {
  return Guard(handle, [transparent](TQTMovieWnd* w) -> BOOL {
    w->transparent = transparent != 0;
    if (w->Widget()) w->Widget()->setAttribute(Qt::WA_TransparentForMouseEvents, w->transparent);
    if (w->ClientWidget()) w->ClientWidget()->setAttribute(Qt::WA_TransparentForMouseEvents, w->transparent);
    return 1;
  });
}

ZAV_EXPORT BOOL OpenQTMovie(void* handle, const char* path) {
  return Guard(handle, [path](TQTMovieWnd* w) -> BOOL { return w->OpenFile(path) ? 1 : 0; });
}

ZAV_EXPORT BOOL ShowQTControllerBar(void* handle, BOOL show) {
  return Guard(handle, [show](TQTMovieWnd* w) -> BOOL {
    if (w->open) {
      w->controllerVisible = show != 0;
      w->playback->ShowBar(w->controllerVisible);
      w->Invalidate(true);
    }
    return 1;
  });
}

// The bar has no separate buttons to switch; the call is kept for its answer.
ZAV_EXPORT BOOL ShowQTControllerButton(void* handle, BOOL, long) {
  return Guard(handle, [](TQTMovieWnd* w) -> BOOL { return w->open ? 1 : 0; }, 1);
}

ZAV_EXPORT std::int16_t GetQTControllerBarHeight(void* handle) {
  return Guard(handle, [](TQTMovieWnd* w) -> std::int16_t {
    return w->open ? static_cast<std::int16_t>(platform::TPlayback::kBarHeight) : 0;
  });
}

ZAV_EXPORT BOOL SetQTControllerRect(void* handle, int, int, int, int) {
  // The bar always runs along the window's bottom edge.
  return Guard(handle, [](TQTMovieWnd* w) -> BOOL { return w->open ? 1 : 0; }, 1);
}

ZAV_EXPORT BOOL GetQTMovieRect(void* handle, TRect* out) {
  if (!handle) {
    if (out) *out = TRect();
    return 0;
  }
  return Guard(handle, [out](TQTMovieWnd* w) -> BOOL {
    if (out) *out = w->open ? w->movieBox : TRect();
    return 1;
  });
}

ZAV_EXPORT BOOL SetQTMovieRect(void* handle, const TRect* rect) {
  return Guard(handle, [rect](TQTMovieWnd* w) -> BOOL {
    if (w->open && rect) {
      auto cut = [](int v) { return static_cast<int>(static_cast<std::int16_t>(v)); };
      const int l = cut(rect->left), t = cut(rect->top), r = cut(rect->right), b = cut(rect->bottom);
      w->playback->SetPictureRect(QRect(l, t, r - l, b - t));
    }
    return 1;
  });
}

ZAV_EXPORT BOOL SizeMoviepane(void* handle, int left, int top, int right, int bottom, BOOL withController) {
  return Guard(handle, [=](TQTMovieWnd* w) -> BOOL {
    if (!w->open) {
      w->MoveWindow(left, top, right - left, bottom - top, false);
      return 0;
    }
    int h = GetQTControllerBarHeight(w);
    w->controllerVisible = withController != 0;
    w->playback->ShowBar(w->controllerVisible);
    if (!withController) h = 0;
    w->MoveWindow(left, top, right - left, bottom - h - top, true);
    const TRect movie(left, top, right, bottom - h);
    SetQTMovieRect(w, &movie);
    return 1;
  });
}

ZAV_EXPORT BOOL PlayBackQTMovie(void* handle, int mode) {
  return Guard(handle, [mode](TQTMovieWnd* w) -> BOOL {
    if (!w->open) return 1;
    switch (mode) {
      case 0:
        if (w->atEnd) w->playback->SetPosition(0);
        w->atEnd = false;
        w->playback->Play();
        break;
      case 1:
        w->playback->Pause();
        // A stop at the end is a play action at rate 0 there.
        if (w->atEnd) w->PostEnd(1);
        break;
      case 2:
        w->atEnd = false;
        w->playback->SetPosition(0);
        break;
      case 3:
        w->playback->Pause();
        w->playback->SetPosition(w->playback->Duration());
        w->atEnd = true;
        break;
      default:
        break;
    }
    return 1;
  });
}

ZAV_EXPORT int GetQTMovieDuration(void* handle, BOOL seconds) {
  return Guard(handle, [seconds](TQTMovieWnd* w) -> int {
    const int units = w->Duration();
    return seconds ? static_cast<int>(units / kTimeScale) : units;
  });
}

ZAV_EXPORT int GetQTMovieCurTimePos(void* handle) {
  return Guard(handle, [](TQTMovieWnd* w) -> int { return w->Time(); });
}

ZAV_EXPORT BOOL SetQTMovieCurTimePos(void* handle, int time) {
  return Guard(handle, [time](TQTMovieWnd* w) -> BOOL {
    if (!w->open) return 0;
    w->atEnd = false;
    w->playback->SetPosition(w->Ms(time));
    return 1;
  }, 1);
}

ZAV_EXPORT BOOL SetQTMsgWindow(void* handle, HWND target, UINT message) {
  return Guard(handle, [=](TQTMovieWnd* w) -> BOOL {
    w->target = target;
    w->message = message;
    return 1;
  });
}

ZAV_EXPORT void RefreshQTWindow(void* handle) {
  Guard(handle, [](TQTMovieWnd* w) -> int {
    if (w->open) w->Invalidate(false);
    return 0;
  });
}

ZAV_EXPORT BOOL ExportCurrentImage(void* handle, int) {
  return Guard(handle, [](TQTMovieWnd*) -> BOOL { return 1; });
}
