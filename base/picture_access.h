#pragma once
// The front door through which page objects load pictures, and the stored
// embedded-picture field of menu and palette records.
//
// Two seams stand here for the subsystems above the base library:
// - the picture loaders: every picture file goes to the loaders the
//   pictures code registers at start-up (none before);
// - the open file container (ActiveFileContainer), whose entries are read
//   before files on disk.
// And one for the book: the resolver of stored file names while a book is open.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/strings.h"
#include "platform/dib.h"
#include "platform/file.h"
#include "platform/global_memory.h"

// --- picture loaders -------------------------------------------------------

// A packed DIB in a new movable block (the caller owns it), or null.
using TPictureFileReader = HGLOBAL (*)(const char* path);
// The same from the bytes [start, start + length) of an open file; the path
// tells the format by its extension.
using TPictureOpenFileReader = HGLOBAL (*)(const char* path, TFile& file, std::int64_t start, std::int64_t length);
// Installs the loaders; null removes them.
void SetPictureReaders(TPictureFileReader fileLoader, TPictureOpenFileReader openFileLoader);

// The picture of a file, by its extension: null when no loader is
// installed, none takes the extension or the file cannot be read.
HGLOBAL LoadPictureFile(std::string_view path);
HGLOBAL LoadPictureFromOpenFile(std::string_view path, TFile& file, std::int64_t start, std::int64_t length);

// --- the file container ----------------------------------------------------

// What the base library uses of the open file container; the container of
// the installation code derives from it.
class TFileContainerBase {
 public:
  virtual ~TFileContainerBase() = default;
  // Whether the container holds the name; when it does, its file stands at
  // the entry's data and foundName (when given) is the name it knows.
  virtual bool FindFile(std::string_view name, bool listMode, TUSStrings* matches, std::int32_t reserved,
                        std::string* foundName) = 0;
  // The container's open file and the data length of the entry found last.
  virtual TFile& ContainerFile() = 0;
  virtual std::int64_t EntryDataLength() const = 0;
  // Writes the entry into the extraction folder and gives its path there.
  virtual bool ExtractFile(std::string_view name, BYTE flag, std::string& extractedPath) = 0;
};

// The container the program runs from; null when there is none.
extern TFileContainerBase* ActiveFileContainer;

// --- loading pictures ------------------------------------------------------

// The two settings the Photo CD reader takes when it loads a picture.
extern std::int16_t PcdResolution;  // 3 unless set
extern std::int16_t PcdColourMode;  // 2 unless set

// A new DIB object (the caller deletes it) of the picture, read from the
// open file container when it holds the name, else from disk; null when
// neither gives a bitmap. A copy extracted from the container for a loader
// that needs a real file is deleted when the load is done.
TDib* LoadPicture(std::string_view path);
// LoadPicture with the two Photo CD settings changed for the call.
TDib* LoadPictureWithPcdOptions(std::string_view path, std::int16_t resolution, std::int16_t colourMode);

// Whether a bitmap file header ("BM") starts at the file's position; the
// position stays where it was.
bool IsBitmapAtFilePos(TFile& file);

// --- the embedded picture field --------------------------------------------

// On file: the name (string), an int32 length n (0 for none) and n bytes
// of the whole picture file.
struct TEmbeddedPicture {
  std::string FileName;
  std::unique_ptr<TDib> Picture;
};

// Called with each stored name while a book is open (the book's path
// resolver); none by default.
using TBookPathResolver = void (*)(std::string& name);
void SetBookPathResolver(TBookPathResolver resolver);

// The picture of a file's bytes, the format told by the name's extension,
// loaded through a new temporary file of that extension that is deleted
// afterwards (it never replaces a file that exists); null when the bytes
// give no picture.
TDib* LoadPictureFromBytes(std::string_view name, const BYTE* data, std::size_t size);

// Reads the field and loads its picture through a temporary file that is
// deleted afterwards. The file stands after the field's bytes; false when
// the field is damaged (the picture is then none).
bool ReadEmbeddedPicture(TEmbeddedPicture& field, TFile& file);
// Writes the name and the named file's contents; an empty name or a file
// that cannot be read is stored with length 0. False on a failed write.
bool WriteEmbeddedFile(std::string_view name, TFile& file);
