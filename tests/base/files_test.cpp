// Files, paths and folders over the path mapping.
#include "base/files.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/dir_list.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "tests/base/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ScopedDrive;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsReadOnly(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

void MakeReadOnly(const fs::path& p) { fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove); }

std::string CurrentFolder() {
  char buffer[MAX_PATH] = {};
  GetCurrentDirectory(MAX_PATH, buffer);
  return buffer;
}

}  // namespace

// --- existence -------------------------------------------------------------

TEST(FileExistence, NamesMatchWithoutRegardToCase) {
  TempDir dir;
  dir.Write("dir/datei.bmp", "x");
  const std::string root = Upper(dir.Win());  // "Z:\TMP\ZAVTEST-..."
  EXPECT_TRUE(FileExists(root + "\\Dir\\Datei.BMP"));
  EXPECT_TRUE(FileExists(root + "/dir/DATEI.bmp"));
  EXPECT_FALSE(IsDirectory(root + "\\Dir\\Datei.BMP"));
  EXPECT_TRUE(IsDirectory(root + "\\DIR"));
  EXPECT_TRUE(IsDirectory(root + "\\DIR\\"));
  EXPECT_FALSE(FileExists(root + "\\Dir\\Datei.BMP\\"));
  EXPECT_FALSE(FileExists(root + "\\Dir\\Fehlt.bmp"));
  EXPECT_FALSE(IsDirectory(""));
}

