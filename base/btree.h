#pragma once
// MTREE<T>: an ordered, counted B-tree of fixed-size elements.
//
// Elements stay sorted by T's operator< (equal ones allowed), and every
// child link carries the number of elements below it, so the element at any
// rank is reached in O(depth):
//
//   MTREE<TCacheAccessInfo> tree;
//   tree.Insert(info, 0, &rank);   // rank: where it went
//   tree.GetAt(0, first);          // the least element
//   tree.Remove(info, 0);
//
// Nodes hold 32 to 64 elements (the root fewer) and live in a node store:
// BT_MBASE keeps them in memory, BT_FBASE (base/btree_file.h) in a file; a
// tree over a file is MTREE<T, BT_FBASE> built with the store's arguments.
//
// An element type gives its stored size and byte form:
//   static constexpr int kSize;
//   void Load(const std::uint8_t* p);  void Store(std::uint8_t* p) const;
//   bool operator<(const T&) const;    bool operator==(const T&) const;
//
// Node bytes: int16 count, 64 elements, 65 links (uint32 handle, int32
// elements below); a node whose first handle is 0 is a leaf.
//
// Match modes of Find and Remove: 0 the first equal element met on the way
// down, -1 / 1 the leftmost / rightmost equal one, -2 / 2 the same or else
// the greatest lesser / least greater one, -3 / 3 the greatest lesser / least
// greater one. Insert puts a new element before its equals (modes <= 0) or
// after them (modes > 0).
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

constexpr int kBTreeOrder = 64;  // elements of a full node
constexpr int kBTreeHalf = 32;   // fewest elements of a node other than the root

constexpr std::int32_t BTreeNodeSize(int elementSize) { return 2 + kBTreeOrder * elementSize + (kBTreeOrder + 1) * 8; }

// The in-memory node store. Handles are 1-based block numbers (0 = none).
class BT_MBASE {
 public:
  static constexpr std::uint32_t kCheckWord = 0x1F2E3C5B;

  explicit BT_MBASE(std::int32_t nodeSize) : nodeSize_(nodeSize) {}
  ~BT_MBASE() { FreeAllNodes(); }
  BT_MBASE(const BT_MBASE&) = delete;
  BT_MBASE& operator=(const BT_MBASE&) = delete;

  std::uint8_t* NewNode(std::uint32_t& handle);
  bool DeleteNode(std::uint8_t* data);
  std::uint8_t* LockNode(std::uint32_t handle);
  bool UnlockNode(std::uint8_t*, bool) { return true; }
  void WriteNode(std::uint8_t*) {}
  bool Flush() { return true; }
  bool SetRoot(std::uint32_t root, std::int32_t count) {
    root_ = root;
    count_ = count;
    return true;
  }
  void GetRoot(std::uint32_t& root, std::int32_t& count) const {
    root = root_;
    count = count_;
  }
  bool IsValidNode(const std::uint8_t* data) const;
  std::uint32_t HandleOf(const std::uint8_t* data) const;
  void FreeAllNodes();

  std::int32_t NodeSize() const { return nodeSize_; }
  std::int32_t BytesAllocated() const { return bytesAllocated_; }

 private:
  struct Block {
    std::uint32_t Check = kCheckWord;
    std::uint32_t Handle = 0;
    std::unique_ptr<std::uint8_t[]> Data;
  };
  Block* BlockOf(const std::uint8_t* data) const;

  std::int32_t nodeSize_;
  std::int32_t bytesAllocated_ = 0;
  std::uint32_t root_ = 0;
  std::int32_t count_ = 0;
  std::vector<std::unique_ptr<Block>> blocks_;  // index = handle - 1
  std::vector<std::uint32_t> freeHandles_;
};

template <typename T, typename Store = BT_MBASE>
class MTREE {
 public:
  static constexpr int kElementSize = T::kSize;
  static constexpr std::int32_t kNodeSize = BTreeNodeSize(T::kSize);

