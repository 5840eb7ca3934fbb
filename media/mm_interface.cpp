/*
 * Drives one medium through a movie window, a player window or a media element, whichever Load
 * picks from the file name and the controller bar switch. The playback operations test movie_,
 * then player_, then element_, and the first one set gets the command; the order matters because
 * an element stays in place, hidden, while another back end plays. Each loader opens the file,
 * settles the window's size against the placement rectangle and, except for an element without a
 * video size, ends in AdjustPlacement. PlayRange stores the range that stopping, resuming,
 * repeating and reloading use later. The playing_ flag also decides whether an end-of-play message
 * still counts.
 */
#include "media/mm_interface.h"

#include "base/name_helpers.h"
#include "book/player_libraries.h"
#include "platform/gdi/objects.h"
#include "platform/paths.h"
#include "platform/showpane/showpane.h"
#include "platform/window/user.h"

namespace {

constexpr DWORD kBackEndStyle = 0x54000000;  // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS
// Least width and height that AdjustPlacement leaves in the placement of a video window.
constexpr int kMinVideoSide = 20;

// The entry of a loaded library, or null: a missing library or entry makes
// the call a no-op.
TQTPlayerWndLoader* Movie() { return QTPlayerLoader().Load() ? &QTPlayerLoader() : nullptr; }
TMPlayerWndLoader* Media() { return MPlayerLoader().Load() ? &MPlayerLoader() : nullptr; }

// Without the library or the entry the result is a value-initialised one of the entry's return
// type: 0, 0.0 or null. The call inside decltype is not evaluated, so in that case the arguments
// are not evaluated either and must not carry needed side effects.
#define QT_CALL(entry, ...) \
  (Movie() && QTPlayerLoader().entry ? QTPlayerLoader().entry(__VA_ARGS__) : decltype(QTPlayerLoader().entry(__VA_ARGS__))())
#define MP_CALL(entry, ...) \
  (Media() && MPlayerLoader().entry ? MPlayerLoader().entry(__VA_ARGS__) : decltype(MPlayerLoader().entry(__VA_ARGS__))())

}  // namespace

TMMInterFace::TMMInterFace(TWindow* parent, const std::string& fileName, int id, const TRect& placement,
                           bool videoWindow, bool controllerBar, bool repeat, bool rewindAtEnd, bool keepSize,
                           bool setVolume, int volume)
    : TWindow(parent),
      placement_(placement),
      fileName_(fileName),
      videoWindow_(videoWindow),
      controllerBar_(controllerBar),
      repeat_(repeat),
      rewindAtEnd_(rewindAtEnd),
      keepSize_(keepSize),
      setVolume_(setVolume),
      volume_(volume) {
  // Attr has to be complete before Create. Virtual calls made while this constructor runs reach
  // this class's versions, not the overrides of a derived class.
  Attr.Style = kMediaWindowStyle;
  Attr.Id = id;
  Attr.X = placement.left;
  Attr.Y = placement.top;
  Attr.W = placement.right - placement.left;
  Attr.H = placement.bottom - placement.top;
  Create();
}

TMMInterFace::~TMMInterFace() {
  // Destroyed here, while virtual calls still reach this class's overrides; in the base destructor
  // they no longer would. The element goes after the window, since CleanupWindow leaves it alone.
  if (GetHandle()) Destroy();
  if (element_ != -1) {
    DXS_DeleteEle(element_);
    element_ = -1;
  }
}

