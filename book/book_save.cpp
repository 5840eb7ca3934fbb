/*
 * Compacts an open book into a fresh file and delivers that file to its destination. Edits live in
 * a temporary working copy: Compact writes the edited page there, copies the records the page
 * table points to into a second file, adds a new tail and renames it over the working copy.
 * Saving, exporting the runtime book and converting an old book all go through that step. The
 * working file is closed while it is copied out, then reopened and handed to the object manager
 * again.
 */
#include "book/book_save.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/dir_list.h"
#include "base/field_io.h"
#include "base/files.h"
#include "base/strings.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/page_queries.h"
#include "book/page_record.h"
#include "book/program_title.h"
#include "book/startup.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/window/user.h"

const char* const RuntimeFolderName = "RUNTIME32\\";
std::uint8_t BatchPageWalk = 0;

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

// Leaves the file positioned at its end, which the writers rely on for appending. Book offsets are
// signed 32-bit values, so an end beyond 0x7FFFFFFF counts as a failure, like a failed seek.
std::int32_t EndOf(TFile& file) {
  const std::int64_t end = file.SeekToEnd();
  return end < 0 || end > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(end);
}

// Copies `length` bytes from `from` in the source to the target's end.
enum class CopyResult { Copied, SourceShort, WriteFailed };
// The two failures are kept apart because CompactBookFile gives up one page when the source is
// short, but the whole file when the target cannot be written. The buffer bounds memory use: a
// 150000-byte record goes as 65536, 65536 and 18928 bytes.
CopyResult CopyBytes(TFile& source, std::int64_t from, std::int64_t length, TFile& target) {
  std::vector<char> buffer(kCopyChunk);
  if (source.Seek(from) != from) return CopyResult::SourceShort;
  if (target.SeekToEnd() < 0) return CopyResult::WriteFailed;
  while (length > 0) {
    const std::size_t part = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyChunk));
    if (source.Read(buffer.data(), part) != static_cast<long>(part)) return CopyResult::SourceShort;
    if (target.Write(buffer.data(), part) != static_cast<long>(part)) return CopyResult::WriteFailed;
    length -= static_cast<std::int64_t>(part);
  }
  return CopyResult::Copied;
}

int Box(HWND owner, int stringId, UINT type) {
  return MessageBox(owner, LoadResString(stringId), ProgramTitle, type);
}

// A copy of `source` put in the place of `target` only when it is complete.
bool ReplaceByCopy(const std::string& source, const std::string& target) {
  const std::string partial = target + "~";
  if (!CopySingleFile(source, partial, true)) {
    DeleteFile(partial.c_str());
    return false;
  }
  std::error_code error;
  std::filesystem::rename(platform::ToLinuxPath(partial), platform::ToLinuxPath(target), error);
  if (error) DeleteFile(partial.c_str());
  return !error;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The string's text with its %s filled (at most two).
std::string Filled(int stringId, const std::string& a, const std::string& b = {}) {
  const std::string pattern = LoadResString(stringId);
  std::vector<char> out(pattern.size() + a.size() + b.size() + 1);
  std::snprintf(out.data(), out.size(), pattern.c_str(), a.c_str(), b.c_str());
  return out.data();
}

std::string FolderOf(const std::string& path) {
  std::string folder;
  GetFileDirectory(path, folder);
  return WithBackslash(folder);
}

}  // namespace

// The offsets of the page table and the object directory are taken with EndOf just before each is
// appended, and the header is written last because only then can it hold both.
bool WriteBookTail(TFile& file, TBookFile& book, TObjectManager& manager) {
  TFieldWriter writer(file);
  const std::int32_t table = EndOf(file);
  if (table < 0 || !book.WritePageTable(writer)) return false;
  book.Header.PageTableOffset = table;
  // The shared lists go to the file the manager holds, so it is pointed at this one for the call
  // and put back before the result is tested, which covers the failure path too.
  TFile* previous = manager.BookFile;
  manager.BookFile = &file;
  const bool lists = manager.WriteSharedObjectLists();
  manager.BookFile = previous;
  if (!lists) return false;
  const std::int32_t directory = EndOf(file);
  if (directory < 0 || !manager.ObjectDirectory.Write(writer)) return false;
  book.Header.ObjectDirectoryOffset = directory;
  return writer.SeekTo(0) && book.Header.Write(writer);
}

