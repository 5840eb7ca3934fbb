/*
 * Reads a container whose last four bytes give the position of a directory, and hands out the
 * stored files by name. Opening loads that directory in full, checks each record against the
 * file's length and keeps the entries sorted by a folded name, so that lookups can search by
 * halves. A lookup leaves the shared file handle at an entry's first data byte and its size in
 * dataLength_. Extraction maps the entry's target to a permitted folder, writes it there, unpacks
 * it if it is an archive, and records what was made so that the destructor can delete it. The last
 * lines offer this class to the rest of the program as a service.
 */
#include "install/file_container.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/files.h"
#include "book/path_resolver.h"
#include "pictures/picture_loader.h"
#include "platform/file_system.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace {

// Byte positions inside one directory entry: the name field starts at 0, the target field at 260,
// and the numbers follow. Time and date sit at odd positions, so the record is read byte by byte
// and not through a struct.
constexpr std::size_t kTargetOffset = 260;
constexpr std::size_t kDataOffsetAt = 520;
constexpr std::size_t kFlagsAt = 528;
constexpr std::size_t kZippedAt = 532;
constexpr std::size_t kTimeAt = 533;
constexpr std::size_t kDateAt = 535;
// Bounds two searches: the numbered extraction folders and the numbered temporary archives inside
// them.
constexpr int kExtractionFolders = 1000;
constexpr std::size_t kCopyChunk = 64 * 1024;
// FILETIME counts 100-nanosecond ticks from 1601; this is the tick count at the start of 1970.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;