  // The store gets the node size first, then the given arguments.
  template <typename... Args>
  explicit MTREE(Args&&... args) : store_(kNodeSize, std::forward<Args>(args)...) {}
  MTREE(const MTREE&) = delete;
  MTREE& operator=(const MTREE&) = delete;

  Store& NodeStore() { return store_; }
  std::int32_t Count() const {
    std::uint32_t root;
    std::int32_t count;
    store_.GetRoot(root, count);
    return count;
  }

  void Clear();
  bool Insert(const T& element, int mode, std::int32_t* position = nullptr);
  bool Remove(const T& key, int mode, T* element = nullptr, std::int32_t* position = nullptr);
  bool RemoveAt(std::int32_t position, T* element = nullptr);
  bool GetAt(std::int32_t position, T& element);
  bool SetAt(std::int32_t position, const T& element);
  bool Find(const T& key, int mode, T* element = nullptr, std::int32_t* position = nullptr);

  // The depth of the tree (0 empty, 1 a leaf root) and, for tests, the
  // element counts of the nodes of one level from left to right.
  int Depth();
  std::vector<int> LevelCounts(int level);

 private:
  struct Node {
    std::uint8_t* p = nullptr;
    int Count() const {
      std::int16_t n;
      std::memcpy(&n, p, 2);
      return n;
    }
    void SetCount(int n) const {
      const std::int16_t v = static_cast<std::int16_t>(n);
      std::memcpy(p, &v, 2);
    }
    std::uint8_t* Elem(int i) const { return p + 2 + i * kElementSize; }
    T Get(int i) const {
      T e;
      e.Load(Elem(i));
      return e;
    }
    void Set(int i, const T& e) const { e.Store(Elem(i)); }
    std::uint8_t* Link(int i) const { return p + 2 + kBTreeOrder * kElementSize + i * 8; }
    std::uint32_t Handle(int i) const {
      std::uint32_t h;
      std::memcpy(&h, Link(i), 4);
      return h;
    }
    std::int32_t Below(int i) const {
      std::int32_t c;
      std::memcpy(&c, Link(i) + 4, 4);
      return c;
    }
    void SetLink(int i, std::uint32_t h, std::int32_t c) const {
      std::memcpy(Link(i), &h, 4);
      std::memcpy(Link(i) + 4, &c, 4);
    }
    void AddBelow(int i, std::int32_t d) const { SetLink(i, Handle(i), Below(i) + d); }
    bool IsLeaf() const { return Handle(0) == 0; }
    // Moves n elements / links inside the node or from another one.
    void MoveElems(int to, const Node& from, int at, int n) const {
      if (n > 0) std::memmove(Elem(to), from.Elem(at), static_cast<std::size_t>(n) * kElementSize);
    }
    void MoveLinks(int to, const Node& from, int at, int n) const {
      if (n > 0) std::memmove(Link(to), from.Link(at), static_cast<std::size_t>(n) * 8);
    }
    std::int32_t Total() const {
      std::int32_t t = Count();
      for (int i = 0; i <= Count(); ++i) t += Below(i);
      return t;
    }
  };
  struct Step {
    std::uint32_t Handle;
    Node N;
    int Index;
  };

  void Release(std::vector<Step>& path, bool changed) {
    while (!path.empty()) {
      store_.UnlockNode(path.back().N.p, changed);
      path.pop_back();
    }
  }
  bool Fail(std::vector<Step>& path) {
    Release(path, false);
    store_.Flush();
    return false;
  }
  // Lower bound in a node (modes <= 0), last of the equal run (modes > 0).
  static int SearchNode(const Node& n, const T& key, int mode);
  // Hands the node and index of the element at the position to `visit`,
  // which answers whether it changed the node; false outside the elements.
  template <class Visit>
  bool VisitAt(std::int32_t position, Visit visit);
  // Number of elements less than (strict) or not greater than the key.
  bool CountBelow(const T& key, bool orEqual, std::int32_t& result);

  Store store_;
};