void TMMInterFace::SetupWindow() {
  TWindow::SetupWindow();
  TPoint origin;
  // The result is ignored and only the point counts, so an override has to fill it in. An origin
  // of (100, 50) turns a placement left of 120 into a window x of 20.
  GetOrigin(&origin);
  const TRect r = *GetPlacementRect();
  SetWindowPos(nullptr, r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top,
               SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  // Loading comes after the window has its size, because LoadMovie and LoadPlayer create their
  // panes from the client rectangle.
  Load(fileName_);
}

void TMMInterFace::CleanupWindow() {
  // Playback is stopped before the pane is deleted, and the pointers are cleared so that later
  // calls find no back end. This precedes the base cleanup because the panes were created on this
  // window's handle.
  if (movie_) {
    QT_CALL(PlayBackQTMovie, movie_, 1);
    QT_CALL(DeleteMoviepane, movie_);
    movie_ = nullptr;
  }
  if (player_) {
    MP_CALL(PlayBackMPMovie, player_, 1, 0.0, -1.0);
    MP_CALL(DeleteMPWnd, player_);
    player_ = nullptr;
  }
  TWindow::CleanupWindow();
}

LRESULT TMMInterFace::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kMediaEndOfPlay:
      return OnEndOfPlay(wParam, lParam);
    case WM_ERASEBKGND:
      return EvEraseBkgnd(reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_SIZE: {
      // The base handles the new size first; EvSize then fits the back end to the client area that
      // results.
      const LRESULT result = TWindow::WindowProc(msg, wParam, lParam);
      EvSize(static_cast<UINT>(wParam), TSize(LOWORD(lParam), HIWORD(lParam)));
      return result;
    }
    default:
      return TWindow::WindowProc(msg, wParam, lParam);
  }
}

void TMMInterFace::Paint(TDC& dc, bool, TRect&) {
  if (movie_) dc.FillRect(GetClientRect(), TBrush(RGB(0, 0, 0)));
}

// Reports the background as erased, so nothing is filled before the back end draws. Paint supplies
// black for the movie window only.
bool TMMInterFace::EvEraseBkgnd(HDC) { return true; }

void TMMInterFace::EvSize(UINT, const TSize&) {
  // A window without video is pushed back to 0 by 0 whenever it is given a size, and the back end
  // below gets an empty rectangle.
  if (!videoWindow_)
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  const TRect r = videoWindow_ ? GetClientRect() : TRect();
  if (movie_) {
    QT_CALL(SizeMoviepane, movie_, r.left, r.top, r.right, r.bottom, controllerBar_);
  } else if (player_) {
    if (HWND w = MP_CALL(GetMPWnd, player_)) ::MoveWindow(w, r.left, r.top, r.Width(), r.Height(), TRUE);
  } else if (element_ != -1) {
    DXS_SetEleRect(element_, &r);
  }
}

HWND TMMInterFace::GetPlayerWindow() {
  if (movie_) return QT_CALL(GetMoviepane, movie_);
  if (player_) return MP_CALL(GetMPWnd, player_);
  return nullptr;
}

bool TMMInterFace::GetOrigin(TPoint* out) {
  if (out) *out = TPoint(0, 0);
  return false;
}

// Hands out the stored rectangle itself: ResizeOwn and AdjustPlacement write through this pointer,
// so an override must return one that lasts and may be changed.
TRect* TMMInterFace::GetPlacementRect() { return &placement_; }

void TMMInterFace::ResizeOwn(int w, int h, UINT extraFlags) {
  // The frame change lays the client out now: the window is still hidden,
  // and Qt holds back a hidden widget's resize events.
  SetWindowPos(nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOMOVE | SWP_FRAMECHANGED | extraFlags);
  // The top left corner stays and only the extent follows the window: (10, 20, 110, 80) resized to
  // 320 by 240 becomes (10, 20, 330, 260).
  TRect* p = GetPlacementRect();
  *p = TRect(p->left, p->top, p->left + w, p->top + h);
}

// Back ends are treated differently on a change of file: a movie window is kept for the next
// QuickTime file, a player is made anew each time, and an element is only hidden for LoadElement
// to reuse. start_ and end_ are left as they are, so the loaders that seek go to the last start
// position.
void TMMInterFace::Load(const std::string& fileName) {
  fileName_ = fileName;
  playing_ = false;
  paused_ = false;
  const bool quickTime = IsQuickTimeFile(fileName);
  if (!quickTime && movie_) {
    QT_CALL(DeleteMoviepane, movie_);
    movie_ = nullptr;
  }
  if (player_) {
    MP_CALL(DeleteMPWnd, player_);
    player_ = nullptr;
  }
  if (element_ != -1) DXS_ShowEle(element_, FALSE);
  const std::string path = platform::ToLinuxPath(fileName);
  if (quickTime)
    LoadMovie(path);
  else if (controllerBar_)
    LoadPlayer(path);
  else
    LoadElement(path);
}

