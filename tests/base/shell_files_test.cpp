#include "base/shell_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/last_error.h"
#include "platform/message_box.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"
#include "tests/base/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ScopedCurrentFolder;
using testsupport::ScopedDrive;
using testsupport::TempDir;

namespace {

void MakeReadOnly(const fs::path& p) {
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

std::string CurrentFolder() {
  char buffer[MAX_PATH * 4] = {};
  GetCurrentDirectory(sizeof buffer, buffer);
  return buffer;
}

// Every file and folder below a folder, relative, with "/" for folders.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> names;
  if (!fs::exists(root)) return names;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    if (it->is_directory() && !it->is_symlink()) rel += "/";
    names.insert(rel);
  }
  return names;
}

// A small tree: two text files and a picture at the top, a text file and a
// read-only picture in a subfolder.
struct Folder : ::testing::Test {
  TempDir dir;
  fs::path root;
  std::string win;
  void SetUp() override {
    root = dir.Path() / "Daten";
    win = dir.Win("Daten");
    dir.Write("Daten/a.txt", "a");
    dir.Write("Daten/b.TXT", "b");
    dir.Write("Daten/c.bmp", "c");
    dir.Write("Daten/Unter/d.txt", "d");
    dir.Write("Daten/Unter/e.bmp", "e");
    MakeReadOnly(root / "Unter" / "e.bmp");
  }
};

struct ProgressLog {
  static inline std::mutex lock;
  struct Call {
    std::string path;
    long double total, index;
  };
  static inline std::vector<Call> calls;
  static void Note(std::int32_t user, const char* path, long double total, long double index) {
    EXPECT_EQ(user, 7);
    std::lock_guard guard(lock);
    calls.push_back({path, total, index});
  }
};

TEST_F(Folder, AMissingFolderIsMadeOnlyWhenAsked) {
  platform::MessageBoxRecorder boxes;
  TKillDirOptions o;
  o.Folder = dir.Win("Neu\\");
  o.Confirm = true;
  EXPECT_TRUE(DeleteDirectoryTree(o));
  EXPECT_FALSE(fs::exists(dir.Path() / "Neu"));
  EXPECT_TRUE(boxes.Shown().empty()) << "nothing to ask about";
  o.Recreate = true;
  EXPECT_TRUE(DeleteDirectoryTree(o));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "Neu")) << "the folder text ends in a backslash";
  o.Folder = dir.Win("Anders");
  EXPECT_TRUE(DeleteDirectoryTree(o));
  EXPECT_FALSE(fs::exists(dir.Path() / "Anders")) << "without the backslash only the parents are made";
}