// --- BT_MBASE ---------------------------------------------------------------

inline std::uint8_t* BT_MBASE::NewNode(std::uint32_t& handle) {
  auto block = std::make_unique<Block>();
  block->Data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(nodeSize_));
  if (!freeHandles_.empty()) {
    block->Handle = freeHandles_.back();
    freeHandles_.pop_back();
  } else {
    blocks_.emplace_back();
    block->Handle = static_cast<std::uint32_t>(blocks_.size());
  }
  handle = block->Handle;
  std::uint8_t* data = block->Data.get();
  blocks_[handle - 1] = std::move(block);
  bytesAllocated_ += nodeSize_;
  return data;
}

inline BT_MBASE::Block* BT_MBASE::BlockOf(const std::uint8_t* data) const {
  if (!data) return nullptr;
  for (const auto& b : blocks_)
    if (b && b->Data.get() == data) return b.get();
  return nullptr;
}

inline bool BT_MBASE::DeleteNode(std::uint8_t* data) {
  Block* block = BlockOf(data);
  if (!block) return false;
  const std::uint32_t handle = block->Handle;
  blocks_[handle - 1].reset();
  freeHandles_.push_back(handle);
  bytesAllocated_ -= nodeSize_;
  return true;
}

inline std::uint8_t* BT_MBASE::LockNode(std::uint32_t handle) {
  if (handle == 0 || handle > blocks_.size() || !blocks_[handle - 1]) return nullptr;
  return blocks_[handle - 1]->Data.get();
}

inline bool BT_MBASE::IsValidNode(const std::uint8_t* data) const {
  const Block* block = BlockOf(data);
  return block && block->Check == kCheckWord;
}

inline std::uint32_t BT_MBASE::HandleOf(const std::uint8_t* data) const {
  const Block* block = BlockOf(data);
  return block ? block->Handle : 0;
}

inline void BT_MBASE::FreeAllNodes() {
  blocks_.clear();
  freeHandles_.clear();
  bytesAllocated_ = 0;
  root_ = 0;
  count_ = 0;
}

// --- MTREE ------------------------------------------------------------------

template <typename T, typename Store>
int MTREE<T, Store>::SearchNode(const Node& n, const T& key, int mode) {
  const int count = n.Count();
  if (count == 0) return 0;
  if (n.Get(count - 1) < key) return count;
  int lower = 0;
  if (!(n.Get(0) < key)) {
    if (mode <= 0) return 0;
  } else {
    int lo = count - 1, hi = 0;  // element[hi] < key <= element[lo]
    while (lo - hi > 1) {
      const int mid = (lo + hi) / 2;
      if (n.Get(mid) < key)
        hi = mid;
      else
        lo = mid;
    }
    lower = lo;
  }
  if (mode <= 0) return lower;
  int i = lower;
  while (i + 1 < count && n.Get(i + 1) == key) ++i;
  return i;
}

template <typename T, typename Store>
void MTREE<T, Store>::Clear() {
  std::uint32_t root;
  std::int32_t count;
  store_.GetRoot(root, count);
  // Free the nodes level by level through the store (a file store keeps its
  // blocks on its free list).
  std::vector<std::uint32_t> level;
  if (root) level.push_back(root);
  while (!level.empty()) {
    std::vector<std::uint32_t> next;
    for (std::uint32_t h : level) {
      Node n{store_.LockNode(h)};
      if (!n.p) continue;
      if (!n.IsLeaf())
        for (int i = 0; i <= n.Count(); ++i) next.push_back(n.Handle(i));
      store_.DeleteNode(n.p);
    }
    level = std::move(next);
  }
  store_.SetRoot(0, 0);
}

