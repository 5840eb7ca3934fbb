#include "base/system_info.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/window/controls.h"
#include "platform/window/window.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

OSVERSIONINFO Version(DWORD platformId, DWORD major, DWORD minor) {
  OSVERSIONINFO v{};
  v.dwOSVersionInfoSize = sizeof v;
  v.dwPlatformId = platformId;
  v.dwMajorVersion = major;
  v.dwMinorVersion = minor;
  return v;
}

}  // namespace

TEST(SystemInfo, ProgramFolderFromTheCommandLine) {
  struct Case { const char* line; const char* want; };
  const Case cases[] = {
      {"\"C:\\Prog Files\\zav\\zavrun32.exe\" C:\\b.zrt", "C:\\Prog Files\\zav\\"},
      {"C:\\zav\\zavrun32.exe", "C:\\zav\\"},
      {"\\zavrun32.exe", ""},           // a backslash only at the start
      {"zavrun32.exe -x", "zavrun32.exe"},  // no backslash: the path stays whole
  };
  for (const auto& c : cases) {
    platform::SetCommandLineForTests(c.line);
    TInfoStruct info;
    EXPECT_STREQ(info.ProgramDir, c.want) << c.line;
    EXPECT_EQ(info.ProgramDirText, c.want);
  }
  platform::SetCommandLineForTests(std::nullopt);
}

TEST(SystemInfo, FoldersScreenAndSeparators) {
  // Other tests of this program write win.ini at the same time: only the
  // missing sTime is relied on.
  ScopedEnv locale("LC_ALL", "C");
  ASSERT_TRUE(WriteProfileString("intl", "sTime", nullptr));
  TInfoStruct info;
  EXPECT_EQ(info.WindowsDir, "C:\\WINDOWS\\");
  EXPECT_EQ(info.SystemDir, "C:\\WINDOWS\\SYSTEM32\\");
  EXPECT_EQ(info.SystemDirKnown, 1);
  char date[2] = {};
  GetProfileString("intl", "sDate", ".", date, sizeof date);
  EXPECT_STREQ(info.DateSeparator, date);
  EXPECT_STREQ(info.TimeSeparator, ",");  // the same default as the decimal separator

  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(info.ScreenWidth, screen->geometry().width());
  EXPECT_EQ(info.ScreenHeight, screen->geometry().height());
  EXPECT_GT(info.ScreenWidth, 0);
  EXPECT_EQ(info.WorkArea.Width(), screen->availableGeometry().width());
  EXPECT_EQ(info.ColorDepth, screen->depth());
  EXPECT_GT(info.ColorDepth, 0);
}

TEST(SystemInfo, WindowsVersionTests) {
  struct Case { std::optional<OSVERSIONINFO> version; const char* want; };  // NT<2000, 2000, XP, 95, 98, ME
  const Case cases[] = {
      {std::nullopt, "001000"},  // this system answers as XP
      {Version(VER_PLATFORM_WIN32_NT, 5, 1), "001000"},
      {Version(VER_PLATFORM_WIN32_NT, 4, 0), "100000"},
      {Version(VER_PLATFORM_WIN32_NT, 5, 0), "010000"},
      {Version(VER_PLATFORM_WIN32_NT, 6, 0), "000000"},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 0), "000100"},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10), "000010"},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 90), "000001"},
      {OSVERSIONINFO{}, "000000"},  // the query fails
  };
  for (const auto& c : cases) {
    platform::SetWindowsVersionForTests(c.version);
    std::string got;
    for (bool b : {IsWindowsNTBefore2000(), IsWindows2000(), IsWindowsXP(), IsWindows95(), IsWindows98(),
                   IsWindowsME()})
      got += b ? '1' : '0';
    EXPECT_EQ(got, c.want) << (c.version ? c.version->dwMajorVersion : 99);
  }
  platform::SetWindowsVersionForTests(std::nullopt);
}

TEST(SystemInfo, HelpWithoutAFileShowsNothing) {
  EXPECT_FALSE(ShowHelpTopic(nullptr, 12, nullptr));
  EXPECT_FALSE(ShowHelpTopic(nullptr, 12, "C:\\nowhere\\help.hlp"));
}

namespace {

class HelpDialog : public TWindow {
 public:
  HelpDialog() : TWindow(nullptr, "Aktion") {}
  void HelpNotified() { ++parentSaw; }
  int parentSaw = 0;
  DECLARE_RESPONSE_TABLE(HelpDialog);
};
DEFINE_RESPONSE_TABLE(HelpDialog, TWindow,
  EV_CHILD_NOTIFY(998, BN_CLICKED, HelpNotified))

}  // namespace

TEST(SystemInfo, HelpButtonsHandleTheirOwnClick) {
  HelpDialog withPlain;
  auto* plain = new TButton(&withPlain, 998, "Hilfe", 0, 0, 60, 20);
  ASSERT_TRUE(withPlain.Create());
  plain->Click();
  EXPECT_EQ(withPlain.parentSaw, 1);  // a plain button's click reaches its parent

  HelpDialog withHelp;
  auto* help = new THelpButton(&withHelp, 998, "Hilfe", 0, 0, 60, 20, 4711, "C:\\nowhere\\zav.hlp");
  ASSERT_TRUE(withHelp.Create());
  help->Click();
  EXPECT_EQ(withHelp.parentSaw, 0);  // the help button's own table takes it
}
