#pragma once
// One medium played through Qt Multimedia inside a widget: the picture
// fills the widget above an optional controller bar, the sound goes to the
// system's audio output (GStreamer keeps real time without one). Times in
// milliseconds. The player windows and the media elements share it.

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace platform {

class TPlayback {
 public:
  static constexpr int kBarHeight = 16;

  explicit TPlayback(QWidget* host);
  ~TPlayback();
  TPlayback(const TPlayback&) = delete;
  TPlayback& operator=(const TPlayback&) = delete;

  // Opens the file (Linux path) and waits until it is loaded or refused;
  // false when it cannot be played.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const;
  bool HasVideo() const;
  // The picture's own size; empty for sound.
  QSize VideoSize() const;
  // Pictures a second as the medium states it; 0 when it states none.
  double FrameRate() const;

  long long Duration() const;
  long long Position() const;
  void SetPosition(long long ms);
  // Plays on to endMs (negative: to the end of the medium).
  void Play(long long endMs = -1);
  void Pause();
  bool IsPlaying() const;
  // 0 silent to 1 full.
  void SetVolume(double linear);

  // Called (from the event loop) when the medium or the range has ended.
  std::function<void()> OnEnd;

  // Where the picture goes, in the host's coordinates; an empty rectangle
  // shows nothing. By default the picture fills the host above the bar.
  void SetPictureRect(const QRect& rect);
  void ShowPicture(bool show);
  void ShowBar(bool show);
  bool IsBarShown() const;
  // Lays the picture and the bar out again after the host changed size.
  void Fit();

  // The picture now shown; null without one.
  QImage CurrentFrame() const;
  QWidget* PictureWidget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Turns a Windows volume in hundredths of a decibel (0 full, -10000
// silent) into a linear factor.
double VolumeFromHundredthsDb(int volume);

}  // namespace platform
