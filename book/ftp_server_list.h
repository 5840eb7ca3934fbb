#pragma once
// The FTP server list that the FTP transfer action keeps inside its action
// record: one entry a server, with its enciphered credentials, transfer
// switches and the local files to send with their target folders.

#include <cstdint>
#include <string>
#include <vector>

#include "base/field_io.h"
#include "base/strings.h"

class TFTPTransferOptions {
 public:
  static constexpr std::uint32_t kWithSubfolders = 0x1;
  static constexpr std::uint32_t kLowerCaseNames = 0x2;
  static constexpr std::uint32_t kRespectFileDate = 0x4;
  static constexpr std::uint32_t kDescriptionStored = 0x8;
  static constexpr std::uint32_t kCompareAfterTransfer = 0x10;
  static constexpr std::uint32_t kDisabled = 0x20;
  static constexpr std::uint32_t kDefaultFlags = kWithSubfolders | kRespectFileDate | kDescriptionStored;

  // An entry at its defaults, then read.
  bool Read(TFieldReader& reader);
  // Sets kDescriptionStored.
  bool Write(TFieldWriter& writer);

  std::uint32_t EntryFlags = kDefaultFlags;
  std::string Server;
  std::uint8_t Passive = 0;
  TUSStrings Files;
  TUSStrings TargetFolders;
  // User name and password, enciphered by the options dialog; carried as
  // opaque bytes.
  std::vector<std::uint8_t> Credentials;
  std::string UserName;  // memory only
  std::string Password;  // memory only
  std::string Description;
  std::string IgnoredTypes;  // extensions separated by ";"
};

class TFTPTransferOptionsManager {
 public:
  static constexpr std::int32_t kParallelUpload = 0x1;

  bool Read(TFieldReader& reader);
  // Sets each entry's kDescriptionStored.
  bool Write(TFieldWriter& writer);
  // Copies the switches and every entry.
  void Assign(const TFTPTransferOptionsManager& other);
  // False when the list cannot grow; the entry is then not appended.
  bool Append(const TFTPTransferOptions& entry);

  std::int32_t ListFlags = kParallelUpload;
  std::vector<TFTPTransferOptions> Entries;
  std::uint8_t UseUserPassword = 0;
  std::uint8_t ShowResult = 0;
};
