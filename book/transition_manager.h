#pragma once
// The program's side of the effects library's transitions: the library's
// handle, its list of effect names and the calls forwarded to it. One
// instance for the application's run (TransitionManager). Page
// transitions: TransitionThread and PlayPageTransition.

#include <cstdint>
#include <string>

#include "base/strings.h"
#include "platform/gdi/gdi_types.h"
#include "platform/window/messages.h"

class QImage;
class TBookStruct;

class TTransitionManager {
 public:
  TTransitionManager();
  ~TTransitionManager();
  TTransitionManager(const TTransitionManager&) = delete;
  TTransitionManager& operator=(const TTransitionManager&) = delete;

  // The effect named `name`, else the one named `alternative` (both
  // compared without regard to case), as the library spells it; "" when
  // neither is offered.
  std::string FindEffect(const std::string& name, const std::string& alternative) const;
  // 0 without a handle; otherwise the library's id of the transition.
  std::int32_t AddTransition(const std::string& effect, const std::string& startPicture,
                             const std::string& endPicture, double seconds, HDC dc, HWND window, HWND notifyWindow,
                             UINT message, LPARAM parameter, int left, int top, int right, int bottom, int mode);
  // The same with the two pictures in memory: nothing is written to disk.
  std::int32_t AddTransition(const std::string& effect, const QImage& startPicture, const QImage& endPicture,
                             double seconds, HDC dc, HWND window, HWND notifyWindow, UINT message, LPARAM parameter,
                             int left, int top, int right, int bottom, int mode);
  std::int32_t StopTransition(std::int32_t transition);
  std::int32_t StopAllTransitions();

  std::int32_t Handle() const { return handle_; }
  const TUSStrings& Effects() const { return effects_; }

 private:
  std::int32_t handle_ = 0;
  TUSStrings effects_{false};
};

// Null outside the application's run.
extern TTransitionManager* TransitionManager;

// Captures the two pictures of a page transition and plays the effect
// between them in the page window, returning when it has ended. Incoming:
// from the bare background to the new page (without the objects that
// appear later); outgoing: from the old page as shown to its background.
// Never started as a thread: the page change calls Run.
class TransitionThread {
 public:
  TransitionThread(TBookStruct* book, bool incoming) : book_(book), incoming_(incoming) {}
  // 1 when done, 0 when it ended early.
  int Run();

 private:
  TBookStruct* book_;
  bool incoming_;
};

// The page change's transition of the page the object manager holds: when
// not in design mode, the book allows transitions and the page's effect is
// offered, plays it (TransitionThread). True when an effect was played.
bool PlayPageTransition(TBookStruct& book, bool incoming);
