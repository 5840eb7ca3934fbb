// Finding the book to present: the command line, "-loadexternal_file=", the
// runtime ini's [AUTOSTART] keys and the path rules that move a book named
// on the authoring machine to the machine the program runs on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "book/program_title.h"
#include "book/startup.h"
#include "tests/base/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace {

// The program runs from D:\RUN\ on a screen of 1024 x 768; D: is a fresh
// folder. Globals the finding sets are given back at the end.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : drive_('D', dir_.Path()), savedInfo_(ProgramInfo), savedTitle_(ProgramTitle) {
    SetProgramDir("D:\\RUN\\");
    ProgramInfo.ScreenWidth = 1024;
    ProgramInfo.ScreenHeight = 768;
    ProgramInfo.ColorDepth = 32;
    dir_.Write("RUN/.keep", "");
  }
  ~StartupTest() override {
    ProgramInfo = savedInfo_;
    ProgramTitle = savedTitle_;
    LocalRuntimeDir.clear();
    CallerWindow = nullptr;
    CloseFileContainer();
  }

  static void SetProgramDir(const std::string& dir) {
    std::snprintf(ProgramInfo.ProgramDir, sizeof ProgramInfo.ProgramDir, "%s", dir.c_str());
    ProgramInfo.ProgramDirText = dir;
  }
  void WriteIni(const std::string& text) { dir_.Write("RUN/ZAVRUN32.INI", text); }

  testsupport::TempDir dir_;
  testsupport::ScopedDrive drive_;
  TInfoStruct savedInfo_;
  std::string savedTitle_;
};

struct LocateCase {
  const char* name;
  std::string parameter;
  std::optional<std::string> ini;  // none: no runtime ini
  int colorDepth;
  std::vector<std::string> files;  // below drive D:
  std::string book;
  std::optional<std::string> title;  // none: the title stays as it was
  bool external = false;
  std::uintptr_t caller = 0;
};

