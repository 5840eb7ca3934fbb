/*
 * Fills a rich edit window with a document and turns its link marks into spots. LoadRichText looks
 * the name up in the process-wide cache, streams the text in from the record, the container or a
 * disk file, and then either copies the cached spots or cleans the marks out and caches the
 * result. Spots are positions in the cleaned text, so a spot list is only valid together with the
 * text it was made from. The rest follows "LOADRTF=" links from file to file and keeps a record's
 * file name and plain text in step.
 */
#include "objects/rich_text_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "base/files.h"
#include "base/picture_access.h"
#include "base/serializers.h"
#include "book/object_element.h"
#include "book/open_book.h"
#include "book/path_resolver.h"
#include "objects/rich_text_window.h"
#include "objects/text_doc_data.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/richedit/rtf.h"
#include "platform/text_codec.h"

namespace {

constexpr const char* kBeginMark = "\\BEGIN_ZAVPARM";
// Counted in characters of the window's text, where the escaped backslash is one: 1 + 13 = 14. It
// must change together with the mark, because it decides how much is deleted.
constexpr int kBeginMarkLength = 14;
constexpr const char* kParamMark = "\\ZAVPARM={";
constexpr int kParamMarkLength = 10;
// How an RTF file stores a visible parameter mark that begins with "LOADRTF=".
constexpr std::string_view kStoredLoadRtfMark = "\\\\ZAVPARM=\\{LOADRTF=";

int Find(TRichEdit& window, const char* text, int from) {
  FINDTEXT find;
  // A range end of -1 means the end of the text. FR_MATCHCASE is not passed, so the marks are
  // found in any case.
  find.chrg = {from, -1};
  find.lpstrText = text;
  return static_cast<int>(window.SendMessage(EM_FINDTEXT, 0, reinterpret_cast<LPARAM>(&find)));
}

void SelectAndClear(TRichEdit& window, int from, int to) {
  CHARRANGE range{from, to};
  window.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  // Every character behind the cleared range moves forward, so positions found earlier beyond it
  // no longer hold.
  if (to > from) window.SendMessage(WM_CLEAR);
}

// Turns the marks into spots of the window; see the header.
void CleanLinkMarks(THighEditChildWindow& window) {
  window.SendMessage(WM_SETREDRAW, FALSE);
  // Example: "\BEGIN_ZAVPARMabc\ZAVPARM={NAVIGATE=BACK}" gives b = 0. With the begin mark cleared,
  // m is 3 and t is 26, so the spot runs from 1 to 3 with the command "NAVIGATE=BACK". Clearing 3
  // to 27 leaves "abc".
  int search = 0;
  for (;;) {
    const int b = Find(window, kBeginMark, search);
    if (b < 0) break;
    SelectAndClear(window, b, b + kBeginMarkLength);
    TFindBookM spot;
    spot.Start = b + 1;  // the first character of the link text is not part of it
    const int m = Find(window, kParamMark, b);
    if (m < 0) break;
    const int t = Find(window, "}", m + kParamMarkLength);
    if (t < 0) break;
    // The begin mark is already gone and so are all earlier marks, so m is a position in the final
    // text. Deletions further on do not move it.
    spot.End = m;
    // Only the stored command is cut at the limit; the deletion below still reaches the closing
    // brace.
    const int last = std::min<int>(t, m + kParamMarkLength + static_cast<int>(kMaxLinkCommand));
    spot.Param = window.GetTextRange(m + kParamMarkLength, last);
    window.LinkSpots.push_back(spot);
    SelectAndClear(window, m, t + 1);
    search = b;
  }
  // Deleting the marks counts as an edit, so the modified flag is taken back.
  window.SendMessage(EM_SETMODIFY, FALSE);
  window.SendMessage(EM_SETREADONLY, TRUE);
  CHARRANGE none{0, 0};
  window.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none));
  window.SendMessage(WM_SETREDRAW, TRUE);
  window.Invalidate(true);
}