bool CompactBookFile(TFile& source, TFile& target, TBookFile& book, TObjectManager& manager) {
  TBookFile out;
  out.Header = book.Header;
  out.Options = book.Options;
  const TObjectDirectory directory = manager.ObjectDirectory;
  TFieldWriter writer(target);
  if (!out.WriteHeader(writer)) return false;
  const std::int64_t sourceLength = source.Length();
  TFieldReader reader(source);
  bool ok = true;
  for (const TPagePointer& page : book.PageTable) {
    TPageHeader header;
    // The tests run left to right, so nothing is read at a negative offset and the length counts
    // only after the magic matched. The sum is 64-bit so that large offsets cannot wrap: offset
    // 900 with length 200 in a 1000-byte source gives 1100, and the page is passed over.
    const bool readable = page.Offset >= 0 && reader.SeekTo(page.Offset) && header.Read(reader) &&
                          header.Magic == RecordMagic && header.RecordLength >= kPageHeaderSize &&
                          page.Offset + static_cast<std::int64_t>(header.RecordLength) <= sourceLength;
    const std::int32_t at = EndOf(target);
    if (at < 0) {
      ok = false;
      break;
    }
    if (!readable) {
      out.PageTable.push_back({-1, page.PageId});  // passed over: shows empty
      continue;
    }
    const CopyResult copied = CopyBytes(source, page.Offset, header.RecordLength, target);
    if (copied == CopyResult::WriteFailed) {
      ok = false;
      break;
    }
    if (copied == CopyResult::SourceShort) {
      // a partial copy stays as unreferenced bytes; the next page starts after it
      out.PageTable.push_back({-1, page.PageId});
      continue;
    }
    // Offsets in the page header count from the start of the file, so they move with the record. A
    // record going from 5000 to 1200 has a shift of -3800, and a list at 5300 lands at 1500; -1
    // marks an absent part and must stay -1.
    const std::int32_t shift = at - page.Offset;
    header.RecordOffset = at;
    for (std::int32_t* field : {&header.ObjectListOffset, &header.DataListOffset, &header.BackgroundOffset,
                                &header.HiddenIdsOffset, &header.PageInfoOffset, &header.DirectoryOffset})
      if (*field != -1) *field += shift;
    // Goes back over the header just copied with the old offsets; the next EndOf returns to the
    // end.
    if (!writer.SeekTo(at) || !header.Write(writer)) {
      ok = false;
      break;
    }
    out.PageTable.push_back({at, page.PageId});
  }
  if (ok) ok = WriteBookTail(target, out, manager);
  if (!ok) {
    manager.ObjectDirectory = directory;
    return false;
  }
  book.Header = out.Header;
  book.PageTable = std::move(out.PageTable);
  return true;
}

void BuildDistributionFileList(TUSStrings& list, std::uint32_t flags2, const std::string& programFolder,
                               const std::string& bookPath) {
  list.Flush();
  const std::string base = WithBackslash(programFolder) + RuntimeFolderName;
  struct Part {
    const char* name;
    std::uint32_t leftOutBy;  // 0: always
  };
  static constexpr Part kParts[] = {
      {"riched32.dll", 0},     {"showpane.dll", 0},   {"fxkit.dll", 0},          {"moviepane.dll", 0x10},
      {"pcdlib32.dll", 0x20},  {"dbbridge.dll", 0x40}, {"libmySQL.dll", 0x40},   {"sqlaide.dll", 0x40},
      {"webpane.dll", 0x80},   {"flashpane.dll", 0x100}, {"mediapane.dll", 0x200}, {"Dxtmeta2.dll", 0x400},
      {"bak\\zavrun32.exe", 0}, {"system.cnd", 0},     {"zavrun32.ini", 0}};
  // A zero mask never matches, so those parts are in each list. With flags2 at 0x60, pcdlib32.dll
  // (0x20) and the three 0x40 entries are left out and the rest is added.
  for (const Part& part : kParts)
    if (!(flags2 & part.leftOutBy)) list.Add(base + part.name);
  list.Add(FolderOf(bookPath) + "bestellformular.rtf");
}

void BuildDistributionFileList(TUSStrings& list) {
  const std::uint32_t flags2 = CurrentBook ? CurrentBook->Options.Flags2 : 0;
  BuildDistributionFileList(list, flags2, ProgramInfo.ProgramDirText, CurrentBookPath);
}

// --- TBookStruct -------------------------------------------------------------

bool TBookStruct::OpenWorkingFile() {
  // An open working copy is left alone, a closed one is reopened by name, and one is created when
  // there is none yet, so callers need not know which case applies.
  if (BookFile && BookFile->IsOpen() && !TempFileName.empty()) return true;
  if (TempFileName.empty()) {
    // A presented book is read from its path: edits go to a copy.
    std::string name;
    MakeTempFileName(name, "ZAV");
    if (!CopySingleFile(BookPath, name, true)) {
      DeleteFile(name.c_str());
      return false;
    }
    TempFileName = name;
  }
  if (BookFile) BookFile->Close();
  auto file = std::make_unique<TFile>();
  if (!file->Open(TempFileName, TFile::ReadWrite | TFile::TypeBinary)) return false;
  // This destroys the previous TFile, so the object manager must get the new one at once or it
  // would keep a dangling pointer.
  BookFile = std::move(file);
  HandFileToObjectManager();
  return true;
}

