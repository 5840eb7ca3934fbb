#include "base/large_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/shell.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

constexpr long double k4G = 4294967296.0L;

// An open handle that closes itself.
struct Handle {
  int h = -1;
  ~Handle() {
    if (h >= 0) platform::FileClose(h);
  }
};

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

TEST(LargeFiles, HalvesMakeOneValue) {
  EXPECT_EQ(LargeIntToDouble(4294967295u, 1), 8589934591.0L);
  EXPECT_EQ(LargeIntToDouble(0, 0), 0.0L);
  EXPECT_EQ(LargeIntToDouble(0xFFFFFFFFu, 0xFFFFFFFFu), 18446744073709551615.0L) << "exact at the top";
}

TEST(LargeFiles, SizesAndPositionsPast4GbOnASparseFile) {
  TempDir dir;
  Handle f;
  ASSERT_TRUE(OpenLargeFile(dir.Win("gross.bin"), false, true, &f.h));
  ASSERT_TRUE(platform::FileSetLength(f.h, 5LL * 1024 * 1024 * 1024 + 123));
  EXPECT_EQ(GetLargeFileSize(f.h), 5.0L * 1024 * 1024 * 1024 + 123);

  EXPECT_EQ(SeekLarge(f.h, k4G + 10, platform::kSeekBegin), 10u) << "the low half of the new position";
  EXPECT_EQ(GetLargeFilePosition(f.h), k4G + 10);
  ASSERT_EQ(platform::FileWrite(f.h, "Z", 1), 1);
  EXPECT_EQ(SeekLarge(f.h, -1, platform::kSeekCurrent), 10u);
  char c = 0;
  ASSERT_EQ(platform::FileRead(f.h, &c, 1), 1);
  EXPECT_EQ(c, 'Z');
  EXPECT_EQ(SeekLarge(f.h, -123, platform::kSeekEnd), 0x40000000u) << "5 GB is 1 x 4 GB + 1 GB";
  EXPECT_EQ(GetLargeFilePosition(f.h), 5.0L * 1024 * 1024 * 1024);

  EXPECT_EQ(SeekLarge(f.h, -10, platform::kSeekBegin), 0xFFFFFFFFu) << "before the start fails";
  EXPECT_EQ(GetLargeFilePosition(-1), -1.0L);
  EXPECT_EQ(GetLargeFileSize(-1), -1.0L);
}

TEST(LargeFiles, OpeningFilesAndFolders) {
  TempDir dir;
  int h = 7;
  EXPECT_TRUE(OpenLargeFile(dir.Win(), true, false, &h)) << "a folder is there";
  EXPECT_EQ(h, -1) << "but gives no handle";

  ASSERT_TRUE(OpenLargeFile(dir.Win("neu.bin"), false, false, nullptr));
  EXPECT_TRUE(fs::exists(dir.Path() / "neu.bin")) << "read-write creates a missing file";
  EXPECT_EQ(fs::file_size(dir.Path() / "neu.bin"), 0u);

  dir.Write("alt.bin", "Inhalt");
  ASSERT_TRUE(OpenLargeFile(dir.Win("alt.bin"), false, false, nullptr));
  EXPECT_EQ(dir.Read("alt.bin"), "Inhalt") << "without truncate the content stays";
  ASSERT_TRUE(OpenLargeFile(dir.Win("alt.bin"), false, true, nullptr));
  EXPECT_EQ(dir.Read("alt.bin"), "");

  std::string error;
  h = 7;
  EXPECT_FALSE(OpenLargeFile(dir.Win("fehlt.bin"), true, false, &error, &h));
  EXPECT_EQ(h, 7) << "a failed open leaves the handle output";
  std::string expected;
  GetSystemErrorText(ERROR_FILE_NOT_FOUND, expected);
  EXPECT_EQ(error, expected);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir.Path() / "fehlt.bin")) << "read only creates nothing";
}

struct ProgressLog {
  static inline std::vector<std::pair<long double, long double>> calls;
  static inline int allowed = 1000;
  static bool Note(std::int32_t user, const char* text, long double total, long double current) {
    EXPECT_EQ(user, 42);
    EXPECT_EQ(text, nullptr);
    calls.emplace_back(total, current);
    return static_cast<int>(calls.size()) < allowed;
  }
  static void Reset(int allow) {
    calls.clear();
    allowed = allow;
  }
};

struct RangeCopy : ::testing::Test {
  TempDir dir;
  Handle source, target;
  const std::string bytes = Pattern(5000000);
  void SetUp() override {
    dir.Write("quelle.bin", bytes);
    ASSERT_TRUE(OpenLargeFile(dir.Win("quelle.bin"), true, false, &source.h));
    ASSERT_TRUE(OpenLargeFile(dir.Win("ziel.bin"), false, true, &target.h));
  }
};

