// The file interface and its handle-based implementation.
#include "base/file_classes.h"

#include <gtest/gtest.h>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// A sink that records every write it receives.
class RecordingSink : public TBaseFile {
 public:
  std::vector<std::size_t> calls;
  std::string data;

  std::int64_t Position() override { return static_cast<std::int64_t>(data.size()); }
  std::int64_t SeekToBegin() override { return 0; }
  std::int64_t SeekToEnd() override { return Position(); }
  bool Close() override { return true; }
  std::int64_t Seek(std::int64_t p) override { return p; }
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    calls.push_back(count);
    data.append(static_cast<const char*>(buffer), count);
    return count;
  }
  bool IsOpen() override { return true; }
  bool SetLength(std::int64_t) override { return true; }
  std::int64_t SeekFrom(std::int64_t o, int) override { return o; }
};

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + i / 256);
  return s;
}

}  // namespace

TEST(FileEx, OpenOnAnOpenObjectFailsAndKeepsTheHandle) {
  testsupport::TempDir dir;
  dir.Write("a.bin", "abc");
  dir.Write("b.bin", "xyz");
  TFileEx file;
  ASSERT_TRUE(file.Open(dir.Win("a.bin"), TFile::ReadOnly));
  const int handle = file.Handle();
  EXPECT_FALSE(file.Open(dir.Win("b.bin"), TFile::ReadOnly));
  EXPECT_EQ(file.Handle(), handle);
  char buffer[3];
  file.Read(buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(FileEx, ModeCarriesAccessAndSharingBits) {
  testsupport::TempDir dir;
  TFileEx writer;
  ASSERT_TRUE(writer.Open(dir.Win("s.bin"), TFile::ReadWrite | TFile::Create | TFile::ShareDenyWrite));
  TFileEx reader, secondWriter;
  EXPECT_TRUE(reader.Open(dir.Win("s.bin"), TFile::ReadOnly | TFile::ShareDenyNone));
  EXPECT_FALSE(secondWriter.Open(dir.Win("s.bin"), TFile::WriteOnly | TFile::ShareDenyNone));
  EXPECT_FALSE(secondWriter.IsOpen());
  EXPECT_EQ(secondWriter.Handle(), -1);
}

TEST(FileEx, ShortTransfersRaise) {
  testsupport::TempDir dir;
  dir.Write("short.bin", "12345");
  TFileEx file;
  ASSERT_TRUE(file.Open(dir.Win("short.bin"), TFile::ReadOnly));
  char buffer[8];
  EXPECT_EQ(file.Read(buffer, 5), 5u);
  EXPECT_THROW(file.Read(buffer, 1), TReadWriteException);
  EXPECT_THROW(file.Write("x", 1), TReadWriteException);  // opened for reading only
  TFileEx closed;
  EXPECT_THROW(closed.Read(buffer, 1), TReadWriteException);
}

TEST(FileEx, SeekingLengthAndClose) {
  testsupport::TempDir dir;
  TFileEx file;
  ASSERT_TRUE(file.Open(dir.Win("f.bin"), TFile::ReadWrite | TFile::Create | TFile::Truncate));
  file.Write("0123456789", 10);
  EXPECT_EQ(file.Length(), 10);
  EXPECT_EQ(file.Position(), 10);
  EXPECT_EQ(file.SeekToBegin(), 0);
  EXPECT_EQ(file.Seek(4), 4);
  EXPECT_EQ(file.SeekFrom(2, 1), 6);
  EXPECT_EQ(file.SeekFrom(-3, 2), 7);
  EXPECT_EQ(file.SeekToEnd(), 10);
  EXPECT_TRUE(file.SetLength(4));
  EXPECT_EQ(file.Length(), 4);
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Handle(), -1);
  EXPECT_FALSE(file.Close());  // not open any more
  EXPECT_EQ(dir.Read("f.bin"), "0123");
}

TEST(FileEx, CopyToPassesTheFileInBlocksOf100000Bytes) {
  struct Case {
    std::size_t length;
    std::int64_t start;
    std::vector<std::size_t> calls;
  };
  const Case cases[] = {
      {250000, 0, {100000, 100000, 50000}},
      {200000, 0, {100000, 100000}},
      {99999, 0, {99999}},
      {250000, 150000, {100000}},  // from the current position on
      {0, 0, {}},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    const std::string content = Pattern(c.length);
    dir.Write("big.bin", content);
    TFileEx file;
    ASSERT_TRUE(file.Open(dir.Win("big.bin"), TFile::ReadOnly));
    file.Seek(c.start);
    RecordingSink sink;
    EXPECT_EQ(file.CopyTo(sink), static_cast<std::int64_t>(c.length)) << c.length;
    EXPECT_EQ(sink.calls, c.calls) << c.length;
    EXPECT_EQ(sink.data, content.substr(static_cast<std::size_t>(c.start))) << c.length;
  }
}