bool TBookStruct::WriteEditedPage() {
  if (!BookModified || !objectManager_ || CurrentPage < 0 || CurrentPage >= PageCount()) return true;
  std::int32_t offset = -1;
  if (!objectManager_->WritePageRecord(offset)) return false;
  // Once the table points at the new record, a former one elsewhere in the file is unreferenced
  // and drops out at the next compaction, which copies by table entry.
  PageTable[static_cast<std::size_t>(CurrentPage)].Offset = offset;
  StateByte2 = 1;
  return true;
}

bool TBookStruct::Compact() {
  const HWND owner = PageWindow ? PageWindow->GetHandle() : nullptr;
  // The page records are copied as they are: an older book must be converted
  // first, or its old records would stand under this program's version.
  const bool older = FileOptions().IsOlderThan(VersionReference.VersionMajor, VersionReference.VersionMinor);
  // The order matters: the working copy must be open before the edited page is written, or the
  // record would go to the file the book was presented from.
  if (older || !objectManager_ || !OpenWorkingFile() || !WriteEditedPage()) {
    Box(owner, kSaveErrorString, MB_ICONERROR);
    return false;
  }
  // Worked out afresh from the pages, before Options is copied into the new file, since edits may
  // have added or removed palettes.
  if (AnyPageHasPalette(*BookFile, PageTable, -1))
    Options.Flags2 |= 0x1;
  else
    Options.Flags2 &= ~0x1u;

  const std::string fresh = TempFileName + "~";
  TBookFile book;
  book.Header = Header;
  book.Options = Options;
  book.PageTable = PageTable;
  TFile target;
  bool ok = target.Open(fresh, TFile::ReadWrite | TFile::Create | TFile::Truncate | TFile::TypeBinary) &&
            CompactBookFile(*BookFile, target, book, *objectManager_);
  // Close stands first so that it runs even after a failed write, and its own failure also counts.
  ok = target.Close() && ok;
  if (ok) {
    // The old file is closed for the rename and reopened whatever the result: under the same name,
    // OpenWorkingFile finds the compacted file or, after a failure, the former one.
    BookFile->Close();
    std::error_code error;
    std::filesystem::rename(platform::ToLinuxPath(fresh), platform::ToLinuxPath(TempFileName), error);
    ok = !error;
    OpenWorkingFile();
  }
  if (!ok) {
    DeleteFile(fresh.c_str());
    Box(owner, kSaveErrorString, MB_ICONERROR);
    return false;
  }
  Header = book.Header;
  PageTable = std::move(book.PageTable);
  BookModified = 0;
  StateByte2 = 0;
  return true;
}

bool TBookStruct::SaveProject() {
  const HWND owner = PageWindow ? PageWindow->GetHandle() : nullptr;
  if (FileExists(BookPath)) {
    TFile probe;
    if (!probe.Open(BookPath, TFile::ReadWrite | TFile::TypeBinary)) {
      Box(nullptr, kSaveNotPossibleString, MB_ICONINFORMATION);
      return false;
    }
    probe.Close();
  }
  if (!Compact()) return false;
  BookFile->Close();
  // Has to come before the replacement, while BookPath still holds the previous book. A failed
  // backup is reported but does not stop the save.
  if (EditOptions.BackupFile && FileExists(BookPath)) {
    std::string backup;
    ChangeFileExtension(BookPath, backup, ".BAK");
    if (!CopySingleFile(BookPath, backup, true)) Box(owner, kBackupErrorString, MB_ICONERROR);
  }
  const bool saved = ReplaceByCopy(TempFileName, BookPath);
  if (!saved) Box(owner, kSaveErrorString, MB_ICONERROR);
  OpenWorkingFile();
  return saved;
}

