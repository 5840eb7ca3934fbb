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
// The bytes [start, start + length) of an open file, cut at its end.
bool ReadRange(TFile& file, std::int64_t start, std::int64_t length, std::vector<BYTE>& bytes) {
  const std::int64_t size = file.Length();
  if (start < 0 || length < 0 || size < 0 || start > size) return false;
  length = std::min(length, size - start);
  if (file.Seek(start, TFile::Begin) != start) return false;
  bytes.resize(static_cast<std::size_t>(length));
  return file.Read(bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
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

HGLOBAL LoadPictureFile(std::string_view path) {
  if (path.empty() || !fileLoader) return nullptr;
  const std::string name(path);
  return fileLoader(name.c_str());
}

HGLOBAL LoadPictureFromOpenFile(std::string_view path, TFile& file, std::int64_t start, std::int64_t length) {
  if (!file.IsOpen() || !openFileLoader) return nullptr;
  const std::string name(path);
  return openFileLoader(name.c_str(), file, start, length);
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
      if (!container.ExtractFile(found, 0, extracted) || extracted.empty()) return nullptr;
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
