// The effects library as its callers rely on it: transitions that end and
// notify, balloons that close once and tell, menus that report the chosen
// command, a calendar that gives a date; none of them blocks a test.
#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/fxkit/effects.h"
#include "platform/fxkit/fxkit.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/user.h"
#include "platform/window/window.h"
#include "tests/platform/recording_window.h"

namespace {

using windowtest::WaitFor;

bool IsNotification(UINT msg) { return msg >= WM_USER || msg == WM_COMMAND; }

// A page that records the notifications and commands it is sent.
class RecordingPage : public windowtest::RecordingWindow {
 public:
  RecordingPage() : RecordingWindow(nullptr, IsNotification) {}
};

// ---- transitions ----

TEST(FxKitTransitions, OffersEffectNamesAndEndsEachTransitionWithItsNotification) {
  const std::int32_t handle = InitDXTrans(0);
  ASSERT_NE(handle, 0);
  const char* const* names = nullptr;
  int count = 0;
  ASSERT_NE(DXGetEffects(handle, &names, &count), 0);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) EXPECT_NE(std::string(names[i]), "");

  RecordingPage page;
  ASSERT_TRUE(page.Create());
  // Mode 0 returns at once and tells the window with the parameter as lParam.
  const std::int32_t in = AddDXTrans(handle, names[0], "a.bmp", "b.bmp", 0.5, nullptr, page, page,
                                     WM_SYSTEMTIMER_TICK, 4711, 0, 0, 10, 10, 0);
  const std::int32_t out = AddDXTrans(handle, names[0], "b.bmp", "a.bmp", 0.5, nullptr, page, page,
                                      WM_TRANSITION_OUT_DONE, 4712, 0, 0, 10, 10, 0);
  EXPECT_NE(in, 0);
  EXPECT_NE(out, in);
  // Mode 1 returns when the effect has ended; it posts nothing.
  EXPECT_NE(AddDXTrans(handle, names[0], "a.bmp", "b.bmp", 0.5, nullptr, page, page, 4, -1, 0, 0, 10, 10, 1), 0);
  ASSERT_TRUE(WaitFor([&] { return page.seen.size() >= 2; }));
  platform::ProcessPendingMessages(20);
  ASSERT_EQ(page.seen.size(), 2u);
  EXPECT_EQ(page.seen[0].msg, WM_SYSTEMTIMER_TICK);
  EXPECT_EQ(page.seen[0].l, 4711);
  EXPECT_EQ(page.seen[1].msg, WM_TRANSITION_OUT_DONE);
  EXPECT_EQ(page.seen[1].l, 4712);

  // A handle the library did not give does nothing.
  EXPECT_EQ(AddDXTrans(handle + 1, names[0], "a", "b", 0, nullptr, page, page, 1025, 1, 0, 0, 1, 1, 0), 0);
  ExitDXTrans(handle);
}

QImage Solid(QRgb colour, int w = 120, int h = 80) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(FxKitTransitions, ModeOneDrawsTheFramesOverTheDurationAndReturnsAfterTheLast) {
  const std::int32_t handle = InitDXTrans(0);
  RecordingPage page;
  ASSERT_TRUE(page.Create());
  page.ShowWindow(SW_SHOW);
  page.MoveWindow(0, 0, 200, 150);
  platform::ProcessPendingMessages(20);
  const QImage start = Solid(qRgb(200, 0, 0)), end = Solid(qRgb(0, 0, 200));

  platform::TransitionFrameLog log;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_NE(AddDXTransImages(handle, "Barn", start, end, 0.3, nullptr, page, page, 4, -1, 10, 20, 130, 100, 1), 0);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_GE(took, 0.29);
  EXPECT_LT(took, 1.0);

  // At the display's rate (60 offscreen: about 18 frames), from the start picture to the end picture.
  ASSERT_GE(log.Frames.size(), 5u);
  EXPECT_LE(log.Frames.size(), 30u);
  EXPECT_EQ(log.Frames.front().progress, 0.0);
  EXPECT_EQ(*log.Frames.front().image, start);
  EXPECT_EQ(log.Frames.back().progress, 1.0);
  EXPECT_EQ(*log.Frames.back().image, end);
  for (std::size_t i = 1; i < log.Frames.size(); ++i) EXPECT_GT(log.Frames[i].progress, log.Frames[i - 1].progress);
  const auto& middle = log.Frames[log.Frames.size() / 2];
  EXPECT_EQ(middle.effect, "Barn");
  EXPECT_EQ(*middle.image, platform::fx::EffectFrame("Barn", start, end, middle.progress));
  // Nothing is posted in mode 1, and nothing keeps running.
  platform::ProcessPendingMessages(20);
  EXPECT_TRUE(page.seen.empty());
  EXPECT_EQ(platform::RunningTransitionCount(), 0);
  ExitDXTrans(handle);
}

