#pragma once
// The picture kit the hub falls back to: PNG pictures through libpng and
// TIFF pictures our own reader refuses through libtiff. Each gives a 24-bit
// packed DIB in a new movable, zero-filled block the caller owns, or null.

#include <cstddef>

#include "platform/global_memory.h"
#include "platform/win_types.h"

HGLOBAL KitDecodePng(const char* path);
// A PNG held in memory (an icon's image), its transparent parts over the
// colour given (red, green, blue; black when none).
HGLOBAL KitDecodePngBytes(const BYTE* data, std::size_t size, const BYTE* background = nullptr);
HGLOBAL KitDecodeTiff(const char* path);
// As the kit does for a file it is asked to read as PNG: PNG first, then its
// other decoders (TIFF, JPEG) by the file's signature.
HGLOBAL KitDecodeAny(const char* path);
