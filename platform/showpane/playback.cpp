/*
 * Plays one medium through a QMediaPlayer, with its picture and a small control bar as child
 * widgets of a host widget. Opening spins a local event loop until the player has loaded or
 * refused the file, and seeking, playing and pausing do nothing until that has succeeded. The
 * player's position reports move the slider, settle a pending seek and stop a limited range. A
 * finished range and a finished medium both reach the owner through one posted callback.
 * Visibility and geometry follow from a few flags that a single layout step reads, so a change to
 * a flag needs that step after it.
 */
#include "platform/showpane/playback.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <cmath>

namespace platform {

struct TPlayback::Impl {
  TPlayback& owner;
  // The widgets are held by QPointer because the host owns them as children: when it dies first,
  // these turn null instead of dangling.
  QPointer<QWidget> host;
  QMediaPlayer player;
  QAudioOutput audio;
  QPointer<QVideoWidget> video;
  QPointer<QWidget> bar;
  QPointer<QToolButton> button;
  QPointer<QSlider> slider;
  QRect pictureRect;
  bool explicitRect = false;  // else the picture fills the host
  bool pictureShown = true;
  bool barShown = false;
  bool open = false;
  QSize videoSize;
  // Where the current range stops, in milliseconds; -1 lets the medium run to its own end.
  long long endMs = -1;
  bool rangeEnded = false;
  // A seek the player has not reported a position after yet. A pause that
  // comes before it reports the position from before the seek and stays
  // there, so the pause seeks again.
  long long seekTarget = -1;
  // Inside our own setPosition or pause: what they report is no news of
  // the seek.
  bool ownCall = false;

  Impl(TPlayback& o, QWidget* h) : owner(o), host(h) {
    player.setAudioOutput(&audio);
    video = new QVideoWidget(host);
    video->setAttribute(Qt::WA_TransparentForMouseEvents);
    video->hide();
    player.setVideoOutput(video.data());
    bar = new QWidget(host);
    bar->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    button = new QToolButton(bar);
    button->setFixedSize(kBarHeight, kBarHeight);
    slider = new QSlider(Qt::Horizontal, bar);
    layout->addWidget(button);
    layout->addWidget(slider, 1);
    bar->hide();
    // Resuming passes the stored range end again, so a range to 5000 paused at 3000 still stops at
    // 5000. Once the range has ended the value is -1 and the button plays on to the end of the
    // medium.
    QObject::connect(button, &QToolButton::clicked, [this] {
      if (player.playbackState() == QMediaPlayer::PlayingState)
        player.pause();
      else
        owner.Play(endMs);
    });
    // sliderMoved comes only from the user's dragging, so the setValue calls made for position
    // reports do not seek back into the player.
    QObject::connect(slider, &QSlider::sliderMoved, [this](int v) { player.setPosition(v); });
    QObject::connect(&player, &QMediaPlayer::durationChanged, [this](qint64 d) {
      if (slider) slider->setRange(0, static_cast<int>(d));
    });
    QObject::connect(&player, &QMediaPlayer::positionChanged, [this](qint64 p) {
      // A report from outside our own calls means the player has moved on by itself, so no seek is
      // pending any more.
      if (!ownCall) seekTarget = -1;
      if (slider && !slider->isSliderDown()) slider->setValue(static_cast<int>(p));
      // The end is tested only when a position is reported, so playback stops at the first report
      // at or past endMs, not exactly on it. A seek past the end while paused ends nothing.
      if (endMs >= 0 && p >= endMs && player.playbackState() == QMediaPlayer::PlayingState) {
        // Cleared first: pause() reports the position again from inside,
        // which would end the range a second time.
        endMs = -1;
        player.pause();
        Ended();
      }
    });
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus s) {
      if (s == QMediaPlayer::EndOfMedia) Ended();
    });
  }

  // The player is the timer's context, so a callback still waiting is dropped when the player is
  // destroyed.
  void Ended() {
    // Posted on, so that the owner never runs inside Qt Multimedia's signal.
    QTimer::singleShot(0, &player, [this] {
      // Read when the timer fires, so the handler set at that moment counts.
      if (owner.OnEnd) owner.OnEnd();
    });
  }

  // With a host 100 high and the bar shown, the bar takes y 84 to 100 and the picture the 84 above
  // it. The max keeps both valid in a host lower than the bar.
  void Layout() {
    if (!host) return;
    const int w = host->width();
    const int h = host->height();
    const int barH = barShown ? kBarHeight : 0;
    if (bar) {
      bar->setGeometry(0, std::max(0, h - barH), w, barH);
      bar->setVisible(barShown && open);
    }
    if (video) {
      // An explicit rectangle is used as given; room for the bar is not taken off it.
      QRect r = explicitRect ? pictureRect : QRect(0, 0, w, std::max(0, h - barH));
      video->setGeometry(r);
      video->setVisible(open && pictureShown && player.hasVideo() && !r.isEmpty());
    }
  }
};

TPlayback::TPlayback(QWidget* host) : d_(std::make_unique<Impl>(*this, host)) {}

TPlayback::~TPlayback() {
  // The handler and the signal connections go before stop(), whose own state changes would
  // otherwise call back into an object being torn down.
  OnEnd = nullptr;
  // The host may be gone already, and the bar with it.
  QObject::disconnect(&d_->player, nullptr, nullptr, nullptr);
  d_->player.stop();
  // The host may live on, so its two children are deleted here; if it went first the pointers are
  // null and delete does nothing.
  delete d_->video.data();
  delete d_->bar.data();
}

