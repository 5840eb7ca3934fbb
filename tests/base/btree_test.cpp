#include "base/btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "base/btree_file.h"
#include "base/cache_access_info.h"
#include "tests/support/temp_dir.h"

namespace {

struct IntElem {
  static constexpr int kSize = 4;
  std::int32_t V = 0;
  IntElem() = default;
  IntElem(std::int32_t v) : V(v) {}
  void Load(const std::uint8_t* p) { std::memcpy(&V, p, 4); }
  void Store(std::uint8_t* p) const { std::memcpy(p, &V, 4); }
  bool operator<(const IntElem& o) const { return V < o.V; }
  bool operator==(const IntElem& o) const { return V == o.V; }
};

// Equal by key alone, so the place among equals shows in the tag.
struct TaggedElem {
  static constexpr int kSize = 8;
  std::int32_t Key = 0, Tag = 0;
  void Load(const std::uint8_t* p) {
    std::memcpy(&Key, p, 4);
    std::memcpy(&Tag, p + 4, 4);
  }
  void Store(std::uint8_t* p) const {
    std::memcpy(p, &Key, 4);
    std::memcpy(p + 4, &Tag, 4);
  }
  bool operator<(const TaggedElem& o) const { return Key < o.Key; }
  bool operator==(const TaggedElem& o) const { return Key == o.Key; }
};

template <typename Tree>
std::vector<std::int32_t> Contents(Tree& tree) {
  std::vector<std::int32_t> out;
  for (std::int32_t k = 0; k < tree.Count(); ++k) {
    IntElem e;
    EXPECT_TRUE(tree.GetAt(k, e)) << k;
    out.push_back(e.V);
  }
  return out;
}

// Every node but the root holds 32 to 64 elements, all leaves lie at one
// depth (the levels' counts add up to the tree's count).
template <typename Tree>
void ExpectBalanced(Tree& tree) {
  const int depth = tree.Depth();
  std::int64_t total = 0;
  for (int level = 0; level < depth; ++level) {
    const std::vector<int> counts = tree.LevelCounts(level);
    for (int c : counts) {
      EXPECT_LE(c, 64);
      if (level > 0) {

        EXPECT_GE(c, 32) << "level " << level;
      }
    }
    total += std::accumulate(counts.begin(), counts.end(), 0);
  }
  EXPECT_EQ(total, tree.Count());
}

TEST(BTreeTest, NodeSizesOfTheElementSizes) {
  EXPECT_EQ(BTreeNodeSize(17), 1610);
  EXPECT_EQ(BTreeNodeSize(8), 1034);
  EXPECT_EQ(BTreeNodeSize(520), 33802);
  EXPECT_EQ(BTreeNodeSize(537), 34890);
  EXPECT_EQ(BTreeNodeSize(4), 778);
  EXPECT_EQ((MTREE<TCacheAccessInfo>::kNodeSize), 1610);
}

// The 65th element splits the full leaf into two halves of 32 under a new
// root; the split takes its three roads by where the new element goes.
TEST(BTreeTest, SixtyFifthElementSplitsIntoHalves) {
  struct Case {
    const char* name;
    std::int32_t last;  // inserted after 0..64 without it
  };
  for (const Case& c : {Case{"left", 3}, Case{"middle", 32}, Case{"right", 60}, Case{"end", 64}}) {
    SCOPED_TRACE(c.name);
    MTREE<IntElem> tree;
    for (std::int32_t v = 0; v <= 64; ++v)
      if (v != c.last) {
        ASSERT_TRUE(tree.Insert(v, 0));
      }
    EXPECT_EQ(tree.Depth(), 1);
    EXPECT_EQ(tree.LevelCounts(0), std::vector<int>{64});
    std::int32_t rank = -1;
    ASSERT_TRUE(tree.Insert(c.last, 0, &rank));
    EXPECT_EQ(rank, c.last);
    EXPECT_EQ(tree.Depth(), 2);
    EXPECT_EQ(tree.LevelCounts(0), std::vector<int>{1});
    EXPECT_EQ(tree.LevelCounts(1), (std::vector<int>{32, 32}));
    std::vector<std::int32_t> expected(65);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(Contents(tree), expected);
  }
}

TEST(BTreeTest, DeletingDownToSixtyThreeMergesBackIntoOneLeaf) {
  for (std::int32_t first : {0, 32, 64}) {  // a leaf element, the separator, the far leaf
    SCOPED_TRACE(first);
    MTREE<IntElem> tree;
    for (std::int32_t v = 0; v <= 64; ++v) ASSERT_TRUE(tree.Insert(v, 0));
    ASSERT_TRUE(tree.Remove(first, 0));
    EXPECT_EQ(tree.Depth(), 1);
    EXPECT_EQ(tree.LevelCounts(0), std::vector<int>{64});
    ASSERT_TRUE(tree.Remove(10, 0));
    EXPECT_EQ(tree.LevelCounts(0), std::vector<int>{63});
    std::vector<std::int32_t> expected;
    for (std::int32_t v = 0; v <= 64; ++v)
      if (v != first && v != 10) expected.push_back(v);
    EXPECT_EQ(Contents(tree), expected);
  }
}

// Random inserts and deletes against std::multiset: contents by rank, the
// rank of every key through each match mode, and the balance.
TEST(BTreeTest, AgreesWithMultisetUnderRandomInsertsAndDeletes) {
  struct Case {
    unsigned seed;
    int keys;  // key range: small ranges give many equal elements
    int steps;
  };
  for (const Case& c : {Case{1, 50, 6000}, Case{2, 100000, 8000}, Case{3, 3000, 12000}}) {
    SCOPED_TRACE(c.seed);
    std::mt19937 rng(c.seed);
    std::uniform_int_distribution<int> key(0, c.keys - 1);
    MTREE<IntElem> tree;
    std::multiset<std::int32_t> model;
    for (int step = 0; step < c.steps; ++step) {
      // grow for the first half, shrink in the second
      const bool insert = (rng() % 100) < (step < c.steps / 2 ? 70u : 30u);
      const std::int32_t k = key(rng);
      if (insert) {
        std::int32_t rank = -1;
        ASSERT_TRUE(tree.Insert(k, 0, &rank));
        EXPECT_EQ(rank, std::distance(model.begin(), model.lower_bound(k)));
        model.insert(k);
      } else if (rng() % 2 && !model.empty()) {
        const std::int32_t at = static_cast<std::int32_t>(rng() % model.size());
        IntElem removed;
        ASSERT_TRUE(tree.RemoveAt(at, &removed));
        auto it = std::next(model.begin(), at);
        EXPECT_EQ(removed.V, *it);
        model.erase(it);
      } else {
        IntElem removed;
        const bool found = tree.Remove(k, 0, &removed);
        auto it = model.find(k);
        ASSERT_EQ(found, it != model.end());
        if (found) model.erase(it);
      }
      ASSERT_EQ(tree.Count(), static_cast<std::int32_t>(model.size()));
      if (step % 1000 == 999) ExpectBalanced(tree);
    }
    EXPECT_EQ(Contents(tree), std::vector<std::int32_t>(model.begin(), model.end()));
    ExpectBalanced(tree);
    for (int probe = 0; probe < 200; ++probe) {
      const std::int32_t k = key(rng);
      const auto lo = std::distance(model.begin(), model.lower_bound(k));
      const auto hi = std::distance(model.begin(), model.upper_bound(k));
      const bool equal = hi > lo;
      const std::int32_t n = static_cast<std::int32_t>(model.size());
      struct Expect {
        int mode;
        std::int64_t rank;  // -1: none
      };
      for (const Expect& e : {Expect{-1, equal ? lo : -1}, Expect{1, equal ? hi - 1 : -1},
                              Expect{-2, equal ? lo : lo - 1}, Expect{2, equal ? hi - 1 : (hi < n ? hi : -1)},
                              Expect{-3, lo - 1}, Expect{3, hi < n ? hi : -1}}) {
        std::int32_t rank = -7;
        const bool found = tree.Find(k, e.mode, nullptr, &rank);
        EXPECT_EQ(found, e.rank >= 0) << "mode " << e.mode << " key " << k;
        if (found) {

          EXPECT_EQ(rank, e.rank) << "mode " << e.mode << " key " << k;
        }
      }
      std::int32_t rank = -1;
      EXPECT_EQ(tree.Find(k, 0, nullptr, &rank), equal);
      if (equal) {

        EXPECT_TRUE(rank >= lo && rank < hi);
      }
    }
  }
}

TEST(BTreeTest, InsertModePlacesAmongEqualElements) {
  MTREE<TaggedElem> tree;
  // enough equal keys to spread over several nodes
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(tree.Insert({i % 3 == 0 ? 5 : (i % 3 == 1 ? 1 : 9), 0}, 0));
  std::int32_t rank = -1;
  ASSERT_TRUE(tree.Insert({5, 100}, 0, &rank));  // before all 5s
  TaggedElem e;
  ASSERT_TRUE(tree.Find({5, 0}, -1, &e, nullptr));
  EXPECT_EQ(e.Tag, 100);
  ASSERT_TRUE(tree.Insert({5, 200}, 1, &rank));  // after all 5s
  ASSERT_TRUE(tree.Find({5, 0}, 1, &e, nullptr));
  EXPECT_EQ(e.Tag, 200);
  std::int32_t last = -1;
  ASSERT_TRUE(tree.Find({5, 0}, 1, nullptr, &last));
  EXPECT_EQ(rank, last);
  ASSERT_TRUE(tree.GetAt(rank + 1, e));
  EXPECT_EQ(e.Key, 9);
}

TEST(BTreeTest, FindNeighboursRemoveAtAndFailures) {
  MTREE<IntElem> tree;
  IntElem e;
  EXPECT_FALSE(tree.Find(1, 0, &e, nullptr));
  EXPECT_FALSE(tree.Remove(1, 0));
  EXPECT_FALSE(tree.RemoveAt(-1));
  for (std::int32_t v = 0; v < 300; v += 10) ASSERT_TRUE(tree.Insert(v, 0));
  struct Case {
    std::int32_t key;
    int mode;
    bool found;
    std::int32_t value;
  };
  for (const Case& c : {Case{45, 2, true, 50}, Case{45, -2, true, 40}, Case{40, 3, true, 50}, Case{40, -3, true, 30},
                        Case{40, 2, true, 40}, Case{45, 0, false, 0}, Case{45, 1, false, 0}, Case{-1, -3, false, 0},
                        Case{290, 3, false, 0}, Case{-1, 2, true, 0}}) {
    const bool found = tree.Find(c.key, c.mode, &e, nullptr);
    EXPECT_EQ(found, c.found) << c.key << " mode " << c.mode;
    if (found) {

      EXPECT_EQ(e.V, c.value) << c.key << " mode " << c.mode;
    }
  }
  EXPECT_FALSE(tree.RemoveAt(tree.Count()));
  EXPECT_FALSE(tree.GetAt(-1, e));
  ASSERT_TRUE(tree.RemoveAt(-1, &e));
  EXPECT_EQ(e.V, 290);
  ASSERT_TRUE(tree.SetAt(0, IntElem(-5)));
  ASSERT_TRUE(tree.GetAt(0, e));
  EXPECT_EQ(e.V, -5);
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_EQ(tree.NodeStore().BytesAllocated(), 0);
  EXPECT_TRUE(tree.Insert(1, 0));
}

TEST(BTreeTest, CacheAccessOrderPutsLoadedAndOldestFirst) {
  MTREE<TCacheAccessInfo> tree;
  const TCacheAccessInfo items[] = {{500, 1, 1, 0}, {100, 3, 2, 1}, {-20, 0, 3, 0}, {300, 0, 4, 1},
                                    {100, 2, 5, 1}, {100, 2, 0xFFFFFFF0u, 1}};
  for (const TCacheAccessInfo& i : items) ASSERT_TRUE(tree.Insert(i, 0));
  std::vector<std::uint32_t> frames;
  for (std::int32_t k = 0; k < tree.Count(); ++k) {
    TCacheAccessInfo e(0, 0, 0, 0);
    ASSERT_TRUE(tree.GetAt(k, e));
    frames.push_back(e.Frame);
  }
  EXPECT_EQ(frames, (std::vector<std::uint32_t>{5, 0xFFFFFFF0u, 2, 4, 3, 1}));
  ASSERT_TRUE(tree.Remove({300, 0, 4, 1}, 0));
  EXPECT_FALSE(tree.Remove({300, 0, 4, 0}, 0));
}

// --- the file-backed store ----------------------------------------------------

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

TEST(BTreeFileTest, CreatedFileHoldsTheFourteenByteHeader) {
  testsupport::TempDir dir;
  const std::string path = (dir.Path() / "nodes.bt").string();
  BT_FBASE store(100, 10000, 1, false);
  ASSERT_TRUE(store.Open(path, BT_FBASE::kCreate));
  ASSERT_TRUE(store.Close());
  EXPECT_EQ(FileBytes(path), (std::vector<std::uint8_t>{100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  BT_FBASE other(120, 10000, 1, false);
  EXPECT_FALSE(other.Open(path, BT_FBASE::kOpenExisting));
  EXPECT_FALSE(other.IsOpen());
  EXPECT_FALSE(other.Open((dir.Path() / "missing.bt").string(), BT_FBASE::kOpenExisting));
  EXPECT_TRUE(other.Open((dir.Path() / "missing.bt").string(), BT_FBASE::kOpenOrCreate));
}

TEST(BTreeFileTest, GrowingFillsTheFreeListAndDeletedBlocksComeBackFirst) {
  testsupport::TempDir dir;
  const std::string path = (dir.Path() / "nodes.bt").string();
  BT_FBASE store(64, 100000, 4, true);
  ASSERT_TRUE(store.Open(path, BT_FBASE::kCreate));
  std::uint32_t block = 0;
  std::uint8_t* data = store.NewNode(block);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(block, 4u);
  EXPECT_EQ(Int32At(FileBytes(path), 0) & 0xFFFF, 64);
  std::vector<std::uint8_t> bytes = FileBytes(path);
  ASSERT_EQ(bytes.size(), 14u + 4 * 64);
  EXPECT_EQ(Int32At(bytes, 2), 3);                // first free
  EXPECT_EQ(Int32At(bytes, 14 + 2 * 64), 2);      // block 3 -> 2
  EXPECT_EQ(Int32At(bytes, 14 + 1 * 64), 1);      // block 2 -> 1
  EXPECT_EQ(Int32At(bytes, 14 + 0 * 64), 0);      // block 1 ends the list
  ASSERT_TRUE(store.UnlockNode(data, false));
  EXPECT_EQ(store.LockNode(block), data);
  EXPECT_EQ(store.LockNode(block), nullptr);  // already locked
  EXPECT_FALSE(store.LockNode(0));

  std::uint32_t b3 = 0, b2 = 0;
  ASSERT_NE(store.NewNode(b3), nullptr);
  std::uint8_t* d2 = store.NewNode(b2);
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(b3, 3u);
  EXPECT_EQ(b2, 2u);
  ASSERT_TRUE(store.DeleteNode(d2));
  bytes = FileBytes(path);
  EXPECT_EQ(Int32At(bytes, 2), 2);  // the deleted block heads the list
  EXPECT_EQ(Int32At(bytes, 14 + 1 * 64), 1);
  std::uint32_t again = 0;
  ASSERT_NE(store.NewNode(again), nullptr);
  EXPECT_EQ(again, 2u);
  EXPECT_EQ(FileBytes(path).size(), 14u + 4 * 64);  // no growth
  ASSERT_TRUE(store.SetRoot(4, 77));
  bytes = FileBytes(path);
  EXPECT_EQ(Int32At(bytes, 6), 4);
  EXPECT_EQ(Int32At(bytes, 10), 77);
}

TEST(BTreeFileTest, CacheLimitZeroWritesBackAndFreesAtOnce) {
  testsupport::TempDir dir;
  const std::string path = (dir.Path() / "nodes.bt").string();
  BT_FBASE store(32, 0, 1, false);
  ASSERT_TRUE(store.Open(path, BT_FBASE::kCreate));
  std::uint32_t block = 0;
  std::uint8_t* data = store.NewNode(block);
  ASSERT_NE(data, nullptr);
  data[5] = 0xAB;
  ASSERT_TRUE(store.UnlockNode(data, true));
  EXPECT_EQ(store.CacheBytes(), 0);
  ASSERT_TRUE(store.Flush());  // the entry is gone: only a written block shows
  EXPECT_EQ(FileBytes(path)[14 + 5], 0xAB);  // written before the header is
  EXPECT_FALSE(store.UnlockNode(data, false));  // no such entry any more
}

// A tree in a file survives closing and opening again, also with a cache
// much smaller than the tree.
TEST(BTreeFileTest, TreeInAFileKeepsItsElements) {
  testsupport::TempDir dir;
  const std::string path = (dir.Path() / "tree.bt").string();
  std::mt19937 rng(7);
  std::multiset<std::int32_t> model;
  {
    MTREE<IntElem, BT_FBASE> tree(4 * 778, 2, false);
    ASSERT_TRUE(tree.NodeStore().Open(path, BT_FBASE::kCreate));
    for (int i = 0; i < 3000; ++i) {
      const std::int32_t k = static_cast<std::int32_t>(rng() % 5000);
      ASSERT_TRUE(tree.Insert(k, 0));
      model.insert(k);
    }
    for (int i = 0; i < 1000; ++i) {
      const std::int32_t at = static_cast<std::int32_t>(rng() % model.size());
      ASSERT_TRUE(tree.RemoveAt(at));
      model.erase(std::next(model.begin(), at));
    }
    ExpectBalanced(tree);
    ASSERT_TRUE(tree.NodeStore().Close());
  }
  MTREE<IntElem, BT_FBASE> tree(10000, 1, false);
  ASSERT_TRUE(tree.NodeStore().Open(path, BT_FBASE::kReadOnly));
  EXPECT_EQ(tree.Count(), 2000);
  EXPECT_EQ(Contents(tree), std::vector<std::int32_t>(model.begin(), model.end()));
  const std::vector<std::uint8_t> bytes = FileBytes(path);
  EXPECT_NE(Int32At(bytes, 2), 0);  // merged nodes went to the free list
}

}  // namespace
