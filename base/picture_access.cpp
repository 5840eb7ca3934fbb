#include "base/picture_access.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/field_io.h"
#include "base/files.h"
#include "base/name_helpers.h"
#include "platform/file_system.h"
#include "platform/last_error.h"
#include "platform/text_codec.h"

TFileContainerBase* ActiveFileContainer = nullptr;
std::int16_t PcdResolution = 3;
std::int16_t PcdColourMode = 2;

namespace {

TPictureFileReader fileLoader = nullptr;
TPictureOpenFileReader openFileLoader = nullptr;
TBookPathResolver bookPathResolver = nullptr;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr std::size_t kMaskBytes = 12;

std::uint32_t Get32(const BYTE* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

bool IsBitmapExtension(std::string_view path) {
  const std::string extension = SplitPath(path).extension;
  return platform::EqualNoCase(extension, ".bmp") || platform::EqualNoCase(extension, ".dib");
}

// The bytes [start, start + length) of an open file, cut at its end.
bool ReadRange(TFile& file, std::int64_t start, std::int64_t length, std::vector<BYTE>& bytes) {
  const std::int64_t size = file.Length();
  if (start < 0 || length < 0 || size < 0 || start > size) return false;
  length = std::min(length, size - start);
  if (file.Seek(start, TFile::Begin) != start) return false;
  bytes.resize(static_cast<std::size_t>(length));
  return file.Read(bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
}

HGLOBAL ReadBitmapRange(TFile& file, std::int64_t start, std::int64_t length) {
  std::vector<BYTE> bytes;
  if (!ReadRange(file, start, length, bytes)) return nullptr;
  return PackedDibFromBitmapFile(bytes.data(), bytes.size());
}

TDib* MakeDib(HGLOBAL block) {
  auto* dib = new TDib(block);
  if (dib->IsOK()) return dib;
  delete dib;
  return nullptr;
}

// Loaders of these formats need a file of their own, not a part of the container.
bool NeedsRealFile(std::string_view name) {
  for (const char* extension : {".WMF", ".ICO", ".EMF", ".PCD", ".JPG"})
    if (ContainsNoCase(name, extension)) return true;
  return false;
}

// A new temporary file for the bytes of an embedded picture, ending in the
// stored name's extension. The plain temporary file stays as the name's
// reservation until the work is done; the one with the extension is made
// exclusively next to it.
bool CreateEmbeddedTemp(const std::string& extension, std::string& reserved, std::string& path, TFile& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    MakeZavTempFileName(reserved);
    path = reserved + extension;
    const int mode = extension.empty() ? TFile::WriteOnly | TFile::Truncate
                                       : TFile::WriteOnly | TFile::Create | TFile::Exclusive;
    if (file.Open(path, mode)) return true;
    const DWORD error = GetLastError();
    DeleteFile(reserved.c_str());
    if (error != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

}  // namespace

void SetPictureReaders(TPictureFileReader file, TPictureOpenFileReader openFile) {
  fileLoader = file;
  openFileLoader = openFile;
}

HGLOBAL PackedDibFromBitmapFile(const BYTE* data, std::size_t size) {
  if (!data || size < kFileHeaderSize + kInfoHeaderSize) return nullptr;
  if (data[0] != 'B' || data[1] != 'M') return nullptr;
  const std::uint32_t pixelOffset = Get32(data + 10);
  const BYTE* header = data + kFileHeaderSize;
  const std::uint32_t headerSize = Get32(header);
  if (headerSize < kInfoHeaderSize || headerSize > size - kFileHeaderSize) return nullptr;

  BITMAPINFOHEADER info;
  std::memcpy(&info, header, kInfoHeaderSize);
  info.biSize = kInfoHeaderSize;
  const WORD bits = info.biBitCount;
  const bool rle = info.biCompression == BI_RLE8 || info.biCompression == BI_RLE4;
  if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == INT32_MIN || info.biPlanes != 1) return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  switch (info.biCompression) {
    case BI_RGB: break;
    case BI_RLE8:
      if (bits != 8 || info.biHeight < 0) return nullptr;
      break;
    case BI_RLE4:
      if (bits != 4 || info.biHeight < 0) return nullptr;
      break;
    case BI_BITFIELDS:
      if (bits != 16 && bits != 32) return nullptr;
      break;
    default: return nullptr;
  }

  // Bit-field masks follow the 40 header bytes (later headers hold them in place).
  const std::size_t masks = info.biCompression == BI_BITFIELDS ? kMaskBytes : 0;
  if (kFileHeaderSize + kInfoHeaderSize + masks > size) return nullptr;
  const std::size_t tableStart = kFileHeaderSize + headerSize + (headerSize == kInfoHeaderSize ? masks : 0);
  const std::size_t colours = DibColorCount(info);
  if (tableStart > size || colours > (size - tableStart) / sizeof(RGBQUAD)) return nullptr;
  const std::size_t tableBytes = colours * sizeof(RGBQUAD);
  const std::size_t tableEnd = tableStart + tableBytes;

  // The pixels start where the file header says, when that is a place they can be.
  const std::size_t pixelStart = pixelOffset >= tableEnd && pixelOffset < size ? pixelOffset : tableEnd;
  const std::size_t available = size - pixelStart;
  std::size_t pixelBytes;
  if (rle) {
    pixelBytes = info.biSizeImage ? std::min<std::size_t>(info.biSizeImage, available) : available;
  } else {
    const std::size_t rowBytes = DibRowBytes(info.biWidth, bits);
    const std::size_t rows = static_cast<std::size_t>(info.biHeight < 0 ? -info.biHeight : info.biHeight);
    if (rowBytes == 0 || rows > available / rowBytes) return nullptr;
    pixelBytes = rowBytes * rows;
  }
  info.biSizeImage = static_cast<DWORD>(pixelBytes);

  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kInfoHeaderSize + masks + tableBytes + pixelBytes);
  if (!block) return nullptr;
  auto* out = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(out, &info, kInfoHeaderSize);
  std::memcpy(out + kInfoHeaderSize, header + kInfoHeaderSize, masks);
  std::memcpy(out + kInfoHeaderSize + masks, data + tableStart, tableBytes);
  std::memcpy(out + kInfoHeaderSize + masks + tableBytes, data + pixelStart, pixelBytes);
  GlobalUnlock(block);
  return block;
}

HGLOBAL LoadPictureFile(std::string_view path) {
  if (path.empty()) return nullptr;
  const std::string name(path);
  if (!IsBitmapExtension(path)) return fileLoader ? fileLoader(name.c_str()) : nullptr;
  TFile file(name, TFile::ReadOnly | TFile::ShareDenyWrite);
  if (!file.IsOpen()) return nullptr;
  return ReadBitmapRange(file, 0, file.Length());
}

HGLOBAL LoadPictureFromOpenFile(std::string_view path, TFile& file, std::int64_t start, std::int64_t length) {
  if (!file.IsOpen()) return nullptr;
  if (!IsBitmapExtension(path)) {
    const std::string name(path);
    return openFileLoader ? openFileLoader(name.c_str(), file, start, length) : nullptr;
  }
  return ReadBitmapRange(file, start, length);
}

TDib* LoadPicture(std::string_view path) {
  if (path.empty()) return nullptr;
  std::string file(path);
  std::string extracted;
  if (ActiveFileContainer) {
    TFileContainerBase& container = *ActiveFileContainer;
    std::string found;
    if (container.FindFile(path, false, nullptr, 0, &found)) {
      if (found.empty()) found = file;
      bool extract = NeedsRealFile(found);
      if (!extract) {
        TFile& open = container.ContainerFile();
        if (HGLOBAL dib = LoadPictureFromOpenFile(path, open, open.Position(), container.EntryDataLength()))
          return MakeDib(dib);
        if (!ContainsNoCase(found, ".TIF")) return nullptr;
        extract = true;
      }
      // Copied out under the name it was asked for: `found` may be its target.
      if (!container.ExtractFile(path, 0, extracted) || extracted.empty()) return nullptr;
      file = extracted;
    }
  }
  TDib* result = nullptr;
  if (FileExists(file)) {
    if (HGLOBAL dib = LoadPictureFile(file)) result = MakeDib(dib);
  }
  if (!extracted.empty()) DeleteFile(extracted.c_str());
  return result;
}

TDib* LoadPictureWithPcdOptions(std::string_view path, std::int16_t resolution, std::int16_t colourMode) {
  const std::int16_t savedResolution = PcdResolution, savedColourMode = PcdColourMode;
  PcdResolution = resolution;
  PcdColourMode = colourMode;
  TDib* dib = LoadPicture(path);
  PcdResolution = savedResolution;
  PcdColourMode = savedColourMode;
  return dib;
}

bool IsBitmapAtFilePos(TFile& file) {
  const std::int64_t position = file.Position();
  BYTE header[kFileHeaderSize] = {};
  const long got = file.Read(header, sizeof header);
  file.Seek(position, TFile::Begin);
  return got == static_cast<long>(sizeof header) && header[0] == 'B' && header[1] == 'M';
}

void SetBookPathResolver(TBookPathResolver resolver) { bookPathResolver = resolver; }

TDib* LoadPictureFromBytes(std::string_view name, const BYTE* data, std::size_t size) {
  std::string reserved, temp;
  TFile out;
  if (!CreateEmbeddedTemp(SplitPath(name).extension, reserved, temp, out)) return nullptr;
  const bool written = out.Write(data, size) == static_cast<long>(size);
  out.Close();
  TDib* result = nullptr;
  if (written)
    if (HGLOBAL dib = LoadPictureFile(temp)) result = MakeDib(dib);
  DeleteFile(temp.c_str());
  if (temp != reserved) DeleteFile(reserved.c_str());
  return result;
}

bool ReadEmbeddedPicture(TEmbeddedPicture& field, TFile& file) {
  field.Picture.reset();
  TFieldReader reader(file);
  std::string name;
  std::int32_t length = 0;
  if (!reader.String(name)) return false;
  if (bookPathResolver) bookPathResolver(name);
  field.FileName = name;
  if (!reader.Int32(length)) return false;
  if (length <= 0) return true;
  std::vector<BYTE> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(length, reader.Remaining())));
  if (bytes.size() != static_cast<std::size_t>(length) || !reader.Bytes(bytes.data(), bytes.size())) {
    file.SeekToEnd();
    return false;
  }

  field.Picture.reset(LoadPictureFromBytes(name, bytes.data(), bytes.size()));
  return true;
}

bool WriteEmbeddedFile(std::string_view name, TFile& file) {
  TFieldWriter writer(file);
  if (!writer.String(name)) return false;
  std::vector<BYTE> bytes;
  if (!name.empty() && FileExists(name)) {
    TFile source(name, TFile::ReadOnly | TFile::ShareDenyWrite);
    // A picture of 2 GB or more cannot be stored in the field; it goes as none.
    if (!source.IsOpen() || source.Length() > INT32_MAX || !ReadRange(source, 0, source.Length(), bytes))
      bytes.clear();
  }
  return writer.Int32(static_cast<std::int32_t>(bytes.size())) && writer.Bytes(bytes.data(), bytes.size());
}