TEST(FileExistence, LengthDriveAndServerNames) {
  TempDir dir;
  ScopedDrive unmapped('Q', {});
  const std::string base = dir.Win() + "\\";
  const std::string name259(259 - base.size(), 'n');
  const std::string name260(260 - base.size(), 'n');
  dir.Write(name259, "");
  dir.Write(name260, "");
  EXPECT_TRUE(FileExists(base + name259));
  EXPECT_FALSE(FileExists(base + name260));  // exists, but not for a 260-byte buffer
  EXPECT_FALSE(FileExists("C"));
  EXPECT_TRUE(FileExists("C:"));
  EXPECT_TRUE(FileExists("z:"));
  EXPECT_FALSE(FileExists("Q:"));
  EXPECT_FALSE(FileExists(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(FileExists("\\\\srv\\share\\f.txt"));
}

TEST(FileExistence, ExecutableNames) {
  EXPECT_TRUE(IsExecutableFile("C:\\x\\SETUP.EXE"));
  EXPECT_TRUE(IsExecutableFile("start.Bat"));
  EXPECT_TRUE(IsExecutableFile("a.comx"));  // anywhere in the name
  EXPECT_TRUE(IsExecutableFile("prog.pif"));
  EXPECT_FALSE(IsExecutableFile("a.ex"));
  EXPECT_FALSE(IsExecutableFile("readme.txt"));
}

// --- taking paths apart ----------------------------------------------------

TEST(PathParts, SplitAndJoin) {
  struct Case {
    const char* path;
    TPathParts parts;
  };
  const Case cases[] = {
      {"C:\\a\\b.txt", {"C:", "\\a\\", "b", ".txt"}},
      {"b.txt", {"", "", "b", ".txt"}},
      {"C:b.txt", {"C:", "", "b", ".txt"}},
      {"C:/a/b.tar.gz", {"C:", "/a/", "b.tar", ".gz"}},
      {"C:\\a.d\\b", {"C:", "\\a.d\\", "b", ""}},
      {"C:\\a\\.hidden", {"C:", "\\a\\", "", ".hidden"}},
      {"\\\\srv\\share\\f", {"", "\\\\srv\\share\\", "f", ""}},
      {"C:\\", {"C:", "\\", "", ""}},
  };
  for (const auto& c : cases) {
    const TPathParts p = SplitPath(c.path);
    EXPECT_EQ(std::tie(p.drive, p.folder, p.name, p.extension),
              std::tie(c.parts.drive, c.parts.folder, c.parts.name, c.parts.extension))
        << c.path;
    EXPECT_EQ(MakePath(p.drive, p.folder, p.name, p.extension), c.path);
  }
  EXPECT_EQ(MakePath("C:", "\\a", "b", "txt"), "C:\\a\\b.txt");
}

TEST(PathParts, OperationsAndTheirFailures) {
  struct Case {
    const char* what;
    std::function<bool(std::string&)> run;
    bool ok;
    std::string out;  // "keep" when the output stays as it was
  };
  const Case cases[] = {
      {"folder", [](std::string& o) { return GetFileDirectory("C:\\a\\b.txt", o); }, true, "C:\\a\\"},
      {"folder of a bare name", [](std::string& o) { return GetFileDirectory("b.txt", o); }, false, "keep"},
      {"folder of drive and name", [](std::string& o) { return GetFileDirectory("C:b.txt", o); }, true, "C:"},
      {"folder of nothing", [](std::string& o) { return GetFileDirectory("", o); }, false, "keep"},
      {"share, flag clear", [](std::string& o) { return GetFileDirectoryUnc("\\\\srv\\share\\f.txt", o, false); }, true, "\\\\srv\\share\\"},
      {"share, flag set", [](std::string& o) { return GetFileDirectoryUnc("\\\\srv\\share\\f.txt", o, true); }, true, "\\\\srv\\share\\f.txt\\"},
      {"drive path, flag ignored", [](std::string& o) { return GetFileDirectoryUnc("C:\\a\\b.txt", o, true); }, true, "C:\\a\\"},
      {"name", [](std::string& o) { return GetFileNameWithExtension("C:\\a\\b.txt", o); }, true, "b.txt"},
      {"name of a folder path", [](std::string& o) { return GetFileNameWithExtension("C:\\a\\", o); }, false, "keep"},
      {"extension with dot", [](std::string& o) { return GetFileExtension("C:\\a\\b.txt", o, true); }, true, ".txt"},
      {"extension without dot", [](std::string& o) { return GetFileExtension("C:\\a\\b.txt", o, false); }, true, "txt"},
      {"no extension", [](std::string& o) { return GetFileExtension("C:\\a.d\\b", o, true); }, false, "keep"},
      {"without extension", [](std::string& o) { return GetPathWithoutExtension("C:\\a\\b.txt", o); }, true, "C:\\a\\b"},
      {"without extension, no drive", [](std::string& o) { return GetPathWithoutExtension("a\\b.txt", o); }, false, "keep"},
  };
  for (const auto& c : cases) {
    std::string out = "keep";
    EXPECT_EQ(c.run(out), c.ok) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
  }
}

TEST(PathParts, ChangeFileExtension) {
  struct Case {
    const char* path;
    const char* extension;
    std::string out;
  };
  const Case cases[] = {
      {"C:\\a\\b.txt", "bmp", "C:\\a\\b.bmp"},
      {"C:\\a\\b.txt", ".bmp", "C:\\a\\b.bmp"},
      {"C:\\a\\b", "bmp", "C:\\a\\b.bmp"},
      {"C:\\a\\b.txt", "", "keep"},
      {"", "bmp", "keep"},
  };
  for (const auto& c : cases) {
    std::string out = "keep";
    ChangeFileExtension(c.path, out, c.extension);
    EXPECT_EQ(out, c.out) << c.path << " " << c.extension;
  }
}

TEST(PathNormalising, BackslashesRelativeFoldersAndInvalidCharacters) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"C:\\a\\\\\\", "C:\\a\\"}, Case{"C:\\a", "C:\\a\\"}, Case{"", ""}, Case{"\\\\", "\\"}}) {
    std::string p = c.in;
    AddBackslash(p);
    EXPECT_EQ(p, c.out) << c.in;
  }

  struct Relative {
    std::string in;
    bool ok;
    std::string out;
  };
  for (const Relative& c : {Relative{" \\sub ", true, "sub\\"}, Relative{"\\", true, ""}, Relative{"   ", false, ""},
                            Relative{"a\\b", true, "a\\b\\"}}) {
    std::string p = c.in;
    EXPECT_EQ(MakeRelativeDirectory(p), c.ok) << "[" << c.in << "]";
    EXPECT_EQ(p, c.out) << "[" << c.in << "]";
  }

  std::string name = "a/b*c?d\"e<f>g|h\\i:j";
  std::string path = name;
  EXPECT_EQ(RemoveInvalidFileNameChars(name, false), 7);
  EXPECT_EQ(name, "abcdefgh\\i:j");
  EXPECT_EQ(RemoveInvalidFileNameChars(path, true), 9);
  EXPECT_EQ(path, "abcdefghij");
}

