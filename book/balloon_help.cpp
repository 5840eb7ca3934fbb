#include "book/balloon_help.h"

#include "book/book_struct.h"
#include "book/object_manager.h"
#include "platform/window/user.h"

std::uint32_t TBalloonHelpState::Now() const { return Clock ? Clock() : static_cast<std::uint32_t>(GetTickCount()); }

void TBalloonHelpState::Close(bool alsoShown) {
  if (Window && IsWindow(Window)) PostMessage(Window, WM_CLOSE, 0, 0);
  Window = nullptr;
  HoverStartTick = Now();
  X = 0;
  Y = 0;
  HoveredObjectId = -1;
  BalloonDone = 0;
  if (alsoShown) BalloonShown = 0;
}

void TObjectManager::CloseBalloonHelp(bool alsoShown) { Balloon.Close(alsoShown); }

void BalloonClosed(HWND) {
  if (CurrentBook)
    if (TObjectManager* manager = CurrentBook->ObjectManager()) manager->Balloon.BalloonShown = 0;
}