TEST_F(StartupTest, FindsTheBookByCommandLineExternalStartAndAutostartKeys) {
  const std::string sized = "[AUTOSTART]\nFILE1024x768=lo.zrt, hi.zrt\nFILE=plain.zrt\nTASKNAME=Mein Buch\n";
  const std::vector<LocateCase> cases = {
      {"a command-line book that exists, the ini unread", "D:\\RUN\\given.zrt", sized, 32, {"RUN/given.zrt"},
       "D:\\RUN\\given.zrt", std::nullopt},
      {"a command-line name that does not exist falls to the ini", "D:\\RUN\\missing.zrt", sized, 32,
       {"RUN/hi.zrt"}, "D:\\RUN\\hi.zrt", "Mein Buch"},
      {"the screen-size key, above 8 bits: the second part", "", sized, 16, {"RUN/hi.zrt"}, "D:\\RUN\\hi.zrt",
       "Mein Buch"},
      {"the screen-size key, 8 bits: the first part", "", sized, 8, {"RUN/lo.zrt"}, "D:\\RUN\\lo.zrt", "Mein Buch"},
      {"a value without a comma at every depth", "", "[AUTOSTART]\nFILE1024x768=one.zrt\n", 8, {}, "D:\\RUN\\one.zrt",
       ""},
      {"a value that begins with the comma", "", "[AUTOSTART]\nFILE1024x768=,hi.zrt\n", 8, {}, "D:\\RUN\\hi.zrt", ""},
      {"another screen size falls back to FILE", "", "[AUTOSTART]\nFILE800x600=small.zrt\nFILE=plain.zrt\n", 32, {},
       "D:\\RUN\\plain.zrt", ""},
      {"an empty screen-size value falls back to FILE", "", "[AUTOSTART]\nFILE1024x768=\nFILE=plain.zrt\n", 32, {},
       "D:\\RUN\\plain.zrt", ""},
      {"keys are read without regard to case", "", "[autostart]\nfile=Plain.zrt\nTaskName=Klein\n", 32, {},
       "D:\\RUN\\Plain.zrt", "Klein"},
      {"no runtime ini and no parameter: no book", "", std::nullopt, 32, {}, "", std::nullopt},
      {"an ini without a book gives none, and an empty title", "", "[AUTOSTART]\nLOCAL_RUNTIME_DIR=X\n", 32, {}, "",
       ""},
      {"an external start: container, book in the program folder, caller",
       "-loadexternal_file=C:\\X\\box.dat?BOOK\\a.zrt?4711", sized, 32, {}, "D:\\RUN\\BOOK\\a.zrt", "Mein Buch", true,
       4711},
      {"an external start without a runtime ini", "-loadexternal_file=C:\\X\\box.dat?BOOK\\a.zrt?12", std::nullopt, 32,
       {}, "D:\\RUN\\BOOK\\a.zrt", std::nullopt, true, 12},
      {"one field: a plain name with the option removed", "-loadexternal_file=D:\\RUN\\given.zrt", sized, 32,
       {"RUN/given.zrt"}, "D:\\RUN\\given.zrt", std::nullopt},
      {"two fields that name nothing fall to the ini", "-loadexternal_file=D:\\RUN\\given.zrt?7", sized, 8,
       {"RUN/given.zrt"}, "D:\\RUN\\lo.zrt", "Mein Buch"},
      {"four fields that name nothing fall to the ini", "-loadexternal_file=a?b?c?d", sized, 16, {},
       "D:\\RUN\\hi.zrt", "Mein Buch"},
      {"an absolute book on the authoring drive moves to the program's drive", "",
       "[AUTOSTART]\nFILE=  E:\\BOOK\\a.zrt  \n", 32, {}, "D:\\BOOK\\a.zrt", ""},
      {"a rooted book next to the program", "", "[AUTOSTART]\nFILE=\\BOOK\\a.zrt\n", 32, {"RUN/BOOK/a.zrt", "BOOK/a.zrt"},
       "D:\\RUN\\BOOK\\a.zrt", ""},
      {"a rooted book at the root of the program's drive", "", "[AUTOSTART]\nFILE=\\BOOK\\a.zrt\n", 32, {"BOOK/a.zrt"},
       "D:\\BOOK\\a.zrt", ""},
      {"a relative book found nowhere stays in the program folder", "", "[AUTOSTART]\nFILE=BOOK\\a.zrt\n", 32, {},
       "D:\\RUN\\BOOK\\a.zrt", ""},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir drive;
    platform::MapDrive('D', drive.Path());
    drive.Write("RUN/.keep", "");
    if (c.ini) drive.Write("RUN/ZAVRUN32.INI", *c.ini);
    for (const std::string& f : c.files) drive.Write(f, "x");
    ProgramInfo.ColorDepth = c.colorDepth;
    ProgramTitle = "vorher";

    const TBookLocation found = LocateBook(c.parameter);
    EXPECT_EQ(found.Book, c.book);
    EXPECT_EQ(ProgramTitle, c.title.value_or("vorher"));
    EXPECT_EQ(found.External, c.external);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(CallerWindow), c.caller);
    if (c.external) {
      ASSERT_TRUE(ExternalFileContainer);
      EXPECT_EQ(ExternalFileContainer->ContainerPath(), "C:\\X\\box.dat");
      EXPECT_EQ(ActiveFileContainer, ExternalFileContainer.get());
    } else {
      EXPECT_FALSE(ExternalFileContainer);
      EXPECT_EQ(ActiveFileContainer, nullptr);
    }
  }
}

TEST_F(StartupTest, AnExternalStartReadsTheTitleAndLocalFolderButNotTheScreenSizeKey) {
  WriteIni("[AUTOSTART]\nFILE1024x768=other.zrt\nTASKNAME=Extern\nLOCAL_RUNTIME_DIR= \\\\RUN\\SUB\\ \n");
  const TBookLocation found = LocateBook("-loadexternal_file=C:\\box.dat?a.zrt?1");
  EXPECT_EQ(found.Book, "D:\\RUN\\a.zrt");
  EXPECT_EQ(ProgramTitle, "Extern");
  EXPECT_EQ(LocalRuntimeDir, "RUN\\SUB");
}

TEST_F(StartupTest, ATaskNameIsCutToItsBuffer) {
  WriteIni("[AUTOSTART]\nTASKNAME=" + std::string(300, 'T') + "\n");
  LocateBook("");
  EXPECT_EQ(ProgramTitle, std::string(255, 'T'));
}