TEST(FxKitTransitions, ModeZeroNotifiesAfterItsLastFrameAndAStoppedOneNever) {
  const std::int32_t handle = InitDXTrans(0);
  RecordingPage page;
  ASSERT_TRUE(page.Create());
  page.ShowWindow(SW_SHOW);
  page.MoveWindow(0, 0, 200, 150);
  platform::ProcessPendingMessages(20);
  const QImage start = Solid(qRgb(0, 0, 0), 40, 40), end = Solid(qRgb(255, 255, 255), 40, 40);

  platform::TransitionFrameLog log;
  const auto before = std::chrono::steady_clock::now();
  const std::int32_t in = AddDXTransImages(handle, "Iris", start, end, 0.25, nullptr, page, page,
                                           WM_SYSTEMTIMER_TICK, 7, 0, 0, 40, 40, 0);
  const std::int32_t stopped = AddDXTransImages(handle, "Fade", start, end, 0.25, nullptr, page, page,
                                                WM_TRANSITION_OUT_DONE, 8, 50, 0, 90, 40, 0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 0.1);
  EXPECT_EQ(platform::RunningTransitionCount(), 2);
  DXStopTrans(handle, stopped);
  EXPECT_EQ(platform::RunningTransitionCount(), 1);

  ASSERT_TRUE(WaitFor([&] { return !page.seen.empty(); }));
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 0.24);
  platform::ProcessPendingMessages(50);
  ASSERT_EQ(page.seen.size(), 1u);
  EXPECT_EQ(page.seen[0].msg, WM_SYSTEMTIMER_TICK);
  EXPECT_EQ(page.seen[0].l, 7);
  EXPECT_EQ(platform::RunningTransitionCount(), 0);
  EXPECT_NE(in, stopped);
  ASSERT_FALSE(log.Frames.empty());
  EXPECT_EQ(*log.Frames.back().image, end);
  ExitDXTrans(handle);
}

// ---- balloons ----

std::vector<HWND> closedBalloons;
void RecordClosed(HWND balloon) { closedBalloons.push_back(balloon); }

TEST(FxKitBalloon, ClosesAfterItsDisplayTimeAndTellsOnce) {
  closedBalloons.clear();
  RecordingPage page;
  ASSERT_TRUE(page.Create());
  const HWND balloon = BalloonHelp_LaunchBalloon("Titel", "Ein Hinweis", TPoint(20, 30), 32516, 256, page, "", 60,
                                                 &RecordClosed);
  ASSERT_NE(balloon, nullptr);
  EXPECT_TRUE(IsWindow(balloon));
  EXPECT_TRUE(IsWindowVisible(balloon));
  TRect r;
  GetWindowRect(balloon, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
  EXPECT_GT(r.Width(), 10);
  EXPECT_EQ(platform::OpenBalloonCount(), 1);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(balloon); }));
  platform::ProcessPendingMessages(20);
  EXPECT_EQ(closedBalloons, std::vector<HWND>{balloon});
  EXPECT_EQ(platform::OpenBalloonCount(), 0);
}

