// The growing memory stream and its spill file.
#include "base/mem_stream.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "tests/base/scoped_state.h"
#include "tests/support/temp_dir.h"

TEST(MemStream, WritesGrowTheBlockAndReadsTakeAllOrNothing) {
  TMemStream stream(4);
  EXPECT_EQ(stream.Write("x", 1), -1);  // not open yet
  ASSERT_TRUE(stream.Open());
  EXPECT_EQ(stream.Write("abc", 0), 0);
  EXPECT_EQ(stream.Write("abc", -1), -1);
  EXPECT_EQ(stream.Write("0123456789", 10), 10);
  EXPECT_EQ(stream.Size(), 10u);
  ASSERT_TRUE(stream.Seek(8));
  EXPECT_EQ(stream.Write("ABCD", 4), 4);  // overwrites two bytes and grows by two
  EXPECT_EQ(stream.Size(), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size()), "01234567ABCD");

  ASSERT_TRUE(stream.Seek(9));
  char buffer[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
  EXPECT_EQ(stream.Read(buffer, 4), 0);  // only 3 bytes follow
  EXPECT_EQ(std::string(buffer, 4), "----");
  EXPECT_EQ(stream.Position(), 9u);
  EXPECT_EQ(stream.Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "BCD");
  EXPECT_EQ(stream.Position(), 12u);
  EXPECT_FALSE(stream.Seek(13));
  EXPECT_EQ(stream.Read(buffer, -1), -1);
}

TEST(MemStream, ABlockThatMayNotGrowRefusesMore) {
  TMemStream stream(16, 0, false);
  ASSERT_TRUE(stream.Open(4));
  EXPECT_EQ(stream.Write("abcd", 4), 4);
  EXPECT_EQ(stream.Write("e", 1), -1);
  EXPECT_EQ(stream.Size(), 4u);
}

TEST(MemStream, PastItsMaximumTheDataMovesToASpillFile) {
  testsupport::TempDir temp;
  testsupport::ScopedEnv tmpdir("TMPDIR", temp.Path().string());
  std::string spill;
  {
    TMemStream stream(4, 8);
    ASSERT_TRUE(stream.Open());
    EXPECT_EQ(stream.Write("12345678", 8), 8);
    EXPECT_TRUE(stream.InMemory());
    EXPECT_EQ(stream.Write("9AB", 3), 3);
    EXPECT_FALSE(stream.InMemory());
    EXPECT_EQ(stream.Data(), nullptr);
    EXPECT_EQ(stream.Size(), 11u);
    spill = stream.SpillFileName();
    ASSERT_FALSE(spill.empty());
    EXPECT_EQ(spill.rfind(temp.Win(), 0), 0u) << spill;  // in the temporary folder
    EXPECT_TRUE(FileExists(spill));

    ASSERT_TRUE(stream.Seek(6));
    char buffer[5] = {};
    EXPECT_EQ(stream.Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "789AB");
    EXPECT_EQ(stream.Read(buffer, 1), 0);
  }
  EXPECT_FALSE(FileExists(spill));  // removed with the stream
}

TEST(MemFile, RaisesWhereTheStreamReturnsMinusOne) {
  TMemFile file(16, 0, false);
  EXPECT_THROW(file.Write("x", 1), TMemFileReadWriteException);  // not open
  ASSERT_TRUE(file.Open(2));
  EXPECT_EQ(file.Write("ab", 2), 2);
  EXPECT_THROW(file.Write("c", 1), TMemFileReadWriteException);
}