bool TBookStruct::Save(const std::string& path) {
  const HWND owner = PageWindow ? PageWindow->GetHandle() : nullptr;
  if (SameText(path, TempFileName)) return Compact();
  if (!Compact()) return false;
  BookFile->Close();
  if (!ReplaceByCopy(TempFileName, path)) {
    Box(owner, kSaveErrorString, MB_ICONERROR);
    OpenWorkingFile();
    return false;
  }
  // BookPath still names the old location here, which is what finds the companion files; it
  // changes at the very end.
  std::string fontsFrom, fontsTo;
  ChangeFileExtension(BookPath, fontsFrom, ".fdt");
  ChangeFileExtension(path, fontsTo, ".fdt");
  if (FileExists(fontsFrom)) CopySingleFile(fontsFrom, fontsTo, true);

  const std::string bookFolder = FolderOf(BookPath);
  const std::string newFolder = FolderOf(path);
  std::vector<std::string> databases;
  TDirList list(false, false);
  for (const char* pattern : {"*.dbd", "*.dbx", "*.dbi", "*.exp", "*.imp"}) list.AddPattern(pattern);
  std::string scanned = bookFolder;
  if (scanned.size() > 1) scanned.pop_back();
  list.Scan(scanned);
  for (int i = 0; i < list.EntryCount(); ++i) {
    std::string name;
    GetFileNameWithExtension(list.Entry(i).Path, name);
    databases.push_back(name);
  }
  if (!databases.empty() && !SameText(bookFolder, newFolder)) {
    std::string folder = bookFolder;
    if (folder.size() > 1) folder.pop_back();
    const std::string question = Filled(kCopyDatabasesQuestionString, folder);
    if (MessageBox(GetActiveWindow(), question, ProgramTitle, MB_YESNO | MB_ICONQUESTION) == IDYES) {
      for (const std::string& name : databases) {
        const std::string from = bookFolder + name, to = newFolder + name;
        if (!SameText(from, to)) CopySingleFile(from, to, true);
      }
    }
  }
  OpenWorkingFile();
  BookPath = path;
  CurrentBookPath = path;
  return true;
}

bool TBookStruct::WriteRuntimeFile(const char* folder) {
  const HWND owner = PageWindow ? PageWindow->GetHandle() : nullptr;
  std::string target;
  ChangeFileExtension(BookPath, target, ".zrt");
  if (folder) {
    std::string name;
    GetFileNameWithExtension(target, name);
    target = WithBackslash(folder) + name;
  }
  // The runtime flag is set just for the compaction, which writes it into the file. Compact also
  // clears both modification marks, but exporting does not save the project, so they are put back
  // whether it worked or not.
  Options.Flags1 |= kOptRuntimeBook;
  const std::uint8_t modified = BookModified, state = StateByte2;
  const bool compacted = Compact();
  BookModified = modified;
  StateByte2 = state;
  Options.Flags1 &= ~kOptRuntimeBook;
  if (!compacted) return false;
  BookFile->Close();
  const bool copied = ReplaceByCopy(TempFileName, target);
  OpenWorkingFile();
  if (!copied) {
    Box(owner, kRuntimeFileErrorString, MB_ICONERROR);
    return false;
  }
  std::string name;
  GetFileNameWithExtension(target, name);
  std::string where = FolderOf(target);
  if (where.size() > 1) where.pop_back();
  MessageBox(owner, Filled(kRuntimeFileWrittenString, name, where), ProgramTitle,
             MB_ICONINFORMATION);
  return true;
}

bool TBookStruct::ConvertOldBook() {
  // False here means nothing was converted, without any message: the book is current already or
  // has no pages.
  if (!IsFileOlderThan(VersionReference.VersionMajor, VersionReference.VersionMinor) || PageTable.empty())
    return false;
  const HWND owner = PageWindow ? PageWindow->GetHandle() : nullptr;
  Box(owner, kConversionStartString, MB_ICONINFORMATION);
  const HCURSOR previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  bool ok = OpenWorkingFile();
  BookModified = 0;
  BatchPageWalk = 1;
  for (int index = 0; ok && index < PageCount(); ++index) {
    if (PageTable[static_cast<std::size_t>(index)].Offset < 0) continue;  // no record to convert
    GotoPage(index, false, -1, false, nullptr);
    // Checks that the page asked for is the one loaded; otherwise its table entry would receive
    // another page's record.
    ok = CurrentPage == index && objectManager_ &&
         objectManager_->PageInfo.Id == PageTable[static_cast<std::size_t>(index)].PageId;
    // WriteEditedPage skips an unmodified book, so the mark is forced for each page.
    BookModified = 1;
    ok = ok && WriteEditedPage();
  }
  BatchPageWalk = 0;
  if (ok) {
    // Every page now has its current form: the book takes this version, and
    // compacting writes the shared lists, the table and the header with it.
    const TBookStructOptions saved = Options;
    // Must precede Compact, which turns down older books and writes these options to the file. If
    // it fails, the saved options return, so the book still counts as old.
    Options.VersionMajor = VersionReference.VersionMajor;
    Options.VersionMinor = VersionReference.VersionMinor;
    Options.WriterStamp1 = VersionReference.WriterStamp1;
    Options.WriterStamp2 = VersionReference.WriterStamp2;
    ok = Compact();
    if (!ok) Options = saved;
  }
  BookModified = 0;
  SetCursor(previousCursor);
  if (ok) Box(owner, kConversionDoneString, MB_ICONINFORMATION);
  return ok;
}
