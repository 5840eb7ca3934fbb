// The hash-table pairs: keys from numbers, equality, order, hash and print.
#include "book/hash_pairs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>

TEST(HashPairs, KeysFromNumbers) {
  int record = 0;
  EXPECT_EQ(HashClass(&record, -7).Key, "-7");
  EXPECT_EQ(HashClass(&record, 120).Key, "120");
  EXPECT_EQ(HashClass(&record, 0).Key, "0");
  EXPECT_EQ(HashClass(&record, 0).Value, &record);
  EXPECT_EQ(HashClass("x").Value, nullptr);
}

TEST(HashPairs, EqualityOrderAndHash) {
  int a = 0, b = 0;
  const HashClass one(&a, 42), two(&b, 42);
  EXPECT_TRUE(one == two);
  EXPECT_EQ(one.HashValue(), two.HashValue());
  EXPECT_TRUE(HashClass("10") < HashClass("9"));
  EXPECT_TRUE(HashClass("ab") < HashClass("abc"));
  EXPECT_TRUE(HashClass("z") < HashClass("\xE4"));  // unsigned bytes
  EXPECT_FALSE(HashClass("A") == HashClass("a"));
  struct Case {
    const char* key;
    std::uint32_t hash;
  } cases[] = {{"", 0}, {"0", 0x31}, {"42", 12854}, {"abcd", 4 ^ 0x64636261u}, {"abcde", 5 ^ 0x64636261u ^ 0x65u}};
  for (const Case& c : cases) EXPECT_EQ(HashClass(c.key).HashValue(), c.hash) << c.key;
  // The lookup pair finds the stored one.
  std::unordered_set<HashClass, HashClassHash> table{HashClass(&a, 17)};
  EXPECT_EQ(table.find(HashClass(nullptr, 17))->Value, &a);
}

TEST(HashPairs, Printing) {
  std::ostringstream out;
  out << HashClass("42");
  EXPECT_EQ(out.str(), "'42' hash = 12854");
}
