// The media-player library on real clips: the play modes, the end of play
// posted to the target window, durations and positions in seconds, the
// movie rectangle, and the input forwarded to the target.
#include <gtest/gtest.h>

#include <filesystem>

#include "book/player_libraries.h"
#include "platform/paths.h"
#include "tests/players/test_media.h"

namespace {

using mediatest::Clips;
using mediatest::Target;
using mediatest::WaitFor;

class MediapaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramFileForTests(std::filesystem::path(ZAV_TEST_BIN_DIR) / "zavrun32");
    ASSERT_TRUE(MPlayerLoader().Load());
    mp_ = &MPlayerLoader();
    player_ = mp_->CreateMPWnd(target_.GetHandle(), 0, 0, 160, 120, 0x54000000, -1);
    ASSERT_NE(player_, nullptr);
    mp_->SetMPMsgWindow(player_, target_.GetHandle(), 1037);
  }
  void TearDown() override {
    if (player_) mp_->DeleteMPWnd(player_);
  }
  bool Open(const std::filesystem::path& file) { return mp_->OpenMPMovie(player_, file.c_str()) != 0; }
  double Pos() { return mp_->GetMPMovieCurTimePos(player_); }
  int Ends() { return static_cast<int>(target_.Of(1037).size()); }

  Target target_;
  TMPlayerWndLoader* mp_ = nullptr;
  void* player_ = nullptr;
};

TEST_F(MediapaneTest, ANullPlayerAnswersZeroEverywhere) {
  TRect r(1, 2, 3, 4);
  EXPECT_EQ(mp_->GetMPMovieRect(nullptr, &r), 0);
  EXPECT_EQ(r, TRect());
  EXPECT_EQ(mp_->PlayBackMPMovie(nullptr, 0, 0.0, -1.0), 0);
  EXPECT_EQ(mp_->GetMPMovieDuration(nullptr), 0.0);
  EXPECT_EQ(mp_->GetMPWnd(nullptr), nullptr);
  EXPECT_EQ(mp_->SetMPMsgWindow(nullptr, target_.GetHandle(), 1037), 0);
  EXPECT_EQ(mp_->DeleteMPWnd(nullptr), 0);
}

TEST_F(MediapaneTest, TheMovieRectangleIsEmptyBeforeOpeningAndThePictureSizeAfter) {
  TRect r(1, 2, 3, 4);
  EXPECT_EQ(mp_->GetMPMovieRect(player_, &r), 1);
  EXPECT_EQ(r, TRect());
  ASSERT_TRUE(Open(Clips::Get().greenAvi));
  EXPECT_EQ(mp_->GetMPMovieRect(player_, &r), 1);
  EXPECT_EQ(r, TRect(0, 0, 64, 48));
  EXPECT_NEAR(mp_->GetMPMovieDuration(player_), 1.2, 0.1);
  // Sound has no picture.
  ASSERT_TRUE(Open(Clips::Get().wav));
  mp_->GetMPMovieRect(player_, &r);
  EXPECT_EQ(r, TRect());
  EXPECT_FALSE(Open(Clips::Get().folder / "fehlt.wav"));
}

TEST_F(MediapaneTest, PlayModesSeekPauseAndStop) {
  ASSERT_TRUE(Open(Clips::Get().mp3));
  const double duration = mp_->GetMPMovieDuration(player_);
  ASSERT_NEAR(duration, 1.2, 0.15);
  struct Case {
    int mode;
    double expected;  // position afterwards, -1 = unchanged
  };
  mp_->SetMPMovieCurTimePos(player_, 0.5);
  WaitFor([&] { return std::abs(Pos() - 0.5) < 0.05; }, 1000);
  for (const Case c : {Case{2, 0.0}, Case{3, duration - 1.0}, Case{5, -1}, Case{1, -1}, Case{4, -1}}) {
    const double before = Pos();
    EXPECT_EQ(mp_->PlayBackMPMovie(player_, c.mode, 0.0, -1.0), 1) << c.mode;
    const double want = c.expected < 0 ? before : c.expected;
    EXPECT_TRUE(WaitFor([&] { return std::abs(Pos() - want) < 0.06; }, 1000)) << c.mode << " at " << Pos();
  }
  EXPECT_EQ(mp_->PlayBackMPMovie(player_, -3, 0.0, -1.0), 1);
  // A pause keeps the position while time goes on.
  mp_->PlayBackMPMovie(player_, 0, 0.0, -1.0);
  ASSERT_TRUE(WaitFor([&] { return Pos() > 0.3; }, 2000));
  mp_->PlayBackMPMovie(player_, 1, 0.0, -1.0);
  const double paused = Pos();
  mediatest::Spin(300);
  EXPECT_NEAR(Pos(), paused, 0.05);
  EXPECT_EQ(Ends(), 0);
}

TEST_F(MediapaneTest, PlayingToTheEndOrToARangeEndPostsTheEndOnce) {
  ASSERT_TRUE(Open(Clips::Get().wav));
  // A range stops at its end, and says so once: the pause at the range's
  // end reports the position again.
  mp_->PlayBackMPMovie(player_, 0, 0.2, 0.5);
  ASSERT_TRUE(WaitFor([&] { return Ends() >= 1; }, 10000));
  mediatest::Spin(200);
  ASSERT_EQ(Ends(), 1);
  // Well short of the 1.2 s clip's end, even when a busy machine is late
  // to see the range end.
  EXPECT_NEAR(Pos(), 0.5, 0.3);
  EXPECT_EQ(target_.Of(1037)[0].wParam, 0u);
  EXPECT_EQ(target_.Of(1037)[0].lParam, 0);
  // End -1.0 plays on to the duration.
  mp_->PlayBackMPMovie(player_, 0, 0.6, -1.0);
  ASSERT_TRUE(WaitFor([&] { return Ends() >= 2; }, 10000));
  EXPECT_NEAR(Pos(), mp_->GetMPMovieDuration(player_), 0.15);
  mediatest::Spin(200);
  EXPECT_EQ(Ends(), 2);
}

TEST_F(MediapaneTest, InputReachesTheTargetAsTheControlWouldSendIt) {
  const HWND w = mp_->GetMPWnd(player_);
  ASSERT_NE(w, nullptr);
  const LPARAM at = MAKELPARAM(12, 34);
  struct Case {
    UINT in;
    WPARAM inWp;
    UINT out;
    WPARAM outWp;
    LPARAM outLp;
  };
  for (const Case c : {Case{WM_RBUTTONDOWN, 2, WM_LBUTTONDOWN, 1, at}, Case{WM_LBUTTONDOWN, 1, WM_LBUTTONDOWN, 1, at},
                       Case{WM_LBUTTONUP, 0, WM_LBUTTONUP, 1, at}, Case{WM_LBUTTONDBLCLK, 9, WM_LBUTTONDBLCLK, 9, at},
                       Case{WM_KEYDOWN, 0x20, WM_KEYDOWN, 0x20, 0}}) {
    target_.seen.clear();
    SendMessage(w, c.in, c.inWp, c.in == WM_KEYDOWN ? 0x390001 : at);
    ASSERT_EQ(target_.seen.size(), 1u) << c.in;
    EXPECT_EQ(target_.seen[0].msg, c.out);
    EXPECT_EQ(target_.seen[0].wParam, c.outWp) << c.in;
    EXPECT_EQ(target_.seen[0].lParam, c.outLp) << c.in;
  }
}

}  // namespace
