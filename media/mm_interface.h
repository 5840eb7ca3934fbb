#pragma once
// The media window: a child window that plays one medium, video or sound,
// through one of three back ends and hides which one behind one set of
// operations. QuickTime files go to the movie window library, media shown
// with a controller bar to the media-player library, everything else to a
// media element of our own. Every back end posts 1037 to the window at the
// end of play; the window then repeats, rewinds or stops as its switches
// say. GUI thread only.

#include <string>

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "platform/window/window.h"

constexpr UINT kMediaEndOfPlay = 1037;
// WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, created hidden.
constexpr DWORD kMediaWindowStyle = 0x46000000;

class TMMInterFace : public TWindow {
 public:
  TMMInterFace(TWindow* parent, const std::string& fileName, int id, const TRect& placement, bool videoWindow,
               bool controllerBar, bool repeat, bool rewindAtEnd, bool keepSize, bool setVolume, int volume);
  ~TMMInterFace() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  virtual void EvSize(UINT sizeType, const TSize& size);
  virtual bool EvEraseBkgnd(HDC dc);
  virtual HWND GetPlayerWindow();
  virtual bool GetOrigin(TPoint* out);
  virtual TRect* GetPlacementRect();
  virtual void Load(const std::string& fileName);
  virtual void PlayRange(double start, double end);
  virtual void Seek(std::uint32_t position);
  virtual void Stop();
  virtual void Pause();
  virtual void Resume();
  virtual void ToStart();
  virtual void ToEnd();
  virtual std::int32_t OnEndOfPlay(WPARAM wParam, LPARAM lParam);
  virtual bool GetVideoSize(TSize* out);
  virtual std::int32_t GetControllerBarHeight();
  virtual void AdjustPlacement();
  virtual void Reload();

  double GetDurationSeconds();
  std::int32_t GetDuration();
  std::int32_t GetPosition();
  // A packed DIB of the picture now shown, owned by the caller (GlobalFree);
  // null without a media element.
  HGLOBAL GetCurrentImage();
  void RefreshMovie();

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // State, for the owner.
  bool IsPlaying() const { return playing_; }
  bool IsPaused() const { return paused_; }
  bool HasVideoWindow() const { return videoWindow_; }
  const std::string& FileName() const { return fileName_; }
  void* MovieWindow() const { return movie_; }
  void* Player() const { return player_; }
  int ElementId() const { return element_; }
  double StartPosition() const { return start_; }
  double EndPosition() const { return end_; }

 protected:
  TRect placement_;
  void* movie_ = nullptr;
  void* player_ = nullptr;
  int element_ = -1;
  std::string fileName_;
  bool playing_ = false;
  bool paused_ = false;
  bool videoWindow_ = false;
  bool controllerBar_ = false;
  bool repeat_ = false;
  bool rewindAtEnd_ = false;
  bool keepSize_ = false;
  bool setVolume_ = false;
  std::int32_t volume_ = 0;
  double start_ = 0.0;
  double end_ = -1.0;

 private:
  void LoadMovie(const std::string& path);
  void LoadPlayer(const std::string& path);
  void LoadElement(const std::string& path);
  void ResizeOwn(int w, int h, UINT extraFlags = 0);
};
