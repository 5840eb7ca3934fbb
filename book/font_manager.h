#pragma once
// The TrueType fonts a book carries in its companion file (the book's path
// with ".fdt"), so that its pages show as authored where those faces are
// missing. Fonts whose face the system lacks are installed for this
// program only while the book is open; their files lie in a folder of the
// program's own and are deleted when the fonts are removed.
//
// Companion file, little-endian: uint32 magic 0x02D5C7C7, uint32 count,
// then per font its name, the writer's font file path and the face name
// (strings), a uint32 size and that many bytes of the font file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

constexpr std::uint32_t kFontFileMagic = 0x02D5C7C7;

struct TFontEntry {
  std::string Name;
  std::string Path;  // the installed font file; empty when not installed from this book
  std::string FaceName;
  int FontId = -1;   // the application font database's id
};

class TFontManager {
 public:
  TFontManager() = default;
  ~TFontManager();
  TFontManager(const TFontManager&) = delete;
  TFontManager& operator=(const TFontManager&) = delete;

  // Removes what an earlier reading installed, then reads the companion
  // file; with `install` every font whose face the system lacks is
  // installed. A file with another magic installs nothing.
  void ReadFonts(TFile& file, bool install);
  void ReadFonts(const std::string& path, bool install);
  // Removes the fonts installed from this book and deletes their files;
  // the entries stay. The number of entries.
  int RemoveFonts();

  const std::vector<std::unique_ptr<TFontEntry>>& Entries() const { return entries_; }
  // The folder the font files are written to, once one was made.
  const std::string& FontFolder() const { return folder_; }

 private:
  bool InstallData(TFontEntry& entry, const std::string& data);

  std::vector<std::unique_ptr<TFontEntry>> entries_;
  std::vector<std::string> systemFaces_;  // lower case, each once
  std::string folder_;                   // Windows form, with its backslash
};