void TMMInterFace::LoadMovie(const std::string& path) {
  // Taken before anything is resized; with keepSize_ the movie is fitted to this rectangle,
  // otherwise the window takes the movie's size.
  const TRect r = GetClientRect();
  if (movie_)
    QT_CALL(ShowMoviepane, movie_, TRUE);
  else
    movie_ = QT_CALL(CreateMoviepane, GetHandle(), r.left, r.top, r.right, r.bottom, kBackEndStyle, -1);
  QT_CALL(SetMoviepaneTransparency, movie_, FALSE);
  QT_CALL(OpenQTMovie, movie_, path.c_str());
  QT_CALL(SetQTMsgWindow, movie_, GetHandle(), kMediaEndOfPlay);
  if (movie_) {
    const int h = QT_CALL(GetQTControllerBarHeight, movie_);
    if (keepSize_) {
      QT_CALL(SizeMoviepane, movie_, r.left, r.top, r.right, r.bottom, controllerBar_);
    } else {
      TRect m;
      QT_CALL(GetQTMovieRect, movie_, &m);
      // The bar needs room below the picture: a movie of 320 by 240 with a bar 16 high makes a
      // window of 320 by 256.
      if (controllerBar_) m.bottom += h;
      ResizeOwn(m.right - m.left, m.bottom - m.top);
      QT_CALL(SizeMoviepane, movie_, m.left, m.top, m.right, m.bottom, controllerBar_);
    }
  }
  AdjustPlacement();
}

void TMMInterFace::LoadPlayer(const std::string& path) {
  const TRect r = GetClientRect();
  player_ = MP_CALL(CreateMPWnd, GetHandle(), r.left, r.top, r.right, r.bottom, kBackEndStyle, -1);
  MP_CALL(SetMPWndTransparency, player_, FALSE);
  // Auto size is switched on before the file is opened, so that the player's window can be
  // measured afterwards and its size copied to this one.
  if (!keepSize_) MP_CALL(SetMPAutoSize, player_, TRUE);
  MP_CALL(OpenMPMovie, player_, path.c_str());
  MP_CALL(SetMPMsgWindow, player_, GetHandle(), kMediaEndOfPlay);
  if (setVolume_) MP_CALL(SetMPVolume, player_, volume_);
  if (player_) {
    MP_CALL(ShowMPControllerBar, player_, controllerBar_);
    if (keepSize_) {
      MP_CALL(SetMPAutoSize, player_, FALSE);
    } else {
      TRect w;
      ::GetWindowRect(MP_CALL(GetMPWnd, player_), &w);
      // The measured rectangle is in screen coordinates, so only its width and height are used. It
      // is read after the controller bar is switched, so the size includes what the bar changed.
      ResizeOwn(w.Width(), w.Height(), SWP_FRAMECHANGED);
    }
    MP_CALL(SetMPMovieCurTimePos, player_, start_);
  }
  AdjustPlacement();
}

void TMMInterFace::LoadElement(const std::string& path) {
  // One element serves all later loads; it is deleted only in the destructor.
  if (element_ == -1) element_ = DXS_AddEle(GetHandle());
  DXS_Load(element_, path.c_str(), GetHandle(), videoWindow_ ? 1 : 0);
  if (setVolume_) DXS_SetVolume(element_, volume_);
  if (!keepSize_) {
    int w = 0, h = 0;
    if (DXS_GetVideoSize(element_, &w, &h)) {
      ResizeOwn(w, h);
    } else {
      // Without a video size, as with sound, the window shrinks to nothing and the element stays
      // hidden. The return skips both the seek and the minimum size of AdjustPlacement.
      ResizeOwn(0, 0);
      DXS_ShowEle(element_, FALSE);
      return;
    }
  }
  DXS_ShowEle(element_, TRUE);
  DXS_Seek(element_, start_);
  AdjustPlacement();
}