// Must run after CleanLinkMarks, while the window still holds the cleaned text that the spots
// belong to. When the file cannot be opened or streaming fails, no entry is made, and the next
// load of that name cleans the document again.
void CacheCleanedDocument(THighEditChildWindow& window, const std::string& name) {
  std::string temp;
  MakeTempFileName(temp, "ZAV");
  TFile file;
  if (!file.Open(temp, TFile::WriteOnly | TFile::Create | TFile::Truncate | TFile::TypeBinary)) return;
  const bool ok = StreamOutRichText(window, file, SF_RTF);
  file.Close();
  if (!ok) return;
  auto entry = std::make_unique<RTFFileCache>();
  entry->SourceName = name;
  entry->TempName = temp;
  entry->Spots = window.LinkSpots;
  RTFFileCacheManager().Add(std::move(entry));
}

}  // namespace

std::int32_t EmbeddedDocCounter = 0;

// --- the cache --------------------------------------------------------------------

TRtfFileCacheManager& RTFFileCacheManager() {
  static TRtfFileCacheManager manager;
  return manager;
}

// The entry is held by its own pointer, so the result stays valid when the list grows, until
// Clear.
const RTFFileCache* TRtfFileCacheManager::Find(const std::string& name) const {
  for (const Entry& e : entries_)
    if (platform::EqualNoCase(e.cache->SourceName, name)) return e.cache.get();
  return nullptr;
}

void TRtfFileCacheManager::Add(std::unique_ptr<RTFFileCache> entry) {
  Entry e;
  struct stat st {};
  // Notes which file the name stands for now, before the entry is moved away. If stat fails, known
  // stays false and Clear will leave the file on disk.
  if (::stat(platform::ToLinuxPath(entry->TempName).c_str(), &st) == 0) {
    e.device = st.st_dev;
    e.inode = st.st_ino;
    e.known = true;
  }
  e.cache = std::move(entry);
  entries_.push_back(std::move(e));
}

void TRtfFileCacheManager::Clear() {
  for (Entry& e : entries_) {
    // Only the file this program made: the same device and inode.
    const std::string path = platform::ToLinuxPath(e.cache->TempName);
    struct stat st {};
    if (e.known && ::stat(path.c_str(), &st) == 0 && st.st_dev == e.device && st.st_ino == e.inode)
      ::unlink(path.c_str());
  }
  entries_.clear();
}

// --- streams ----------------------------------------------------------------------

DWORD StreamFromFileHandle(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb) {
  // A count of 0 tells the control that the stream has ended. A missing file or a failed read is
  // reported the same way.
  auto* file = reinterpret_cast<TFile*>(cookie);
  const long got = file && cb > 0 ? file->Read(buffer, static_cast<std::size_t>(cb)) : 0;
  *pcb = got > 0 ? static_cast<LONG>(got) : 0;
  return 0;
}

DWORD StreamFromMemory(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb) {
  auto* source = reinterpret_cast<TMemoryStreamSource*>(cookie);
  *pcb = 0;
  if (!source || !source->Buffer || source->Length == 0 || cb <= 0) return 0;
  // Position must not pass Length, since the subtraction is unsigned. Ten bytes asked for in fours
  // come as 4, 4, 2 and then 0, which ends the stream.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cb), source->Length - source->Position);
  std::memcpy(buffer, source->Buffer + source->Position, n);
  source->Position += n;
  *pcb = static_cast<LONG>(n);
  return 0;
}

DWORD StreamToOutputFile(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb) {
  auto* file = reinterpret_cast<TFile*>(cookie);
  // The count comes from how far the file position moved, not from what Write returns.
  const std::int64_t before = file ? file->Position() : 0;
  if (file && cb > 0) file->Write(buffer, static_cast<std::size_t>(cb));
  const std::int64_t advanced = file ? file->Position() - before : 0;
  *pcb = static_cast<LONG>(std::max<std::int64_t>(0, advanced));
  return 0;
}

bool StreamOutRichText(TRichEdit& window, TFile& output, UINT format) {
  EDITSTREAM stream;
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&output);
  stream.pfnCallback = StreamToOutputFile;
  window.SendMessage(EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&stream));
  return stream.dwError == 0;
}

