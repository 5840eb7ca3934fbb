/*
 * Offers media playback as plain functions on numbered elements, kept in one map. An element is
 * added first, then loaded into a window's client widget, which creates its player; until then the
 * playback calls answer 0 or null. Times are seconds here and become milliseconds for the player.
 * The end of play comes back as a message posted to the element's window.
 */
#include "platform/showpane/showpane.h"

#include <QWidget>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/dib.h"
#include "platform/showpane/playback.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace {

struct Element {
  HWND window = nullptr;
  std::unique_ptr<platform::TPlayback> playback;
  // Remembered apart from the playback, so hiding an element before it is loaded still takes
  // effect.
  bool shown = true;
};

// Counts up from 1 and is not wound back on deletion, so 0 is not handed out and an old id does
// not soon name a new element.
int nextId = 1;

std::map<int, Element>& Elements() {
  static std::map<int, Element> elements;
  return elements;
}

// Null both for an unknown id and for an element not loaded yet.
platform::TPlayback* Playback(int element) {
  auto it = Elements().find(element);
  return it == Elements().end() ? nullptr : it->second.playback.get();
}

long long Ms(double seconds) { return std::llround(seconds * 1000.0); }

}  // namespace

int DXS_AddEle(HWND window) {
  const int id = nextId++;
  Elements()[id].window = window;
  return id;
}

int DXS_Load(int element, const char* path, HWND window, int video) {
  auto it = Elements().find(element);
  if (it == Elements().end() || !path) return 0;
  Element& e = it->second;
  TWindow* host = platform::WindowFromHandle(window ? window : e.window);
  if (!host || !host->ClientWidget()) return 0;
  if (window) e.window = window;
  // Destroyed before the new one is built, so the old player and its widgets are gone from the
  // host first.
  e.playback.reset();
  e.playback = std::make_unique<platform::TPlayback>(host->ClientWidget());
  // The id and window are captured by value, so the handler needs no lookup in the map.
  e.playback->OnEnd = [element, target = e.window] { PostMessage(target, kEndOfPlayMessage, 0, element); };
  e.playback->ShowPicture(video != 0 && e.shown);
  // A refused file leaves a closed playback in place: DXS_StartEle then answers 1 but plays
  // nothing.
  return e.playback->Open(path) ? 1 : 0;
}

int DXS_SetVolume(int element, int volume) {
  platform::TPlayback* p = Playback(element);
  if (!p) return 0;
  p->SetVolume(platform::VolumeFromHundredthsDb(volume));
  return 1;
}

int DXS_GetVideoSize(int element, int* width, int* height) {
  platform::TPlayback* p = Playback(element);
  // Without a playback the default QSize writes -1 by -1; sound writes 0 by 0. Both return 0.
  const QSize size = p ? p->VideoSize() : QSize();
  if (width) *width = size.width();
  if (height) *height = size.height();
  return size.isEmpty() ? 0 : 1;
}

int DXS_SetEleRect(int element, const TRect* rect) {
  platform::TPlayback* p = Playback(element);
  if (!p || !rect) return 0;
  p->SetPictureRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
  return 1;
}

int DXS_ShowEle(int element, BOOL show) {
  auto it = Elements().find(element);
  if (it == Elements().end()) return 0;
  it->second.shown = show != 0;
  if (it->second.playback) it->second.playback->ShowPicture(show != 0);
  return 1;
}

int DXS_StartEle(int element, double start, double end) {
  platform::TPlayback* p = Playback(element);
  if (!p) return 0;
  // The seek comes first, so the range runs from the new position: 2.5 to 4.0 plays 2500 to 4000.
  // A negative end plays to the end of the medium.
  p->SetPosition(Ms(start));
  p->Play(end < 0 ? -1 : Ms(end));
  return 1;
}

int DXS_Seek(int element, double position) {
  platform::TPlayback* p = Playback(element);
  if (!p) return 0;
  p->SetPosition(Ms(position));
  return 1;
}

int DXS_StopEle(int element) {
  platform::TPlayback* p = Playback(element);
  if (!p) return 0;
  // Stopping only pauses; the position is kept.
  p->Pause();
  return 1;
}

int DXS_PauseEle(int element) { return DXS_StopEle(element); }

int DXS_SeekToBegin(int element) { return DXS_Seek(element, 0.0); }

int DXS_SeekToEnd(int element) {
  platform::TPlayback* p = Playback(element);
  if (!p) return 0;
  p->SetPosition(p->Duration());
  return 1;
}

double DXS_GetPlayTime(int element) {
  platform::TPlayback* p = Playback(element);
  return p ? p->Duration() / 1000.0 : 0.0;
}

double DXS_GetCurPos(int element) {
  platform::TPlayback* p = Playback(element);
  return p ? p->Position() / 1000.0 : 0.0;
}

HGLOBAL DXS_GetCurrentImage(int element) {
  platform::TPlayback* p = Playback(element);
  if (!p) return nullptr;
  const QImage frame = p->CurrentFrame();
  if (frame.isNull()) return nullptr;
  TDib dib = platform::DibFromImage(frame.convertToFormat(QImage::Format_RGB888), 24);
  return dib.IsOK() ? dib.Release() : nullptr;
}

// Erasing destroys the playback, which clears its handler first, so it posts no further end
// message; one already queued still carries this id.
int DXS_DeleteEle(int element) { return Elements().erase(element) ? 1 : 0; }