TEST_F(Folder, AConfirmationAnsweredNoDeletesNothing) {
  platform::MessageBoxRecorder boxes;
  boxes.Answer(IDNO);
  TKillDirOptions o;
  o.Folder = win;
  o.Confirm = true;
  EXPECT_FALSE(DeleteDirectoryTree(o));
  EXPECT_EQ(Tree(root).size(), 6u);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  const auto& box = boxes.Shown()[0];
  EXPECT_EQ(platform::Cp1252ToUtf8(box.text), "Das Verzeichnis '" + platform::Cp1252ToUtf8(win) +
                                                  "' ist nicht leer, soll es gelöscht werden?");
  EXPECT_EQ(platform::Cp1252ToUtf8(box.caption), "Verzeichnis löschen?");
  EXPECT_EQ(box.Buttons(), static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(box.Icon(), static_cast<UINT>(MB_ICONQUESTION));

  boxes.Answer(IDYES);
  EXPECT_TRUE(DeleteDirectoryTree(o));
  EXPECT_FALSE(fs::exists(root));
}

TEST_F(Folder, AWaitedDeletionTakesReadOnlyFilesAndCanRecreate) {
  TKillDirOptions o;
  o.Folder = win + "\\";
  o.Recreate = true;
  EXPECT_TRUE(DeleteDirectoryTree(o));
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(Tree(root).empty());
}

TEST_F(Folder, KeepingTheFolderDeletesOnlyMatchingFiles) {
  const struct {
    bool recursive;
    std::set<std::string> left;
  } cases[] = {
      {false, {"c.bmp", "Unter/", "Unter/d.txt", "Unter/e.bmp"}},
      {true, {"c.bmp", "Unter/", "Unter/e.bmp"}},
  };
  for (const auto& c : cases) {
    SetUp();
    TKillDirOptions o;
    o.Folder = win;
    o.Pattern = "*.txt";
    o.KeepFolder = true;
    o.Recursive = c.recursive;
    EXPECT_TRUE(DeleteDirectoryTree(o));
    EXPECT_EQ(Tree(root), c.left) << "recursive " << c.recursive;
  }
}

TEST_F(Folder, ADeletionWithProgressRunsOnAndReportsEachFile) {
  // Deleting while listing: unknown totals, counted indexes, then the end.
  ProgressLog::calls.clear();
  TKillDirOptions o;
  o.Folder = win;
  o.Pattern = "*.txt";
  o.DeleteWhileListing = true;
  o.KeepFolder = true;
  o.Recursive = true;
  o.Progress = ProgressLog::Note;
  o.UserValue = 7;
  EXPECT_TRUE(DeleteDirectoryTree(o));
  WaitForDirectoryDeletions();
  ASSERT_EQ(ProgressLog::calls.size(), 4u);
  std::set<std::string> reported;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ProgressLog::calls[i].total, -1.0L);
    EXPECT_EQ(ProgressLog::calls[i].index, i + 1.0L);
    reported.insert(platform::Cp1252Lower(ProgressLog::calls[i].path));
  }
  const std::string w = platform::Cp1252Lower(win);
  EXPECT_EQ(reported, (std::set<std::string>{w + "\\a.txt", w + "\\b.txt", w + "\\unter\\d.txt"}));
  EXPECT_EQ(ProgressLog::calls[3].path, "");
  EXPECT_EQ(ProgressLog::calls[3].total, -1.0L);
  EXPECT_EQ(ProgressLog::calls[3].index, -1.0L);
  EXPECT_EQ(Tree(root), (std::set<std::string>{"c.bmp", "Unter/", "Unter/e.bmp"}));

  // Collected first: the total is known.
  ProgressLog::calls.clear();
  o.Pattern = "*.*";
  o.DeleteWhileListing = false;
  EXPECT_TRUE(DeleteDirectoryTree(o));
  WaitForDirectoryDeletions();
  ASSERT_EQ(ProgressLog::calls.size(), 3u);
  EXPECT_EQ(ProgressLog::calls[0].total, 2.0L);
  EXPECT_EQ(ProgressLog::calls[1].index, 2.0L);
  EXPECT_EQ(ProgressLog::calls[2].path, "");
  EXPECT_EQ(Tree(root), (std::set<std::string>{"Unter/"})) << "the read-only file goes too";
}

TEST_F(Folder, WipingOverwritesWithBlanksBeforeDeleting) {
  const std::string content(100000, 'x');
  dir.Write("geheim.dat", content);
  // A second name for the same file shows what was written into it.
  fs::create_hard_link(dir.Path() / "geheim.dat", dir.Path() / "zeuge.dat");
  MakeReadOnly(dir.Path() / "geheim.dat");
  EXPECT_TRUE(WipeFile(dir.Win("geheim.dat")));
  EXPECT_FALSE(fs::exists(dir.Path() / "geheim.dat"));
  EXPECT_EQ(dir.Read("zeuge.dat"), std::string(100000, ' '));
  EXPECT_FALSE(WipeFile(win)) << "not a folder";
  EXPECT_FALSE(WipeFile(dir.Win("fehlt.dat")));
  EXPECT_FALSE(fs::exists(dir.Path() / "fehlt.dat")) << "a missing file is not made";

  TKillDirOptions o;
  o.Folder = win;
  o.Wipe = 1;
  o.Recursive = true;
  EXPECT_TRUE(DeleteDirectoryTree(o));
  EXPECT_FALSE(fs::exists(root)) << "wiped file by file, then the folder goes";
}

