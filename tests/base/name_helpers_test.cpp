#include "base/name_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

TEST(NameTests, UrlsPathsAndExtensions) {
  const struct {
    const char* text;
    bool url, urlOrRelative, quickTime;
  } cases[] = {
      {"http://www.example.org/a.mov", true, true, true},
      {"bilder\\a.bmp", false, true, false},
      {"C:\\a.bmp", false, false, false},
      {"C:\\FILME\\Reise.MOV", false, false, true},
      {"ftp://x/y", true, true, false},
      {"film.qtx", false, true, true},
      {"D:\\qt\\film.avi", false, false, false},
      {"", false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUrl(c.text), c.url) << c.text;
    EXPECT_EQ(IsUrlOrRelativePath(c.text), c.urlOrRelative) << c.text;
    EXPECT_EQ(IsQuickTimeFile(c.text), c.quickTime) << c.text;
  }
  for (const char* e : {".bmp", ".GIF", ".Pcd", ".pcx", ".tga", ".tif", ".JPG", ".wmf"})
    EXPECT_TRUE(IsPictureExtension(e)) << e;
  for (const char* e : {"bmp", ".png", ".jpeg", ".bmp ", ""}) EXPECT_FALSE(IsPictureExtension(e)) << e;
  EXPECT_TRUE(IsTextExtension(".TXT"));
  EXPECT_FALSE(IsTextExtension(".text"));
}

TEST(NameTests, BarListsSplitIntoAtMostNPieces) {
  const struct {
    const char* text;
    int n;
    std::vector<std::string> want;  // all four slots afterwards
  } cases[] = {
      {"a | b |c", 2, {"a", "b", "alt", "alt"}},
      {"ohne Strich ", 3, {"ohne Strich", "alt", "alt", "alt"}},
      {" x |  | z ", 4, {"x", "", "z", "alt"}},
      {"eins|zwei", 1, {"eins", "alt", "alt", "alt"}},
      {"|", 4, {"", "", "alt", "alt"}},
      {"", 2, {"", "alt", "alt", "alt"}},
  };
  for (const auto& c : cases) {
    std::string pieces[4] = {"alt", "alt", "alt", "alt"};
    SplitBarList(c.text, pieces, c.n);
    EXPECT_EQ(std::vector<std::string>(pieces, pieces + 4), c.want) << c.text << " n=" << c.n;
  }
  std::string untouched[1] = {"bleibt"};
  SplitBarList("a|b", untouched, 0);
  EXPECT_EQ(untouched[0], "bleibt");
}

struct ProgramFolder : ::testing::Test {
  TempDir dir;
  const fs::path oldProgram = platform::ProgramFile();
  void SetUp() override { platform::SetProgramFileForTests(dir.Path() / "zavrun32"); }
  void TearDown() override { platform::SetProgramFileForTests(oldProgram); }
};

TEST_F(ProgramFolder, NewProjectsAndNumberedNamesTakeTheFirstFreeNumber) {
  const std::string folder = dir.Win() + "\\";
  std::string path = "alt";
  EXPECT_EQ(MakeUntitledProjectPath(path), folder + "UNBENANNT0.ZAV");
  dir.Write("UNBENANNT0.ZAV", "");
  EXPECT_EQ(&MakeUntitledProjectPath(path), &path);
  EXPECT_EQ(path, folder + "UNBENANNT1.ZAV");

  dir.Write("0liste.txt", "");
  dir.Write("1liste.txt", "");
  std::string name = "liste.txt";
  MakeNumberedProgramPath(name);
  EXPECT_EQ(name, folder + "2liste.txt");
}

TEST(NameTests, ZavTemporaryFilesAreMadeEmpty) {
  std::string a, b;
  MakeZavTempFileName(a);
  MakeZavTempFileName(b);
  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    std::string file;
    GetFileNameWithExtension(name, file);
    EXPECT_EQ(file.substr(0, 3), "ZAV") << name;
    const fs::path local = platform::ToLinuxPath(name);
    EXPECT_TRUE(fs::exists(local)) << name;
    EXPECT_EQ(fs::file_size(local), 0u);
    fs::remove(local);
  }
  const DWORD t0 = GetTickCountMs();
  EXPECT_LE(GetTickCountMs() - t0, 1000u);
}

}  // namespace
