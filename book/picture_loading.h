#pragma once
// Loading a picture file into a DIB for the records that show pictures
// (tooltips, menu entries). The picture loader of the pictures subsystem
// installs itself here; until it does, no picture loads.

#include <memory>
#include <string>

#include "platform/dib.h"

using TPictureFileLoader = std::unique_ptr<TDib> (*)(const std::string& path);

// The picture of a file, or none (no loader, missing file, unknown format).
std::unique_ptr<TDib> LoadPictureFile(const std::string& path);
// Returns the previous loader.
TPictureFileLoader SetPictureFileLoader(TPictureFileLoader loader);