TEST_F(Folder, DeletingOrMovingClimbsOutOfTheCurrentFolder) {
  ScopedCurrentFolder restore;
  dir.Write("Daten/Unter/Tief/f.txt", "f");
  dir.Write("Anderswo/x.txt", "x");

  // A current folder inside what goes ends as its parent, and stays usable.
  ASSERT_TRUE(SetCurrentDirectory((win + "\\Unter\\Tief").c_str()));
  EXPECT_TRUE(ShellDeleteFile(win + "\\Unter", true));
  EXPECT_FALSE(fs::exists(root / "Unter"));
  EXPECT_TRUE(platform::EqualNoCase(CurrentFolder(), win)) << CurrentFolder();
  std::error_code ec;
  EXPECT_EQ(fs::current_path(ec), root);
  EXPECT_FALSE(ec);

  // A relative name is taken against the current folder before climbing.
  EXPECT_TRUE(ShellDeleteFile("c.bmp", true));
  EXPECT_FALSE(fs::exists(root / "c.bmp"));
  EXPECT_TRUE(platform::EqualNoCase(CurrentFolder(), win)) << "c.bmp lies below it";

  // Moving the current folder itself.
  EXPECT_TRUE(ShellMoveFiles(win, dir.Win("Anderswo\\Daten"), true));
  EXPECT_TRUE(fs::exists(dir.Path() / "Anderswo" / "Daten" / "a.txt"));
  EXPECT_TRUE(platform::EqualNoCase(CurrentFolder(), dir.Win())) << CurrentFolder();

  // A folder beside the source climbs to the folder both lie in.
  ASSERT_TRUE(SetCurrentDirectory(dir.Win("Anderswo\\Daten").c_str()));
  EXPECT_TRUE(ShellDeleteFile(dir.Win("Anderswo\\x.txt"), true));
  EXPECT_TRUE(platform::EqualNoCase(CurrentFolder(), dir.Win("Anderswo"))) << CurrentFolder();
}

TEST_F(Folder, LinksAreRemovedNotFollowed) {
  dir.Write("Fremd/wichtig.txt", "bleibt");
  fs::create_directory_symlink(dir.Path() / "Fremd", root / "Verweis");
  fs::create_symlink(dir.Path() / "Fremd" / "wichtig.txt", root / "Datei");
  EXPECT_TRUE(ShellDeleteFile(win, true));
  EXPECT_FALSE(fs::exists(root));
  EXPECT_EQ(dir.Read("Fremd/wichtig.txt"), "bleibt");
}

TEST_F(Folder, DeletionRefusesRootsAndOverlongNames) {
  ScopedDrive k('K', dir.Path());
  EXPECT_FALSE(ShellDeleteFile("K:\\", true));
  EXPECT_FALSE(ShellDeleteFile("K:", true));
  EXPECT_TRUE(fs::exists(root / "a.txt"));
  EXPECT_FALSE(ShellDeleteFile(win + "\\" + std::string(300, 'x'), true));
  EXPECT_FALSE(ShellDeleteFile(dir.Win("fehlt"), true));
}

TEST_F(Folder, FilesOnlyOperationsAndTreeOperations) {
  // Only folders match: refused before anything is done.
  SetLastError(0);
  EXPECT_FALSE(ShellCopyFiles(win + "\\Unt*", dir.Win("Ziel"), true));
  EXPECT_EQ(GetLastError(), kErrorOnlyFoldersMatch);
  EXPECT_FALSE(fs::exists(dir.Path() / "Ziel"));
  EXPECT_FALSE(ShellDeleteFiles(win + "\\Unter", true));
  EXPECT_EQ(GetLastError(), kErrorOnlyFoldersMatch);

  // A pattern copies its files, not the folders, into a new target folder.
  EXPECT_TRUE(ShellCopyFiles(win + "\\*.*", dir.Win("Ziel"), true));
  EXPECT_EQ(Tree(dir.Path() / "Ziel"), (std::set<std::string>{"a.txt", "b.TXT", "c.bmp"}));
  EXPECT_TRUE(ShellCopyFiles(win + "\\a.txt", dir.Win("Ziel\\kopie.txt"), true)) << "one file to a new name";
  EXPECT_EQ(dir.Read("Ziel/kopie.txt"), "a");
  EXPECT_TRUE(ShellDeleteFiles(dir.Win("Ziel\\*.txt"), true));
  EXPECT_EQ(Tree(dir.Path() / "Ziel"), (std::set<std::string>{"c.bmp"}));
  EXPECT_TRUE(ShellRenameFiles(dir.Win("Ziel\\c.bmp"), "bild.bmp", true));
  EXPECT_EQ(Tree(dir.Path() / "Ziel"), (std::set<std::string>{"bild.bmp"}));
  EXPECT_FALSE(ShellRenameFiles(win + "\\a.txt", "b.TXT", true)) << "the new name exists";
  EXPECT_FALSE(ShellCopyFiles(win + "\\*.xyz", dir.Win("Ziel"), true)) << "nothing matches";

  // Trees: copied whole, never into themselves; moved onto an existing folder they merge.
  EXPECT_TRUE(ShellCopyTree(win, dir.Win("Kopie"), true));
  EXPECT_EQ(Tree(dir.Path() / "Kopie"), Tree(root));
  EXPECT_FALSE(ShellCopyTree(win, win + "\\Unter\\Tiefer", true));
  dir.Write("Sammlung/Unter/f.txt", "f");
  EXPECT_TRUE(ShellMoveFiles(win + "\\Unter", dir.Win("Sammlung"), true));
  EXPECT_FALSE(fs::exists(root / "Unter"));
  EXPECT_EQ(Tree(dir.Path() / "Sammlung"),
            (std::set<std::string>{"Unter/", "Unter/d.txt", "Unter/e.bmp", "Unter/f.txt"}));
  EXPECT_TRUE(ShellMoveFiles(win, dir.Win("Verschoben"), true));
  EXPECT_FALSE(fs::exists(root));
  EXPECT_EQ(Tree(dir.Path() / "Verschoben"), (std::set<std::string>{"a.txt", "b.TXT", "c.bmp"}));
}

