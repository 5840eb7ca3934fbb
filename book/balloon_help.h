#pragma once
// The balloon-help state of the page on show (held by the object manager):
// the object under the mouse since when and where, and whether a balloon is
// on screen or was already shown for this hover. The periodic tick opens a
// balloon once the mouse has rested 400 ms on an object whose tooltip is a
// balloon.

#include <cstdint>
#include <functional>

#include "platform/win_types.h"

struct TBalloonHelpState {
  HWND Window = nullptr;
  std::uint32_t HoverStartTick = 0;
  std::int32_t X = 0;  // screen pixels
  std::int32_t Y = 0;
  std::int32_t HoveredObjectId = -1;
  std::uint8_t BalloonDone = 0;   // shown already for this hover
  std::uint8_t BalloonShown = 0;  // on screen
  // The book's tick count (GetTickCount unless the book has another).
  std::function<std::uint32_t()> Clock;

  std::uint32_t Now() const;
  // Posts WM_CLOSE to an open balloon's window and starts a new hover
  // without an object; `alsoShown` also forgets the shown balloon.
  void Close(bool alsoShown);
};

// The close callback handed to the effects library with each balloon:
// clears BalloonShown of the current book's object manager.
void BalloonClosed(HWND balloon);