template <typename T, typename Store>
bool MTREE<T, Store>::Insert(const T& element, int mode, std::int32_t* position) {
  if (mode == 0) mode = -1;
  std::uint32_t root;
  std::int32_t count;
  store_.GetRoot(root, count);
  std::vector<Step> path;
  std::int32_t rank = 0;
  for (std::uint32_t h = root; h;) {
    if (path.size() >= kBTreeOrder) return Fail(path);
    Node n{store_.LockNode(h)};
    if (!n.p) return Fail(path);
    int i = SearchNode(n, element, mode);
    if (i < n.Count() && n.Get(i) == element && mode > 0) ++i;
    for (int j = 0; j < i; ++j) rank += n.Below(j) + 1;
    path.push_back({h, n, i});
    h = n.Handle(i);
  }

  T carried = element;
  std::uint32_t pendHandle = 0;
  std::int32_t pendCount = 0;
  while (!path.empty()) {
    Step top = path.back();
    path.pop_back();
    const Node& n = top.N;
    const int i = top.Index;
    const int c = n.Count();
    if (pendHandle) n.AddBelow(i, -pendCount);
    if (c < kBTreeOrder) {
      n.MoveElems(i + 1, n, i, c - i);
      n.MoveLinks(i + 2, n, i + 1, c - i);
      n.Set(i, carried);
      n.SetLink(i + 1, pendHandle, pendCount);
      n.SetCount(c + 1);
      store_.UnlockNode(n.p, true);
      for (Step& s : path) s.N.AddBelow(s.Index, 1);
      Release(path, true);
      if (!store_.SetRoot(root, count + 1)) return false;
      if (position) *position = rank;
      return true;
    }
    std::uint32_t rightHandle = 0;
    Node r{store_.NewNode(rightHandle)};
    if (!r.p) {
      store_.UnlockNode(n.p, true);
      return Fail(path);
    }
    std::memset(r.p, 0, static_cast<std::size_t>(kNodeSize));
    T up;
    if (i < kBTreeHalf) {
      r.MoveElems(0, n, kBTreeHalf, kBTreeHalf);
      r.MoveLinks(0, n, kBTreeHalf, kBTreeHalf + 1);
      up = n.Get(kBTreeHalf - 1);
      // left keeps 31 elements, then takes the carried one at i
      n.MoveElems(i + 1, n, i, kBTreeHalf - 1 - i);
      n.MoveLinks(i + 2, n, i + 1, kBTreeHalf - 1 - i);
      n.Set(i, carried);
      n.SetLink(i + 1, pendHandle, pendCount);
    } else if (i == kBTreeHalf) {
      r.MoveElems(0, n, kBTreeHalf, kBTreeHalf);
      r.MoveLinks(1, n, kBTreeHalf + 1, kBTreeHalf);
      r.SetLink(0, pendHandle, pendCount);
      up = carried;
    } else {
      const int before = i - (kBTreeHalf + 1);
      r.SetLink(0, n.Handle(kBTreeHalf + 1), n.Below(kBTreeHalf + 1));
      r.MoveElems(0, n, kBTreeHalf + 1, before);
      r.MoveLinks(1, n, kBTreeHalf + 2, before);
      r.Set(before, carried);
      r.SetLink(before + 1, pendHandle, pendCount);
      r.MoveElems(before + 1, n, i, kBTreeOrder - i);
      r.MoveLinks(before + 2, n, i + 1, kBTreeOrder - i);
      up = n.Get(kBTreeHalf);
    }
    n.SetCount(kBTreeHalf);
    r.SetCount(kBTreeHalf);
    // clear what the left node no longer holds
    std::memset(n.Elem(kBTreeHalf), 0, static_cast<std::size_t>(kBTreeHalf) * kElementSize);
    std::memset(n.Link(kBTreeHalf + 1), 0, static_cast<std::size_t>(kBTreeHalf) * 8);
    pendHandle = rightHandle;
    pendCount = r.Total();
    store_.UnlockNode(r.p, true);
    store_.UnlockNode(n.p, true);
    carried = up;
  }
  std::uint32_t newRoot = 0;
  Node nr{store_.NewNode(newRoot)};
  if (!nr.p) return Fail(path);
  std::memset(nr.p, 0, static_cast<std::size_t>(kNodeSize));
  nr.SetCount(1);
  nr.Set(0, carried);
  nr.SetLink(0, root, root ? count - pendCount : 0);
  nr.SetLink(1, pendHandle, pendCount);
  store_.UnlockNode(nr.p, true);
  if (!store_.SetRoot(newRoot, count + 1)) return false;
  if (position) *position = rank;
  return true;
}

