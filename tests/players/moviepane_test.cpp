// The movie library on a real movie: ids, times in units of 1/600 s, the
// split between picture and controller bar, the end of play and the
// picture it shows.
#include <gtest/gtest.h>

#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <string>

#include "book/player_libraries.h"
#include "platform/paths.h"
#include "tests/players/test_media.h"

namespace {

using mediatest::Clips;
using mediatest::Target;
using mediatest::WaitFor;

// Each test makes its panes through Make, which records them in made_ so that TearDown can delete
// them even after a failed assertion has left the test early.
class MoviepaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must come before Load, because the loader looks for its library in the folder of the
    // program file named here.
    platform::SetProgramFileForTests(std::filesystem::path(ZAV_TEST_BIN_DIR) / "zavrun32");
    // If this fails, the test body is skipped but TearDown still runs with qt_ null; made_ is
    // empty then, so qt_ is not used.
    ASSERT_TRUE(QTPlayerLoader().Load());
    qt_ = &QTPlayerLoader();
  }
  void* Make(int id = 77) {
    // The pane gets target_ as its parent window. An id of -1 asks the library to number the pane
    // itself.
    void* m = qt_->CreateMoviepane(target_.GetHandle(), 0, 0, 160, 120, 0x54000000, id);
    made_.push_back(m);
    return m;
  }
  void TearDown() override {
    // target_ is a member and outlives this call, so the panes go before their parent window does.
    for (void* m : made_) qt_->DeleteMoviepane(m);
  }

  Target target_;
  TQTPlayerWndLoader* qt_ = nullptr;
  std::vector<void*> made_;
};

TEST_F(MoviepaneTest, AutomaticIdsCountFromOneAndExplicitIdsLeaveTheCounter) {
  auto id = [&](void* m) { return GetDlgCtrlID(qt_->GetMoviepane(m)); };
  // The first number is not pinned to 1, since panes made earlier in the same process may have
  // used the counter. If first is 1, the pane after the explicit 42 must get 2, not 43.
  const int first = id(Make(-1));
  EXPECT_GE(first, 1);
  EXPECT_EQ(id(Make(42)), 42);
  EXPECT_EQ(id(Make(-1)), first + 1);
  EXPECT_EQ(qt_->GetMoviepane(nullptr), nullptr);
}

TEST_F(MoviepaneTest, WithoutAMovieQueriesAnswerZeroAndLongNamesAreRefused) {
  void* m = Make();
  TRect r(1, 2, 3, 4);
  // The call succeeds on a pane without a movie and clears the rectangle; r starts out non-empty
  // so that an untouched one would show.
  EXPECT_EQ(qt_->GetQTMovieRect(m, &r), 1);
  EXPECT_EQ(r, TRect());
  EXPECT_EQ(qt_->GetQTMovieRect(nullptr, &r), 0);
  EXPECT_EQ(qt_->GetQTMovieDuration(m, FALSE), 0);
  EXPECT_EQ(qt_->GetQTControllerBarHeight(m), 0);
  EXPECT_EQ(qt_->SetQTMovieCurTimePos(m, 10), 0);
  EXPECT_EQ(qt_->OpenQTMovie(m, ""), 0);
  // The name field holds 255 characters; a longer name is not cut.
  std::string longName = Clips::Get().folder.string() + "/" + std::string(300, 'a') + ".mov";
  EXPECT_EQ(qt_->OpenQTMovie(m, longName.c_str()), 0);
  EXPECT_EQ(qt_->OpenQTMovie(m, (Clips::Get().folder / "fehlt.mov").c_str()), 0);
}

TEST_F(MoviepaneTest, DurationAndPositionAreInSixHundredthsOfASecond) {
  void* m = Make();
  ASSERT_EQ(qt_->OpenQTMovie(m, Clips::Get().blueMov.c_str()), 1);
  // The clip lasts 1.2 s, and 1.2 * 600 = 720; the margin of 60 is a tenth of a second, one frame
  // at the clip's ten a second.
  EXPECT_NEAR(qt_->GetQTMovieDuration(m, FALSE), 720, 60);
  // With TRUE the same 1.2 s clip answers 1 instead of about 720.
  EXPECT_EQ(qt_->GetQTMovieDuration(m, TRUE), 1);
  EXPECT_EQ(qt_->SetQTMovieCurTimePos(m, 300), 1);
  // The new position may take a while to be reported, so it is polled; 12 units are 0.02 s.
  EXPECT_TRUE(WaitFor([&] { return std::abs(qt_->GetQTMovieCurTimePos(m) - 300) <= 12; }, 1000));
  // Mode 2 goes back to the start.
  qt_->PlayBackQTMovie(m, 2);
  EXPECT_TRUE(WaitFor([&] { return qt_->GetQTMovieCurTimePos(m) == 0; }, 1000));
  TRect r;
  EXPECT_EQ(qt_->GetQTMovieRect(m, &r), 1);
  EXPECT_EQ(r, TRect(0, 0, 64, 48));
  // The stored box stays that of the opened movie.
  const TRect other(5, 5, 50, 40);
  qt_->SetQTMovieRect(m, &other);
  qt_->GetQTMovieRect(m, &r);
  EXPECT_EQ(r, TRect(0, 0, 64, 48));
}

