// The Win32 file and folder calls over the path mapping.
#include "platform/file_system.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/system_language.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void MakeReadOnly(const fs::path& p) {
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

std::string Current() {
  char buffer[MAX_PATH] = {};
  GetCurrentDirectory(MAX_PATH, buffer);
  return buffer;
}

struct Drive {
  Drive(char l, const fs::path& folder) : letter(l) { platform::MapDrive(l, folder); }
  ~Drive() {
    platform::MapDrive(letter, {});
    platform::SetDriveType(letter, DRIVE_UNKNOWN);
  }
  char letter;
};

}  // namespace

TEST(FileAttributes, KindReadOnlyAndHidden) {
  testsupport::TempDir dir;
  dir.Write("plain.txt", "x");
  dir.Write("ro.txt", "x");
  dir.Write(".versteckt", "x");
  fs::create_directories(dir.Path() / "Ordner");
  MakeReadOnly(dir.Path() / "ro.txt");
  struct Case {
    const char* name;
    DWORD attributes;
  };
  const Case cases[] = {
      {"PLAIN.TXT", FILE_ATTRIBUTE_NORMAL},
      {"ro.txt", FILE_ATTRIBUTE_READONLY},
      {".versteckt", FILE_ATTRIBUTE_HIDDEN},
      {"ordner", FILE_ATTRIBUTE_DIRECTORY},
      {"ordner\\", FILE_ATTRIBUTE_DIRECTORY},
      {"fehlt.txt", INVALID_FILE_ATTRIBUTES},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileAttributes(dir.Win(c.name).c_str()), c.attributes) << c.name;
  EXPECT_EQ(GetFileAttributes("\\\\server\\share"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributes(nullptr), INVALID_FILE_ATTRIBUTES);

  EXPECT_TRUE(SetFileAttributes(dir.Win("ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes(dir.Win("ro.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SetFileAttributes(dir.Win("plain.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributes(dir.Win("plain.txt").c_str()), FILE_ATTRIBUTE_READONLY);
}

TEST(FolderCalls, CreateRemoveAndList) {
  testsupport::TempDir dir;
  EXPECT_TRUE(CreateDirectory(dir.Win("neu").c_str()));
  EXPECT_FALSE(CreateDirectory(dir.Win("NEU").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectory(dir.Win("a\\b").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  dir.Write("neu/f.txt", "123");
  EXPECT_FALSE(RemoveDirectory(dir.Win("neu").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);

  const auto entries = platform::ListFolder(dir.Win("NEU"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "f.txt");
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_EQ(entries[0].attributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(platform::ListFolder(dir.Win("fehlt")).empty());

  EXPECT_FALSE(DeleteFile(dir.Win("neu").c_str()));  // a folder is no file
  EXPECT_TRUE(DeleteFile(dir.Win("NEU\\F.TXT").c_str()));
  EXPECT_TRUE(RemoveDirectory(dir.Win("neu").c_str()));
  EXPECT_FALSE(fs::exists(dir.Path() / "neu"));
}

TEST(FileCalls, CopyAndDeleteKeepTheReadOnlyRule) {
  testsupport::TempDir dir;
  dir.Write("src.txt", "Quelle");
  MakeReadOnly(dir.Path() / "src.txt");
  const std::string src = dir.Win("src.txt"), dst = dir.Win("dst.txt");

  EXPECT_TRUE(CopyFile(src.c_str(), dst.c_str(), TRUE));
  EXPECT_EQ(dir.Read("dst.txt"), "Quelle");
  EXPECT_EQ(GetFileAttributes(dst.c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(fs::last_write_time(dir.Path() / "dst.txt"), fs::last_write_time(dir.Path() / "src.txt"));
  EXPECT_FALSE(CopyFile(src.c_str(), dst.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_FALSE(CopyFile(src.c_str(), dst.c_str(), FALSE));  // a read-only target is not replaced
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFile(dst.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // Onto itself, under another spelling: refused, and the file keeps its content.
  dir.Write("self.txt", "selbst");
  EXPECT_FALSE(CopyFile(dir.Win("self.txt").c_str(), dir.Win("SELF.TXT").c_str(), FALSE));
  EXPECT_EQ(dir.Read("self.txt"), "selbst");
  EXPECT_TRUE(platform::IsSameFile(dir.Win("self.txt"), dir.Win("Self.Txt")));
  EXPECT_FALSE(platform::IsSameFile(dir.Win("self.txt"), src));
  EXPECT_FALSE(platform::IsSameFile(dir.Win("fehlt.txt"), dir.Win("fehlt.txt")));

  EXPECT_FALSE(CopyFile(dir.Win("fehlt.txt").c_str(), dst.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CopyFile(dir.Win().c_str(), dir.Win("x").c_str(), FALSE));
}

TEST(TempCalls, TempPathAndUniqueFiles) {
  testsupport::TempDir dir;
  const std::string old = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", dir.Path().c_str(), 1);
  char path[MAX_PATH] = {};
  const DWORD n = GetTempPath(MAX_PATH, path);
  EXPECT_EQ(std::string(path), dir.Win() + "\\");
  EXPECT_EQ(n, std::string(path).size());
  char tiny[4] = "abc";
  EXPECT_EQ(GetTempPath(4, tiny), n + 1);  // the size it needs; nothing copied
  EXPECT_STREQ(tiny, "abc");
  if (old.empty()) ::unsetenv("TMPDIR"); else ::setenv("TMPDIR", old.c_str(), 1);

  char a[MAX_PATH] = {}, b[MAX_PATH] = {};
  const UINT ua = GetTempFileName(dir.Win().c_str(), "zavrun", 0, a);
  const UINT ub = GetTempFileName((dir.Win() + "\\").c_str(), "zavrun", 0, b);
  ASSERT_NE(ua, 0u);
  ASSERT_NE(ub, 0u);
  EXPECT_STRNE(a, b);
  char expected[32];
  std::snprintf(expected, sizeof expected, "\\zav%04X.TMP", ua);
  EXPECT_EQ(std::string(a), dir.Win() + expected);
  EXPECT_EQ(GetFileAttributes(a), FILE_ATTRIBUTE_NORMAL);  // made, empty
  EXPECT_EQ(fs::file_size(platform::ToLinuxPath(a)), 0u);

  char named[MAX_PATH] = {};
  EXPECT_EQ(GetTempFileName(dir.Win().c_str(), "x", 0x1AB, named), 0x1ABu);
  EXPECT_EQ(std::string(named), dir.Win() + "\\x01AB.TMP");
  EXPECT_EQ(GetFileAttributes(named), INVALID_FILE_ATTRIBUTES);  // a given number makes only the name
  EXPECT_EQ(GetTempFileName(dir.Win("fehlt").c_str(), "x", 0, named), 0u);
}

TEST(CurrentFolder, PerDriveAsWindowsKeepsIt) {
  testsupport::TempDir d, e;
  const fs::path start = fs::current_path();
  Drive driveD('D', d.Path()), driveE('E', e.Path());
  fs::create_directories(d.Path() / "Eins");
  fs::create_directories(e.Path() / "Zwei");

  EXPECT_TRUE(SetCurrentDirectory("d:\\eins"));
  EXPECT_EQ(Current(), "D:\\Eins");
  EXPECT_EQ(platform::GetCurrentDrive(), 4);
  EXPECT_TRUE(SetCurrentDirectory("E:\\ZWEI"));
  EXPECT_EQ(Current(), "E:\\Zwei");
  EXPECT_TRUE(SetCurrentDirectory("D:"));  // the bare drive: back to its own current folder
  EXPECT_EQ(Current(), "D:\\Eins");
  EXPECT_TRUE(platform::SetCurrentDrive(5));
  EXPECT_EQ(Current(), "E:\\Zwei");
  EXPECT_TRUE(SetCurrentDirectory(".."));
  EXPECT_EQ(Current(), "E:\\");
  EXPECT_FALSE(SetCurrentDirectory("E:\\fehlt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(platform::SetCurrentDrive(17));  // Q: is not mapped
  fs::current_path(start);
}

TEST(ProgramAndDrives, ModuleNameAndDriveKinds) {
  char name[MAX_PATH] = {};
  const DWORD n = GetModuleFileName(nullptr, name, MAX_PATH);
  EXPECT_EQ(std::string(name), platform::ToWindowsPath(platform::ProgramFile().string()));
  EXPECT_EQ(n, std::string(name).size());
  char small[5] = {};
  EXPECT_EQ(GetModuleFileName(nullptr, small, 5), 5u);
  EXPECT_EQ(std::string(small), std::string(name).substr(0, 4));
  EXPECT_EQ(GetModuleFileName(reinterpret_cast<HMODULE>(1), name, MAX_PATH), 0u);

  testsupport::TempDir dir;
  Drive cd('R', dir.Path());
  EXPECT_EQ(GetDriveType("R:\\"), DRIVE_FIXED);
  platform::SetDriveType('r', DRIVE_CDROM);
  EXPECT_EQ(GetDriveType("r:\\"), DRIVE_CDROM);
  platform::SetDriveType('R', DRIVE_UNKNOWN);
  EXPECT_EQ(GetDriveType("R:\\"), DRIVE_FIXED);
  platform::MapDrive('S', {});
  EXPECT_EQ(GetDriveType("S:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveType("kein"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveType("Z:\\"), DRIVE_FIXED);
}

TEST(SystemLanguage, LocaleNamesToLanguageIds) {
  struct Case {
    const char* locale;
    LANGID id;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", 1031}, {"de_CH.UTF-8", 2055}, {"de_AT", 3079}, {"de_LU@euro", 4103}, {"de_LI", 5127},
      {"de", 1031},          {"en_US.UTF-8", 1033}, {"en_GB", 2057}, {"fr_FR", 1036},      {"C", 1033},
      {"", 1033},            {"xx_YY", 1033},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::LangIdFromLocaleName(c.locale), c.id) << c.locale;
}
