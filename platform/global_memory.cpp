#include "platform/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The block's size sits in front of its bytes.
struct Block {
  std::size_t size;
  alignas(std::max_align_t) unsigned char data[1];
};

constexpr std::size_t kHeader = offsetof(Block, data);

Block* FromHandle(HGLOBAL h) { return reinterpret_cast<Block*>(h); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  void* raw = (flags & GMEM_ZEROINIT) ? std::calloc(1, kHeader + bytes + 1) : std::malloc(kHeader + bytes + 1);
  if (!raw) return nullptr;
  auto* b = static_cast<Block*>(raw);
  b->size = bytes;
  return reinterpret_cast<HGLOBAL>(b);
}

HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT flags) {
  if (!h) return nullptr;
  const std::size_t old = FromHandle(h)->size;
  void* raw = std::realloc(FromHandle(h), kHeader + bytes + 1);
  if (!raw) return nullptr;
  auto* b = static_cast<Block*>(raw);
  if ((flags & GMEM_ZEROINIT) && bytes > old) std::memset(b->data + old, 0, bytes - old);
  b->size = bytes;
  return reinterpret_cast<HGLOBAL>(b);
}

void* GlobalLock(HGLOBAL h) { return h ? FromHandle(h)->data : nullptr; }

BOOL GlobalUnlock(HGLOBAL h) { return h != nullptr; }

std::size_t GlobalSize(HGLOBAL h) { return h ? FromHandle(h)->size : 0; }

HGLOBAL GlobalFree(HGLOBAL h) {
  std::free(FromHandle(h));
  return nullptr;
}
