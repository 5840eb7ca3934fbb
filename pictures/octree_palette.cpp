/*
 * Builds a palette by sorting a picture's pixels into a tree of colour cubes. BuildOctreePalette
 * checks the picture and feeds each pixel to Octree::Add, which walks down one bit of red, green
 * and blue per level and adds the colour to a leaf. When there are more leaves than colours
 * allowed, Reduce folds the children of a deep node into it. Entries then gives the average colour
 * of each leaf that holds pixels.
 */
#include "pictures/octree_palette.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

struct Node {
  bool leaf = false;
  std::int32_t count = 0;
  std::int64_t red = 0, green = 0, blue = 0;
  std::unique_ptr<Node> children[8];
  // Links the inner nodes of one level into a list headed in reducible_. It does not own them; the
  // parent's children array does.
  Node* nextReducible = nullptr;
};

class Octree {
 public:
  explicit Octree(int depth) : depth_(depth), reducible_(static_cast<std::size_t>(depth) + 1, nullptr) {
    root_ = std::make_unique<Node>();
    // With no levels the root is the one leaf, and the palette becomes the average colour of the
    // picture.
    if (depth == 0) {
      root_->leaf = true;
      leaves_ = 1;
    } else {
      reducible_[0] = root_.get();
    }
  }

  void Add(int r, int g, int b, int maxColours) {
    Node* node = root_.get();
    for (int level = 0; !node->leaf; ++level) {
      const int bit = 7 - level;
      // The child number takes one bit of each component, highest bit first: pure red (255, 0, 0)
      // goes to child 4 at each level. A depth of at most 8 keeps the bit from going below 0.
      const int index = (((r >> bit) & 1) << 2) | (((g >> bit) & 1) << 1) | ((b >> bit) & 1);
      std::unique_ptr<Node>& child = node->children[index];
      if (!child) {
        child = std::make_unique<Node>();
        if (level + 1 == depth_) {
          child->leaf = true;
          ++leaves_;
        } else {
          child->nextReducible = reducible_[static_cast<std::size_t>(level) + 1];
          reducible_[static_cast<std::size_t>(level) + 1] = child.get();
        }
      }
      node = child.get();
    }
    // The pixel is counted before any reduction, since Reduce may free this node.
    ++node->count;
    node->red += r;
    node->green += g;
    node->blue += b;
    while (leaves_ > maxColours && Reduce()) {
    }
  }

  std::vector<PALETTEENTRY> Entries() const {
    std::vector<PALETTEENTRY> entries;
    Collect(*root_, entries);
    return entries;
  }

 private:
  bool Reduce() {
    // The deepest level with inner nodes goes first, so the children folded here are leaves.
    // Freeing an inner node would leave a dangling pointer in its level's list.
    int level = depth_ - 1;
    while (level >= 0 && !reducible_[static_cast<std::size_t>(level)]) --level;
    if (level < 0) return false;
    Node* node = reducible_[static_cast<std::size_t>(level)];
    reducible_[static_cast<std::size_t>(level)] = node->nextReducible;
    int children = 0;
    for (auto& child : node->children) {
      if (!child) continue;
      node->count += child->count;
      node->red += child->red;
      node->green += child->green;
      node->blue += child->blue;
      child.reset();
      ++children;
    }
    node->leaf = true;
    // The node itself becomes a leaf, so folding five children saves four. Folding a single child
    // saves none, which is why Add calls Reduce in a loop.
    leaves_ -= children - 1;
    return true;
  }

  static void Collect(const Node& node, std::vector<PALETTEENTRY>& out) {
    if (node.leaf) {
      if (node.count > 0)
        out.push_back(PALETTEENTRY{static_cast<BYTE>(node.red / node.count), static_cast<BYTE>(node.green / node.count),
                                   static_cast<BYTE>(node.blue / node.count), 0});
      return;
    }
    for (const auto& child : node.children)
      if (child) Collect(*child, out);
  }

  int depth_;
  int leaves_ = 0;
  std::unique_ptr<Node> root_;
  std::vector<Node*> reducible_;
};

struct MaskShift {
  std::uint32_t mask;
  int down;
  int up;
};

MaskShift ForMask(std::uint32_t mask) {
  int down = 0, width = 0;
  // A zero mask has no set bit to find, and the search would not end without this test.
  if (mask)
    while (!(mask & (1u << down))) ++down;
  while (down + width < 32 && (mask & (1u << (down + width)))) ++width;
  // Narrow fields are moved up to the top of a byte: mask 0x7C00 gives down 10, width 5 and up 3,
  // so the value 31 becomes 248.
  return {mask, down, width < 8 ? 8 - width : 0};
}

int Component(std::uint32_t v, const MaskShift& m) { return static_cast<int>((((v & m.mask) >> m.down) << m.up) & 0xFF); }

}  // namespace

HPALETTE BuildOctreePalette(const TDib& dib, int maxColours, int depth) {
  if (depth < 0 || depth > 8 || maxColours <= 0 || !dib.IsOK() || !dib.Bits()) return nullptr;
  const BITMAPINFOHEADER& h = *dib.Info();
  const WORD bits = h.biBitCount;
  if (bits != 16 && bits != 24 && bits != 32) return nullptr;
  // A negative height marks a top-down picture. Rows are taken in stored order either way.
  const std::int32_t width = h.biWidth, rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const std::size_t row = DibRowBytes(width, bits);
  const std::size_t offset = static_cast<std::size_t>(dib.Bits() - reinterpret_cast<const BYTE*>(dib.Info()));
  if (width <= 0 || offset + row * static_cast<std::size_t>(rows) > dib.SizeDib()) return nullptr;

  MaskShift r = ForMask(bits == 16 ? 0x7C00 : 0xFF0000), g = ForMask(bits == 16 ? 0x03E0 : 0xFF00),
            b = ForMask(bits == 16 ? 0x001F : 0xFF);
  // With BI_BITFIELDS, three masks for red, green and blue follow the 40-byte header and replace
  // the default layout.
  if (h.biCompression == BI_BITFIELDS && dib.SizeDib() >= sizeof h + 12) {
    std::uint32_t masks[3];
    std::memcpy(masks, reinterpret_cast<const BYTE*>(dib.Info()) + sizeof h, sizeof masks);
    r = ForMask(masks[0]), g = ForMask(masks[1]), b = ForMask(masks[2]);
  }
  try {
    Octree tree(depth);
    const BYTE* bitsStart = dib.Bits();
    for (std::int32_t y = 0; y < rows; ++y) {
      const BYTE* line = bitsStart + row * static_cast<std::size_t>(y);
      for (std::int32_t x = 0; x < width; ++x) {
        if (bits == 24) {
          const BYTE* p = line + 3 * x;
          // Pixels are stored blue first, while Add takes red first.
          tree.Add(p[2], p[1], p[0], maxColours);
        } else {
          const BYTE* p = line + (bits / 8) * static_cast<std::size_t>(x);
          const std::uint32_t v = bits == 16 ? p[0] | (p[1] << 8) : p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
          tree.Add(Component(v, r), Component(v, g), Component(v, b), maxColours);
        }
      }
    }
    const std::vector<PALETTEENTRY> entries = tree.Entries();
    if (entries.empty()) return nullptr;
    return new TPalette(entries.data(), static_cast<int>(entries.size()));
  } catch (const std::bad_alloc&) {
    // Nodes are allocated as colours appear, so memory can run out at any pixel. The tree frees
    // itself as the exception leaves the block.
    return nullptr;
  }
}
