// The media window on real clips: which back end plays a file, sizes after
// loading, the end of play with its switches, and the current picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "book/player_libraries.h"
#include "media/mm_interface.h"
#include "platform/dib.h"
#include "platform/global_memory.h"
#include "platform/paths.h"
#include "platform/showpane/showpane.h"
#include "tests/players/test_media.h"

namespace {

namespace fs = std::filesystem;
using mediatest::Clips;
using mediatest::Target;
using mediatest::WaitFor;

struct Switches {
  bool video = true;
  bool controller = false;
  bool repeat = false;
  bool rewind = false;
  bool keepSize = false;
};

class MediaWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProgramFileForTests(fs::path(ZAV_TEST_BIN_DIR) / "zavrun32"); }

  std::unique_ptr<TMMInterFace> Make(const fs::path& file, Switches s = {}, TRect at = TRect(10, 20, 170, 140)) {
    return std::make_unique<TMMInterFace>(&parent_, platform::ToWindowsPath(file.string()), 5, at, s.video,
                                          s.controller, s.repeat, s.rewind, s.keepSize, false, 0);
  }
  static std::string Win(const fs::path& file) { return platform::ToWindowsPath(file.string()); }
  static TSize ClientSize(TWindow& w) { return TSize(w.GetClientRect().Width(), w.GetClientRect().Height()); }

  Target parent_;
};

TEST_F(MediaWindowTest, TheBackEndFollowsTheNameAndTheControllerBar) {
  const fs::path qtNamed = Clips::Get().folder / "clip.QT.avi";
  if (!fs::exists(qtNamed)) fs::copy_file(Clips::Get().greenAvi, qtNamed);
  struct Case {
    fs::path file;
    bool controller;
    char expected;  // m movie window, p player, e element
  };
  for (const Case& c : {Case{qtNamed, false, 'm'}, Case{Clips::Get().blueMov, true, 'm'},
                        Case{Clips::Get().greenAvi, true, 'p'}, Case{Clips::Get().greenAvi, false, 'e'}}) {
    auto w = Make(c.file, Switches{.controller = c.controller});
    const char got = w->MovieWindow() ? 'm' : w->Player() ? 'p' : w->ElementId() != -1 ? 'e' : '-';
    EXPECT_EQ(got, c.expected) << c.file;
    EXPECT_FALSE(w->IsWindowVisible());
    TSize size;
    EXPECT_TRUE(w->GetVideoSize(&size)) << c.file;
    EXPECT_EQ(size, TSize(64, 48)) << c.file;
    EXPECT_EQ(w->GetDuration(), c.expected == 'm' ? 720 : 1) << c.file;
  }
}

TEST_F(MediaWindowTest, LoadingReusesTheMovieWindowRemakesThePlayerAndKeepsTheElement) {
  auto w = Make(Clips::Get().blueMov, Switches{.controller = true});
  void* movie = w->MovieWindow();
  ASSERT_NE(movie, nullptr);
  // The window takes the movie's size plus its controller bar.
  EXPECT_EQ(ClientSize(*w), TSize(64, 48 + w->GetControllerBarHeight()));
  w->Load(Win(Clips::Get().blueMov));
  EXPECT_EQ(w->MovieWindow(), movie);
  w->Load(Win(Clips::Get().greenAvi));
  EXPECT_EQ(w->MovieWindow(), nullptr);
  const HWND first = w->GetPlayerWindow();
  ASSERT_NE(first, nullptr);
  w->Load(Win(Clips::Get().greenAvi));
  EXPECT_NE(w->GetPlayerWindow(), first);
  EXPECT_FALSE(IsWindow(first));

  auto e = Make(Clips::Get().greenAvi);
  const int element = e->ElementId();
  ASSERT_NE(element, -1);
  e->Load(Win(Clips::Get().blueMov));
  EXPECT_NE(e->MovieWindow(), nullptr);
  EXPECT_EQ(e->ElementId(), element);
}

