#pragma once
// A freshly allocated picture block of many megabytes costs a page fault
// per 4 KB when its rows are first written; asking for huge pages before
// that saves most of them. Harmless where the system does not offer them.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

inline void PreferHugePages(void* block, std::size_t size) {
  constexpr std::size_t kWorthIt = std::size_t{8} << 20;
  constexpr std::uintptr_t kPage = 4096;
  if (!block || size < kWorthIt) return;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kPage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
