#pragma once
// A palette of the colours a picture uses most, by octree reduction.

#include "platform/dib.h"
#include "platform/gdi/gdi_types.h"

// At most `maxColours` entries, the tree `depth` levels deep (at most 8);
// null for other depths, pictures of other than 16, 24 or 32 bits, or no
// memory. The caller deletes the palette.
HPALETTE BuildOctreePalette(const TDib& dib, int maxColours, int depth);