template <typename T, typename Store>
bool MTREE<T, Store>::RemoveAt(std::int32_t position, T* element) {
  std::uint32_t root;
  std::int32_t count;
  store_.GetRoot(root, count);
  if (position == -1) position = count - 1;
  if (position < 0 || position >= count || !root) return false;
  std::vector<Step> path;
  std::int32_t pos = position;
  Node found{};
  int foundIndex = -1;
  for (std::uint32_t h = root; h;) {
    if (path.size() >= kBTreeOrder) return Fail(path);
    Node n{store_.LockNode(h)};
    if (!n.p) return Fail(path);
    if (n.IsLeaf()) {
      if (found.p) {
        path.push_back({h, n, n.Count() - 1});
      } else {
        if (pos >= n.Count()) {
          store_.UnlockNode(n.p, false);
          return Fail(path);
        }
        path.push_back({h, n, static_cast<int>(pos)});
      }
      break;
    }
    int j = 0;
    if (found.p) {
      j = n.Count();  // the rightmost way to the predecessor
    } else {
      for (; j <= n.Count(); ++j) {
        const std::int32_t below = n.Below(j);
        if (pos < below) break;
        if (pos == below && j < n.Count()) {
          found = n;
          foundIndex = j;
          break;
        }
        pos -= below + 1;
      }
      if (j > n.Count()) {
        store_.UnlockNode(n.p, false);
        return Fail(path);
      }
    }
    path.push_back({h, n, j});
    h = n.Handle(j);
  }
  // Every subtree on the way loses one element.
  for (std::size_t k = 0; k + 1 < path.size(); ++k) path[k].N.AddBelow(path[k].Index, -1);

  Step leaf = path.back();
  path.pop_back();
  Node cur = leaf.N;
  std::uint32_t curHandle = leaf.Handle;
  const int k = leaf.Index;
  const T removed = found.p ? found.Get(foundIndex) : cur.Get(k);
  if (found.p) found.Set(foundIndex, cur.Get(k));
  cur.MoveElems(k, cur, k + 1, cur.Count() - k - 1);
  cur.SetCount(cur.Count() - 1);
  std::memset(cur.Elem(cur.Count()), 0, kElementSize);

  while (cur.Count() < kBTreeHalf) {
    if (path.empty()) {
      if (cur.Count() == 0) {
        root = cur.Handle(0);
        store_.DeleteNode(cur.p);
        cur.p = nullptr;
      }
      break;
    }
    Step parent = path.back();
    path.pop_back();
    const Node& pn = parent.N;
    const int pi = parent.Index;
    const bool right = pi < pn.Count();
    const int si = right ? pi + 1 : pi - 1;
    Node sib{store_.LockNode(pn.Handle(si))};
    if (!sib.p) {
      store_.UnlockNode(cur.p, true);
      store_.UnlockNode(pn.p, true);
      return Fail(path);
    }
    if (sib.Count() > kBTreeHalf) {
      const int c = cur.Count(), sc = sib.Count();
      std::int32_t moved;
      if (right) {
        cur.Set(c, pn.Get(pi));
        cur.SetLink(c + 1, sib.Handle(0), sib.Below(0));
        moved = sib.Below(0) + 1;
        pn.Set(pi, sib.Get(0));
        sib.MoveElems(0, sib, 1, sc - 1);
        sib.MoveLinks(0, sib, 1, sc);
        std::memset(sib.Elem(sc - 1), 0, kElementSize);
        std::memset(sib.Link(sc), 0, 8);
        pn.AddBelow(pi, moved);
        pn.AddBelow(pi + 1, -moved);
      } else {
        cur.MoveElems(1, cur, 0, c);
        cur.MoveLinks(1, cur, 0, c + 1);
        cur.Set(0, pn.Get(pi - 1));
        cur.SetLink(0, sib.Handle(sc), sib.Below(sc));
        moved = sib.Below(sc) + 1;
        pn.Set(pi - 1, sib.Get(sc - 1));
        std::memset(sib.Elem(sc - 1), 0, kElementSize);
        std::memset(sib.Link(sc), 0, 8);
        pn.AddBelow(pi, moved);
        pn.AddBelow(pi - 1, -moved);
      }
      cur.SetCount(c + 1);
      sib.SetCount(sc - 1);
      store_.UnlockNode(sib.p, true);
      store_.UnlockNode(cur.p, true);
      cur = pn;
      curHandle = parent.Handle;
      break;
    }
    const Node& l = right ? cur : sib;
    const Node& r = right ? sib : cur;
    const int sep = right ? pi : pi - 1;
    const int lc = l.Count(), rc = r.Count();
    l.Set(lc, pn.Get(sep));
    l.MoveElems(lc + 1, r, 0, rc);
    l.MoveLinks(lc + 1, r, 0, rc + 1);
    l.SetCount(lc + 1 + rc);
    pn.AddBelow(sep, 1 + pn.Below(sep + 1));
    pn.MoveElems(sep, pn, sep + 1, pn.Count() - sep - 1);
    pn.MoveLinks(sep + 1, pn, sep + 2, pn.Count() - sep - 1);
    std::memset(pn.Elem(pn.Count() - 1), 0, kElementSize);
    std::memset(pn.Link(pn.Count()), 0, 8);
    pn.SetCount(pn.Count() - 1);
    store_.DeleteNode(r.p);
    store_.UnlockNode(l.p, true);
    cur = pn;
    curHandle = parent.Handle;
  }
  (void)curHandle;
  if (cur.p) store_.UnlockNode(cur.p, true);
  Release(path, true);
  if (element) *element = removed;
  return store_.SetRoot(root, count - 1);
}

