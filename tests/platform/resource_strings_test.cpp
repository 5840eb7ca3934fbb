#include "platform/resource_strings.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace platform;

TEST(ResourceStrings, TextsComeInWindows1252) {
  EXPECT_EQ(LoadResString(1011), "Die Datei l\xE4sst sich nicht \xF6" "ffnen!");
  EXPECT_TRUE(HasResString(1011));
  EXPECT_EQ(LoadResString(999999), "");
  EXPECT_FALSE(HasResString(999999));

  char buf[9];
  EXPECT_EQ(LoadString(nullptr, 1011, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "Die Date");
}

// The table stays sorted by number, one text per number, with only the known escapes.
TEST(ResourceStrings, TableFileIsWellFormed) {
  std::ifstream in(ZAV_SOURCE_DIR "/resources/strings.tsv");
  ASSERT_TRUE(in);
  std::string line;
  long previous = -1;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << "line " << lineNo;
    const long id = std::stol(line.substr(0, tab));
    EXPECT_GT(id, previous) << "line " << lineNo << " is out of order or repeats a number";
    previous = id;
    for (std::size_t i = tab + 1; i < line.size(); ++i) {
      if (line[i] != '\\') continue;
      ASSERT_LT(i + 1, line.size()) << "line " << lineNo;
      EXPECT_NE(std::string("nrt\\").find(line[i + 1]), std::string::npos)
          << "line " << lineNo << ": write a backslash as \\\\";
      ++i;
    }
  }
}
