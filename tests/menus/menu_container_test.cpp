// Menu container files: their folder, their name and one menu in the
// narrow form with its active flag.
#include "menus/menu_container.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "tests/book/book_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

TZAVMenuEntries TwoEntries() {
  TZAVMenuEntries entries;
  for (const char* position : {"1;1;0;0;", "0;0;-1;-1;"}) {
    auto e = std::make_unique<TZAVMenuData>();
    e->TreePosition = position;
    e->Title = position;
    e->EntryId = 3;
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace

TEST(MenuContainer, FileNameGetsTheExtensionOnce) {
  EXPECT_EQ(MenuContainerFileName("C:\\VORLAGEN\\Haupt"), "C:\\VORLAGEN\\Haupt.MenueContainer");
  EXPECT_EQ(MenuContainerFileName("C:\\VORLAGEN\\Haupt.menuecontainer"), "C:\\VORLAGEN\\Haupt.menuecontainer");
}

TEST(MenuContainer, FolderUnderTheProgramFolder) {
  testsupport::TempDir dir;
  platform::SetProgramFileForTests(dir.Path() / "zavrun32");
  char before[MAX_PATH] = {};
  GetCurrentDirectory(MAX_PATH, before);
  std::string folder;
  ASSERT_TRUE(PrepareMenuContainerFolder(folder));
  EXPECT_EQ(folder, dir.Win("VORLAGEN") + "\\");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "VORLAGEN"));
  char now[MAX_PATH] = {};
  GetCurrentDirectory(MAX_PATH, now);
  EXPECT_EQ(std::string(now) + "\\", folder);
  SetCurrentDirectory(before);
  platform::SetProgramFileForTests({});
}

TEST(MenuContainer, SavedEntriesOpenAgain) {
  testsupport::TempDir dir;
  const std::string path = MenuContainerFileName(dir.Win("Haupt"));
  ASSERT_TRUE(SaveMenuContainer(path, TwoEntries()));
  // The default header, active 0, two entries.
  const std::string bytes = dir.Read("Haupt.MenueContainer");
  ASSERT_GE(bytes.size(), 22u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\x80\0\0", 4));
  EXPECT_EQ(bytes.substr(18, 4), std::string("\0\0\2\0", 4));

  booktest::TTestBook book(5, 9);  // the header is read from books newer than 5.4
  TZAVMenuEntries entries;
  entries.push_back(std::make_unique<TZAVMenuData>());
  ASSERT_TRUE(OpenMenuContainer(path, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->Title, "0;0;-1;-1;");
  EXPECT_EQ(entries[1]->Title, "1;1;0;0;");
  EXPECT_EQ(entries[1]->EntryId, 3);
  EXPECT_FALSE(OpenMenuContainer(dir.Win("fehlt.MenueContainer"), entries));
  EXPECT_EQ(entries.size(), 2u);
}
