/*
 * Supplies the two functions that the base library's picture front door calls, one for a path and
 * one for a picture inside an open file. Both accept bitmap names only and answer null for others.
 */
#include "pictures/picture_registration.h"

#include "base/picture_access.h"
#include "base/strings.h"
#include "pictures/bmp.h"

namespace {

bool IsBitmapName(const char* path) { return ContainsNoCase(path, ".BMP") || ContainsNoCase(path, ".DIB"); }

void SetUp(_TDIB& reader) { reader.SetFormat(kBmpFormatName, kBmpExtensions, kBmpCapability); }

}  // namespace

HGLOBAL ReadPictureFile(const char* path) {
  if (!path || !*path || !IsBitmapName(path)) return nullptr;
  _TDIB reader;
  SetUp(reader);
  return reader.Load(path) == kPictureOk ? reader.TakeDib() : nullptr;
}

HGLOBAL ReadPictureFromOpenFile(const char* path, TFile& file, std::int64_t start, std::int64_t length) {
  if (!path || !*path || !IsBitmapName(path)) return nullptr;
  _TDIB reader;
  SetUp(reader);
  // Set before LoadFromFile, whose arguments say nothing about where in the file the picture lies.
  reader.FileOffset = start;
  reader.StoredLength = length;
  return reader.LoadFromFile(file.GetHandle(), "") == kPictureOk ? reader.TakeDib() : nullptr;
}

void RegisterPictureReaders() { SetPictureReaders(ReadPictureFile, ReadPictureFromOpenFile); }