// --- generated names -------------------------------------------------------

TEST(GeneratedNames, ProgramFolderAndUniqueNames) {
  TempDir dir;
  const fs::path oldProgram = platform::ProgramFile();
  platform::SetProgramFileForTests(dir.Path() / "zavrun32");
  EXPECT_EQ(GetProgramDirectory(), dir.Win() + "\\");

  std::string name;
  EXPECT_EQ(MakeUniqueFileName(name, "UNBENANNT", ".ZAV"), dir.Win() + "\\UNBENANNT0.ZAV");
  EXPECT_EQ(name, dir.Win() + "\\UNBENANNT0.ZAV");
  dir.Write("unbenannt0.zav", "");  // taken without regard to case
  dir.Write("UNBENANNT1.ZAV", "");
  EXPECT_EQ(MakeUniqueFileName(name, "UNBENANNT", ".ZAV"), dir.Win() + "\\UNBENANNT2.ZAV");
  platform::SetProgramFileForTests(oldProgram);
}

TEST(GeneratedNames, CopyNamesFollowTheSystemLanguage) {
  TempDir dir;
  ScopedDrive d('D', dir.Path());
  dir.Write("b.txt", "x");
  std::string name = "keep";
  {
    ScopedEnv lang("LC_ALL", "de_DE.UTF-8");
    EXPECT_TRUE(MakeCopyName("D:\\b.txt", name));
    EXPECT_EQ(name, "D:\\Kopie1vonb.txt");
    dir.Write("Kopie1vonb.txt", "");
    EXPECT_TRUE(MakeCopyName("D:\\b.txt", name));
    EXPECT_EQ(name, "D:\\Kopie2vonb.txt");
  }
  {
    ScopedEnv lang("LC_ALL", "en_US.UTF-8");
    EXPECT_TRUE(MakeCopyName("d:\\B.TXT", name));
    EXPECT_EQ(name, "d:\\Copy1ofB.TXT");
  }
  name = "keep";
  EXPECT_TRUE(MakeCopyName("D:\\fehlt.txt", name));
  EXPECT_EQ(name, "keep");
}

TEST(TempNames, MadeInTheTemporaryFolderAtomically) {
  TempDir temp;
  ScopedEnv tmpdir("TMPDIR", temp.Path().string());
  std::string a, b;
  MakeTempFileName(a, "zavx");
  MakeTempFileName(b, "zavx");
  ASSERT_NE(a, b);
  for (const std::string& name : {a, b}) {
    const std::string folder = temp.Win() + "\\";
    ASSERT_EQ(name.rfind(folder, 0), 0u) << name;
    const std::string file = name.substr(folder.size());
    EXPECT_EQ(file.size(), 3 + 4 + 4u) << file;  // three prefix letters, four hex digits, ".TMP"
    EXPECT_EQ(file.substr(0, 3), "zav");
    EXPECT_EQ(file.substr(7), ".TMP");
    EXPECT_TRUE(std::all_of(file.begin() + 3, file.begin() + 7, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }));
    EXPECT_TRUE(fs::exists(temp.Path() / file));
    EXPECT_EQ(fs::file_size(temp.Path() / file), 0u);
  }

  std::string folder = "keep";
  GetTempDirectory(folder);
  EXPECT_EQ(folder, temp.Win() + "\\");
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2);  // its probe is gone
}

