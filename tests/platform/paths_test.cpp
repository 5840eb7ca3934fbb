#include "platform/paths.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class PathMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("dir/datei.bmp", "x");
    dir.Write("dir/M\xC3\xBCll.txt", "y");  // Müll.txt, named in UTF-8 on disk
    // The folder's Windows form, in capitals, to show the matching.
    upperWin = "Z:" + Upper(dir.Path().string());
  }
  static std::string Upper(std::string s) {
    for (char& c : s) {
      if (c == '/') c = '\\';
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
  }
  testsupport::TempDir dir;
  std::string upperWin;
};

}  // namespace

TEST_F(PathMapping, ComponentsMatchWithoutRegardToCase) {
  const std::string root = dir.Path().string();
  struct Case { std::string win; std::string linux; };
  const Case cases[] = {
      {upperWin + "\\Dir\\Datei.BMP", root + "/dir/datei.bmp"},
      {upperWin + "\\DIR\\m\xDCLL.TXT", root + "/dir/M\xC3\xBCll.txt"},   // mÜLL.TXT in Windows-1252
      {upperWin + "\\dir\\Neu\\Datei.TXT", root + "/dir/Neu/Datei.TXT"},  // missing tail keeps its spelling
      {upperWin + "\\dir\\", root + "/dir/"},
      {upperWin + "\\dir\\.\\x\\..\\datei.bmp", root + "/dir/datei.bmp"},
      {"z:/" + dir.Path().relative_path().string() + "/DIR", root + "/dir"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToLinuxPath(c.win), c.linux) << c.win;
}

TEST_F(PathMapping, TmpExampleFromTheRootDrive) {
  // "Z:\TMP\..." finds /tmp whatever the case.
  const std::string name = dir.Path().filename().string();
  EXPECT_EQ(ToLinuxPath("Z:\\TMP\\" + name + "\\Dir\\Datei.BMP"), "/tmp/" + name + "/dir/datei.bmp");
}

TEST_F(PathMapping, DrivesMapThroughTheTable) {
  MapDrive('D', dir.Path());
  EXPECT_EQ(ToLinuxPath("d:\\DIR\\datei.bmp"), dir.Path().string() + "/dir/datei.bmp");
  EXPECT_EQ(ToWindowsPath(dir.Path().string() + "/dir/datei.bmp"), "D:\\dir\\datei.bmp");
  MapDrive('D', {});
  EXPECT_EQ(ToLinuxPath("D:\\dir"), "");  // unknown drive names nothing
  EXPECT_EQ(ToWindowsPath(dir.Path().string() + "/dir"), "Z:" + dir.Win().substr(2) + "\\dir");
}

TEST(PathMappingDefaults, DriveCLivesUnderTheDataFolder) {
  auto c = DriveFolder('c');
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(*c, DataFolder() / "drive_c");
  EXPECT_TRUE(fs::is_directory(*c));
  EXPECT_EQ(ToWindowsPath((*c / "WINDOWS/win.ini").string()), "C:\\WINDOWS\\win.ini");
  EXPECT_EQ(ToWindowsPath(c->string()), "C:\\");
}

TEST(PathMappingDefaults, ReverseFormsOfTheProgramTempAndHomeFolders) {
  EXPECT_EQ(ToWindowsPath("/tmp/"), "Z:\\tmp\\");
  EXPECT_EQ(ToWindowsPath("/"), "Z:\\");
  EXPECT_EQ(ToWindowsPath("rel/a/b"), "rel\\a\\b");
  EXPECT_EQ(ToWindowsPath("/usr/./lib/../bin"), "Z:\\usr\\bin");
  const std::string program = ToWindowsPath(ProgramFile().string());
  EXPECT_EQ(ToLinuxPath(program), ProgramFile().string());
  EXPECT_EQ(ToLinuxPath(ToWindowsPath(HomeFolder().string())), HomeFolder().string());
}

TEST(PathMappingDefaults, RelativePathsStayRelative) {
  EXPECT_EQ(ToLinuxPath("a\\b.txt"), "a/b.txt");
  EXPECT_EQ(ToLinuxPath(""), "");
}
