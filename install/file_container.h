#pragma once
// The file container: one file that carries a book's pictures, media and
// documents behind a directory, so that a book and its files travel as one.
// The program opens at most one (the external start, "-loadexternal_file=")
// and offers every name the book uses to it first.
//
// Layout, all integers 32-bit little-endian, offsets absolute:
//   data blocks   at each entry's offset: uint32 length, then the bytes
//   directory     magic 666999, start program (string), project name
//                 (string), start-up files (count + strings), entries
//                 (count + 537-byte records), file luggage and folder
//                 luggage (count + 520-byte records each)
//   trailer       the last 4 bytes: the directory's offset
// A string is a uint16 length and that many bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"
#include "book/install_services.h"
#include "platform/file.h"

constexpr std::uint32_t kContainerMagic = 666999;
constexpr std::size_t kContainerNameField = 260;
constexpr std::size_t kContainerEntrySize = 537;
constexpr std::size_t kContainerLuggageSize = 520;
// Flags bit 0: copied out under the bare file name.
constexpr std::uint32_t kEntryBareName = 0x1;

// One directory entry (537 bytes on file).
struct TFileContainerTreeEntry {
  std::string Name;        // the index key: the name the book uses
  std::string TargetPath;  // where it is copied to; empty: Name
  std::uint32_t DataOffset = 0;
  std::uint32_t Flags = 0;
  std::uint8_t Zipped = 0;   // the block is a zip archive to unpack
  std::uint16_t FileTime = 0;  // DOS time and date
  std::uint16_t FileDate = 0;
  std::uint32_t DataLength = 0;  // from the block, checked when the directory is read
};

// One luggage entry (520 bytes on file): a file or folder shipped beside
// the container.
struct TLuggageInfo {
  std::string Name;
  std::string StoredPath;
};

// The list kinds of a folder listing.
constexpr std::int32_t kListBelow = 0;
constexpr std::int32_t kListExact = 10;
constexpr std::int32_t kListExactPictures = 11;
constexpr std::int32_t kListBelowPictures = 13;

// 5 rtf, 3 txt, 4 html, 6 picture, 8 animation, 0 anything else.
int ClassifyFileByExtension(std::string_view name);

class TFileContainer : public TFileContainerAccess {
 public:
  // Copies go to a private folder "zavrun_<n>" of the temporary folder
  // (made here, removed with everything in it when the container goes);
  // `tempFolder` is kept for the starting side of a self-starting
  // distribution, which this program does not have.
  explicit TFileContainer(bool tempFolder);
  ~TFileContainer() override;
  TFileContainer(const TFileContainer&) = delete;
  TFileContainer& operator=(const TFileContainer&) = delete;

  // Opens the container read-only and reads its directory. The extract
  // mode (copy the start-up files out and start the program) belongs to
  // the starting side and is refused.
  bool Open(bool extract, const std::string& containerPath, int number) override;
  const std::string& ContainerPath() const override { return containerPath_; }
  const std::string& BaseFolder() const override { return baseFolder_; }

  // Exact mode: whether the name is an entry; the file then stands on its
  // first data byte and `path` (when given) is its target, placeholders
  // expanded. List mode (`folder` and a list): the entries of that folder
  // by `kind` are added to the list; true when the list is not empty. A
  // luggage hit answers false with the rewritten path.
  bool FindFile(std::string_view name, bool folder, TUSStrings* list, std::int32_t kind,
                std::string* path) override;
  bool FindLuggage(std::string_view name, bool folder, std::string& path) override;
  TFile& ContainerFile() override { return file_; }
  std::int64_t EntryDataLength() const override { return dataLength_; }

  bool ExtractFile(std::string_view name, BYTE remember, std::string& path) override {
    return ExtractEntry(name, remember != 0, &path, nullptr, 0);
  }
  bool ExtractEntry(std::string_view name, bool remember, std::string* path, TReader reader,
                    std::intptr_t user) override;
  bool ToExtractPath(std::string& path) override;
  bool ExtractBook(std::string_view fileName, std::string& path) override;

  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& ExtractionFolder() const { return extractionFolder_; }
  const std::string& StartProgram() const { return startProgram_; }
  const std::string& ProjectName() const { return projectName_; }
  const TUSStrings& StartupFiles() const { return startupFiles_; }
  const TUSStrings& CleanupList() const { return cleanupList_; }
  int EntryCount() const { return static_cast<int>(directory_.size()); }

 private:
  bool ReadDirectory();
  // The place on disk of a stored target and the folder it must stay in.
  bool MapTarget(std::string& path, std::string& root) const;
  const TFileContainerTreeEntry* FindEntry(std::string_view name) const;
  bool WriteEntry(const TFileContainerTreeEntry& entry, const std::string& target);
  void RememberCopy(const std::string& path);
  void Close();

  std::string baseFolder_;
  std::string containerPath_;
  TFile file_;
  TUSStrings cleanupList_{false};
  TUSStrings startupFiles_{false};
  std::string startProgram_;
  std::string projectName_;
  std::string extractionFolder_;
  std::uint32_t directoryOffset_ = 0;
  std::uint32_t dataLength_ = 0;
  // In key order (names without regard to case, "/" as "\").
  std::vector<TFileContainerTreeEntry> directory_;
  std::vector<TLuggageInfo> fileLuggage_;
  std::vector<TLuggageInfo> folderLuggage_;
  // Every file and folder this container made, removed when it goes.
  std::vector<std::string> made_;
};

// Installs the installation subsystem's services (the file container) for
// the book's start-up.
void RegisterInstallServices();
