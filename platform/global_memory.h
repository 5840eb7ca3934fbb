#pragma once
// Movable global memory blocks: the packed DIBs of the picture readers and
// the clipboard travel in them. A handle owns a block of bytes of a size
// that GlobalSize tells; GlobalLock gives its address.

#include <cstddef>

#include "platform/win_types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// 0 when the memory cannot be had. A size of 0 gives a valid empty block.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// Grows or shrinks the block; new bytes are zero with GMEM_ZEROINIT. 0 on failure,
// when the old block stays valid.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Returns 0 on success, as Windows does.
HGLOBAL GlobalFree(HGLOBAL block);
