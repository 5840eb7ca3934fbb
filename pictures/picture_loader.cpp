/*
 * Chooses a reader from the extension text in a name, runs it and passes on the DIB it made. The
 * two public loaders reject empty names and turn exceptions into null, while the functions in the
 * unnamed namespace do the choosing. Readers are local objects, so a DIB has to be taken out of
 * them before they go. TIFF and PNG names may end up with another decoder than the first one
 * tried.
 */
#include "pictures/picture_loader.h"

#include <cstring>
#include <string>

#include "base/picture_access.h"
#include "pictures/bmp.h"
#include "pictures/gif.h"
#include "pictures/icon_picture.h"
#include "pictures/jpeg.h"
#include "pictures/metafile.h"
#include "pictures/pcx.h"
#include "pictures/photo_cd.h"
#include "pictures/picture_kit.h"
#include "pictures/tga.h"
#include "pictures/tiff.h"

namespace {

// Matches anywhere in the path, so the order of the tests decides: "scan.tif.bmp" goes to the
// bitmap reader, and "scan.tiff" counts as .TIF.
bool Has(const char* path, const char* extension) { return ContainsNoCase(path, extension); }

// A format class set up as the hub makes it, loaded from the path; its DIB
// handed over on success.
template <typename Reader>
HGLOBAL LoadWith(Reader& reader, const char* path, int* result = nullptr) {
  const int code = reader.Load(path);
  if (result) *result = code;
  return code == kPictureOk ? reader.TakeDib() : nullptr;
}

// The reader gets the open handle and an empty name, so the offset and length must be set on it
// before the call.
template <typename Reader>
HGLOBAL LoadFromOpenFile(Reader& reader, TFile& file, std::int64_t start, std::int64_t length) {
  reader.FileOffset = start;
  reader.StoredLength = length;
  return reader.LoadFromFile(file.GetHandle(), "") == kPictureOk ? reader.TakeDib() : nullptr;
}

_TDIB& Bitmap(_TDIB& reader) {
  reader.SetFormat(kBmpFormatName, kBmpExtensions, kBmpCapability);
  return reader;
}

// Our TIFF reader, and the kit's for what it refuses or cannot cope with.
HGLOBAL LoadTiff(const char* path) {
  int result = kPictureOk;
  HGLOBAL dib = nullptr;
  try {
    TTIF reader;
    dib = LoadWith(reader, path, &result);
  } catch (...) {
    return KitDecodeTiff(path);
  }
  // Only these two codes, or an exception, give the kit a try. Any other failure is final and
  // returns null.
  if (!dib && (result == kPictureNotSupported || result == kPictureBadIndex)) return KitDecodeTiff(path);
  return dib;
}

// Load answers with a bool here, not a kPicture code, so LoadWith cannot be used: true would be
// compared with kPictureOk.
HGLOBAL LoadPhotoCd(const char* path) {
  TKPCD reader;
  reader.Resolution = PcdResolution;
  reader.ColourFormat = PcdColourMode;
  return reader.Load(path) ? reader.TakeDib() : nullptr;
}

HGLOBAL Load(const char* path) {
  if (Has(path, ".ICO")) return LoadIconPicture(path);
  if (Has(path, ".WMF") || Has(path, ".EMF")) return LoadMetafilePicture(path);
  if (Has(path, ".BMP") || Has(path, ".DIB")) {
    _TDIB reader;
    return LoadWith(Bitmap(reader), path);
  }
  if (Has(path, ".PCX")) {
    TPCX reader;
    return LoadWith(reader, path);
  }
  if (Has(path, ".TGA")) {
    TTGA reader;
    return LoadWith(reader, path);
  }
  if (Has(path, ".GIF")) {
    TGIF reader;  // the first image on the logical screen
    return LoadWith(reader, path);
  }
  if (Has(path, ".TIF")) return LoadTiff(path);
  if (Has(path, ".PCD")) return LoadPhotoCd(path);
  if (Has(path, ".JPG")) return ReadJpegFile(path);
  if (Has(path, ".PNG")) return KitDecodeAny(path);
  return nullptr;
}

// Names in the first list go to Load, which opens the file itself and ignores start and length. A
// TIFF refused here gives null, without the second try that LoadTiff makes.
HGLOBAL LoadFromOpenFile(const char* name, TFile& file, std::int64_t start, std::int64_t length) {
  for (const char* byName : {".WMF", ".ICO", ".EMF", ".PCD", ".PNG", ".JPG"})
    if (Has(name, byName)) return Load(name);
  if (Has(name, ".BMP") || Has(name, ".DIB")) {
    _TDIB reader;
    return LoadFromOpenFile(Bitmap(reader), file, start, length);
  }
  if (Has(name, ".PCX")) {
    TPCX reader;
    return LoadFromOpenFile(reader, file, start, length);
  }
  if (Has(name, ".TGA")) {
    TTGA reader;
    return LoadFromOpenFile(reader, file, start, length);
  }
  if (Has(name, ".GIF")) {
    TGIF reader;
    return LoadFromOpenFile(reader, file, start, length);
  }
  if (Has(name, ".TIF")) {
    TTIF reader;
    return LoadFromOpenFile(reader, file, start, length);
  }
  return nullptr;
}

}  // namespace

// Exceptions from a reader, running out of memory included, end here as null.
HGLOBAL LoadPictureByExtension(const char* path) {
  if (!path || !*path) return nullptr;
  try {
    return Load(path);
  } catch (...) {
    return nullptr;
  }
}

HGLOBAL LoadPictureFromOpenFileByExtension(const char* name, TFile& file, std::int64_t start, std::int64_t length) {
  if (!name || !*name) return nullptr;
  try {
    return LoadFromOpenFile(name, file, start, length);
  } catch (...) {
    return nullptr;
  }
}

bool IsPictureFile(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = path.substr(dot);
  // Equal length plus containment amounts to equality without case. Thus ".tif" passes but ".tiff"
  // does not, although the loader would accept that name.
  for (const char* known : kPictureExtensions)
    if (extension.size() == std::strlen(known) && ContainsNoCase(extension, known)) return true;
  return false;
}

void AddPictureExtensions(TUSStrings& list) {
  for (const char* extension : kPictureExtensions) list.Add(extension);
}

// The size is asked of the block itself, so the copy covers all of it. Both locks are released
// again, and the source block remains the caller's.
HGLOBAL CopyGlobalBlock(HGLOBAL block) {
  if (!block) return nullptr;
  const std::size_t size = GlobalSize(block);
  HGLOBAL copy = GlobalAlloc(GHND, size);
  if (!copy) return nullptr;
  std::memcpy(GlobalLock(copy), GlobalLock(block), size);
  GlobalUnlock(copy);
  GlobalUnlock(block);
  return copy;
}