TEST_F(MediaWindowTest, SoundKeepsTheWindowAtZeroSizeAndSmallVideoPlacementsGrowTo20) {
  for (const fs::path& file : {Clips::Get().wav, Clips::Get().mp3}) {
    auto w = Make(file, Switches{.video = false});
    EXPECT_EQ(ClientSize(*w), TSize(0, 0)) << file;
    EXPECT_EQ(*w->GetPlacementRect(), TRect(10, 20, 10, 20)) << file;
    w->MoveWindow(0, 0, 100, 100);
    EXPECT_EQ(ClientSize(*w), TSize(0, 0)) << file;
    EXPECT_NEAR(w->GetDurationSeconds(), 1.2, 0.15) << file;
  }
  auto v = Make(Clips::Get().greenAvi, Switches{.keepSize = true}, TRect(0, 0, 10, 50));
  EXPECT_EQ(*v->GetPlacementRect(), TRect(0, 0, 20, 20));
  auto sized = Make(Clips::Get().greenAvi);
  EXPECT_EQ(*sized->GetPlacementRect(), TRect(10, 20, 74, 68));
  EXPECT_EQ(ClientSize(*sized), TSize(64, 48));
}

TEST_F(MediaWindowTest, EndOfPlayStopsRepeatsOrIsIgnored) {
  auto w = Make(Clips::Get().wav, Switches{.video = false});
  EXPECT_EQ(SendMessage(*w, kMediaEndOfPlay, 0, 0), 1);
  EXPECT_FALSE(w->IsPlaying());
  EXPECT_EQ(SendMessage(*w, kMediaEndOfPlay, 1, 0), 2);
  auto r = Make(Clips::Get().wav, Switches{.video = false, .repeat = true});
  r->PlayRange(0.0, -1.0);
  EXPECT_EQ(SendMessage(*r, kMediaEndOfPlay, 0, 0), 0);
  EXPECT_TRUE(r->IsPlaying());
  r->Stop();
  EXPECT_FALSE(r->IsPlaying());
}

TEST_F(MediaWindowTest, AMediumPlayedToItsEndRewindsWhenAskedAndShowsItsPicture) {
  auto w = Make(Clips::Get().redMp4, Switches{.rewind = true});
  auto plain = Make(Clips::Get().greenAvi);
  w->PlayRange(0.0, -1.0);
  plain->PlayRange(0.2, 0.6);
  HGLOBAL image = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (image = w->GetCurrentImage()) != nullptr; }, 2000));
  TDib dib(image);
  ASSERT_TRUE(dib.IsOK());
  EXPECT_EQ(dib.Width(), 64);
  EXPECT_EQ(std::abs(dib.Height()), 48);
  const QImage picture = platform::DibToImage(dib);
  const QColor c = picture.pixelColor(32, 24);
  EXPECT_GT(c.red(), 200);
  EXPECT_LT(c.green(), 40);
  EXPECT_LT(c.blue(), 40);
  // The range ends first, then the whole clip; the rewound one is back at the start.
  ASSERT_TRUE(WaitFor([&] { return !plain->IsPlaying(); }, 3000));
  EXPECT_TRUE(w->IsPlaying());
  ASSERT_TRUE(WaitFor([&] { return !w->IsPlaying(); }, 3000));
  mediatest::Spin(100);
  EXPECT_EQ(w->GetPosition(), 0);
  EXPECT_NEAR(DXS_GetCurPos(w->ElementId()), 0.0, 0.05);
  EXPECT_NEAR(DXS_GetCurPos(plain->ElementId()), 0.6, 0.15);
}

TEST_F(MediaWindowTest, SeekAndStopOnAnElement) {
  auto w = Make(Clips::Get().greenAvi);
  w->Seek(1);
  EXPECT_TRUE(w->IsPaused());
  EXPECT_FALSE(w->IsPlaying());
  EXPECT_TRUE(WaitFor([&] { return std::abs(DXS_GetCurPos(w->ElementId()) - 1.0) < 0.05; }, 1000));
  mediatest::Spin(150);
  EXPECT_NEAR(DXS_GetCurPos(w->ElementId()), 1.0, 0.05);
  w->PlayRange(0.3, -1.0);
  ASSERT_TRUE(WaitFor([&] { return DXS_GetCurPos(w->ElementId()) > 0.5; }, 2000));
  w->Stop();
  EXPECT_TRUE(WaitFor([&] { return std::abs(DXS_GetCurPos(w->ElementId()) - 0.3) < 0.05; }, 1000));
}

}  // namespace
