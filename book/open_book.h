#pragma once
// What the stored records and the page-object base ask of the open book:
// its file version (optional parts of records are read only from books newer
// than the version that brought them), its default path mode, its path
// resolver, the file-collecting pass of the editor and the object manager's
// running menu-entry ids. The book class implements this and registers
// itself while it is open; with none registered no book is open, and the
// records read only what needs no book.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/geometry.h"

struct TContainerActionInfo;
class TDatabaseAccess;
class TObjectManager;
class TPageObjectServices;

// What a used file is, when the editor's collecting pass registers it.
enum class TUsedFileKind {
  File,
  Folder,
  FolderWithSubfolders,
  // The file, and when it exists the pictures the container names.
  BitmapContainer,
  // The file, and when it exists the files the slide-show playlist names.
  SlidePlaylist,
};

class TOpenBook {
 public:
  virtual ~TOpenBook() = default;

  // The book's file version, major + minor / 10 in single precision,
  // compared strictly.
  virtual bool IsFileNewerThan(int major, int minor) const = 0;
  virtual std::int16_t DefaultPathMode() const = 0;

  // Resolves a stored file name in place (placeholders, file modes, the file
  // container). `pathMode` -1: the reference has no mode of its own.
  // `markUsed` records the file among the book's used files and extracts it
  // from an open file container so that it exists on disk.
  virtual void ResolvePath(std::string& path, int pathMode, bool markUsed) = 0;
  // The whole file request: `info` (or none) tells what to do with what
  // the file container holds; `mode` null: the book's default file mode;
  // `subfolder` for the data-folder mode.
  virtual void ResolveFile(TContainerActionInfo* info, std::string& path, const std::int16_t* mode,
                           const std::string* subfolder);

  // The editor's pass that collects every file the book uses; the runtime
  // never starts it.
  virtual bool CollectingUsedFiles() const { return false; }
  virtual void RegisterUsedFile(const std::string& /*path*/, int /*pathMode*/, TUsedFileKind /*kind*/) {}
  // Registers a database definition and its data source (the import kind).
  virtual void RegisterDatabaseFiles(const std::string& /*name*/) {}

  // The next value of the object manager's running menu-entry id (counted
  // up first); -1 when the book has no object manager.
  virtual std::int32_t NextMenuEntryId() { return -1; }

  // The page size of the effective options (the page's own when it has
  // them): the width and height of their window rectangle.
  virtual TSize PageSize() const { return TSize(); }

  // The book's database, or none.
  virtual TDatabaseAccess* Database() { return nullptr; }
  // The object manager's services for page objects, or none.
  virtual TPageObjectServices* PageObjects() { return nullptr; }
  // The book's object manager, or none.
  virtual TObjectManager* ObjectManager() { return nullptr; }
  // The id of the page whose title equals the text without regard to case
  // (the last such page), -1 for none.
  virtual std::int32_t PageIdByTitle(std::string_view /*title*/) { return -1; }

  // When a file container is active and holds the name: resolves the name
  // in place with the container's extract step and without recording it
  // among the used files, and answers true. False, the name unchanged,
  // otherwise.
  virtual bool ExtractFromContainer(std::string& /*name*/) { return false; }
};

// The open book, or null while none is open.
TOpenBook* OpenBook();
// Registers the open book (null when it closes); returns the previous one.
TOpenBook* SetOpenBook(TOpenBook* book);

// False while no book is open.
bool BookFileNewerThan(int major, int minor);