TEST_F(RangeCopy, ALimitCutsTheCopyAndTellsTheRest) {
  ProgressLog::Reset(1000);
  long double rest = -7;
  ASSERT_TRUE(CopyLargeFileRange(source.h, target.h, 3000000, &rest, nullptr, ProgressLog::Note, 42));
  EXPECT_EQ(rest, 2000000.0L);
  EXPECT_EQ(dir.Read("ziel.bin"), bytes.substr(0, 3000000));
  using Call = std::pair<long double, long double>;
  EXPECT_EQ(ProgressLog::calls, (std::vector<Call>{{3000000, 1600000}, {3000000, 3000000}}))
      << "blocks of 1600000 and 1400000";
  EXPECT_EQ(GetLargeFilePosition(source.h), 3000000.0L);
}

TEST_F(RangeCopy, NoLimitCopiesToTheEndFromThePosition) {
  long double rest = -7;
  ASSERT_NE(SeekLarge(source.h, 1000000, platform::kSeekBegin), 0xFFFFFFFFu);
  ASSERT_TRUE(CopyLargeFileRange(source.h, target.h, -1, &rest, nullptr, nullptr, 0));
  EXPECT_EQ(rest, 0.0L);
  EXPECT_EQ(dir.Read("ziel.bin"), bytes.substr(1000000));
}

TEST_F(RangeCopy, AReserveStaysInTheSourceAndAFullTargetTakesNothing) {
  const long double reserve = 1000;
  ASSERT_TRUE(CopyLargeFileRange(source.h, target.h, -1, nullptr, &reserve, nullptr, 0));
  EXPECT_EQ(dir.Read("ziel.bin"), bytes.substr(0, 4999000));

  // The target holds 4999000 bytes now; a limit below that copies nothing.
  long double rest = 0;
  SeekLarge(source.h, 0, platform::kSeekBegin);
  ASSERT_TRUE(CopyLargeFileRange(source.h, target.h, 4000000, &rest, nullptr, nullptr, 0));
  EXPECT_EQ(GetLargeFileSize(target.h), 4999000.0L);
  EXPECT_EQ(rest, 5000000.0L + 999000.0L);
}

TEST_F(RangeCopy, ACancelKeepsOneBlockAndSetsTheCancelCode) {
  ProgressLog::Reset(1);
  SetLastError(0);
  EXPECT_FALSE(CopyLargeFileRange(source.h, target.h, -1, nullptr, nullptr, ProgressLog::Note, 42));
  EXPECT_EQ(GetLastError(), ERROR_USER_CANCELLED);
  EXPECT_EQ(dir.Read("ziel.bin"), bytes.substr(0, 1600000));
}

TEST(LargeFiles, HandleCopiesInSmallBlocks) {
  TempDir dir;
  const std::string bytes = Pattern(200000);
  dir.Write("a.bin", bytes);
  Handle a, b;
  ASSERT_TRUE(OpenLargeFile(dir.Win("a.bin"), true, false, &a.h));
  ASSERT_TRUE(OpenLargeFile(dir.Win("b.bin"), false, true, &b.h));
  SeekLarge(a.h, 10, platform::kSeekBegin);
  EXPECT_TRUE(CopyHandleBytes(a.h, b.h, 150000));
  EXPECT_EQ(dir.Read("b.bin"), bytes.substr(10, 150000));
  EXPECT_FALSE(CopyHandleBytes(a.h, b.h, 100000)) << "only 49990 bytes are left";
  EXPECT_FALSE(CopyHandleBytes(a.h, b.h, -1));
  EXPECT_TRUE(CopyHandleBytes(a.h, b.h, 0));
}

TEST(LargeFiles, FileTimesAndFreeSpace) {
  TempDir dir;
  // 1 January 2001, 00:00:00 UTC, as a file time.
  const std::uint64_t ticks = 116444736000000000ull + 978307200ull * 10000000ull;
  const FILETIME write{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  ASSERT_TRUE(SetFileTimes(dir.Win("zeit.txt"), nullptr, nullptr, &write));
  struct stat st {};
  ASSERT_EQ(::stat((dir.Path() / "zeit.txt").c_str(), &st), 0) << "a missing file is made";
  EXPECT_EQ(st.st_mtime, 978307200);
  EXPECT_FALSE(SetFileTimes(dir.Win(), nullptr, nullptr, &write)) << "not for a folder";

  EXPECT_GT(GetDiskFreeBytes(dir.Win()), 0.0L);
  EXPECT_EQ(GetDiskFreeBytes("Q:\\"), -1.0L) << "an unknown drive";
}

}  // namespace