// Lowest byte first: 01 02 00 00 gives 513. Each upper byte is widened to unsigned before the
// shift, so a high top byte can't run into the sign bit of an int.
std::uint32_t Get32(const unsigned char* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(std::string_view text) {
  // Text made only of blanks moves b up to e, the second loop then stops at once, and the result
  // is empty.
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

// The index key: no case, "/" as "\".
std::string Key(std::string_view name) {
  // Sorting and searching must both use this form, or the binary search breaks. "Art/Logo.BMP"
  // becomes "art\logo.bmp".
  std::string key = platform::Cp1252Lower(name);
  std::replace(key.begin(), key.end(), '/', '\\');
  return key;
}

// A NUL-terminated field; false when it fills the field without one.
bool FieldText(const unsigned char* p, std::size_t size, std::string& text) {
  const void* end = std::memchr(p, 0, size);
  if (!end) return false;
  text.assign(reinterpret_cast<const char*>(p), static_cast<const unsigned char*>(end) - p);
  return true;
}

// A path below a folder: no "..", no drive, not starting at a root.
bool IsSafeRelative(std::string_view tail) {
  // An empty tail names the folder itself and is allowed.
  if (tail.empty()) return true;
  if (tail.front() == '\\' || tail.front() == '/' || tail.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  // With <= a tail that ends in a separator still gets its empty last part checked. For "a\b" the
  // parts start at 0 and 2; start then becomes 4, which is past the size of 3, and the loop ends.
  while (start <= tail.size()) {
    std::size_t end = tail.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = tail.size();
    // Trimmed first, so ".. " is refused like "..", while a name such as "a..b" passes.
    if (Trim(tail.substr(start, end - start)) == "..") return false;
    start = end + 1;
  }
  return true;
}

// Whether the Linux form of `path` lies inside that of `root` once every
// link on the way is followed.
bool StaysInside(const std::string& root, const std::string& path) {
  std::error_code error;
  // weakly_canonical follows links in the part of the path that exists and tidies the rest as
  // text, so the target itself need not exist yet.
  const fs::path base = fs::weakly_canonical(platform::ToLinuxPath(root), error);
  if (error || base.empty()) return false;
  const fs::path target = fs::weakly_canonical(platform::ToLinuxPath(path), error);
  if (error) return false;
  // Compared part by part, not as strings: "/tmp/ab" begins with the text "/tmp/a" but does not
  // lie inside it.
  auto b = base.begin(), t = target.begin();
  for (; b != base.end(); ++b, ++t) {
    if (b->empty()) continue;
    if (t == target.end() || *b != *t) return false;
  }
  return true;
}

// The entry's DOS date and time, taken as local time.
bool DosToFileTime(std::uint16_t date, std::uint16_t time, FILETIME& out) {
  // A zero date means none is stored; WriteEntry then leaves the copy's own time alone.
  if (date == 0) return false;
  std::tm tm{};
  // Seven bits of year from 1980, four of month, five of day. Date 0x2A21 gives 21 + 80 = 101,
  // which is 2001, then month 1 - 1 = 0 for January, and day 1. Seconds are stored halved, hence
  // the doubling below.
  tm.tm_year = (date >> 9) + 80;
  tm.tm_mon = ((date >> 5) & 0x0F) - 1;
  tm.tm_mday = date & 0x1F;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_sec = (time & 0x1F) * 2;
  // Leaves it to mktime to work out whether daylight saving held on that date.
  tm.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&tm);
  if (seconds == static_cast<std::time_t>(-1)) return false;
  const std::uint64_t ticks = static_cast<std::uint64_t>(seconds) * 10000000ull + kUnixEpochTicks;
  out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return true;
}

// The two exact kinds take only the folder asked for; other kinds take every folder that got past
// the caller's text search.
bool IsListedUnder(std::int32_t kind, bool exact) {
  return (kind == kListExact || kind == kListExactPictures) ? exact : true;
}

// The folder part of a stored name, lower-cased, with one backslash.
std::string ListingFolder(const std::string& name) {
  std::string folder = Key(name);
  GetFileDirectory(folder, folder);
  AddBackslash(folder);
  return folder;
}

// Unpacks every file of the archive into the folder under its bare name,
// replacing files of that name; names that are no plain file name are
// passed over. The files made are added to `made`.
void UnpackFlat(const std::string& archive, const std::string& folder, std::vector<std::string>& made) {
  unzFile zip = unzOpen64(platform::ToLinuxPath(archive).c_str());
  if (!zip) return;
  std::vector<char> buffer(kCopyChunk);
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
    char stored[1024] = {};
    unz_file_info64 info{};
    // One byte less than the buffer is offered and the buffer starts zeroed, so even a name that
    // fills it ends in a NUL.
    if (unzGetCurrentFileInfo64(zip, &info, stored, sizeof stored - 1, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
    std::string name(stored);
    // A name that ends in a separator is a folder entry and has no data to write.
    if (name.empty() || name.back() == '/' || name.back() == '\\') continue;
    // "docs/readme.txt" becomes "readme.txt". Two entries with the same bare name therefore share
    // one target, and the later one deletes the earlier.
    name = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos) continue;
    const std::string target = folder + name;
    // The name is plain by now, but a link of that name may already stand in the folder and lead
    // out of it.
    if (!StaysInside(folder, target)) continue;
    DeleteFile(target.c_str());
    TFile out;
    if (!out.Open(target, TFile::WriteOnly | TFile::Create | TFile::Exclusive)) continue;
    // Recorded before any data is read, so that a copy cut short is also deleted at the end.
    made.push_back(target);
    if (unzOpenCurrentFile(zip) != UNZ_OK) continue;
    int got = 0;
    // Zero ends the entry and a negative result is an error; both leave the loop, as does a short
    // write.
    while ((got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
      if (out.Write(buffer.data(), static_cast<std::size_t>(got)) != got) break;
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
}

// The media extensions whose earlier remembered copies a new one replaces.
const std::vector<std::string>& MediaExtensions() {
  static const std::vector<std::string> list = {
      ".mid", ".mp3", ".wav", ".au",  ".snd", ".ra",  ".rmi", ".wma", ".wmv", ".aif", ".aifc", ".aiff",
      ".dat", ".mpg", ".mpeg", ".mp2", ".mpv", ".mpa", ".mpe", ".avi", ".mov", ".qt",  ".asx",  ".ram",
      ".rm",  ".rmm", ".asf", ".exe"};
  return list;
}

}  // namespace

int ClassifyFileByExtension(std::string_view name) {
  // The first test that matches decides, so the order matters: "a.rtf.txt" gives 5, and ".gif"
  // reaches 8 only if IsPictureFile has turned it down.
  if (ContainsNoCase(name, ".rtf")) return 5;
  if (ContainsNoCase(name, ".txt")) return 3;
  if (ContainsNoCase(name, ".html") || ContainsNoCase(name, ".htm") || ContainsNoCase(name, ".asp")) return 4;
  if (IsPictureFile(name)) return 6;
  if (ContainsNoCase(name, ".abp") || ContainsNoCase(name, ".flx") || ContainsNoCase(name, ".gif")) return 8;
  return 0;
}

TFileContainer::TFileContainer(bool) {
  // Copies never go beside the program or to a folder another user could
  // have made: a folder of our own, made now so that its name is ours.
  std::string temp;
  GetTempDirectory(temp);
  if (temp.empty()) temp = WithBackslash(platform::ToWindowsPath(platform::TempFolder().string()));
  // If no number can be had, extractionFolder_ stays empty and MapTarget refuses every target
  // without a placeholder.
  for (int n = 1; n <= kExtractionFolders; ++n) {
    const std::string candidate = temp + "zavrun_" + std::to_string(n) + "\\";
    if (FileExists(candidate)) continue;
    std::error_code error;
    const fs::path local = platform::ToLinuxPath(candidate);
    // create_directory returns false for a folder that already exists, so success proves that this
    // call made it, even if another process took the name after the test above.
    if (!fs::create_directory(local, error) || error) continue;
    fs::permissions(local, fs::perms::owner_all, fs::perm_options::replace, error);
    extractionFolder_ = candidate;
    break;
  }
}

TFileContainer::~TFileContainer() {
  // Targets with a placeholder may lie outside the extraction folder, so removing that folder
  // would not reach them; they are deleted one by one first.
  for (const std::string& path : cleanupList_) DeleteFile(path.c_str());
  for (const std::string& path : made_) DeleteFile(path.c_str());
  if (!extractionFolder_.empty()) {
    std::error_code error;
    fs::remove_all(platform::ToLinuxPath(extractionFolder_), error);
  }
  Close();
}

// Leaves the extraction folder and the lists of copies alone: files handed out stay usable after
// closing, until the object is destroyed.
void TFileContainer::Close() {
  file_.Close();
  directory_.clear();
  fileLuggage_.clear();
  folderLuggage_.clear();
  startupFiles_.Flush();
  baseFolder_.clear();
}

bool TFileContainer::Open(bool extract, const std::string& containerPath, int) {
  // The starting side of a self-starting distribution is not this program.
  if (extract || file_.IsOpen()) return false;
  containerPath_ = containerPath;
  if (!file_.Open(containerPath, TFile::ReadOnly | TFile::ShareDenyNone)) return false;
  // A failed read closes the file again, because Open refuses to run while file_ is open.
  if (!ReadDirectory()) {
    Close();
    return false;
  }
  if (!GetFileDirectory(containerPath, baseFolder_)) baseFolder_ = containerPath;
  AddBackslash(baseFolder_);
  return true;
}

bool TFileContainer::ReadDirectory() {
  const std::int64_t length = file_.Length();
  // Eight bytes are the least: a magic and the trailer. Positions are stored in 32 bits, hence the
  // upper limit.
  if (length < 8 || length > UINT32_MAX) return false;
  unsigned char trailer[4] = {};
  if (file_.Seek(length - 4) != length - 4 || file_.Read(trailer, 4) != 4) return false;
  const std::uint32_t offset = Get32(trailer);
  // The directory lies before the trailer and holds at least its magic.
  if (offset > static_cast<std::uint64_t>(length) - 8) return false;
  // The magic first: a trailer that leads elsewhere reads no more.
  unsigned char head[4] = {};
  if (file_.Seek(offset) != offset || file_.Read(head, 4) != 4 || Get32(head) != kContainerMagic) return false;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(length - 4 - offset));
  if (file_.Seek(offset) != offset || file_.Read(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
    return false;

  std::size_t at = 0;
  auto take = [&](std::size_t n) -> const unsigned char* {
    // Since at never passes the end, the subtraction can't wrap, whatever n the file asks for. A
    // null result means the directory has run out.
    if (n > bytes.size() - at) return nullptr;
    const unsigned char* p = bytes.data() + at;
    at += n;
    return p;
  };
  auto u32 = [&](std::uint32_t& v) {
    const unsigned char* p = take(4);
    if (p) v = Get32(p);
    return p != nullptr;
  };
  auto text = [&](std::string& s) {
    const unsigned char* p = take(2);
    if (!p) return false;
    // Two bytes of length, then the characters. The position moves on by the full length even when
    // the text is cut at an earlier NUL, so the next field still lines up.
    const std::uint16_t n = Get16(p);
    const unsigned char* q = take(n);
    if (!q) return false;
    s.assign(reinterpret_cast<const char*>(q), n);
    s = s.substr(0, s.find('\0'));
    return true;
  };
  // A count of records that must fit into what is left.
  auto count = [&](std::size_t recordSize, std::size_t& n) {
    std::uint32_t raw = 0;
    if (!u32(raw)) return false;
    const auto value = static_cast<std::int32_t>(raw);
    // Read as signed: a negative count such as 0xFFFFFFFF means no records and is not an error.
    n = value > 0 ? static_cast<std::size_t>(value) : 0;
    // Dividing what is left avoids the overflow that multiplying the count could cause, and keeps
    // later reservations in proportion to the file.
    return n <= (bytes.size() - at) / recordSize;
  };

  std::uint32_t magic = 0;
  if (!u32(magic) || magic != kContainerMagic) return false;
  std::string startProgram, projectName;
  if (!text(startProgram) || !text(projectName)) return false;
  std::size_t n = 0;
  // Each string takes at least its two length bytes, so 10 bytes left allow 5 strings at most.
  if (!count(2, n)) return false;
  TUSStrings startup(false);
  for (std::size_t i = 0; i < n; ++i) {
    std::string s;
    if (!text(s)) return false;
    startup.Add(s);
  }

  if (!count(kContainerEntrySize, n)) return false;
  std::vector<TFileContainerTreeEntry> entries;
  entries.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Can't be null: count has already shown that all n records fit.
    const unsigned char* p = take(kContainerEntrySize);
    TFileContainerTreeEntry e;
    if (!FieldText(p, kContainerNameField, e.Name) || !FieldText(p + kTargetOffset, kContainerNameField, e.TargetPath))
      return false;
    e.DataOffset = Get32(p + kDataOffsetAt);
    e.Flags = Get32(p + kFlagsAt);
    e.Zipped = p[kZippedAt];
    e.FileTime = Get16(p + kTimeAt);
    e.FileDate = Get16(p + kDateAt);
    // The block and its bytes lie inside the file.
    unsigned char block[4] = {};
    if (e.DataOffset > static_cast<std::uint64_t>(length) - 4 || file_.Seek(e.DataOffset) != e.DataOffset ||
        file_.Read(block, 4) != 4)
      return false;
    e.DataLength = Get32(block);
    // The test above keeps this subtraction from wrapping. In a file of 1000 bytes, an entry at
    // 100 can hold up to 896 bytes after its length word. WriteEntry relies on this.
    if (e.DataLength > static_cast<std::uint64_t>(length) - 4 - e.DataOffset) return false;
    entries.push_back(std::move(e));
  }

  // Two tables of the same layout follow each other: files first, then folders.
  std::vector<TLuggageInfo> luggage[2];
  for (auto& table : luggage) {
    if (!count(kContainerLuggageSize, n)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char* p = take(kContainerLuggageSize);
      TLuggageInfo l;
      if (!FieldText(p, kContainerNameField, l.Name) ||
          !FieldText(p + kTargetOffset, kContainerNameField, l.StoredPath))
        return false;
      table.push_back(std::move(l));
    }
  }

  // Every part read: the directory is taken over whole.
  directoryOffset_ = offset;
  startProgram_ = startProgram;
  projectName_ = projectName;
  startupFiles_ = startup;
  directory_.clear();
  for (auto& e : entries) {
    // Before any items with an equal key, as the index inserts.
    const std::string key = Key(e.Name);
    auto place =
        std::lower_bound(directory_.begin(), directory_.end(), key,
                         [](const TFileContainerTreeEntry& item, const std::string& k) { return Key(item.Name) < k; });
    // Of two entries with equal keys the one stored later ends up in front, and that is the one
    // FindEntry returns.
    directory_.insert(place, std::move(e));
  }
  fileLuggage_ = std::move(luggage[0]);
  folderLuggage_ = std::move(luggage[1]);
  return true;
}

// The pointer leads into directory_ and is good only until the directory is read again or closed.
const TFileContainerTreeEntry* TFileContainer::FindEntry(std::string_view name) const {
  const std::string key = Key(name);
  auto found =
      std::lower_bound(directory_.begin(), directory_.end(), key,
                       [](const TFileContainerTreeEntry& item, const std::string& k) { return Key(item.Name) < k; });
  // lower_bound gives the first key not less than the one wanted, which may be a different name.
  if (found == directory_.end() || Key(found->Name) != key) return nullptr;
  return &*found;
}

bool TFileContainer::FindLuggage(std::string_view name, bool folder, std::string& path) {
  if (name.empty()) return false;
  std::string key = Trim(name);
  if (folder) {
    // A folder request is cut to its directory part and ends in a backslash, so the table's folder
    // names must have that form to match.
    GetFileDirectory(key, key);
    AddBackslash(key);
  } else if (EndsWithNoCase(key, ".dbd") || EndsWithNoCase(key, ".dbi")) {
    GetFileNameWithExtension(key, key);
  }
  const std::vector<TLuggageInfo>& table = folder ? folderLuggage_ : fileLuggage_;
  const std::string wanted = Key(key);
  auto found = std::find_if(table.begin(), table.end(), [&](const TLuggageInfo& l) { return Key(l.Name) == wanted; });
  if (found == table.end()) return false;
  const std::string& stored = found->StoredPath;
  std::string tail;
  // The drive is dropped and the rest placed under the container's folder: "C:\Pics\a.bmp" gives
  // "Pics\a.bmp". A stored path of another form leaves the tail empty, and the result is then
  // baseFolder_ alone.
  if (stored.size() >= 3 && stored[1] == ':' && stored[2] == '\\') tail = stored.substr(3);
  // Luggage lies beside the container, never above it or on another drive.
  if (!IsSafeRelative(tail)) return false;
  path = baseFolder_ + tail;
  return true;
}

// True means the container holds the file, or that the listing has names. Luggage returns false
// with its place in path, since it is read from disk and not from here.
bool TFileContainer::FindFile(std::string_view name, bool folder, TUSStrings* list, std::int32_t kind,
                              std::string* path) {
  if (path) *path = std::string(name);
  std::string rewritten;
  if (FindLuggage(name, folder, rewritten)) {
    if (path) {
      *path = rewritten;
      ExpandPathPlaceholders(*path);
    }
    return false;
  }
  if (name.empty() || !file_.IsOpen()) return false;
  std::string s = Trim(name);
  if (folder) AddBackslash(s);

  if (folder && list) {
    const std::string wanted = Key(s);
    for (const TFileContainerTreeEntry& entry : directory_) {
      const std::string t = ListingFolder(entry.Name);
      // First a loose test, then the exact one where the kind asks for it. With "art\" wanted, an
      // entry in "art\old\" passes here, but the exact kinds drop it on the next line.
      if (t.find(wanted) == std::string::npos) continue;
      if (!IsListedUnder(kind, t == wanted)) continue;
      if ((kind == kListExactPictures || kind == kListBelowPictures) && !IsPictureFile(entry.Name)) continue;
      list->Add(entry.Name);
    }
    return list->Count() > 0;
  }

  const TFileContainerTreeEntry* entry = FindEntry(s);
  if (!entry) return false;
  if (path) {
    *path = entry->TargetPath.empty() ? entry->Name : entry->TargetPath;
    ExpandPathPlaceholders(*path);
  }
  if (file_.Seek(entry->DataOffset) != entry->DataOffset) return false;
  unsigned char block[4] = {};
  if (file_.Read(block, 4) != 4) return false;
  // Reading the length word leaves file_ at the first data byte, ready for the caller to read
  // dataLength_ bytes.
  dataLength_ = Get32(block);
  return true;
}

bool TFileContainer::ToExtractPath(std::string& path) {
  std::string root;
  return MapTarget(path, root);
}

// Turns a stored target into a full path and sets root to the folder it must stay in. An empty
// path succeeds unchanged with no root, so ExtractEntry tests for that itself.
bool TFileContainer::MapTarget(std::string& path, std::string& root) const {
  if (path.empty()) return true;
  std::string text = Trim(path);
  if (platform::EqualNoCase(text, "about:blank")) return false;
  const std::size_t open = text.find('<');
  std::string expanded = text;
  if (open != std::string::npos && ExpandPathPlaceholders(expanded)) {
    // A placeholder names the folder; what follows stays inside it.
    const std::size_t close = text.find('>', open);
    std::string tail = text.substr(close + 1);
    // Separators right after the placeholder are dropped, as IsSafeRelative would take them for a
    // root. The min covers a tail with nothing else in it, where the search finds no position.
    tail.erase(0, std::min(tail.find_first_not_of("\\/"), tail.size()));
    // The placeholder must come first; text before it would make root something other than the
    // start of the path.
    if (open != 0 || !IsSafeRelative(tail)) return false;
    root = text.substr(0, close + 1);
    ExpandPathPlaceholders(root);
    path = expanded;
    return true;
  }
  if (extractionFolder_.empty()) return false;
  // Keeps a drive letter as an ordinary folder name: "C:\Data\a.txt" becomes "C_\Data\a.txt" below
  // the extraction folder. Without this IsSafeRelative would refuse the colon.
  std::replace(text.begin(), text.end(), ':', '_');
  if (!IsSafeRelative(text)) return false;
  root = extractionFolder_;
  path = extractionFolder_ + text;
  return true;
}

bool TFileContainer::WriteEntry(const TFileContainerTreeEntry& entry, const std::string& target) {
  TFile out;
  if (!out.Open(target, TFile::WriteOnly | TFile::Create | TFile::Exclusive)) return false;
  // The data starts after the four-byte length word. ReadDirectory keeps DataOffset at least four
  // below the file's length, so the 32-bit sum can't wrap.
  bool ok = file_.Seek(static_cast<std::int64_t>(entry.DataOffset) + 4) == entry.DataOffset + 4;
  std::vector<char> buffer(kCopyChunk);
  // An entry of 150000 bytes goes in steps of 65536, 65536 and 18928. An empty entry skips the
  // loop and still makes an empty file.
  for (std::uint32_t left = entry.DataLength; ok && left > 0;) {
    const std::size_t n = std::min<std::size_t>(left, buffer.size());
    ok = file_.Read(buffer.data(), n) == static_cast<long>(n) && out.Write(buffer.data(), n) == static_cast<long>(n);
    left -= static_cast<std::uint32_t>(n);
  }
  FILETIME written;
  // Set after the last write and before Close, since it needs the open handle.
  if (ok && DosToFileTime(entry.FileDate, entry.FileTime, written))
    SetFileTime(out.GetHandle(), nullptr, nullptr, &written);
  out.Close();
  // A copy that is not whole is never left behind.
  if (!ok) DeleteFile(target.c_str());
  return ok;
}

bool TFileContainer::ExtractEntry(std::string_view name, bool remember, std::string* path, TReader reader,
                                  std::intptr_t user) {
  if (name.empty() || !file_.IsOpen()) return false;
  const TFileContainerTreeEntry* found = FindEntry(Trim(name));
  if (!found) return false;
  const TFileContainerTreeEntry entry = *found;
  if (file_.Seek(entry.DataOffset) != entry.DataOffset) return false;
  dataLength_ = entry.DataLength;
  if (file_.Seek(4, TFile::Current) != static_cast<std::int64_t>(entry.DataOffset) + 4) return false;
  // With a reader nothing is written to disk: it gets file_ at the first data byte, with
  // dataLength_ already set, and path is left untouched.
  if (reader) {
    reader(this, file_, user);
    return true;
  }

  std::string target = entry.TargetPath.empty() ? entry.Name : entry.TargetPath;
  // Must come before the mapping, which would otherwise place the file by its stored folders.
  if (entry.Flags & kEntryBareName) GetFileNameWithExtension(target, target);
  std::string root;
  if (!MapTarget(target, root) || target.empty()) return false;
  // A file already there is used as it is and not recorded, so one this object did not make is not
  // deleted later.
  if (FileExists(target)) {
    if (path) *path = target;
    return true;
  }
  if (!CreateDirectoryPath(target)) return false;
  std::string folder;
  GetFileDirectoryUnc(target, folder, false);
  // MapTarget judged only the text of the path. This follows links, and runs after the folders are
  // made so that they can be resolved.
  if (!StaysInside(root, target)) return false;

  std::string written = target;
  // An archive is written under a temporary name, unpacked into the target's folder and then
  // deleted. The path returned is still the entry's own target, while the files unpacked keep
  // their names from the archive.
  if (entry.Zipped) {
    std::string temp;
    for (int n = 0; n < kExtractionFolders && temp.empty(); ++n) {
      const std::string candidate = extractionFolder_ + "zav" + std::to_string(n) + ".tmp";
      if (!FileExists(candidate)) temp = candidate;
    }
    if (temp.empty()) return false;
    written = temp;
  }
  if (!WriteEntry(entry, written)) return false;
  if (path) *path = target;
  if (entry.Zipped) {
    UnpackFlat(written, folder, made_);
    DeleteFile(written.c_str());
  } else {
    made_.push_back(target);
  }
  if (remember) RememberCopy(target);
  return true;
}

// Drops at most one earlier copy per call: the first that is already gone, or that has a media
// extension and can be deleted. One that can't be deleted stays on the list for a later call or
// the destructor.
void TFileContainer::RememberCopy(const std::string& path) {
  const auto& extensions = MediaExtensions();
  for (int i = 0; i < cleanupList_.Count(); ++i) {
    const std::string item = cleanupList_.GetAt(i);
    if (platform::EqualNoCase(item, path)) continue;
    bool removed = false;
    if (!FileExists(item)) {
      removed = true;
    } else {
      for (const std::string& extension : extensions) {
        if (!ContainsNoCase(item, extension)) continue;
        if (DeleteFile(item.c_str()) && !FileExists(item)) {
          removed = true;
          break;
        }
      }
    }
    if (removed) {
      std::vector<std::string> rest = cleanupList_.Items();
      rest.erase(rest.begin() + i);
      cleanupList_.Assign(rest);
      // The list has just been rebuilt without item i, so the loop must not go on with the old
      // index.
      break;
    }
  }
  const auto& items = cleanupList_.Items();
  if (std::none_of(items.begin(), items.end(), [&](const std::string& s) { return platform::EqualNoCase(s, path); }))
    cleanupList_.Add(path);
}

bool TFileContainer::ExtractBook(std::string_view fileName, std::string& path) {
  // Only a bare file name is accepted; the folder comes from the stored entry.
  if (fileName.empty() || fileName.find_first_of("\\/:") != std::string_view::npos) return false;
  auto bare = [](const std::string& name) {
    std::string file;
    GetFileNameWithExtension(name, file);
    return file;
  };
  std::string chosen;
  // Startup files win over other entries, and the empty test makes the first match count.
  // FindEntry is asked too, because a startup name need not have an entry in the directory.
  for (const std::string& name : startupFiles_)
    if (chosen.empty() && platform::EqualNoCase(bare(name), fileName) && FindEntry(name)) chosen = name;
  for (const TFileContainerTreeEntry& entry : directory_)
    if (chosen.empty() && platform::EqualNoCase(bare(entry.Name), fileName)) chosen = entry.Name;
  return !chosen.empty() && ExtractEntry(chosen, false, &path, nullptr, 0);
}

// ---- the services ----

namespace {

class TInstallServicesImpl : public TInstallServices {
 public:
  std::unique_ptr<TFileContainerAccess> NewFileContainer(bool extract) override {
    return std::make_unique<TFileContainer>(extract);
  }
  // The condition file's checker is not part of this library yet.
  void CheckSystemConditions(TBookStructOptions&) override {}
};

}  // namespace

void RegisterInstallServices() {
  // Static, so the pointer handed over stays valid after the return, and repeated calls pass the
  // same object.
  static TInstallServicesImpl services;
  SetInstallServices(&services);
}
