#pragma once
// Files, paths and folders: the existence test, taking paths apart and
// putting them together, the program folder, temporary, unique and copy
// names, folder creation, single-file copies and two scope objects. All
// work on Windows paths (Windows-1252, backslashes; a slash counts as a
// separator where paths are taken apart). They never show a message and
// never throw; what fails leaves its output unchanged.

#include <cstddef>
#include <string>
#include <string_view>

// A usable path has at most this many characters.
constexpr std::size_t kMaxPathLength = 259;

// Existence and kind.
bool FileExists(const char* path);
bool FileExists(std::string_view path);
bool IsDirectory(std::string_view path);
bool IsExecutableFile(std::string_view name);

// The drive / folder / name / extension split and its inverse.
struct TPathParts {
  std::string drive;      // "C:" or empty
  std::string folder;     // with leading and trailing separator, or empty
  std::string name;
  std::string extension;  // with its dot, or empty
};
TPathParts SplitPath(std::string_view path);
std::string MakePath(std::string_view drive, std::string_view folder, std::string_view name,
                     std::string_view extension);

bool GetFileDirectory(std::string_view path, std::string& folder);
bool GetFileDirectoryUnc(std::string_view path, std::string& folder, bool pathIsFolder);
bool GetFileNameWithExtension(std::string_view path, std::string& name);
bool GetFileExtension(std::string_view path, std::string& extension, bool withDot);
bool GetPathWithoutExtension(std::string_view path, std::string& out);
void ChangeFileExtension(std::string_view path, std::string& out, std::string_view extension);

// Normalising.
void AddBackslash(std::string& path);
// The path with AddBackslash applied.
std::string WithBackslash(std::string path);
bool MakeRelativeDirectory(std::string& path);
int RemoveInvalidFileNameChars(std::string& name, bool pathCharactersToo);

// The program folder, ending in a backslash.
std::string GetProgramDirectory();
// Program folder + base + the first free number from 0 + extension (32766
// when every name up to it exists). Also returns the name.
std::string MakeUniqueFileName(std::string& name, std::string_view base, std::string_view extension);
// "Kopie<n>von<name>" (German system) or "Copy<n>of<name>" in the path's
// folder, for the first free n from 1; the output stays as it was when the
// path does not exist. Always true.
bool MakeCopyName(std::string_view path, std::string& name);
// A new temporary file, created empty and atomically: in the system's
// temporary folder; when that is missing or on a CD-ROM, "c:\temp\NLT<n>.tmp";
// last, the runtime library's name in the current folder. Never fails.
void MakeTempFileName(std::string& name, std::string_view prefix);
// The folder MakeTempFileName makes its files in, with a backslash; empty
// when that name has no drive.
void GetTempDirectory(std::string& folder);

// Creating and copying.
bool CreateDirectoryPath(std::string_view path);
// The same, with the system's text of the error when a folder cannot be made.
bool CreateDirectoryPath(std::string_view path, std::string& errorText);
// True at once when both names lead to one file on disk.
bool CopySingleFile(const char* source, const char* target, bool makeWritable);
bool CopySingleFile(std::string_view source, std::string_view target, bool makeWritable);

// Makes a folder current and returns to the saved drive and folder at the end.
class TChangeToPath {
 public:
  // returnTo: the folder to return to, or null for the current one.
  TChangeToPath(const char* returnTo, std::string_view target);
  ~TChangeToPath();
  TChangeToPath(const TChangeToPath&) = delete;
  TChangeToPath& operator=(const TChangeToPath&) = delete;

 private:
  std::string savedFolder_;
  int savedDrive_ = 3;
};

// A folder below the temporary folder; the last live instance deletes it.
class TTempFolder {
 public:
  explicit TTempFolder(std::string_view name);
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::string& Folder() const { return folder_; }
  static int LiveCount() { return liveCount_; }

 private:
  std::string folder_;
  bool created_ = false;
  static int liveCount_;
};
