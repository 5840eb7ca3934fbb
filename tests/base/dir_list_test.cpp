#include "base/dir_list.h"

#include <sys/stat.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Paths(const TDirList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.EntryCount(); ++i) out.push_back(list.Entry(i).Path);
  return out;
}

}  // namespace

TEST(DirectoryLists, TrailingBackslashAndRepeatedScans) {
  testsupport::TempDir dir;
  dir.Write("one.txt", "1");
  for (const std::string& folder : {dir.Win(), dir.Win() + "\\"}) {
    TDirList list(false, false);
    list.AddPattern("*.TXT");  // patterns compare without regard to case
    list.Scan(folder);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{dir.Win("one.txt")})) << folder;
    list.Scan(folder);  // a second scan adds; its counters start again
    EXPECT_EQ(list.EntryCount(), 2);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.TotalSize(), 2);
  }
}

TEST(DirectoryLists, ExcludedExtensionsMustEndThePath) {
  testsupport::TempDir dir;
  dir.Write("b.tmp", "x");
  dir.Write("c.TMP.txt", "x");
  dir.Write("x.tmp/b.tmp", "x");  // the first .tmp of the path is the folder's
  dir.Write("keep.txt", "x");
  TDirList list(true, true);
  list.AddPattern("*.*");
  const TUSStrings excluded("tmp,bak", ',');
  list.Scan(dir.Win(), false, nullptr, nullptr, &excluded);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{dir.Win("c.TMP.txt"), dir.Win("keep.txt"), dir.Win("x.tmp\\b.tmp")}));
}

TEST(DirectoryLists, ACallbackCollectsNothingButIsCounted) {
  testsupport::TempDir dir;
  dir.Write("a.dat", "12345");
  dir.Write("sub/b.dat", "123");
  TDirList list(true, true);
  list.AddPattern("*.dat");
  std::vector<std::string> seen;
  list.Scan(dir.Win(), false, &seen, [](void* c, const std::string& p) {
    static_cast<std::vector<std::string>*>(c)->push_back(p);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{dir.Win("a.dat"), dir.Win("sub\\b.dat")}));  // files before subfolders
  EXPECT_EQ(list.EntryCount(), 0);
  EXPECT_EQ(list.TotalSize(), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.BytesFound(), 8.0L);
}

TEST(DirectoryLists, SortedListsFollowTheUsersOrder) {
  testsupport::TempDir dir;
  for (const char* name : {"b", "A", "a", "B", "_x", "10", "9"}) dir.Write(name, "");
  TDirList list(true, false);
  list.AddPattern("*");
  list.Scan(dir.Win());
  std::vector<std::string> names;
  for (const auto& p : Paths(list)) names.push_back(p.substr(dir.Win().size() + 1));
  // Signs, then digits, then letters; a small letter before its capital.
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "10", "9", "a", "A", "b", "B"}));
}

TEST(DirectoryLists, LinksToFoldersAreListedButNotEntered) {
  testsupport::TempDir dir;
  dir.Write("sub/f.txt", "x");
  fs::create_directory_symlink(dir.Path(), dir.Path() / "sub" / "loop");
  TDirList folders(false, true);
  folders.AddPattern("*.*");
  folders.Scan(dir.Win(), true);
  EXPECT_EQ(Paths(folders), (std::vector<std::string>{dir.Win("sub"), dir.Win("sub\\loop")}));

  TDirList files(false, true);
  files.AddPattern("*.txt");
  files.Scan(dir.Win());
  EXPECT_EQ(Paths(files), (std::vector<std::string>{dir.Win("sub\\f.txt")}));
}

TEST(DirectoryLists, RelativeFolderListsLeaveOutDotFolders) {
  testsupport::TempDir dir;
  fs::create_directories(dir.Path() / "Sub" / ".git" / "objects");
  fs::create_directories(dir.Path() / "Sub" / "Img");
  TUSStrings out(true);
  out.Add("stale");
  ASSERT_TRUE(ListDirectoryRelative(dir.Win() + "\\", out, true, true));
  EXPECT_EQ(out.Items(), (std::vector<std::string>{"SUB", "SUB\\IMG"}));

  fs::create_directories(dir.Path() / ".top");
  ASSERT_TRUE(ListDirectoryRelative(dir.Win(), out, true, true));  // without the backslash: one in front
  EXPECT_EQ(out.Items(), (std::vector<std::string>{"\\SUB", "\\SUB\\IMG"}));

  ASSERT_TRUE(ListDirectoryRelative(dir.Win() + "\\", out, true, false));
  EXPECT_EQ(out.Items(), (std::vector<std::string>{".TOP", "SUB"}));  // no backslash before a top dot folder

  testsupport::TempDir empty;
  EXPECT_FALSE(ListDirectoryRelative(empty.Win(), out, false, true));
  EXPECT_TRUE(out.IsEmpty());
}

TEST(DirectoryLists, FilesByPatternsAreListedAndCopied) {
  testsupport::TempDir dir;
  dir.Write("src/a.bmp", "aa");
  dir.Write("src/b.wav", "bbb");
  dir.Write("src/c.txt", "c");
  dir.Write("src/deep/d.bmp", "d");
  ::chmod((dir.Path() / "src" / "a.bmp").c_str(), 0444);
  const TUSStrings patterns("*.bmp;*.wav", ';');

  TUSStrings found(false);
  ListFilesByPatterns(dir.Win("src\\\\"), patterns, true, found);
  // A folder's files, pattern by pattern, before those of its subfolders.
  EXPECT_EQ(found.Items(), (std::vector<std::string>{dir.Win("src\\a.bmp"), dir.Win("src\\b.wav"),
                                                      dir.Win("src\\deep\\d.bmp")}));

  ASSERT_TRUE(CopyFilesByPatterns(dir.Win("src\\"), dir.Win("out\\new\\\\"), patterns));
  EXPECT_EQ(testsupport::ReadFileBytes(dir.Path() / "out/new/a.bmp"), "aa");
  EXPECT_EQ(testsupport::ReadFileBytes(dir.Path() / "out/new/b.wav"), "bbb");
  EXPECT_FALSE(fs::exists(dir.Path() / "out/new/c.txt"));
  EXPECT_FALSE(fs::exists(dir.Path() / "out/new/d.bmp"));  // not below the folder
  EXPECT_TRUE((fs::status(dir.Path() / "out/new/a.bmp").permissions() & fs::perms::owner_write) != fs::perms::none);
}

// The order found is the order of names without regard to case, whatever
// order the file system keeps: several matches in one folder, pattern by
// pattern, then the subfolders in the same order.
TEST(DirectoryLists, EntriesAreFoundByNameWithoutRegardToCase) {
  testsupport::TempDir dir;
  for (const char* name : {"d/Zeta.bmp", "d/gamma.wav", "d/alpha.BMP", "d/_x.bmp", "d/Delta.wav", "d/Beta.bmp",
                           "d/b_unter/b2.bmp", "d/b_unter/A2.bmp", "d/A_unter/c.bmp"})
    dir.Write(name, "x");
  TDirList list(false, true);
  list.AddPattern("*.bmp");
  list.AddPattern("*.wav");
  list.Scan(dir.Win("d"));
  const std::string d = dir.Win("d") + "\\";
  EXPECT_EQ(Paths(list), (std::vector<std::string>{d + "alpha.BMP", d + "Beta.bmp", d + "Zeta.bmp", d + "_x.bmp",
                                                    d + "Delta.wav", d + "gamma.wav", d + "A_unter\\c.bmp",
                                                    d + "b_unter\\A2.bmp", d + "b_unter\\b2.bmp"}));
}