bool TPlayback::Open(const std::string& path) {
  Close();
  if (path.empty()) return false;
  d_->player.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  auto settled = [this] {
    const auto s = d_->player.mediaStatus();
    return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::InvalidMedia ||
           s == QMediaPlayer::NoMedia || d_->player.error() != QMediaPlayer::NoError;
  };
  // Tested before waiting: a status that is already final may send no further change, and the loop
  // would sit until the timeout.
  if (!settled()) {
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&d_->player, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
      if (settled()) loop.quit();
    });
    QObject::connect(&d_->player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    timeout.start(5000);
    // User input is held back while waiting, but timers and other events still run, so other code
    // can execute during Open. After five seconds a medium still loading counts as refused.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  const auto s = d_->player.mediaStatus();
  d_->open = (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) &&
             d_->player.error() == QMediaPlayer::NoError;
  if (!d_->open) {
    d_->player.setSource(QUrl());
  } else if (d_->player.hasVideo()) {
    d_->videoSize = d_->player.metaData().value(QMediaMetaData::Resolution).toSize();
    QVideoSink* sink = d_->video->videoSink();
    if (!d_->videoSize.isValid() && sink) {
      // The size comes with the first picture: let the medium preroll.
      QEventLoop loop;
      QTimer timeout;
      timeout.setSingleShot(true);
      QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
      QObject::connect(sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& f) {
        if (f.isValid()) loop.quit();
      });
      // Pausing makes the player decode the first picture without running on; the medium stays
      // paused afterwards.
      d_->player.pause();
      timeout.start(3000);
      if (!sink->videoFrame().isValid()) loop.exec(QEventLoop::ExcludeUserInputEvents);
      d_->videoSize = sink->videoFrame().isValid() ? sink->videoFrame().size() : sink->videoSize();
    }
    // An unknown size becomes 0 by 0 and does not make Open fail.
    if (!d_->videoSize.isValid() || d_->videoSize.isEmpty()) d_->videoSize = QSize(0, 0);
  }
  d_->Layout();
  return d_->open;
}

void TPlayback::Close() {
  d_->seekTarget = -1;
  d_->player.stop();
  d_->player.setSource(QUrl());
  d_->open = false;
  d_->videoSize = QSize(0, 0);
  d_->endMs = -1;
  d_->Layout();
}

bool TPlayback::IsOpen() const { return d_->open; }
bool TPlayback::HasVideo() const { return d_->open && d_->player.hasVideo(); }

QSize TPlayback::VideoSize() const {
  return HasVideo() ? d_->videoSize : QSize(0, 0);
}

double TPlayback::FrameRate() const {
  return HasVideo() ? d_->player.metaData().value(QMediaMetaData::VideoFrameRate).toDouble() : 0.0;
}

long long TPlayback::Duration() const { return d_->open ? d_->player.duration() : 0; }
long long TPlayback::Position() const { return d_->open ? d_->player.position() : 0; }

void TPlayback::SetPosition(long long ms) {
  if (!d_->open) return;
  // With a duration of 8000, a request for 9000 becomes 8000 and -5 becomes 0.
  d_->seekTarget = std::clamp<long long>(ms, 0, std::max<long long>(0, d_->player.duration()));
  // setPosition can report the new position from inside the call; without the flag that report
  // would clear the target just set.
  d_->ownCall = true;
  d_->player.setPosition(d_->seekTarget);
  d_->ownCall = false;
}

void TPlayback::Play(long long endMs) {
  if (!d_->open) return;
  const long long duration = d_->player.duration();
  // For a duration of 8000, an end of 5000 is kept, while 8000 or more becomes -1 so that only the
  // medium's own end is reported. An unknown duration keeps the end as asked.
  d_->endMs = (endMs >= 0 && (duration <= 0 || endMs < duration)) ? endMs : -1;
  d_->player.play();
}

void TPlayback::Pause() {
  if (!d_->open) return;
  // The range end is left alone, so the bar's button can resume the same range.
  const long long target = d_->seekTarget;
  d_->ownCall = true;
  d_->player.pause();
  if (target >= 0) d_->player.setPosition(target);
  d_->ownCall = false;
}

bool TPlayback::IsPlaying() const { return d_->player.playbackState() == QMediaPlayer::PlayingState; }

void TPlayback::SetVolume(double linear) { d_->audio.setVolume(static_cast<float>(std::clamp(linear, 0.0, 1.0))); }

void TPlayback::SetPictureRect(const QRect& rect) {
  d_->pictureRect = rect;
  // Nothing sets this back: the rectangle stays in force for media opened later.
  d_->explicitRect = true;
  d_->Layout();
}

void TPlayback::ShowPicture(bool show) {
  d_->pictureShown = show;
  d_->Layout();
}

void TPlayback::ShowBar(bool show) {
  d_->barShown = show;
  d_->Layout();
}

bool TPlayback::IsBarShown() const { return d_->barShown; }
void TPlayback::Fit() { d_->Layout(); }

QImage TPlayback::CurrentFrame() const {
  if (!d_->video || !d_->video->videoSink()) return {};
  QVideoFrame frame = d_->video->videoSink()->videoFrame();
  if (!frame.isValid()) return {};
  return frame.toImage();
}

QWidget* TPlayback::PictureWidget() const { return d_->video.data(); }

// Decibels to an amplitude factor, 10^(dB/20), with hundredths making the divisor 2000: -2000
// gives 0.1 and -600 about 0.5. The lower bound gives true silence where the formula would leave
// 0.00001.
double VolumeFromHundredthsDb(int volume) {
  if (volume >= 0) return 1.0;
  if (volume <= -10000) return 0.0;
  return std::pow(10.0, volume / 2000.0);
}

}  // namespace platform
