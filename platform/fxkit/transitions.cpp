// Transitions: each one draws its frames into a pane that lies over the
// transition's rectangle of the window, at the display's frame rate. Mode 1
// draws and waits in the call (no messages are handled meanwhile, so no
// page change can start inside a page change); mode 0 lets a timer of the
// pane draw the frames and posts the notification after the last one.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "platform/fxkit/effects.h"
#include "platform/fxkit/fxkit.h"
#include "platform/paths.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace {

constexpr std::int32_t kHandle = 0x46584B31;

bool initialised = false;
std::int32_t lastTransition = 0;
platform::TransitionFrameLog* currentLog = nullptr;

double FrameRate() {
  double rate = 0;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen()) rate = screen->refreshRate();
  return rate >= 20 && rate <= 500 ? rate : 60.0;
}

// Shows the frames of one transition over its rectangle.
class TransitionPane : public QWidget {
 public:
  TransitionPane(QWidget* parent, const QRect& area, int effect, const char* name, const QImage& start,
                 const QImage& end, double seconds)
      : QWidget(parent), frames_(effect, start, end), name_(name ? name : ""), seconds_(seconds) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(area);
    clock_.start();
    DrawAt(0.0);
    raise();
    show();
  }

  // Draws the frame of the time now; true once the last one is drawn.
  bool Step() {
    const double elapsed = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    const double progress = seconds_ > 0 ? std::min(1.0, elapsed / seconds_) : 1.0;
    DrawAt(progress);
    return progress >= 1.0;
  }
  double Elapsed() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

  // Mode 0: a timer draws, the notification follows the last frame.
  void RunAsync(std::int32_t id, HWND notify, UINT message, LPARAM parameter) {
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::max(1, static_cast<int>(1000.0 / FrameRate())));
    connect(timer, &QTimer::timeout, this, [this, timer, id, notify, message, parameter] {
      update();
      if (!Step()) return;
      timer->stop();
      Finished(id);
      if (notify) ::PostMessage(notify, message, 0, parameter);
      hide();
      deleteLater();
    });
    timer->start();
  }

  static void Finished(std::int32_t id);

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
  }

 private:
  void DrawAt(double progress) {
    frames_.Draw(progress, frame_);
    if (platform::TransitionFrameLog* log = platform::TransitionFrameLog::Current())
      log->Frames.push_back({name_, progress, std::make_shared<const QImage>(frame_.copy())});
  }

  platform::fx::TEffectFrames frames_;
  std::string name_;
  double seconds_;
  QImage frame_;
  QElapsedTimer clock_;
};

std::map<std::int32_t, QPointer<TransitionPane>>& Running() {
  static std::map<std::int32_t, QPointer<TransitionPane>> running;
  return running;
}

void TransitionPane::Finished(std::int32_t id) { Running().erase(id); }

void StopPane(QPointer<TransitionPane>& pane) {
  if (!pane) return;
  pane->hide();
  pane->deleteLater();
  pane.clear();
}

std::int32_t NextId() {
  if (++lastTransition <= 0) lastTransition = 1;
  return lastTransition;
}

// Mode 1: the frames one after the other, each at its time.
void PlaySync(TransitionPane& pane, double seconds) {
  const double interval = 1.0 / FrameRate();
  pane.repaint();
  for (int frame = 1;; ++frame) {
    const double due = frame * interval;
    const double now = pane.Elapsed();
    if (due > now && now < seconds)
      std::this_thread::sleep_for(std::chrono::duration<double>(std::min(due, seconds) - now));
    else if (now - due > interval)
      frame = static_cast<int>(now / interval);  // drop the frames that are late
    const bool last = pane.Step();
    pane.repaint();
    if (last) break;
  }
}

std::int32_t Play(const char* effect, const QImage& start, const QImage& end, double seconds, HWND window,
                  HWND notifyWindow, UINT message, LPARAM parameter, int left, int top, int right, int bottom,
                  int mode) {
  const std::int32_t id = NextId();
  TWindow* target = platform::WindowFromHandle(window);
  QWidget* client = target ? target->ClientWidget() : nullptr;
  const int index = effect ? platform::fx::FindEffect(effect) : -1;
  QRect area(left, top, right - left, bottom - top);
  if (client && area.isEmpty()) area = client->rect();
  const bool shown = client && client->isVisible() && !area.isEmpty() && index >= 0 && seconds > 0 &&
                     std::isfinite(seconds);
  if (!shown) {
    // Nothing to see: the transition has ended.
    if (mode == 0 && notifyWindow) ::PostMessage(notifyWindow, message, 0, parameter);
    return id;
  }
  if (mode != 0) {
    TransitionPane pane(client, area, index, effect, start, end, seconds);
    PlaySync(pane, seconds);
    return id;
  }
  auto* pane = new TransitionPane(client, area, index, effect, start, end, seconds);
  Running()[id] = pane;
  pane->RunAsync(id, notifyWindow, message, parameter);
  return id;
}

QImage ReadPicture(const char* path) {
  if (!path || !*path) return {};
  return QImage(QString::fromStdString(platform::ToLinuxPath(path)));
}

}  // namespace

std::int32_t InitDXTrans(int) {
  initialised = true;
  return kHandle;
}

int DXGetEffects(std::int32_t handle, const char* const** names, int* count) {
  if (handle != kHandle || !initialised || !names || !count) return 0;
  const auto list = platform::fx::EffectNames();
  *names = list.data();
  *count = static_cast<int>(list.size());
  return 1;
}

std::int32_t AddDXTrans(std::int32_t handle, const char* effect, const char* startPicture, const char* endPicture,
                        double seconds, HDC, HWND window, HWND notifyWindow, UINT message, LPARAM parameter,
                        int left, int top, int right, int bottom, int mode) {
  if (handle != kHandle || !initialised) return 0;
  return Play(effect, ReadPicture(startPicture), ReadPicture(endPicture), seconds, window, notifyWindow, message,
              parameter, left, top, right, bottom, mode);
}

std::int32_t AddDXTransImages(std::int32_t handle, const char* effect, const QImage& startPicture,
                              const QImage& endPicture, double seconds, HDC, HWND window, HWND notifyWindow,
                              UINT message, LPARAM parameter, int left, int top, int right, int bottom, int mode) {
  if (handle != kHandle || !initialised) return 0;
  return Play(effect, startPicture, endPicture, seconds, window, notifyWindow, message, parameter, left, top, right,
              bottom, mode);
}

void DXStopTrans(std::int32_t handle, std::int32_t transition) {
  if (handle != kHandle) return;
  auto& running = Running();
  if (auto it = running.find(transition); it != running.end()) {
    StopPane(it->second);
    running.erase(it);
  }
}

void DXStopAllTrans(std::int32_t handle) {
  if (handle != kHandle) return;
  for (auto& [id, pane] : Running()) StopPane(pane);
  Running().clear();
}

void ExitDXTrans(std::int32_t handle) {
  if (handle != kHandle) return;
  DXStopAllTrans(handle);
  initialised = false;
}

namespace platform {

int RunningTransitionCount() {
  int n = 0;
  for (const auto& [id, pane] : Running()) n += pane ? 1 : 0;
  return n;
}

TransitionFrameLog::TransitionFrameLog() : previous_(currentLog) { currentLog = this; }
TransitionFrameLog::~TransitionFrameLog() { currentLog = previous_; }
TransitionFrameLog* TransitionFrameLog::Current() { return currentLog; }

}  // namespace platform