TEST(FxKitBalloon, ClosesOnWmCloseAndWithItsParent) {
  closedBalloons.clear();
  auto page = std::make_unique<RecordingPage>();
  ASSERT_TRUE(page->Create());
  const HWND first = BalloonHelp_LaunchBalloon("", "Erster", TPoint(0, 0), 32516, 256, *page, "", 5000, &RecordClosed);
  const HWND second = BalloonHelp_LaunchBalloon("", "Zweiter", TPoint(0, 0), 0, 0, *page, "", 0, &RecordClosed);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  PostMessage(first, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(first); }));
  EXPECT_EQ(closedBalloons, std::vector<HWND>{first});
  // The balloon without a display time goes with its parent.
  page.reset();
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(closedBalloons, (std::vector<HWND>{first, second}));
  platform::ProcessPendingMessages(20);
  EXPECT_EQ(platform::OpenBalloonCount(), 0);
}

TEST(FxKitBalloon, OpensNothingWithoutText) {
  RecordingPage page;
  ASSERT_TRUE(page.Create());
  EXPECT_EQ(BalloonHelp_LaunchBalloon("Titel", "", TPoint(0, 0), 32516, 256, page, "", 100, &RecordClosed), nullptr);
  EXPECT_EQ(BalloonHelp_LaunchBalloon("Titel", nullptr, TPoint(0, 0), 32516, 256, page, "", 100, &RecordClosed),
            nullptr);
}

// ---- menus ----

TEST(FxKitMenus, BuildsMenusWithSubmenusAndChecksAndFreesTheirIds) {
  const int bar = GetNewMenu();
  const int file = GetNewMenu();
  ASSERT_NE(bar, 0);
  ASSERT_NE(file, bar);
  EXPECT_EQ(GetNewMenuHandle(bar), nullptr);  // not created yet
  ASSERT_TRUE(CreateNewMenu(bar));
  ASSERT_TRUE(CreateNewMenuPopup(file));
  EXPECT_FALSE(CreateNewMenu(bar));
  EXPECT_TRUE(platform::IsNewMenuBar(bar));
  EXPECT_FALSE(platform::IsNewMenuBar(file));

  const HBITMAP none = reinterpret_cast<HBITMAP>(-1);
  EXPECT_TRUE(NewMenuAppendMenu(file, MF_OWNERDRAW, 100, "\xD6" "ffnen\tStrg+O", none));
  EXPECT_TRUE(NewMenuAppendMenu(file, MF_SEPARATOR | MF_OWNERDRAW, 0, "", none));
  EXPECT_TRUE(NewMenuAppendMenu2(file, MF_OWNERDRAW | MF_CHECKED, 101, "Ende", none));
  EXPECT_TRUE(NewMenuAppendMenu(bar, MF_POPUP | MF_OWNERDRAW,
                                reinterpret_cast<UINT_PTR>(GetNewMenuHandle(file)), "Datei", none));
  EXPECT_EQ(platform::NewMenuCommands(file), (std::vector<UINT>{100, 101}));
  EXPECT_EQ(platform::NewMenuTextsUtf8(file), (std::vector<std::string>{"Öffnen\tStrg+O", "Ende"}));
  EXPECT_EQ(platform::NewMenuCommands(bar), std::vector<UINT>{0});
  EXPECT_EQ(platform::NewMenuTextsUtf8(bar), std::vector<std::string>{"Datei"});
  EXPECT_TRUE(platform::NewMenuItemChecked(file, 101));
  EXPECT_FALSE(platform::NewMenuItemChecked(file, 100));
  EXPECT_EQ(platform::NewMenuWidget(GetNewMenuHandle(file)), platform::NewMenuWidget(file));

  // The owner-drawn messages are the menus' own business.
  DRAWITEMSTRUCT draw;
  MEASUREITEMSTRUCT measure;
  EXPECT_FALSE(NewMenuDrawItem(&draw));
  EXPECT_FALSE(NewMenuOnMeasureItemEx(GetNewMenuHandle(file), &measure, 0));
  EXPECT_EQ(NewMenuOnMenuChar('x', 0, GetNewMenuHandle(bar)), 0);

  EXPECT_TRUE(DeleteNewMenu(file));
  EXPECT_FALSE(DeleteNewMenu(file));
  EXPECT_EQ(GetNewMenuHandle(file), nullptr);
  EXPECT_FALSE(NewMenuAppendMenu(file, MF_OWNERDRAW, 102, "x", none));
  EXPECT_TRUE(DeleteNewMenu(bar));
}

