#pragma once
// Hands the base library's picture front door the readers of this folder.
// Called once from the program's start-up (and by tests that load pictures).

#include <cstdint>

#include "platform/file.h"
#include "platform/global_memory.h"

void RegisterPictureReaders();

// The readers the front door gets: a packed DIB in a new block the caller
// owns, or null. A name containing ".BMP" or ".DIB" (anywhere, any case) is
// read as a bitmap file.
HGLOBAL ReadPictureFile(const char* path);
HGLOBAL ReadPictureFromOpenFile(const char* path, TFile& file, std::int64_t start, std::int64_t length);