TEST(TempNames, OnACdRomTheyGoToCTemp) {
  TempDir cdrom, driveC;
  ScopedDrive t('T', cdrom.Path());
  ScopedDrive c('C', driveC.Path());
  ScopedEnv tmpdir("TMPDIR", cdrom.Path().string());
  platform::SetDriveType('T', DRIVE_CDROM);

  std::string name;
  MakeTempFileName(name, "zav");
  EXPECT_EQ(name, "c:\\temp\\NLT0.tmp");
  ASSERT_TRUE(fs::exists(driveC.Path() / "temp/NLT0.tmp"));
  EXPECT_EQ(fs::file_size(driveC.Path() / "temp/NLT0.tmp"), 0u);
  MakeTempFileName(name, "zav");
  EXPECT_EQ(name, "c:\\temp\\NLT1.tmp");
  EXPECT_TRUE(fs::is_empty(cdrom.Path()));
}

TEST(TempNames, LastFallbackIsTheRuntimeName) {
  TempDir cwd;
  testsupport::ScopedCurrentFolder back;
  fs::current_path(cwd.Path());
  ScopedDrive noC('C', {});
  ScopedEnv tmpdir("TMPDIR", (cwd.Path() / "missing").string());
  std::string name;
  MakeTempFileName(name, "zav");
  EXPECT_EQ(name, cwd.Win() + "\\TMP1.$$$");
  EXPECT_TRUE(fs::exists(cwd.Path() / "TMP1.$$$"));
}

// --- creating and copying --------------------------------------------------

