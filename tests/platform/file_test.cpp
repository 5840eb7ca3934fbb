// Low-level file handles: modes, the read-only attribute and sharing.
#include "platform/file.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/last_error.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

void MakeReadOnly(const fs::path& p) {
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

}  // namespace

TEST(FileHandles, CreationBits) {
  testsupport::TempDir dir;
  dir.Write("old.txt", "alt");
  struct Case {
    const char* what;
    const char* name;
    int mode;
    bool opens;
    DWORD error;
    std::string after;
  };
  const Case cases[] = {
      {"read a missing file", "none.txt", kOpenRead, false, ERROR_FILE_NOT_FOUND, ""},
      {"create", "new.txt", kOpenWrite | kOpenCreate, true, 0, ""},
      {"exclusive on an existing file", "OLD.TXT", kOpenWrite | kOpenCreate | kOpenExclusive, false, ERROR_FILE_EXISTS, "alt"},
      {"open keeps the content", "old.txt", kOpenReadWrite, true, 0, "alt"},
      {"truncate", "Old.txt", kOpenWrite | kOpenTruncate, true, 0, ""},
      {"a folder is no file", "", kOpenRead, false, ERROR_ACCESS_DENIED, ""},
  };
  for (const auto& c : cases) {
    const int h = FileOpen(dir.Win(c.name), c.mode);
    EXPECT_EQ(h >= 0, c.opens) << c.what;
    if (h >= 0) {
      EXPECT_TRUE(FileClose(h));
      EXPECT_EQ(dir.Read(std::string(c.name) == "Old.txt" ? "old.txt" : c.name), c.after) << c.what;
    } else {
      EXPECT_EQ(GetLastError(), c.error) << c.what;
      if (!c.after.empty()) {
        EXPECT_EQ(dir.Read("old.txt"), c.after) << c.what;
      }
    }
  }
  EXPECT_TRUE(fs::exists(dir.Path() / "new.txt"));
  EXPECT_FALSE(fs::exists(dir.Path() / "none.txt"));
}

TEST(FileHandles, ReadOnlyFilesRefuseWritingForEveryUser) {
  testsupport::TempDir dir;
  dir.Write("ro.txt", "fest");
  MakeReadOnly(dir.Path() / "ro.txt");
  EXPECT_LT(FileOpen(dir.Win("ro.txt"), kOpenWrite), 0);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_LT(FileOpen(dir.Win("ro.txt"), kOpenRead | kOpenTruncate), 0);
  EXPECT_EQ(dir.Read("ro.txt"), "fest");
  const int h = FileOpen(dir.Win("ro.txt"), kOpenRead);
  ASSERT_GE(h, 0);
  FileClose(h);

  // Created without write permission, a file is read-only from then on.
  const int made = FileOpen(dir.Win("made.txt"), kOpenWrite | kOpenCreate, kShareCompat, kPermRead);
  ASSERT_GE(made, 0);
  EXPECT_EQ(FileWrite(made, "ab", 2), 2);  // the creating handle may write
  FileClose(made);
  EXPECT_LT(FileOpen(dir.Win("made.txt"), kOpenReadWrite), 0);
}

TEST(FileHandles, SharingBitsDenyOtherOpens) {
  testsupport::TempDir dir;
  dir.Write("s.txt", "Inhalt");
  struct Case {
    int firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  };
  const Case cases[] = {
      {kOpenRead, kShareDenyReadWrite, kOpenRead, kShareDenyNone, false},
      {kOpenRead, kShareDenyWrite, kOpenRead, kShareDenyNone, true},
      {kOpenRead, kShareDenyWrite, kOpenWrite, kShareDenyNone, false},
      {kOpenWrite, kShareDenyRead, kOpenRead, kShareDenyNone, false},
      {kOpenWrite, kShareDenyRead, kOpenWrite, kShareDenyNone, true},
      {kOpenReadWrite, kShareDenyNone, kOpenRead, kShareDenyWrite, false},  // the second's own denial
      {kOpenReadWrite, kShareCompat, kOpenReadWrite, kShareCompat, true},
  };
  for (const auto& c : cases) {
    const int first = FileOpen(dir.Win("s.txt"), c.firstAccess, c.firstShare);
    ASSERT_GE(first, 0);
    // A writer also truncates, to show that a refused open leaves the content.
    const int truncate = c.secondAccess == kOpenRead ? 0 : kOpenTruncate;
    const int second = FileOpen(dir.Win("S.TXT"), c.secondAccess | truncate, c.secondShare);
    EXPECT_EQ(second >= 0, c.secondOpens) << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
                                          << c.secondShare;
    if (second >= 0) {
      FileClose(second);
      dir.Write("s.txt", "Inhalt");
    } else {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
      EXPECT_EQ(dir.Read("s.txt"), "Inhalt");  // a refused truncation truncates nothing
    }
    FileClose(first);
    const int after = FileOpen(dir.Win("s.txt"), c.secondAccess, c.secondShare);
    EXPECT_GE(after, 0);
    FileClose(after);
  }
}

TEST(FileHandles, ClassLibraryFile) {
  testsupport::TempDir dir;
  TFile file;
  EXPECT_FALSE(file.IsOpen());
  ASSERT_TRUE(file.Open(dir.Win("f.bin"), TFile::ReadWrite | TFile::Create | TFile::ShareDenyWrite));
  const int handle = file.GetHandle();
  EXPECT_FALSE(file.Open(dir.Win("g.bin"), TFile::ReadWrite | TFile::Create));
  EXPECT_EQ(file.GetHandle(), handle);
  EXPECT_EQ(file.Write("0123456789", 10), 10);
  EXPECT_EQ(file.Length(), 10);
  EXPECT_EQ(file.Seek(-4, TFile::End), 6);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 8), 4);  // fewer at the end
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file.Position(), 10);
  EXPECT_TRUE(file.SetLength(3));
  EXPECT_EQ(file.SeekToEnd(), 3);
  TFile other(dir.Win("f.bin"), TFile::WriteOnly);
  EXPECT_FALSE(other.IsOpen());  // its sharing bits deny the writer
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.Close());
  TFile again(dir.Win("f.bin"), TFile::WriteOnly);
  EXPECT_TRUE(again.IsOpen());
  EXPECT_FALSE(fs::exists(dir.Path() / "g.bin"));
}
