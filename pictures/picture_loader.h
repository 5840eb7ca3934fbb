#pragma once
// The picture loader hub: picks a reader by the extension text found in a
// file name and hands back one packed DIB. The base library's front door
// (LoadPictureFile, LoadPictureFromOpenFile) calls it once it is
// registered (RegisterPictureReaders).

#include <cstdint>
#include <string_view>

#include "base/strings.h"
#include "platform/file.h"
#include "platform/global_memory.h"

// The twelve extensions in the order of the file dialogs' lists.
inline constexpr const char* kPictureExtensions[12] = {".WMF", ".EMF", ".BMP", ".DIB", ".PCX", ".TGA",
                                                      ".GIF", ".TIF", ".PCD", ".JPG", ".ICO", ".PNG"};

// The picture of a file: the reader is the first whose extension occurs
// anywhere in the path, ignoring case, in the order .ICO, .WMF/.EMF,
// .BMP/.DIB, .PCX, .TGA, .GIF, .TIF, .PCD, .JPG, .PNG. A packed DIB the
// caller owns, or null; nothing is ever shown.
HGLOBAL LoadPictureByExtension(const char* path);
// The same for a picture stored at `start` inside an open file (`length`
// bytes, -1 for up to the end). Icons, metafiles, Photo CD, JPEG and PNG
// pictures are read from the file of that name instead.
HGLOBAL LoadPictureFromOpenFileByExtension(const char* name, TFile& file, std::int64_t start, std::int64_t length);

// Whether the path's last extension is one of the twelve, ignoring case.
bool IsPictureFile(std::string_view path);
// Appends the twelve extensions in their order (a list that refuses
// duplicates keeps one of each).
void AddPictureExtensions(TUSStrings& list);

// A new movable, zero-filled block holding a copy of the block; null for
// none or when no memory is left.
HGLOBAL CopyGlobalBlock(HGLOBAL block);