TEST(FolderCreation, OnlyNamesEndingInABackslashAreMade) {
  TempDir dir;
  ScopedDrive d('D', dir.Path());
  EXPECT_TRUE(CreateDirectoryPath("D:\\x\\y"));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "x"));
  EXPECT_FALSE(fs::exists(dir.Path() / "x/y"));
  EXPECT_TRUE(CreateDirectoryPath("D:\\p\\q\\"));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "p/q"));
  EXPECT_TRUE(CreateDirectoryPath("D:\\X\\r\\c.txt"));  // X exists as x
  EXPECT_TRUE(fs::is_directory(dir.Path() / "x/r"));
  EXPECT_FALSE(fs::exists(dir.Path() / "x/r/c.txt"));
  EXPECT_FALSE(CreateDirectoryPath("\\\\srv\\share\\x\\"));

  dir.Write("file.txt", "");
  std::string error;
  EXPECT_FALSE(CreateDirectoryPath("D:\\file.txt\\sub\\", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(CreateDirectoryPath("D:\\n\\m\\", error));
}

TEST(SingleFileCopy, SameFileOnDiskIsLeftAlone) {
  TempDir dir;
  ScopedDrive d('D', dir.Path());
  dir.Write("a.txt", "Inhalt");
  MakeReadOnly(dir.Path() / "a.txt");
  EXPECT_TRUE(CopySingleFile("D:\\A.TXT", "d:\\a.txt", true));
  EXPECT_EQ(dir.Read("a.txt"), "Inhalt");
  EXPECT_TRUE(IsReadOnly(dir.Path() / "a.txt"));  // untouched

  // Names equal without regard to case, but two files on disk: a real copy.
  dir.Write("B.TXT", "gross");
  dir.Write("b.txt", "klein");
  EXPECT_TRUE(CopySingleFile("D:\\B.TXT", "D:\\b.txt", false));
  EXPECT_EQ(dir.Read("b.txt"), "gross");
}

TEST(SingleFileCopy, CopiesAndMakesTheTargetWritable) {
  TempDir dir;
  ScopedDrive d('D', dir.Path());
  dir.Write("src.txt", "Daten");
  MakeReadOnly(dir.Path() / "src.txt");

  EXPECT_TRUE(CopySingleFile("D:\\src.txt", "D:\\kept.txt", false));
  EXPECT_TRUE(IsReadOnly(dir.Path() / "kept.txt"));  // the attribute travels with the copy
  EXPECT_TRUE(CopySingleFile("D:\\src.txt", "D:\\free.txt", true));
  EXPECT_FALSE(IsReadOnly(dir.Path() / "free.txt"));
  EXPECT_EQ(dir.Read("free.txt"), "Daten");
  EXPECT_TRUE(CopySingleFile("D:\\src.txt", "D:\\free.txt", true));  // replaces

  // A read-only target refuses the copy, but is made writable all the same.
  EXPECT_FALSE(CopySingleFile("D:\\src.txt", "D:\\kept.txt", true));
  EXPECT_FALSE(IsReadOnly(dir.Path() / "kept.txt"));
  EXPECT_TRUE(CopySingleFile("D:\\src.txt", "D:\\kept.txt", true));

  EXPECT_FALSE(CopySingleFile("D:\\fehlt.txt", "D:\\x.txt", true));
  EXPECT_FALSE(CopySingleFile(nullptr, "D:\\x.txt", true));
  EXPECT_FALSE(CopySingleFile("D:\\src.txt", static_cast<const char*>(nullptr), true));
}

// --- scope objects ---------------------------------------------------------

TEST(ChangeToPath, ChangesAndReturns) {
  TempDir dir;
  testsupport::ScopedCurrentFolder back;
  ScopedDrive d('D', dir.Path());
  fs::create_directories(dir.Path() / "sub");
  fs::create_directories(dir.Path() / "other");
  const std::string start = CurrentFolder();
  {
    TChangeToPath change(nullptr, "D:\\SUB\\\\");
    EXPECT_EQ(CurrentFolder(), "D:\\sub");
  }
  EXPECT_EQ(CurrentFolder(), start);
  {
    TChangeToPath change("D:\\other", "D:\\sub");
    EXPECT_EQ(CurrentFolder(), "D:\\sub");
  }
  EXPECT_EQ(CurrentFolder(), "D:\\other");
  {
    // A root names the bare drive, which keeps the drive's current folder.
    TChangeToPath change(nullptr, "D:\\");
    EXPECT_EQ(CurrentFolder(), "D:\\other");
  }
}

TEST(TempFolder, TheLastLiveInstanceDeletesItsFolder) {
  TempDir temp;
  ScopedEnv tmpdir("TMPDIR", temp.Path().string());
  const int before = TTempFolder::LiveCount();
  {
    TTempFolder outer("keep\\");
    EXPECT_EQ(TTempFolder::LiveCount(), before + 1);
    {
      TTempFolder work("work\\");
      EXPECT_EQ(work.Folder(), temp.Win() + "\\work\\");
      ASSERT_TRUE(fs::is_directory(temp.Path() / "work"));
      temp.Write("work/a.txt", "a");
      temp.Write("work/deep/b.txt", "b");
      MakeReadOnly(temp.Path() / "work/deep/b.txt");
    }
    EXPECT_TRUE(fs::exists(temp.Path() / "work/a.txt"));  // another instance still lives
  }
  EXPECT_EQ(TTempFolder::LiveCount(), before);
  EXPECT_FALSE(fs::exists(temp.Path() / "keep"));

  {
    TTempFolder flat("plain");  // no trailing backslash: the folder itself is not made
    EXPECT_FALSE(fs::exists(temp.Path() / "plain"));
  }
}

TEST(DirList, FilesModeTakesFilesAndHiddenFoldersDownTheTree) {
  TempDir dir;
  dir.Write("a.BMP", "12");
  dir.Write("b.txt", "345");
  dir.Write("sub/c.bmp", "6");
  fs::create_directories(dir.Path() / ".hidden");
  TDirList list(true, true);
  list.AddPattern("*.bmp");
  list.AddPattern("*.*");
  list.Scan(dir.Win() + "\\");
  std::vector<std::string> paths;
  for (int i = 0; i < list.EntryCount(); ++i) paths.push_back(list.Entry(i).Path);
  const std::string root = dir.Win();
  const std::vector<std::string> want = {root + "\\.hidden", root + "\\a.BMP", root + "\\a.BMP",
                                         root + "\\b.txt",   root + "\\sub\\c.bmp", root + "\\sub\\c.bmp"};
  EXPECT_EQ(paths, want);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.TotalSize(), 2 + 2 + 3 + 1 + 1);

  TDirList folders(false, true);
  folders.AddPattern("*.*");
  int seen = 0;
  folders.Scan(dir.Win(), true, &seen, [](void* n, const std::string&) { ++*static_cast<int*>(n); });
  EXPECT_EQ(seen, 2);  // .hidden and sub
  EXPECT_EQ(folders.EntryCount(), 0);
  EXPECT_EQ(folders.Count(), 2);
}