template <typename T, typename Store>
template <class Visit>
bool MTREE<T, Store>::VisitAt(std::int32_t position, Visit visit) {
  std::uint32_t root;
  std::int32_t count;
  store_.GetRoot(root, count);
  if (position < 0 || position >= count) return false;
  std::int32_t pos = position;
  for (std::uint32_t h = root; h;) {
    Node n{store_.LockNode(h)};
    if (!n.p) return store_.Flush() && false;
    if (n.IsLeaf()) {
      const bool ok = pos < n.Count();
      const bool changed = ok && visit(n, pos);
      store_.UnlockNode(n.p, changed);
      return ok;
    }
    std::uint32_t next = 0;
    for (int j = 0; j <= n.Count(); ++j) {
      const std::int32_t below = n.Below(j);
      if (pos < below) {
        next = n.Handle(j);
        break;
      }
      if (pos == below && j < n.Count()) {
        const bool changed = visit(n, j);
        store_.UnlockNode(n.p, changed);
        return true;
      }
      pos -= below + 1;
    }
    store_.UnlockNode(n.p, false);
    h = next;
  }
  return false;
}

template <typename T, typename Store>
bool MTREE<T, Store>::GetAt(std::int32_t position, T& element) {
  return VisitAt(position, [&element](Node& n, int i) {
    element = n.Get(i);
    return false;
  });
}

template <typename T, typename Store>
bool MTREE<T, Store>::SetAt(std::int32_t position, const T& element) {
  return VisitAt(position, [&element](Node& n, int i) {
    n.Set(i, element);
    return true;
  });
}

