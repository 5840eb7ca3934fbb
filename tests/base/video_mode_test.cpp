#include "base/video_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "platform/machine.h"
#include "platform/window/display_modes.h"
#include "platform/window/display_modes_x11.h"
#include "tests/base/scoped_state.h"
#include "tests/base/x_server.h"

namespace {

// A display with a list of modes; it accepts what is not refused.
class FakeModes : public platform::DisplayModeProvider {
 public:
  std::vector<platform::DisplayMode> modes;
  std::vector<platform::DisplayMode> refused;
  std::vector<DWORD> flags;
  platform::DisplayMode current{32, 800, 600, 60};
  bool Current(platform::DisplayMode& m) override {
    m = current;
    return true;
  }
  std::vector<platform::DisplayMode> Modes() override { return modes; }
  LONG Change(const platform::DisplayMode* m, DWORD f) override {
    flags.push_back(f);
    if (!m) return DISP_CHANGE_SUCCESSFUL;
    for (const auto& r : refused)
      if (r.bitsPerPixel == m->bitsPerPixel && r.width == m->width && r.refreshRate == m->refreshRate)
        return DISP_CHANGE_BADMODE;
    if (!(f & CDS_TEST)) current = *m;
    return DISP_CHANGE_SUCCESSFUL;
  }
};

struct DisplayModes : ::testing::Test {
  FakeModes fake;
  platform::DisplayModeProvider* previous = nullptr;
  void SetUp() override { previous = platform::SetDisplayModeProvider(&fake); }
  void TearDown() override { platform::SetDisplayModeProvider(previous); }
};

TEST_F(DisplayModes, BestModeHasTheMostBitsThenTheHighestRefresh) {
  fake.modes = {{16, 1024, 768, 60}, {32, 1024, 768, 60}, {32, 1024, 768, 85}, {16, 1024, 768, 85},
                {32, 1280, 1024, 100}, {32, 1024, 600, 120}};
  CVideoMode best;
  ASSERT_TRUE(FindBestVideoMode(CVideoMode(8, 1024, 768, 0), best));
  EXPECT_EQ(best.BitsPerPixel, 32u);
  EXPECT_EQ(best.RefreshRate, 85u);
  EXPECT_EQ(best.Height, 768u);
  // A mode the test change refuses is skipped.
  fake.refused = {{32, 1024, 768, 85}};
  ASSERT_TRUE(FindBestVideoMode(CVideoMode(0, 1024, 768, 0), best));
  EXPECT_EQ(best.RefreshRate, 60u);
  EXPECT_EQ(best.BitsPerPixel, 32u);
  EXPECT_FALSE(FindBestVideoMode(CVideoMode(32, 640, 480, 0), best));
}

TEST_F(DisplayModes, AWantedSizeOfZeroChoosesNothing) {
  fake.modes = {{32, 1024, 768, 60}};
  CVideoMode best(1, 2, 3, 4);
  EXPECT_FALSE(FindBestVideoMode(CVideoMode(32, 1024, 0, 0), best));
  EXPECT_FALSE(FindBestVideoMode(CVideoMode(32, 0, 768, 0), best));
  EXPECT_EQ(best.Width, 2u);
  EXPECT_TRUE(fake.flags.empty());
}

TEST_F(DisplayModes, HeightTakesNoPartInEqualityOrOrder) {
  EXPECT_EQ(CVideoMode(32, 1024, 768, 60), CVideoMode(32, 1024, 600, 60));
  EXPECT_TRUE(CVideoMode(32, 800, 600, 60) < CVideoMode(16, 1024, 768, 60));
  EXPECT_TRUE(CVideoMode(16, 1024, 768, 85) < CVideoMode(32, 1024, 768, 60));
  CVideoModeList list;
  list.Add(CVideoMode(32, 1024, 768, 60));
  list.Add(CVideoMode(32, 800, 600, 60));
  list.Add(CVideoMode(32, 1024, 600, 60));  // equal to the first: goes after it
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0].Width, 800u);
  EXPECT_EQ(list[1].Height, 768u);
  EXPECT_EQ(list[2].Height, 600u);
  EXPECT_EQ(list[list.Find(CVideoMode(32, 800, 1, 60))].Width, 800u);
  EXPECT_EQ(list.Find(CVideoMode(24, 800, 600, 60)), -1);
}