TEST(FxKitMenus, APopupSendsTheChosenCommandToItsOwner) {
  RecordingPage page;
  ASSERT_TRUE(page.Create());
  const int popup = GetNewMenu();
  ASSERT_TRUE(CreateNewMenuPopup(popup));
  NewMenuAppendMenu(popup, MF_OWNERDRAW, 103, "Eins", reinterpret_cast<HBITMAP>(-1));
  NewMenuAppendMenu(popup, MF_OWNERDRAW, 104, "Zwei", reinterpret_cast<HBITMAP>(-1));
  {
    platform::FxKitAnswers answers;
    answers.AnswerMenu(104);
    answers.AnswerMenu(0);
    EXPECT_TRUE(NewMenuTrackPopupMenu(popup, 2, 40, 50, page, nullptr));
    EXPECT_FALSE(NewMenuTrackPopupMenu(popup, 2, 40, 50, page, nullptr));
    ASSERT_EQ(answers.Tracked.size(), 2u);
    EXPECT_EQ(answers.Tracked[0].at, TPoint(40, 50));
    EXPECT_EQ(answers.Tracked[0].owner, page.GetHandle());
  }
  {
    // A test that answers only dialogs gets the menu closed without a choice.
    platform::DialogAnswers dialogs;
    EXPECT_FALSE(NewMenuTrackPopupMenu(popup, 2, 40, 50, page, nullptr));
  }
  platform::ProcessPendingMessages(20);
  ASSERT_EQ(page.seen.size(), 1u);
  EXPECT_EQ(page.seen[0].msg, WM_COMMAND);
  EXPECT_EQ(LOWORD(page.seen[0].w), 104);
  DeleteNewMenu(popup);
}

// ---- calendar ----

TEST(FxKitCalendar, GivesTheChosenDateAndKeepsTheTimeOfDay) {
  SYSTEMTIME t{2024, 2, 4, 29, 13, 45, 10, 0};  // a Thursday
  {
    platform::FxKitAnswers answers;
    answers.AnswerCalendar(SYSTEMTIME{2025, 12, 0, 24, 0, 0, 0, 0});
    answers.CancelCalendar();
    ASSERT_NE(OpenCalendar(nullptr, &t), 0);
    EXPECT_EQ(answers.CalendarStarts.at(0).wDay, 29);
    EXPECT_EQ(t.wYear, 2025);
    EXPECT_EQ(t.wMonth, 12);
    EXPECT_EQ(t.wDay, 24);
    EXPECT_EQ(t.wDayOfWeek, 3);  // Wednesday
    EXPECT_EQ(t.wHour, 13);
    EXPECT_EQ(t.wMinute, 45);
    const SYSTEMTIME before = t;
    EXPECT_EQ(OpenCalendar(nullptr, &t), 0);
    EXPECT_EQ(t, before);
  }
  // A test that answers only dialogs gets the calendar closed without a choice.
  platform::DialogAnswers dialogs;
  const SYSTEMTIME before = t;
  EXPECT_EQ(OpenCalendar(nullptr, &t), 0);
  EXPECT_EQ(t, before);
}

}  // namespace