void TMMInterFace::AdjustPlacement() {
  TRect* p = GetPlacementRect();
  if (videoWindow_) {
    // If either side is too small, both become 20: 300 by 10 ends as 20 by 20. Only the stored
    // rectangle changes here, not the window.
    if (p->Width() < kMinVideoSide || p->Height() < kMinVideoSide)
      *p = TRect(p->left, p->top, p->left + kMinVideoSide, p->top + kMinVideoSide);
    return;
  }
  if (movie_) QT_CALL(ShowMoviepane, movie_, FALSE);
  if (player_) MP_CALL(ShowMPWnd, player_, FALSE);
  // No video window is wanted, so the back end hidden above keeps playing behind a window of no
  // size.
  ResizeOwn(0, 0);
}

void TMMInterFace::PlayRange(double start, double end) {
  // Kept for Stop, Resume, repeating and Reload. The movie branch takes no range: it goes to the
  // beginning and plays from there.
  start_ = start;
  end_ = end;
  if (movie_) {
    QT_CALL(PlayBackQTMovie, movie_, 2);
    QT_CALL(PlayBackQTMovie, movie_, 0);
  } else if (player_) {
    MP_CALL(PlayBackMPMovie, player_, 0, start, end);
  } else if (element_ != -1) {
    DXS_StartEle(element_, start, end);
  }
  playing_ = true;
  paused_ = false;
}

void TMMInterFace::Seek(std::uint32_t position) {
  if (movie_) {
    QT_CALL(SetQTMovieCurTimePos, movie_, static_cast<int>(position));
  } else if (player_) {
    MP_CALL(SetMPMovieCurTimePos, player_, static_cast<double>(position));
  } else if (element_ != -1) {
    if (playing_) {
      DXS_Seek(element_, position);
    } else {
      // An element that is not playing is started, moved and stopped again, so the seek leaves it
      // stopped at the new position.
      DXS_StartEle(element_, 0.0, -1.0);
      DXS_Seek(element_, position);
      DXS_StopEle(element_);
    }
  }
  // playing_ is left alone, so after a seek during playback both flags are true; they are not
  // opposites.
  paused_ = true;
}

void TMMInterFace::Stop() {
  if (movie_) {
    QT_CALL(PlayBackQTMovie, movie_, 1);
  } else if (player_) {
    // Player and element return to start_ when stopped, while the movie stays where it was halted.
    MP_CALL(SetMPMovieCurTimePos, player_, start_);
    MP_CALL(PlayBackMPMovie, player_, 1, 0.0, -1.0);
  } else if (element_ != -1) {
    DXS_Seek(element_, start_);
    DXS_StopEle(element_);
  }
  playing_ = false;
  paused_ = false;
}

void TMMInterFace::Pause() {
  // The movie gets the same command as in Stop. Clearing playing_ also makes OnEndOfPlay ignore a
  // message with wParam 0 that arrives during the pause.
  if (movie_)
    QT_CALL(PlayBackQTMovie, movie_, 1);
  else if (player_)
    MP_CALL(PlayBackMPMovie, player_, 4, 0.0, -1.0);
  else if (element_ != -1)
    DXS_PauseEle(element_);
  paused_ = true;
  playing_ = false;
}

void TMMInterFace::Resume() {
  // Player and element go on from their current position up to the stored end; the movie simply
  // plays on.
  if (movie_)
    QT_CALL(PlayBackQTMovie, movie_, 0);
  else if (player_)
    MP_CALL(PlayBackMPMovie, player_, 0, MP_CALL(GetMPMovieCurTimePos, player_), end_);
  else if (element_ != -1)
    DXS_StartEle(element_, DXS_GetCurPos(element_), end_);
  playing_ = true;
  paused_ = false;
}

// Goes by the back end's own start command rather than start_, and leaves the play flags
// unchanged.
void TMMInterFace::ToStart() {
  if (movie_)
    QT_CALL(PlayBackQTMovie, movie_, 2);
  else if (player_)
    MP_CALL(PlayBackMPMovie, player_, 2, 0.0, -1.0);
  else if (element_ != -1)
    DXS_SeekToBegin(element_);
}

void TMMInterFace::ToEnd() {
  if (movie_)
    QT_CALL(PlayBackQTMovie, movie_, 3);
  else if (player_)
    MP_CALL(PlayBackMPMovie, player_, 3, 0.0, -1.0);
  else if (element_ != -1)
    DXS_SeekToEnd(element_);
}