TEST(PickFileForColourDepth, ChoosesByColourDepth) {
  const TInfoStruct saved = ProgramInfo;
  struct Case {
    const char* text;
    int depth;
    const char* picked;  // null: none
  };
  const Case cases[] = {
      {"lo.zrt,hi.zrt", 16, "hi.zrt"}, {"lo.zrt,hi.zrt", 8, "lo.zrt"},  {" lo.zrt , hi.zrt ", 24, "hi.zrt"},
      {"one.zrt", 8, "one.zrt"},       {"one.zrt", 32, "one.zrt"},      {",hi.zrt", 8, "hi.zrt"},
      {"lo.zrt,", 32, "lo.zrt"},       {"lo.zrt,h,i.zrt", 32, "hi.zrt"}, {"", 32, nullptr},
      {" , ", 32, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ProgramInfo.ColorDepth = c.depth;
    const char* picked = PickFileForColourDepth(c.text);
    if (c.picked) {
      ASSERT_NE(picked, nullptr);
      EXPECT_STREQ(picked, c.picked);
    } else {
      EXPECT_EQ(picked, nullptr);
    }
  }
  EXPECT_EQ(PickFileForColourDepth(nullptr), nullptr);
  ProgramInfo = saved;
}

TEST_F(StartupTest, NetworkProgramFoldersGoThroughTheLocalRuntimeFolder) {
  SetProgramDir("\\\\srv\\cd\\RUN\\SUB\\");
  LocalRuntimeDir = "RUN\\SUB";
  EXPECT_EQ(AdjustBookPath("E:\\BOOK\\a.zrt"), "\\\\srv\\cd\\RUN\\SUB\\..\\..\\BOOK\\a.zrt");
  // A relative book found nowhere stays in the program folder.
  EXPECT_EQ(AdjustBookPath("BOOK\\a.zrt"), "\\\\srv\\cd\\RUN\\SUB\\BOOK\\a.zrt");
  // A UNC path is used as it is.
  EXPECT_EQ(AdjustBookPath("\\\\other\\share\\a.zrt"), "\\\\other\\share\\a.zrt");

  std::string path = "\\\\BOOK\\a.zrt";
  ToLocalRuntimePath(path);
  EXPECT_EQ(path, "\\\\srv\\cd\\RUN\\SUB\\..\\..\\BOOK\\a.zrt");
  LocalRuntimeDir.clear();
  path = "E:\\BOOK\\a.zrt";
  ToLocalRuntimePath(path);
  EXPECT_EQ(path, "\\\\srv\\cd\\RUN\\SUB\\BOOK\\a.zrt");
  // Nothing after ":\": the whole path without leading backslashes.
  path = "E:\\";
  ToLocalRuntimePath(path);
  EXPECT_EQ(path, "\\\\srv\\cd\\RUN\\SUB\\E:\\");
}

TEST(EditOptions, SavesAndLoadsTheEditorSectionWithItsLoadDefaults) {
  testsupport::TempDir dir;
  const std::string ini = dir.Win("zav.ini");
  TEditOptions options;
  EXPECT_EQ(options.UseStdData, 1);
  EXPECT_EQ(options.ItemJump, 1);
  // An empty file gives the defaults of loading, which differ in two keys.
  TEditOptions loaded;
  loaded.Load(ini.c_str());
  EXPECT_EQ(loaded.UseStdData, 0);
  EXPECT_EQ(loaded.ItemJump, 2);
  EXPECT_EQ(loaded.MaxMediaFileSize, 2000000u);

  options.Tab = 9;
  options.IncludeMediaFilesInExe = 7;
  options.LinealMarkerColorSel = 0xFFFFFFF0u;
  options.DataPath = dir.Win();
  ASSERT_TRUE(options.Save(ini.c_str()));
  EXPECT_NE(dir.Read("zav.ini").find("INCLUDE_MMFILES_IN_EXE=1"), std::string::npos);
  EXPECT_NE(dir.Read("zav.ini").find("LINEALMARKERCOLORSEL=4294967280"), std::string::npos);
  loaded.Load(ini.c_str());
  EXPECT_EQ(loaded.Tab, 9);
  EXPECT_EQ(loaded.UseStdData, 1);
  EXPECT_EQ(loaded.LinealMarkerColorSel, 0xFFFFFFF0u);
  EXPECT_EQ(loaded.DataPath, dir.Win());
  // A stored folder that does not exist becomes the program folder.
  options.DataPath = dir.Win("fehlt");
  options.Save(ini.c_str());
  loaded.Load(ini.c_str());
  EXPECT_EQ(loaded.DataPath, ProgramInfo.ProgramDirText);
}

TEST(EditOptions, WithoutAPathTheSharedIniInTheWindowsFolderIsUsed) {
  testsupport::TempDir dir;
  const std::string savedWindows = ProgramInfo.WindowsDir;
  ProgramInfo.WindowsDir = dir.Win() + "\\";
  TEditOptions options;
  options.Tab = 12;
  EXPECT_TRUE(options.Save(nullptr));
  EXPECT_NE(dir.Read("ZAV.INI").find("TAB=12"), std::string::npos);
  TEditOptions loaded;
  loaded.Load(nullptr);
  EXPECT_EQ(loaded.Tab, 12);
  ProgramInfo.WindowsDir = savedWindows;
}

}  // namespace
