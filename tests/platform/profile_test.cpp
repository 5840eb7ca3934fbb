#include "platform/profile.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("zavrun32.ini",
              "; runtime settings\r\n"
              "[AutoStart]\r\n"
              "File = C:\\Buch\\demo.zrt \r\n"
              "TASKNAME=\"Meine Pr\xE4sentation\"\r\n"
              "file=second wins never\r\n"
              "Count=42\r\n"
              "Neg=-7\r\n"
              "\r\n"
              "[Messages]\r\n"
              "NOHIGHCOLOR=\r\n"
              "[autostart]\r\n"
              "Other=in the second section\r\n");
    ini = dir.Win("ZAVRUN32.INI");
  }
  testsupport::TempDir dir;
  std::string ini;
};

}  // namespace

TEST_F(ProfileFile, ReadingFollowsTheWindowsRules) {
  struct Case { const char* section; const char* key; const char* def; std::size_t size; std::string want; };
  const Case cases[] = {
      {"AUTOSTART", "FILE", "", 0, "C:\\Buch\\demo.zrt"},         // case, blanks trimmed, first match
      {"autostart", "taskname", "", 0, "Meine Pr\xE4sentation"},  // quotes removed, bytes kept
      {"AutoStart", "Missing", "fallback  ", 0, "fallback"},       // default, trailing blanks cut
      {"NoSuch", "File", "d", 0, "d"},
      {"Messages", "NOHIGHCOLOR", "x", 0, ""},                     // present but empty
      {"AutoStart", "Other", "none", 0, "none"},                   // a later section of the same name is not read
      {"AutoStart", "File", "", 5, "C:\\B"},                       // cut to the buffer
      {"AutoStart", "File", "", 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadProfileString(ini, c.section, c.key, c.def, c.size), c.want) << c.section << "/" << c.key;
}

TEST_F(ProfileFile, IntegersAndWin32Buffers) {
  EXPECT_EQ(ReadProfileInt(ini, "autostart", "count", 1), 42);
  EXPECT_EQ(ReadProfileInt(ini, "autostart", "neg", 1), -7);
  EXPECT_EQ(ReadProfileInt(ini, "autostart", "missing", 9), 9);
  EXPECT_EQ(ReadProfileInt(ini, "autostart", "file", 9), 0);  // not a number

  char buf[8];
  EXPECT_EQ(GetPrivateProfileString("AutoStart", "Count", "", buf, sizeof buf, ini.c_str()), 2u);
  EXPECT_STREQ(buf, "42");
  EXPECT_EQ(GetPrivateProfileString("AutoStart", "File", "", buf, sizeof buf, ini.c_str()), 7u);
  EXPECT_STREQ(buf, "C:\\Buch");

  char names[64];
  const DWORD n = GetPrivateProfileString(nullptr, nullptr, "", names, sizeof names, ini.c_str());
  EXPECT_EQ(std::string(names, n), std::string("AutoStart\0Messages\0autostart\0", 29));
  char small[12];
  EXPECT_EQ(GetPrivateProfileString("AutoStart", nullptr, "", small, sizeof small, ini.c_str()), 10u);
  EXPECT_EQ(small[10], '\0');
  EXPECT_EQ(small[11], '\0');
}

TEST_F(ProfileFile, MissingFileGivesDefaults) {
  const std::string missing = dir.Win("nothing.ini");
  EXPECT_EQ(ReadProfileString(missing, "a", "b", "def"), "def");
  EXPECT_EQ(ReadProfileInt(missing, "a", "b", 5), 5);
  EXPECT_TRUE(ProfileSectionNames(missing).empty());
}

TEST_F(ProfileFile, WritesGoToTheFileAtOnceAndKeepTheRest) {
  ASSERT_TRUE(WriteProfileValue(ini, "autostart", "Count", "43"));
  ASSERT_TRUE(WriteProfileValue(ini, "MESSAGES", "New", "1"));
  ASSERT_TRUE(WriteProfileValue(ini, "Fresh", "Key", "V"));
  ASSERT_TRUE(DeleteProfileKey(ini, "AutoStart", "neg"));
  EXPECT_EQ(dir.Read("zavrun32.ini"),
            "; runtime settings\r\n"
            "[AutoStart]\r\n"
            "File = C:\\Buch\\demo.zrt \r\n"
            "TASKNAME=\"Meine Pr\xE4sentation\"\r\n"
            "file=second wins never\r\n"
            "Count=43\r\n"
            "\r\n"
            "[Messages]\r\n"
            "NOHIGHCOLOR=\r\n"
            "New=1\r\n"
            "[autostart]\r\n"
            "Other=in the second section\r\n"
            "[Fresh]\r\n"
            "Key=V\r\n");
  ASSERT_TRUE(DeleteProfileSection(ini, "messages"));
  EXPECT_EQ(ProfileSectionNames(ini), (std::vector<std::string>{"AutoStart", "autostart", "Fresh"}));
  EXPECT_EQ(ProfileSection(ini, "fresh"), (std::vector<std::string>{"Key=V"}));
}

TEST_F(ProfileFile, Win32WriteCreatesAndDeletes) {
  const std::string fresh = dir.Win("new.ini");
  EXPECT_TRUE(WritePrivateProfileString("S", "K", "v", fresh.c_str()));
  EXPECT_EQ(dir.Read("new.ini"), "[S]\r\nK=v\r\n");
  EXPECT_TRUE(WritePrivateProfileString("S", "K", nullptr, fresh.c_str()));
  EXPECT_EQ(dir.Read("new.ini"), "[S]\r\n");
  EXPECT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, fresh.c_str()));
  EXPECT_EQ(dir.Read("new.ini"), "");
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir.Win("no\\such\\folder.ini").c_str()));
}

TEST(WinIni, IntlSeparatorsFollowTheLocaleOrTheCallersDefault) {
  char buf[2];
  ::setenv("LC_ALL", "C", 1);
  GetProfileString("intl", "sTime", ",", buf, sizeof buf);
  EXPECT_STREQ(buf, ",");
  GetProfileString("intl", "sDecimal", ",", buf, sizeof buf);
  EXPECT_STREQ(buf, ",");

  // An entry in win.ini wins over the locale.
  ASSERT_TRUE(WriteProfileString("intl", "sDecimal", "#"));
  GetProfileString("intl", "sDecimal", ",", buf, sizeof buf);
  EXPECT_STREQ(buf, "#");
  WriteProfileString("intl", "sDecimal", nullptr);
  ::unsetenv("LC_ALL");
}
