#include "book/ftp_server_list.h"

#include <new>

#include "book/stored_strings.h"

bool TFTPTransferOptions::Read(TFieldReader& r) {
  std::int32_t n = 0;
  if (!r.UInt32(EntryFlags) || !r.Int32(n)) return false;
  Credentials.clear();
  if (n > 0) {
    if (static_cast<std::uint64_t>(n) > r.Remaining()) return false;
    Credentials.resize(static_cast<std::size_t>(n));
    if (!r.Bytes(Credentials.data(), Credentials.size())) return false;
  }
  if (!r.String(Server) || !r.UInt8(Passive)) return false;
  if ((EntryFlags & kDescriptionStored) && (!r.String(Description) || !r.String(IgnoredTypes))) return false;
  return ReadStoredStrings(r, Files) && ReadStoredStrings(r, TargetFolders);
}

bool TFTPTransferOptions::Write(TFieldWriter& w) {
  EntryFlags |= kDescriptionStored;
  return w.UInt32(EntryFlags) && w.Int32(static_cast<std::int32_t>(Credentials.size())) &&
         w.Bytes(Credentials.data(), Credentials.size()) && w.String(Server) && w.UInt8(Passive) &&
         w.String(Description) && w.String(IgnoredTypes) && WriteStoredStrings(w, Files) &&
         WriteStoredStrings(w, TargetFolders);
}

bool TFTPTransferOptionsManager::Read(TFieldReader& r) {
  Entries.clear();
  ListFlags = 0;
  std::int32_t count = 0;
  if (!r.Int32(ListFlags) || !r.UInt8(UseUserPassword) || !r.UInt8(ShowResult) || !r.Int32(count)) return false;
  // An entry takes at least 15 bytes: flags, length, server, switch and two lists.
  if (count < 0 || static_cast<std::uint64_t>(count) * 15 > r.Remaining()) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    TFTPTransferOptions entry;
    if (!entry.Read(r)) return false;
    Entries.push_back(std::move(entry));
  }
  return true;
}

bool TFTPTransferOptionsManager::Write(TFieldWriter& w) {
  if (!w.Int32(ListFlags) || !w.UInt8(UseUserPassword) || !w.UInt8(ShowResult) ||
      !w.Int32(static_cast<std::int32_t>(Entries.size())))
    return false;
  for (TFTPTransferOptions& entry : Entries)
    if (!entry.Write(w)) return false;
  return true;
}

void TFTPTransferOptionsManager::Assign(const TFTPTransferOptionsManager& other) {
  if (&other == this) return;
  Entries.clear();
  ListFlags = other.ListFlags;
  UseUserPassword = other.UseUserPassword;
  ShowResult = other.ShowResult;
  for (const TFTPTransferOptions& entry : other.Entries) Append(entry);
}

bool TFTPTransferOptionsManager::Append(const TFTPTransferOptions& entry) {
  try {
    Entries.push_back(entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