namespace {

bool ReadContainerEntry(const std::string& name, std::string& bytes) {
  // FindFile must come first: the length and the read that follow belong to the entry it found. An
  // entry that is found but yields no bytes still counts as success, so callers do not go on to a
  // disk file.
  if (!ActiveFileContainer || !ActiveFileContainer->FindFile(name, false, nullptr, 0, nullptr)) return false;
  const std::int64_t length = std::max<std::int64_t>(0, ActiveFileContainer->EntryDataLength());
  bytes.assign(static_cast<std::size_t>(length), '\0');
  const long got = ActiveFileContainer->ContainerFile().Read(bytes.data(), bytes.size());
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return true;
}

void StreamInBytes(const std::string& bytes, TRichEdit& window, UINT format) {
  // The source can live on the stack because SendMessage returns only after the control has read
  // the stream.
  TMemoryStreamSource source{bytes.data(), bytes.size(), 0};
  EDITSTREAM stream;
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = StreamFromMemory;
  window.SendMessage(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
}

}  // namespace

bool StreamInFromContainer(const std::string& name, TRichEdit& window, UINT format) {
  std::string bytes;
  if (!ReadContainerEntry(name, bytes)) return false;
  StreamInBytes(bytes, window, format);
  return true;
}

// --- loading ----------------------------------------------------------------------

bool LoadRichText(const std::string& fileName, THighEditChildWindow* window, COLORREF colour, bool requireRtfName,
                  bool placeWindow) {
  // All refusals come before the window is touched, so a false result leaves its old text and
  // spots in place.
  if (!window) return false;
  TTextDocData* record = window->Owner ? window->Owner->OwnerRecord() : nullptr;
  if (!record) return false;
  std::string name = fileName;
  const bool embedded = record->Flags & TTextDocData::DocFlagEmbedded;
  if (embedded) {
    // A new number for each load keeps an embedded document from being matched with the cached
    // copy of an earlier one.
    name = std::to_string(++EmbeddedDocCounter);
  } else {
    if (name.empty()) return false;
    if (requireRtfName && !ContainsNoCase(name, ".RTF")) return false;
  }
  const bool links = record->Flags & TTextDocData::DocFlagLinks;

  window->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  window->SendMessage(EM_SETBKGNDCOLOR, 0, colour);
  // With links the window must be writable here, because WM_CLEAR has no effect on a read-only
  // control and the marks would stay.
  window->SendMessage(EM_SETREADONLY, !links);

  const RTFFileCache* cached = RTFFileCacheManager().Find(name);
  const std::string source = cached ? cached->TempName : name;
  if (embedded && !cached) {
    // For a linked document the container is asked before the disk. If neither has the name, the
    // window stays empty and the load still returns true.
    StreamInBytes(record->Text, *window, SF_RTF);
  } else if (!StreamInFromContainer(source, *window, SF_RTF) && FileExists(source)) {
    TFile file;
    if (file.Open(source, TFile::ReadOnly | TFile::TypeBinary, TFile::PermRead)) {
      EDITSTREAM stream;
      stream.dwCookie = reinterpret_cast<DWORD_PTR>(&file);
      stream.pfnCallback = StreamFromFileHandle;
      window->SendMessage(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
      file.Close();
    }
  }

  if (links) {
    window->LinkSpots.clear();
    if (cached) {
      // The cached file was saved after cleaning and holds no marks to search for, so its spots
      // are copied.
      window->LinkSpots = cached->Spots;
    } else {
      CleanLinkMarks(*window);
      CacheCleanedDocument(*window, name);
    }
  }
  window->SendMessage(EM_SETREADONLY, TRUE);

  if (placeWindow) {
    // Only a transparent owner with links is shown outside design mode, at the bottom of the
    // z-order; in the other cases the window is hidden.
    if (window->Owner->IsTransparentOwner() && links && !DesignMode) {
      window->SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      window->ShowWindow(SW_SHOW);
    } else {
      window->ShowWindow(SW_HIDE);
    }
  }
  return true;
}

// --- documents reachable through LOADRTF= ------------------------------------------

void CollectLoadRtfTargets(const std::string& fileName, TUSStrings& visited) {
  std::string name = platform::Cp1252Lower(fileName);
  if (TOpenBook* book = OpenBook()) {
    TContainerActionInfo info;
    info.Register = 1;
    book->ResolveFile(&info, name, nullptr, nullptr);
  }
  // The list refuses duplicates just for this Add, and then the caller's setting returns. The
  // refusal also ends the recursion when documents link in a circle: A to B to A stops at the
  // second A.
  const bool allowed = visited.AllowDuplicates();
  visited.SetAllowDuplicates(false);
  const bool fresh = visited.Add(name) >= 0;
  visited.SetAllowDuplicates(allowed);
  if (!fresh) return;
  std::string source;
  // A file that cannot be read stays in the list but leads no further.
  if (name.empty() || !ReadTextFile(name, source)) return;

  const std::string lower = platform::Cp1252Lower(source);
  const std::string mark = platform::Cp1252Lower(kStoredLoadRtfMark);
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = lower.find(mark, from);
    if (at == std::string::npos) return;
    const std::size_t brace = source.find('}', at + mark.size());
    if (brace == std::string::npos || brace == at) return;
    std::string target = source.substr(at + mark.size(), brace - at - mark.size());
    // The source is raw RTF, with backslashes doubled and the closing brace written as "\}". The
    // cut text "docs\\b.rtf\" becomes "docs\b.rtf\" here, and the loop after it drops the last
    // backslash.
    std::string single;
    for (std::size_t i = 0; i < target.size(); ++i) {
      single += target[i];
      if (target[i] == '\\' && i + 1 < target.size() && target[i + 1] == '\\') ++i;
    }
    while (!single.empty() && single.back() == '\\') single.pop_back();
    // A bare name belongs to the folder of the document that holds the link, as when the link is
    // clicked.
    if (single.find('\\') == std::string::npos) {
      std::string folder;
      if (GetFileDirectory(name, folder)) {
        AddBackslash(folder);
        single = folder + single;
      }
    }
    CollectLoadRtfTargets(single, visited);
    from = brace + 1;
  }
}

// --- plain text of a linked file ---------------------------------------------------

int ReadFileAsPlainText(TWindow*, TTextDocData& record, int, std::string& text, int& a, int& b) {
  a = b = -1;
  if (text.empty()) return 1;
  if (!(record.Flags & TData::kLinkedContent)) return 1;
  if (TOpenBook* book = OpenBook()) book->ResolveFile(nullptr, text, nullptr, nullptr);
  std::string bytes;
  const bool read = ReadContainerEntry(text, bytes) || ReadTextFile(text, bytes);
  // The name alone decides: "rtf" anywhere in it, in any case, brings the conversion, and other
  // files are passed on as they are.
  if (read && ContainsNoCase(text, "rtf")) bytes = platform::richedit::RtfToPlainText(bytes);
  text = read ? bytes : std::string();
  return 1;
}

bool TextDocFileRef(const TTextDocData* record, bool& linked, std::string& path, std::string& field) {
  if (!record) return false;
  linked = record->IsLinked();
  // Both names are filled in for embedded records too, so callers must look at linked.
  path = record->FileName;
  if (TOpenBook* book = OpenBook()) book->ResolveFile(nullptr, path, nullptr, nullptr);
  field = record->FileName;
  return true;
}

void SetTextDocContent(TTextDocData& record, const std::string& text) {
  if (!record.IsLinked()) {
    record.Text = text;
    return;
  }
  std::string name = text;
  if (TOpenBook* book = OpenBook()) {
    TContainerActionInfo resolve;
    resolve.Register = 1;
    book->ResolveFile(&resolve, name, nullptr, nullptr);
  }
  // The resolved name must be stored before the plain text is loaded from it.
  record.FileName = name;
  record.LoadLinkedPlainText();
}
