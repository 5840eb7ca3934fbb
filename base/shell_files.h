#pragma once
// Folder deletion and the shell's file operations: copy, move, rename and
// delete of files, patterns and folder trees.
//
// Every operation works on absolute paths: a relative name is taken against
// the current folder when the operation starts. Deleting and moving climb
// out of the current folder first until the source lies below it (on Linux
// a folder can go while it is current, and the process is left without
// one). Symbolic links are removed, never followed. Names longer than 260 characters are refused rather than cut.
// There are no shell dialogs: an operation that is not silent works as a
// silent one.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/thread.h"
#include "platform/win_types.h"

// What a files-only operation reports when its source matches only folders.
constexpr DWORD kErrorOnlyFoldersMatch = 0x10000000;

// (user value, file path, total, index): total is the number of files, or
// -1 while files are deleted as the listing finds them; index counts from 1.
// The last call has an empty path and -1 for both numbers.
using TKillDirProgress = void (*)(std::int32_t user, const char* path, long double total, long double index);

struct TKillDirOptions {
  std::string Folder;
  std::string Pattern = "*.*";     // each file deleted one by one matches it
  bool Confirm = false;            // ask first
  bool Recreate = false;           // make the folder again (waited deletion only)
  bool DeleteWhileListing = false;
  std::int32_t Wipe = 0;           // not 0: overwrite each file first
  bool KeepFolder = false;         // delete files only
  bool Recursive = false;          // files of all subfolders too
  TKillDirProgress Progress = nullptr;  // set: the deletion runs without waiting
  std::int32_t UserValue = 0;
};

// Deletes a folder tree on a thread of its own (see DeleteDirectoryTree).
class TKillDirThread : public TThread {
 public:
  explicit TKillDirThread(const TKillDirOptions& options) : options_(options) {}
  ~TKillDirThread() override { WaitForExit(); }

  int Run() override;

 private:
  void Report(const std::string& path, long double total, long double index);

  TKillDirOptions options_;
  std::int32_t reported_ = 0;
};

// With confirm set asks first ("Verzeichnis löschen?"; any answer but Yes
// gives false). Without a progress callback waits for the deletion (and
// then makes the folder again when recreate is set); with one returns at
// once while the deletion runs on. A missing folder gives true, or with
// recreate the result of making it.
bool DeleteDirectoryTree(const TKillDirOptions& options);
// Waits for every deletion that runs without waiting (the program's end).
void WaitForDirectoryDeletions();

// Overwrites a file with blanks, then deletes it; false for a folder, a
// missing file, one that cannot be opened or one that cannot be deleted.
bool WipeFile(std::string_view path);
// At least one folder below a drive's root (more than one backslash once
// one is appended), and neither the system nor the Windows folder.
bool IsDeletableFolder(std::string_view path);

// The shell's file operations; true when the operation succeeded. The
// files-only ones fail with kErrorOnlyFoldersMatch as the last error when
// the source matches only folders.
bool ShellCopyFiles(std::string_view source, std::string_view target, bool silent);
bool ShellDeleteFiles(std::string_view source, bool silent);
bool ShellRenameFiles(std::string_view source, std::string_view target, bool silent);
bool ShellCopyTree(std::string_view source, std::string_view target, bool silent);
bool ShellMoveFiles(std::string_view source, std::string_view target, bool silent);
// Deletes a file, or a folder with everything below it, read-only files
// included. A drive root is refused.
bool ShellDeleteFile(std::string_view path, bool silent);

// 0 when nothing matches the path or pattern, 1 when every match is a
// folder, 2 as soon as one is not.
int ClassifyPattern(std::string_view pattern);
// The path lies below the folder: longer by at least two characters,
// starting with the folder (no case) and a backslash after it.
bool IsStrictlyInside(std::string_view folder, std::string_view path);
// The letter of a drive text ("C:", "c:\"), else 0.
char IsDriveSpec(std::string_view text);
// Makes the parent of the current folder current; false at a drive root or
// when the parent is a bare drive.
bool ClimbCurrentDirectory();