TEST_F(Folder, PatternsAndPathTests) {
  const struct {
    std::string pattern;
    int kind;
  } kinds[] = {{win + "\\*.xyz", 0}, {win + "\\Unt*", 1}, {win + "\\*.*", 2},
               {win + "\\Unter", 1}, {win + "\\a.txt", 2}, {win + "\\fehlt", 0}};
  for (const auto& c : kinds) EXPECT_EQ(ClassifyPattern(c.pattern), c.kind) << c.pattern;

  const struct {
    const char *folder, *path;
    bool inside;
  } insides[] = {{"C:\\a\\b", "C:\\a\\b\\c", true},  {"C:\\A\\B", "c:\\a\\b\\c", true},
                 {"C:\\a\\b", "C:\\a\\b", false},    {"C:\\a\\b", "C:\\a\\bc", false},
                 {"C:\\a\\b", "C:\\a\\b\\", false},  {"C:\\a\\b", "C:\\a\\b\\x", true}};
  for (const auto& c : insides) EXPECT_EQ(IsStrictlyInside(c.folder, c.path), c.inside) << c.folder << " " << c.path;

  const struct {
    const char* text;
    char letter;
  } drives[] = {{"C:", 'C'}, {"d:\\", 'd'}, {"C:\\a", 0}, {"1:", 0}, {"C", 0}, {"C:/", 0}};
  for (const auto& c : drives) EXPECT_EQ(IsDriveSpec(c.text), c.letter) << c.text;

  const struct {
    std::string path;
    bool deletable;
  } folders[] = {{"C:\\", false},
                 {"C:", false},
                 {"C:\\Daten", true},
                 {"C:\\Daten\\Alt\\", true},
                 {platform::WindowsFolder(), false},
                 {platform::Cp1252Lower(platform::SystemFolder()) + "\\", false}};
  for (const auto& c : folders) EXPECT_EQ(IsDeletableFolder(c.path), c.deletable) << c.path;
}

TEST(ClimbCurrentDirectory, StepsUpToBelowTheRoot) {
  TempDir dir;
  ScopedCurrentFolder restore;
  ScopedDrive k('K', dir.Path());
  fs::create_directories(dir.Path() / "a" / "b");
  ASSERT_TRUE(SetCurrentDirectory("K:\\a\\b"));
  EXPECT_TRUE(ClimbCurrentDirectory());
  EXPECT_TRUE(platform::EqualNoCase(CurrentFolder(), "K:\\a")) << CurrentFolder();
  EXPECT_FALSE(ClimbCurrentDirectory()) << "the parent would be the bare drive";
  ASSERT_TRUE(SetCurrentDirectory("K:\\"));
  EXPECT_FALSE(ClimbCurrentDirectory());
}

}  // namespace