std::int32_t TMMInterFace::OnEndOfPlay(WPARAM wParam, LPARAM) {
  // The message is posted, so it can arrive after Stop or Pause; with wParam 0 it is then dropped.
  // The results are 1 for ignored, 0 for started again and 2 for ended.
  if (wParam == 0 && !playing_) return 1;
  playing_ = false;
  paused_ = false;
  // Repeating wins over rewinding. Player and element replay the stored range, the movie its whole
  // length.
  if (repeat_) {
    if (movie_) {
      QT_CALL(PlayBackQTMovie, movie_, 2);
      QT_CALL(PlayBackQTMovie, movie_, 0);
    } else if (player_) {
      MP_CALL(PlayBackMPMovie, player_, 2, 0.0, -1.0);
      MP_CALL(PlayBackMPMovie, player_, 0, start_, end_);
    } else if (element_ != -1) {
      DXS_StartEle(element_, start_, end_);
    }
    playing_ = true;
    return 0;
  }
  if (movie_) QT_CALL(PlayBackQTMovie, movie_, 1);
  if (rewindAtEnd_) {
    if (movie_) {
      QT_CALL(PlayBackQTMovie, movie_, 2);
    } else if (player_) {
      MP_CALL(SetMPMovieCurTimePos, player_, start_);
      MP_CALL(PlayBackMPMovie, player_, 1, 0.0, -1.0);
    } else if (element_ != -1) {
      DXS_Seek(element_, start_);
      DXS_StopEle(element_);
    }
  }
  return 2;
}

bool TMMInterFace::GetVideoSize(TSize* out) {
  // Zeroed first, so a failure leaves 0 by 0. A null pointer is allowed and just asks whether
  // there is a size.
  if (out) *out = TSize(0, 0);
  TRect r;
  bool ok = false;
  if (movie_) {
    ok = QT_CALL(GetQTMovieRect, movie_, &r) != 0;
  } else if (player_) {
    ok = MP_CALL(GetMPMovieRect, player_, &r) != 0;
  } else if (element_ != -1) {
    int w = 0, h = 0;
    ok = DXS_GetVideoSize(element_, &w, &h) != 0;
    r = TRect(0, 0, w, h);
  }
  if (ok && out) *out = TSize(r.right - r.left, r.bottom - r.top);
  return ok;
}

std::int32_t TMMInterFace::GetControllerBarHeight() { return movie_ ? QT_CALL(GetQTControllerBarHeight, movie_) : 0; }

void TMMInterFace::Reload() {
  if (!player_) return;
  // Load clears playing_, so it is noted first. Playback restarts at start_, not at the position
  // reached.
  const bool wasPlaying = playing_;
  Load(fileName_);
  if (wasPlaying) PlayRange(start_, end_);
}

double TMMInterFace::GetDurationSeconds() {
  if (movie_) return QT_CALL(GetQTMovieDuration, movie_, TRUE);
  if (player_) return MP_CALL(GetMPMovieDuration, player_);
  if (element_ != -1) return DXS_GetPlayTime(element_);
  return 0.0;
}

std::int32_t TMMInterFace::GetDuration() {
  if (movie_) return QT_CALL(GetQTMovieDuration, movie_, FALSE);
  // Fractions are cut off, so 12.9 gives 12. For the movie, the FALSE above asks for a different
  // figure from the one GetDurationSeconds gets.
  if (player_) return static_cast<std::int32_t>(MP_CALL(GetMPMovieDuration, player_));
  if (element_ != -1) return static_cast<std::int32_t>(DXS_GetPlayTime(element_));
  return 0;
}

std::int32_t TMMInterFace::GetPosition() {
  if (movie_) return QT_CALL(GetQTMovieCurTimePos, movie_);
  if (player_) return static_cast<std::int32_t>(MP_CALL(GetMPMovieCurTimePos, player_));
  if (element_ != -1) return static_cast<std::int32_t>(DXS_GetCurPos(element_));
  return 0;
}

HGLOBAL TMMInterFace::GetCurrentImage() { return element_ != -1 ? DXS_GetCurrentImage(element_) : nullptr; }

void TMMInterFace::RefreshMovie() {
  if (movie_) QT_CALL(RefreshQTWindow, movie_);
}
