#pragma once
// JPEG files through libjpeg: grey pictures become 8-bit DIBs with a grey
// colour table, colour pictures 24-bit DIBs; other colour spaces (CMYK)
// give no picture.

#include <cstdint>
#include <string_view>

#include "platform/global_memory.h"
#include "platform/win_types.h"

// The packed DIB of the file (zero-filled fixed block the caller owns), or
// null when it cannot be opened (a line on the standard error stream) or
// libjpeg refuses it (libjpeg's own message there).
HGLOBAL ReadJpegFile(std::string_view path);

// Writes height rows of width red, green, blue triples (top row first, no
// padding) as a baseline JPEG; false when the file cannot be written.
bool WriteJpegFromRgb(std::string_view path, std::int32_t width, std::int32_t height, const BYTE* rgb,
                      int quality);