TEST_F(DisplayModes, SwitchCarriesOnlyTheGivenFieldsAndLeavesTheStoredModeAlone) {
  EXPECT_EQ(SetVideoMode(CVideoMode(16, 1024, 768, 0)), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(fake.current.refreshRate, 0u);
  EXPECT_EQ(fake.flags.back(), CDS_RESET | CDS_SET_PRIMARY | CDS_FULLSCREEN);
  SetVideoModePermanent(CVideoMode(32, 800, 600, 60));
  EXPECT_EQ(fake.flags.back(), CDS_RESET | CDS_SET_PRIMARY | CDS_UPDATEREGISTRY);
  CVideoMode now;
  ASSERT_TRUE(GetCurrentVideoMode(now));
  EXPECT_EQ(now, CVideoMode(32, 800, 600, 60));
  EXPECT_STREQ(DisplayChangeResultText(-2), "ChangeDisplaySettings: The graphics mode is not supported\n");
  EXPECT_STREQ(DisplayChangeResultText(7), "ChangeDisplaySettings: Unexpected error value\n");
}

// The system that keeps a switch in its stored settings writes it there; every other one does not.
TEST_F(DisplayModes, OnlyWindows2000WritesASwitchToTheStoredSettings) {
  struct Case {
    DWORD platform, major, minor, flags;
  } cases[] = {{VER_PLATFORM_WIN32_NT, 5, 0, 0x40000011}, {VER_PLATFORM_WIN32_NT, 5, 1, 0x40000014},
               {VER_PLATFORM_WIN32_NT, 4, 0, 0x40000014}, {VER_PLATFORM_WIN32_WINDOWS, 5, 0, 0x40000014}};
  for (const Case& c : cases) {
    OSVERSIONINFO info;
    info.dwOSVersionInfoSize = sizeof info;
    info.dwPlatformId = c.platform;
    info.dwMajorVersion = c.major;
    info.dwMinorVersion = c.minor;
    platform::SetWindowsVersionForTests(info);
    SetVideoMode(CVideoMode(32, 1024, 768, 0));
    EXPECT_EQ(fake.flags.back(), c.flags) << c.platform << " " << c.major << "." << c.minor;
  }
  platform::SetWindowsVersionForTests(std::nullopt);
}

TEST(DesktopDisplayModes, OtherModesFailAndTheProgramCarriesOn) {
  CVideoMode now;
  ASSERT_TRUE(GetCurrentVideoMode(now));
  EXPECT_GT(now.Width, 0u);
  CVideoModeList list;
  ASSERT_TRUE(EnumVideoModes(list));
  EXPECT_EQ(SetVideoMode(now), DISP_CHANGE_SUCCESSFUL);  // the mode it has
  EXPECT_EQ(SetVideoMode(CVideoMode(now.BitsPerPixel, now.Width + 1, now.Height, 0)), DISP_CHANGE_BADMODE);
  EXPECT_EQ(RestoreVideoMode(), DISP_CHANGE_SUCCESSFUL);
}

using testsupport::ScreenSize;

std::unique_ptr<platform::XRandRModes> OpenWhenReady(const std::string& display) {
  for (int i = 0; i < 100; ++i) {
    if (auto modes = platform::XRandRModes::Open(display.c_str())) return modes;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

struct ProviderScope {
  explicit ProviderScope(platform::DisplayModeProvider* p) : previous(platform::SetDisplayModeProvider(p)) {}
  ~ProviderScope() { platform::SetDisplayModeProvider(previous); }
  platform::DisplayModeProvider* previous;
};

// An X server with three modes: the book's size is chosen among them, the
// screen switches, and it goes back when asked and when the program ends.
TEST(X11DisplayModes, RandRSwitchesAndTheScreenGoesBackAtTheEnd) {
  testsupport::XServer server(testsupport::XServer::kXorgDummy);
  if (server.Name().empty()) GTEST_SKIP() << "Xorg with the dummy driver did not start";
  auto randr = OpenWhenReady(server.Name());
  ASSERT_NE(randr, nullptr);
  {
    ProviderScope scope(randr.get());
    CVideoMode start;
    ASSERT_TRUE(GetCurrentVideoMode(start));
    EXPECT_EQ(start.Width, 1024u);
    EXPECT_EQ(start.Height, 768u);
    EXPECT_EQ(start.BitsPerPixel, 24u);
    CVideoModeList all;
    ASSERT_TRUE(EnumVideoModes(all));
    std::set<std::pair<DWORD, DWORD>> sizes;
    for (const CVideoMode& m : all.Modes()) sizes.insert({m.Width, m.Height});
    EXPECT_TRUE(sizes.count({640, 480}) && sizes.count({800, 600}) && sizes.count({1024, 768}));

    CVideoMode best;
    ASSERT_TRUE(FindBestVideoMode(CVideoMode(32, 800, 600, 0), best));
    EXPECT_EQ(best.Height, 600u);
    EXPECT_EQ(SetVideoMode(best), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ScreenSize(server.Name()), std::make_pair(800, 600));
    CVideoMode now;
    ASSERT_TRUE(GetCurrentVideoMode(now));
    EXPECT_EQ(now.Width, 800u);

    // A size the server does not offer fails and changes nothing.
    EXPECT_FALSE(FindBestVideoMode(CVideoMode(32, 1280, 1024, 0), best));
    EXPECT_EQ(SetVideoMode(CVideoMode(24, 1280, 1024, 0)), DISP_CHANGE_BADMODE);
    EXPECT_EQ(ScreenSize(server.Name()), std::make_pair(800, 600));

    EXPECT_EQ(RestoreVideoMode(), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ScreenSize(server.Name()), std::make_pair(1024, 768));

    ASSERT_TRUE(FindBestVideoMode(CVideoMode(0, 640, 480, 0), best));
    EXPECT_EQ(SetVideoMode(best), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ScreenSize(server.Name()), std::make_pair(640, 480));
  }
  randr.reset();  // the program's end
  EXPECT_EQ(ScreenSize(server.Name()), std::make_pair(1024, 768));

  // A change written to the stored settings stays.
  randr = OpenWhenReady(server.Name());
  ASSERT_NE(randr, nullptr);
  {
    ProviderScope scope(randr.get());
    EXPECT_EQ(SetVideoModePermanent(CVideoMode(0, 800, 600, 0)), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(RestoreVideoMode(), DISP_CHANGE_SUCCESSFUL);
  }
  randr.reset();
  EXPECT_EQ(ScreenSize(server.Name()), std::make_pair(800, 600));
}

// A server with one mode (Xvfb) answers as the desktop does: other sizes
// fail and the program carries on in the mode it has.
TEST(X11DisplayModes, AServerWithOneModeRefusesOtherSizes) {
  testsupport::XServer server(testsupport::XServer::kXvfb);
  if (server.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
  auto randr = OpenWhenReady(server.Name());
  ASSERT_NE(randr, nullptr);
  ProviderScope scope(randr.get());
  CVideoModeList all;
  ASSERT_TRUE(EnumVideoModes(all));
  for (const CVideoMode& m : all.Modes()) {
    EXPECT_EQ(m.Width, 1024u);
    EXPECT_EQ(m.Height, 768u);
  }
  CVideoMode best;
  EXPECT_FALSE(FindBestVideoMode(CVideoMode(32, 800, 600, 0), best));
  EXPECT_EQ(SetVideoMode(CVideoMode(24, 800, 600, 0)), DISP_CHANGE_BADMODE);
  EXPECT_EQ(ScreenSize(server.Name()), std::make_pair(1024, 768));
}

// Only a program whose windows go to an X server switches that server's
// modes: not offscreen, not on Wayland, not without a display.
TEST(X11DisplayModes, OnlyAProgramOnX11UsesRandR) {
  struct Case {
    const char* display;
    const char* platform;
    const char* session;
    bool x11;
  } cases[] = {{":5", "xcb", "", true},          {":5", "offscreen", "", false}, {":5", "", "", true},
               {":5", "", "wayland", false},     {"", "xcb", "", false},        {":5", "wayland", "x11", false},
               {":5", "xcb:foo=1", "", true}};
  for (const Case& c : cases) {
    testsupport::ScopedEnv display("DISPLAY", c.display);
    testsupport::ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
    testsupport::ScopedEnv session("XDG_SESSION_TYPE", c.session);
    testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", "");
    EXPECT_EQ(platform::UsesX11Display(), c.x11) << c.display << " " << c.platform << " " << c.session;
  }
}

}  // namespace
