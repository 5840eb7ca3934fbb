#include "base/shell_files.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "base/dir_list.h"
#include "base/files.h"
#include "base/large_files.h"
#include "base/system_info.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/last_error.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace {

// The shell's file-operation codes and the flags these operations use.
constexpr UINT FO_MOVE = 1;
constexpr UINT FO_COPY = 2;
constexpr UINT FO_DELETE = 3;
constexpr UINT FO_RENAME = 4;
constexpr UINT FOF_SILENT = 0x0004;
constexpr UINT FOF_NOCONFIRMATION = 0x0010;
constexpr UINT FOF_FILESONLY = 0x0080;
constexpr UINT FOF_NOCONFIRMMKDIR = 0x0200;

// The operation record holds each name in 260 bytes.
constexpr std::size_t kMaxOperationName = 260;

constexpr std::size_t kWipeBlock = 64000;

bool IsWild(std::string_view name) {
  const std::size_t slash = name.find_last_of('\\');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return last.find_first_of("*?") != std::string_view::npos;
}

std::string CurrentFolder() {
  char buffer[MAX_PATH * 4];
  const DWORD n = GetCurrentDirectory(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// The name against the current folder as it is now; absolute names and
// server shares stay as they are.
std::string Absolute(std::string_view name) {
  std::string path(name);
  if (path.empty()) return path;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return path;
  if (path.size() >= 2 && path[1] == ':') {
    if (path.size() == 2 || path[2] != '\\') path.insert(2, "\\");
    return path;
  }
  std::string current = CurrentFolder();
  if (current.empty()) return path;
  if (path[0] == '\\') return current.substr(0, 2) + path;
  if (current.back() != '\\') current += '\\';
  return current + path;
}

void TrimTrailingBackslashes(std::string& path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRoot(const std::string& path) { return path.size() <= 3 && path.size() >= 2 && path[1] == ':'; }

bool SameName(std::string_view a, std::string_view b) { return platform::EqualNoCase(a, b); }

struct Match {
  std::string path;
  DWORD attributes;
  bool IsFolder() const {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }
};

// What a source names: the one file or folder, or every entry of its folder
// that the pattern of its last part matches.
std::vector<Match> Expand(const std::string& source, bool filesOnly) {
  std::vector<Match> matches;
  if (!IsWild(source)) {
    const DWORD attributes = GetFileAttributes(source.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) matches.push_back({source, attributes});
    return matches;
  }
  const std::string folder = ParentOf(source), pattern = NameOf(source);
  for (const auto& e : platform::ListFolder(folder.empty() ? "." : folder)) {
    if (!MatchesFilePattern(pattern, e.name)) continue;
    Match m{folder + "\\" + e.name, e.attributes};
    if (filesOnly && m.IsFolder()) continue;
    matches.push_back(std::move(m));
  }
  return matches;
}

void MakeWritable(const std::string& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributes(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

// A file or link goes at once; a folder after everything in it. Links are
// removed, never entered.
bool DeleteItem(const std::string& path, DWORD attributes) {
  const Match item{path, attributes};
  if (!item.IsFolder()) {
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) MakeWritable(path, attributes);
    return DeleteFile(path.c_str());
  }
  MakeWritable(path, attributes);
  bool ok = true;
  for (const auto& e : platform::ListFolder(path)) ok = DeleteItem(path + "\\" + e.name, e.attributes) && ok;
  return RemoveDirectory(path.c_str()) && ok;
}

bool CopyItem(const Match& item, const std::string& target) {
  if (!item.IsFolder()) return CopyFile(item.path.c_str(), target.c_str(), FALSE);
  // A folder copied into itself would never end.
  if (SameName(item.path, target) || IsStrictlyInside(item.path, target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (GetFileAttributes(target.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(target.c_str())) return false;
  bool ok = true;
  for (const auto& e : platform::ListFolder(item.path))
    ok = CopyItem({item.path + "\\" + e.name, e.attributes}, target + "\\" + e.name) && ok;
  return ok;
}

bool MoveItem(const Match& item, const std::string& target) {
  if (item.IsFolder() && (SameName(item.path, target) || IsStrictlyInside(item.path, target))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (MoveFile(item.path.c_str(), target.c_str())) return true;
  // Onto an existing target or to another file system: copy, then delete.
  return CopyItem(item, target) && DeleteItem(item.path, item.attributes);
}

// Our own shell file operation: 0 on success, else an error code, also left
// as the last error. Source and target are single names (the source may
// end in a pattern); without a source match the operation fails.
DWORD ShellFileOperation(UINT operation, std::string_view source, std::string_view target, UINT flags) {
  auto fail = [](DWORD code) {
    SetLastError(code ? code : ERROR_ACCESS_DENIED);
    return code ? code : ERROR_ACCESS_DENIED;
  };
  if (source.empty() || source.size() > kMaxOperationName || target.size() > kMaxOperationName)
    return fail(source.empty() ? ERROR_INVALID_PARAMETER : ERROR_FILENAME_EXCED_RANGE);
  std::string from = Absolute(source);
  TrimTrailingBackslashes(from);
  if (IsRoot(from)) return fail(ERROR_ACCESS_DENIED);
  const bool wild = IsWild(from);
  const std::vector<Match> matches = Expand(from, wild && (flags & FOF_FILESONLY));
  if (matches.empty()) return fail(ERROR_FILE_NOT_FOUND);

  if (operation == FO_DELETE) {
    bool ok = true;
    for (const auto& m : matches) ok = DeleteItem(m.path, m.attributes) && ok;
    return ok ? 0 : fail(GetLastError());
  }

  std::string to = Absolute(target);
  TrimTrailingBackslashes(to);
  if (to.empty()) return fail(ERROR_INVALID_PARAMETER);

  if (operation == FO_RENAME) {
    if (matches.size() != 1) return fail(ERROR_INVALID_PARAMETER);
    // A bare new name stays in the source's folder.
    if (target.find('\\') == std::string_view::npos && !(target.size() >= 2 && target[1] == ':'))
      to = ParentOf(matches[0].path) + "\\" + std::string(target);
    return MoveFile(matches[0].path.c_str(), to.c_str()) ? 0 : fail(GetLastError());
  }

  if (operation != FO_COPY && operation != FO_MOVE) return fail(ERROR_INVALID_PARAMETER);
  // Several sources, or a target folder that exists, take the sources by
  // name; one source onto a name that is not a folder becomes that name.
  const bool intoFolder = wild || matches.size() > 1 || IsDirectory(to);
  if (!CreateDirectoryPath((intoFolder ? to : ParentOf(to)) + "\\")) return fail(GetLastError());
  bool ok = true;
  for (const auto& m : matches) {
    const std::string dest = intoFolder ? to + "\\" + NameOf(m.path) : to;
    ok = (operation == FO_COPY ? CopyItem(m, dest) : MoveItem(m, dest)) && ok;
  }
  return ok ? 0 : fail(GetLastError());
}

// The files-only operations fail early when only folders match.
bool FilesOnlyOperation(UINT operation, std::string_view source, std::string_view target, bool silent) {
  if (ClassifyPattern(source) == 1) {
    SetLastError(kErrorOnlyFoldersMatch);
    return false;
  }
  const UINT flags = FOF_FILESONLY | (silent ? FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR : 0);
  return ShellFileOperation(operation, source, target, flags) == 0;
}

UINT TreeFlags(bool silent) { return silent ? FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR : 0; }

// Climbs until the source lies below the current folder, so that a current
// folder inside what goes ends as its parent: Linux would otherwise leave
// the process without a current folder. Relative names are made absolute
// first, against the current folder as it was.
std::string LeaveCurrentFolder(std::string_view source) {
  std::string from = Absolute(source);
  TrimTrailingBackslashes(from);
  if (from.empty() || IsRoot(from)) return from;
  for (std::string current = CurrentFolder(); !current.empty() && !IsStrictlyInside(current, from);
       current = CurrentFolder())
    if (!ClimbCurrentDirectory()) break;
  return from;
}

// The deletions that run without waiting, waited for at the program's end.
class BackgroundDeletions {
 public:
  ~BackgroundDeletions() { WaitAll(); }

  void Start(std::unique_ptr<TKillDirThread> thread) {
    std::lock_guard guard(lock_);
    thread->Start();
    threads_.push_back(std::move(thread));
  }

  void WaitAll() {
    std::vector<std::unique_ptr<TKillDirThread>> threads;
    {
      std::lock_guard guard(lock_);
      threads.swap(threads_);
    }
    for (auto& t : threads) t->WaitForExit();
  }

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<TKillDirThread>> threads_;
};

// Made on first use, after the file layer's own statics, so that it is gone
// (and its threads have ended) before they are.
BackgroundDeletions& Background() {
  static BackgroundDeletions deletions;
  return deletions;
}

struct ListingContext {
  TKillDirThread* thread;
  const TKillDirOptions* options;
};

}  // namespace

// --- folder deletion -------------------------------------------------------

void TKillDirThread::Report(const std::string& path, long double total, long double index) {
  if (options_.Progress) options_.Progress(options_.UserValue, path.c_str(), total, index);
}

int TKillDirThread::Run() {
  const std::string& folder = options_.Folder;
  if (options_.DeleteWhileListing || options_.Wipe > 0) {
    TDirList list(false, options_.Recursive);
    list.AddPattern(options_.Pattern);
    ListingContext context{this, &options_};
    list.Scan(folder, false, &context, [](void* c, const std::string& path) {
      auto& ctx = *static_cast<ListingContext*>(c);
      if (IsDirectory(path)) return;
      if (ctx.options->Wipe != 0)
        WipeFile(path);
      else
        DeleteFile(path.c_str());
      if (ctx.options->Progress) {
        ++ctx.thread->reported_;
        ctx.thread->Report(path, -1, ctx.thread->reported_);
      }
    });
    if (!options_.KeepFolder) ShellDeleteFile(folder, true);
  } else if (options_.KeepFolder || !ShellDeleteFile(folder, true)) {
    TDirList list(false, options_.Recursive);
    list.AddPattern(options_.Pattern);
    list.Scan(folder);
    std::vector<std::string> files;
    for (int i = 0; i < list.EntryCount(); ++i)
      if (!IsDirectory(list.Entry(i).Path)) files.push_back(list.Entry(i).Path);
    const auto total = static_cast<long double>(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      const DWORD attributes = GetFileAttributes(files[i].c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES) MakeWritable(files[i], attributes);
      DeleteFile(files[i].c_str());
      Report(files[i], total, static_cast<long double>(i + 1));
    }
  }
  Report(std::string(), -1, -1);
  return 1;
}

bool DeleteDirectoryTree(const TKillDirOptions& given) {
  TKillDirOptions options = given;
  options.Folder = Absolute(given.Folder);
  const std::string& folder = options.Folder;
  if (!FileExists(folder)) return options.Recreate ? CreateDirectoryPath(folder) : true;
  if (options.Confirm) {
    // Windows-1252: "gelöscht", "löschen".
    const std::string text = "Das Verzeichnis '" + folder + "' ist nicht leer, soll es gel\xF6scht werden?";
    if (MessageBox(nullptr, text, "Verzeichnis l\xF6schen?", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  }
  if (!options.Progress) {
    TKillDirThread thread(options);
    thread.Start();
    thread.WaitForExit();
    return options.Recreate ? CreateDirectoryPath(folder) : true;
  }
  Background().Start(std::make_unique<TKillDirThread>(options));
  return true;
}

void WaitForDirectoryDeletions() { Background().WaitAll(); }

bool WipeFile(std::string_view path) {
  // Opening for writing would make a missing file; there is nothing to wipe then.
  if (!FileExists(path) || IsDirectory(path)) return false;
  const std::string name(path);
  const DWORD attributes = GetFileAttributes(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) MakeWritable(name, attributes);
  int handle = -1;
  if (!OpenLargeFile(path, false, false, &handle) || handle < 0) return false;
  const long double size = GetLargeFileSize(handle);
  SeekLarge(handle, 0, platform::kSeekBegin);
  const std::vector<char> blanks(kWipeBlock, ' ');
  long double position = 0;
  while (position < size) {
    const auto part = static_cast<std::size_t>(std::min<long double>(kWipeBlock, size - position));
    if (platform::FileWrite(handle, blanks.data(), part) != static_cast<long>(part)) break;
    position += part;
  }
  platform::FileClose(handle);
  return DeleteFile(name.c_str());
}

bool IsDeletableFolder(std::string_view path) {
  std::string folder(path);
  AddBackslash(folder);
  if (std::count(folder.begin(), folder.end(), '\\') <= 1) return false;
  const TInfoStruct info;
  return !SameName(folder, info.SystemDir) && !SameName(folder, info.WindowsDir);
}

// --- shell operations ------------------------------------------------------

bool ShellCopyFiles(std::string_view source, std::string_view target, bool silent) {
  return FilesOnlyOperation(FO_COPY, source, target, silent);
}

bool ShellDeleteFiles(std::string_view source, bool silent) { return FilesOnlyOperation(FO_DELETE, source, {}, silent); }

bool ShellRenameFiles(std::string_view source, std::string_view target, bool silent) {
  return FilesOnlyOperation(FO_RENAME, source, target, silent);
}

bool ShellCopyTree(std::string_view source, std::string_view target, bool silent) {
  return ShellFileOperation(FO_COPY, source, target, TreeFlags(silent)) == 0;
}

bool ShellMoveFiles(std::string_view source, std::string_view target, bool silent) {
  const std::string to = target.empty() ? std::string() : Absolute(target);
  const std::string from = LeaveCurrentFolder(source);
  return ShellFileOperation(FO_MOVE, from, to, TreeFlags(silent)) == 0;
}

bool ShellDeleteFile(std::string_view path, bool silent) {
  const UINT flags = silent ? FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR : 0;
  return ShellFileOperation(FO_DELETE, LeaveCurrentFolder(path), {}, flags) == 0;
}

int ClassifyPattern(std::string_view pattern) {
  std::string path = Absolute(pattern);
  TrimTrailingBackslashes(path);
  const std::vector<Match> matches = Expand(path, false);
  if (matches.empty()) return 0;
  for (const auto& m : matches)
    if (!(m.attributes & FILE_ATTRIBUTE_DIRECTORY)) return 2;
  return 1;
}

bool IsStrictlyInside(std::string_view folder, std::string_view path) {
  return folder.size() + 2 <= path.size() && SameName(path.substr(0, folder.size()), folder) &&
         path[folder.size()] == '\\';
}

char IsDriveSpec(std::string_view text) {
  if (text.size() < 2 || text.size() > 3 || text[1] != ':') return 0;
  if (text.size() == 3 && text[2] != '\\') return 0;
  const char c = text[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : 0;
}

bool ClimbCurrentDirectory() {
  const std::string current = CurrentFolder();
  if (current.empty() || IsDriveSpec(current)) return false;
  const std::string parent = ParentOf(current);
  if (parent.empty() || IsDriveSpec(parent)) return false;
  return SetCurrentDirectory(parent.c_str());
}
