// The frame cache over items of a test's own: what stays in memory under
// the limit, which item goes first, and the swap file of changed items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/frame_cache.h"

namespace {

struct Item {
  std::uint32_t size;
  bool inMemory = true;
  int saved = 0;
};

// Items are made anew (no source file) or read back from the swap file.
class TestCache : public TCacheInterface {
 public:
  TestCache() : TCacheInterface(nullptr, "test") { NoFlushNeeded = 1; }
  bool ReleaseItem(void* item, int, bool final) override {
    static_cast<Item*>(item)->inMemory = false;
    Released.push_back(static_cast<Item*>(item));
    if (final) ++Finals;
    return true;
  }
  bool CreateItem(void* item, TCacheInfo& info, int) override {
    auto* it = static_cast<Item*>(item);
    it->inMemory = true;
    info.Size = it->size;
    ++Created;
    return true;
  }
  bool LoadItem(TFile& file, void* item, TCacheInfo& info, bool readOnly) override {
    auto* it = static_cast<Item*>(item);
    std::uint32_t size = 0;
    if (readOnly || file.Read(&size, 4) != 4) return false;
    it->inMemory = true;
    info.Size = size;
    ++Loaded;
    return true;
  }
  bool SaveItem(TFile& file, void* item) override {
    auto* it = static_cast<Item*>(item);
    ++it->saved;
    return file.Write(&it->size, 4) == 4;
  }
  std::vector<Item*> Released;
  int Finals = 0, Created = 0, Loaded = 0;
};

}  // namespace

TEST(FrameCache, TheLeastRecentlySelectedItemGoesFirstAndTheSelectedOneStays) {
  std::vector<Item> items{{10}, {10}, {10}, {40}};
  TestCache cache;
  cache.Limit = 25;
  for (Item& item : items) cache.Add(item.size, &item, false, -1);
  bool dropped = false;
  cache.Select(0, &dropped);
  EXPECT_TRUE(dropped);  // 70 bytes were in: the others went down to the limit
  EXPECT_TRUE(items[0].inMemory);
  EXPECT_FALSE(items[1].inMemory || items[2].inMemory || items[3].inMemory);
  EXPECT_EQ(cache.CurrentSize(), 10u);
  cache.Select(1, &dropped);
  EXPECT_FALSE(dropped);
  EXPECT_EQ(cache.Created, 1);
  cache.Select(2, &dropped);  // 30: item 0, selected longest ago, goes
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(items[0].inMemory);
  EXPECT_TRUE(items[1].inMemory && items[2].inMemory);
  EXPECT_EQ(cache.CurrentSize(), 20u);
  // An item above the limit on its own stays when it is selected.
  EXPECT_EQ(cache.Select(3, &dropped), &items[3]);
  EXPECT_TRUE(items[3].inMemory);
  EXPECT_EQ(cache.CurrentSize(), 40u);
  EXPECT_EQ(cache.LastSelected(), 3);
  EXPECT_EQ(cache.Select(4), nullptr);
  EXPECT_EQ(cache.Select(-1), nullptr);

  // One item is never dropped, whatever its size.
  Item big{1000};
  TestCache single;
  single.Limit = 1;
  single.Add(big.size, &big, false, -1);
  single.Select(0, &dropped);
  EXPECT_FALSE(dropped);
  EXPECT_TRUE(big.inMemory);
}

TEST(FrameCache, AddInsideTheItemsMovesTheLaterOnesUp) {
  std::vector<Item> items{{1}, {2}, {3}};
  TestCache cache;
  cache.Add(1, &items[0], false, -1);
  cache.Add(2, &items[1], false, 5);  // past the end: appended
  cache.Add(3, &items[2], false, 1);
  ASSERT_EQ(cache.Count(), 3);
  EXPECT_EQ(cache.Select(0), &items[0]);
  EXPECT_EQ(cache.Select(1), &items[2]);
  EXPECT_EQ(cache.Select(2), &items[1]);
  // The access index still finds each item's index: the walk releases by it.
  cache.Limit = 2;
  cache.Select(1);
  EXPECT_TRUE(items[2].inMemory);
  EXPECT_FALSE(items[0].inMemory);
  EXPECT_FALSE(items[1].inMemory);
}

TEST(FrameCache, FreeAndFlush) {
  std::vector<Item> items{{8}, {0}};
  TestCache cache;
  cache.Add(8, &items[0], true, -1);  // changed
  cache.Add(0, &items[1], false, -1);
  EXPECT_TRUE(cache.Free(1, false));  // nothing in memory: nothing to do
  EXPECT_TRUE(cache.Released.empty());
  EXPECT_FALSE(cache.Free(2, false));

  // A changed item is saved before it goes, and read back from the swap file.
  EXPECT_FALSE(cache.HasSwapFile());
  ASSERT_TRUE(cache.Free(0, false));
  EXPECT_TRUE(cache.HasSwapFile());
  EXPECT_EQ(items[0].saved, 1);
  EXPECT_EQ(cache.Info(0).Size, 0u);
  EXPECT_GE(cache.Info(0).SwapPosition, 4u);  // behind the swap file's number
  EXPECT_EQ(cache.Select(0), &items[0]);
  EXPECT_EQ(cache.Loaded, 1);
  EXPECT_EQ(cache.CurrentSize(), 8u);
  ASSERT_TRUE(cache.Free(0, false));
  EXPECT_EQ(items[0].saved, 1);  // saved once: it did not change again

  cache.Select(1);  // made anew, 0 bytes
  cache.Flush();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.LastSelected(), -1);
  EXPECT_EQ(cache.ItemAtRank(0), nullptr);
}