template <typename T, typename Store>
bool MTREE<T, Store>::CountBelow(const T& key, bool orEqual, std::int32_t& result) {
  std::uint32_t root;
  std::int32_t count;
  store_.GetRoot(root, count);
  result = 0;
  for (std::uint32_t h = root; h;) {
    Node n{store_.LockNode(h)};
    if (!n.p) return store_.Flush() && false;
    int i = 0;  // elements of the node that count
    while (i < n.Count() && (orEqual ? !(key < n.Get(i)) : n.Get(i) < key)) ++i;
    for (int j = 0; j < i; ++j) result += n.Below(j) + 1;
    const std::uint32_t next = n.IsLeaf() ? 0 : n.Handle(i);
    store_.UnlockNode(n.p, false);
    h = next;
  }
  return true;
}

template <typename T, typename Store>
bool MTREE<T, Store>::Find(const T& key, int mode, T* element, std::int32_t* position) {
  std::uint32_t root;
  std::int32_t count;
  store_.GetRoot(root, count);
  if (!root || count == 0) return false;
  std::int32_t rank = -1;
  if (mode == 0) {
    std::int32_t before = 0;
    for (std::uint32_t h = root; h && rank < 0;) {
      Node n{store_.LockNode(h)};
      if (!n.p) return store_.Flush() && false;
      const int i = SearchNode(n, key, 0);
      for (int j = 0; j < i; ++j) before += n.Below(j) + 1;
      if (i < n.Count() && n.Get(i) == key) rank = before + n.Below(i);
      const std::uint32_t next = n.IsLeaf() ? 0 : n.Handle(i);
      store_.UnlockNode(n.p, false);
      h = next;
    }
  } else {
    std::int32_t less, notGreater;
    if (!CountBelow(key, false, less) || !CountBelow(key, true, notGreater)) return false;
    const bool equal = notGreater > less;
    switch (mode) {
      case -1: rank = equal ? less : -1; break;
      case 1: rank = equal ? notGreater - 1 : -1; break;
      case -2: rank = equal ? less : less - 1; break;
      case 2: rank = equal ? notGreater - 1 : notGreater; break;
      case -3: rank = less - 1; break;
      case 3: rank = notGreater; break;
      default: return false;
    }
  }
  if (rank < 0 || rank >= count) return false;
  if (element && !GetAt(rank, *element)) return false;
  if (position) *position = rank;
  return true;
}

template <typename T, typename Store>
bool MTREE<T, Store>::Remove(const T& key, int mode, T* element, std::int32_t* position) {
  std::int32_t rank;
  if (!Find(key, mode, nullptr, &rank)) return false;
  if (!RemoveAt(rank, element)) return false;
  if (position) *position = rank;
  return true;
}

template <typename T, typename Store>
int MTREE<T, Store>::Depth() {
  std::uint32_t root;
  std::int32_t count;
  store_.GetRoot(root, count);
  int depth = 0;
  for (std::uint32_t h = root; h;) {
    Node n{store_.LockNode(h)};
    if (!n.p) break;
    ++depth;
    const std::uint32_t next = n.Handle(0);
    store_.UnlockNode(n.p, false);
    h = next;
  }
  return depth;
}

template <typename T, typename Store>
std::vector<int> MTREE<T, Store>::LevelCounts(int level) {
  std::uint32_t root;
  std::int32_t count;
  store_.GetRoot(root, count);
  std::vector<std::uint32_t> nodes;
  if (root) nodes.push_back(root);
  for (int l = 0; l < level && !nodes.empty(); ++l) {
    std::vector<std::uint32_t> next;
    for (std::uint32_t h : nodes) {
      Node n{store_.LockNode(h)};
      if (!n.p) continue;
      if (!n.IsLeaf())
        for (int i = 0; i <= n.Count(); ++i) next.push_back(n.Handle(i));
      store_.UnlockNode(n.p, false);
    }
    nodes = std::move(next);
  }
  std::vector<int> counts;
  for (std::uint32_t h : nodes) {
    Node n{store_.LockNode(h)};
    if (!n.p) continue;
    counts.push_back(n.Count());
    store_.UnlockNode(n.p, false);
  }
  return counts;
}
