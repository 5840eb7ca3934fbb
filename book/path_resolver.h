#pragma once
// The one road from a file name stored in a book to a path on this machine:
// folder placeholders, the active file container, the file modes and the
// search near the book, and the report of names that lead to no file.

#include <cstdint>
#include <string>

#include "book/install_services.h"

class TBookStructOptions;

// One file request, filled by the caller (all fields zero unless it needs
// them) and by the resolver.
struct TContainerActionInfo {
  std::int32_t ListKind = 0;     // the container's listing kind
  std::uint8_t Extract = 0;      // copy what the container holds out to disk
  std::uint8_t Register = 0;     // record the file among the book's used files
  std::uint8_t Remember = 0;     // the copy may be replaced by later media copies
  TFileContainerAccess::TReader Reader = nullptr;
  std::uint8_t ListMode = 0;     // the name is a folder: every entry in it
  std::string GivenName;         // set when a name with a placeholder is registered
  std::string ResolvedName;      // set when registering
  std::string UsedText;          // carried for the users of the used-file list
  std::int32_t UsedValue = 0;
  std::uint8_t Extracted = 0;    // the last extraction succeeded
};

// File modes of a reference.
constexpr std::int16_t kFileModeAsStored = 0;
constexpr std::int16_t kFileModeBookDrive = 1;
constexpr std::int16_t kFileModeDataFolder = 2;
constexpr std::int16_t kFileModeNearBook = 3;

// Replaces the first folder placeholder of the name ("<WINDIR>",
// "<TEMPDIR>", "<CURRENTPROJECTDIR>", ... without regard to case) by its
// folder; true then, and for "about:blank" (unchanged). False, the name
// unchanged, when the first text in angle brackets is no placeholder, there
// is none, or the name has 260 characters or more.
bool ExpandPathPlaceholders(std::string& name);

// Resolves a stored name in place with the options' rules: placeholders,
// the container (and its copies when the request asks for them), the file
// mode (`mode` null: the options' default), the search near the book, and
// the missing-file log when the options ask for it.
void ResolveProjectFilePath(TContainerActionInfo* info, const TBookStructOptions& options, std::string& name,
                            const std::int16_t* mode, const std::string* subfolder);
// The core steps without the container's copies and the log.
void ApplyFileMode(TContainerActionInfo* info, const TBookStructOptions& options, std::string& name,
                   const std::int16_t* mode, const std::string* subfolder);
// File mode 3: the name as it is, on the book's drive, in the book's folder,
// or in a folder below the book's whose name the stored path contains.
bool FindFileNearBook(std::string& name);

// Installs the open book's resolver for the names the base library reads
// (embedded pictures of menus and palettes).
void InstallBookPathResolver();