TEST_F(MoviepaneTest, SizingSplitsTheRectangleBetweenWindowAndControllerBar) {
  void* m = Make();
  TRect r;
  // Without a movie the window simply takes the rectangle.
  EXPECT_EQ(qt_->SizeMoviepane(m, 0, 0, 100, 90, TRUE), 0);
  GetClientRect(qt_->GetMoviepane(m), &r);
  EXPECT_EQ(r, TRect(0, 0, 100, 90));
  ASSERT_EQ(qt_->OpenQTMovie(m, Clips::Get().blueMov.c_str()), 1);
  const int bar = qt_->GetQTControllerBarHeight(m);
  // With a bar of height 0 the two sizings below would give the same rectangle and prove nothing.
  ASSERT_GT(bar, 0);
  // TRUE keeps room for the bar, so the window gets 150 - bar of the height; FALSE below gives it
  // all 150.
  EXPECT_EQ(qt_->SizeMoviepane(m, 0, 0, 200, 150, TRUE), 1);
  GetClientRect(qt_->GetMoviepane(m), &r);
  EXPECT_EQ(r, TRect(0, 0, 200, 150 - bar));
  EXPECT_EQ(qt_->SizeMoviepane(m, 0, 0, 200, 150, FALSE), 1);
  GetClientRect(qt_->GetMoviepane(m), &r);
  EXPECT_EQ(r, TRect(0, 0, 200, 150));
}

TEST_F(MoviepaneTest, PlayingShowsTheMoviesPictureAndPostsTheEnd) {
  void* m = Make();
  ASSERT_EQ(qt_->OpenQTMovie(m, Clips::Get().blueMov.c_str()), 1);
  // Set before playing starts, so that the end cannot be posted while no window is there to
  // receive it.
  qt_->SetQTMsgWindow(m, target_.GetHandle(), 1037);
  TWindow* w = platform::WindowFromHandle(qt_->GetMoviepane(m));
  ASSERT_NE(w, nullptr);
  auto* video = w->ClientWidget()->findChild<QVideoWidget*>();
  ASSERT_NE(video, nullptr);
  ASSERT_EQ(qt_->PlayBackQTMovie(m, 0), 1);
  QImage frame;
  // The frame that ends the wait is kept in the outer variable, so the colour checks below look at
  // that very picture.
  ASSERT_TRUE(WaitFor([&] {
    frame = video->videoSink()->videoFrame().toImage();
    return !frame.isNull();
  }, 2000));
  // The limits are loose because the clip is lossy MJPEG and its blue does not come back as
  // exactly 0, 0, 255.
  const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
  EXPECT_LT(c.red(), 40);
  EXPECT_LT(c.green(), 40);
  EXPECT_GT(c.blue(), 200);
  ASSERT_TRUE(WaitFor([&] { return !target_.Of(1037).empty(); }, 3000));
  EXPECT_EQ(target_.Of(1037)[0].wParam, 0u);
  // 30 units are 0.05 s.
  EXPECT_NEAR(qt_->GetQTMovieCurTimePos(m), qt_->GetQTMovieDuration(m, FALSE), 30);
  // A stop at the end posts the end again, marked as a stop.
  qt_->PlayBackQTMovie(m, 3);
  // Mode 3 comes before the stop, mode 1, so that the stop finds the movie at its end. The end
  // message then carries wParam 1, where playing to the end gave 0.
  qt_->PlayBackQTMovie(m, 1);
  ASSERT_TRUE(WaitFor([&] { return target_.Of(1037).size() >= 2; }, 1000));
  EXPECT_EQ(target_.Of(1037).back().wParam, 1u);
}

}  // namespace
