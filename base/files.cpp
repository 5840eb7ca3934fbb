#include "base/files.h"

#include "base/dir_list.h"
#include "base/shell.h"
#include "base/shell_files.h"
#include "base/strings.h"
#include "base/system_info.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace {

constexpr int kLastNumber = 32766;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// 1 = A, 2 = B, ...; 0 for a text that does not start with a letter.
int DriveNumber(std::string_view path) {
  if (path.empty()) return 0;
  char c = path[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return (c >= 'A' && c <= 'Z') ? c - 'A' + 1 : 0;
}

std::string CurrentDirectory() {
  char buffer[MAX_PATH] = {};
  const DWORD n = GetCurrentDirectory(MAX_PATH, buffer);
  return (n > 0 && n < static_cast<DWORD>(MAX_PATH)) ? std::string(buffer) : std::string();
}

void RemoveTrailingBackslashes(std::string& path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
}

bool Exists(std::string_view path) { return GetFileAttributes(std::string(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

template <typename ExistsTest>
bool CreateEachFolder(std::string_view path, ExistsTest exists) {
  for (std::size_t i = 3; i < path.size(); ++i) {
    if (path[i] != '\\') continue;
    const std::string prefix(path.substr(0, i));
    if (!exists(prefix) && !CreateDirectory(prefix.c_str())) return false;
  }
  return true;
}

}  // namespace

// --- existence and kind ----------------------------------------------------

bool FileExists(const char* path) { return path && FileExists(std::string_view(path)); }

bool FileExists(std::string_view path) {
  return path.size() >= 2 && path.size() <= kMaxPathLength && Exists(path);
}

bool IsDirectory(std::string_view path) {
  if (path.empty() || !FileExists(path)) return false;
  const DWORD attributes = GetFileAttributes(std::string(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExecutableFile(std::string_view name) {
  for (const char* ext : {".exe", ".pif", ".bat", ".com"})
    if (ContainsNoCase(name, ext)) return true;
  return false;
}

// --- taking paths apart ----------------------------------------------------

TPathParts SplitPath(std::string_view path) {
  TPathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  std::size_t lastSeparator = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (IsSeparator(path[i])) lastSeparator = i;
  if (lastSeparator != std::string_view::npos) {
    parts.folder = std::string(path.substr(0, lastSeparator + 1));
    path.remove_prefix(lastSeparator + 1);
  }
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    parts.extension = std::string(path.substr(dot));
    path = path.substr(0, dot);
  }
  parts.name = std::string(path);
  return parts;
}

std::string MakePath(std::string_view drive, std::string_view folder, std::string_view name,
                     std::string_view extension) {
  std::string path(drive);
  path += folder;
  if (!folder.empty() && !IsSeparator(folder.back())) path += '\\';
  path += name;
  if (!extension.empty() && extension.front() != '.') path += '.';
  path += extension;
  return path;
}

bool GetFileDirectory(std::string_view path, std::string& folder) {
  if (path.empty()) return false;
  const TPathParts parts = SplitPath(path);
  if (parts.drive.empty()) return false;
  folder = parts.drive + parts.folder;
  return true;
}

bool GetFileDirectoryUnc(std::string_view path, std::string& folder, bool pathIsFolder) {
  if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return GetFileDirectory(path, folder);
  std::string text(path);
  if (!pathIsFolder) {
    const std::size_t last = text.rfind('\\');
    if (last == std::string::npos) return false;
    text.resize(last);
  }
  AddBackslash(text);
  folder = text;
  return true;
}

bool GetFileNameWithExtension(std::string_view path, std::string& name) {
  if (path.empty()) return false;
  const TPathParts parts = SplitPath(path);
  if (parts.name.empty()) return false;
  name = parts.name + parts.extension;
  return true;
}

bool GetFileExtension(std::string_view path, std::string& extension, bool withDot) {
  const TPathParts parts = SplitPath(path);
  if (parts.extension.empty()) return false;
  extension = withDot ? parts.extension : parts.extension.substr(1);
  return true;
}

bool GetPathWithoutExtension(std::string_view path, std::string& out) {
  if (path.empty()) return false;
  const TPathParts parts = SplitPath(path);
  if (parts.drive.empty()) return false;
  out = parts.drive + parts.folder + parts.name;
  return true;
}

void ChangeFileExtension(std::string_view path, std::string& out, std::string_view extension) {
  if (path.empty() || extension.empty()) return;
  const TPathParts parts = SplitPath(path);
  out = MakePath(parts.drive, parts.folder, parts.name, extension);
}

// --- normalising -----------------------------------------------------------

void AddBackslash(std::string& path) {
  if (path.empty()) return;
  RemoveTrailingBackslashes(path);
  path += '\\';
}

std::string WithBackslash(std::string path) {
  AddBackslash(path);
  return path;
}

bool MakeRelativeDirectory(std::string& path) {
  const std::size_t first = path.find_first_not_of(" \t");
  if (first == std::string::npos) {
    path.clear();
    return false;
  }
  const std::size_t last = path.find_last_not_of(" \t");
  path = path.substr(first, last - first + 1);
  if (path.back() != '\\') path += '\\';
  if (path.front() == '\\') path.erase(0, 1);
  return true;
}

int RemoveInvalidFileNameChars(std::string& name, bool pathCharactersToo) {
  const std::string_view invalid = pathCharactersToo ? "/*?\"<>|\\:" : "/*?\"<>|";
  const std::size_t before = name.size();
  std::erase_if(name, [&](char c) { return invalid.find(c) != std::string_view::npos; });
  return static_cast<int>(before - name.size());
}

// --- program folder and generated names --------------------------------------

std::string GetProgramDirectory() {
  char buffer[MAX_PATH] = {};
  GetModuleFileName(nullptr, buffer, MAX_PATH);
  std::string path(buffer);
  const std::size_t last = path.rfind('\\');
  path.resize(last == std::string::npos ? 0 : last + 1);
  return path;
}

std::string MakeUniqueFileName(std::string& name, std::string_view base, std::string_view extension) {
  const std::string folder = GetProgramDirectory();
  std::string candidate;
  for (int n = 0; n <= kLastNumber; ++n) {
    candidate = folder + std::string(base) + std::to_string(n) + std::string(extension);
    if (!FileExists(candidate)) break;
  }
  name = candidate;
  return name;
}

bool MakeCopyName(std::string_view path, std::string& name) {
  if (!FileExists(path)) return true;
  std::string folder, file;
  GetFileDirectory(path, folder);
  GetFileNameWithExtension(path, file);
  const bool german = IsGermanSystem();
  const std::string copy = german ? "Kopie" : "Copy", of = german ? "von" : "of";
  // Names grow with n; once one is too long to exist, it is free.
  for (long n = 1;; ++n) {
    std::string candidate = folder + copy + std::to_string(n) + of + file;
    if (!FileExists(candidate)) {
      name = std::move(candidate);
      return true;
    }
  }
}

void MakeTempFileName(std::string& name, std::string_view prefix) {
  // The system's temporary folder, unless it is missing or on a CD-ROM.
  char folder[MAX_PATH] = {};
  const DWORD length = GetTempPath(MAX_PATH, folder);
  if (length > 0 && length < static_cast<DWORD>(MAX_PATH)) {
    const std::string root = std::string(1, folder[0]) + ":\\";
    if (FileExists(folder) && GetDriveType(root.c_str()) != DRIVE_CDROM) {
      char made[MAX_PATH] = {};
      if (GetTempFileName(folder, std::string(prefix).c_str(), 0, made)) {
        name = made;
        return;
      }
    }
  }

  // Then c:\temp\ with names of its own; each file is made by an exclusive create.
  const std::string fallback = "c:\\temp\\";
  if (!FileExists(fallback)) CreateDirectory("c:\\temp");
  if (FileExists(fallback)) {
    for (int n = 0; n <= kLastNumber; ++n) {
      const std::string candidate = fallback + "NLT" + std::to_string(n) + ".tmp";
      const int handle = platform::FileOpen(candidate, TFile::WriteOnly | TFile::Create | TFile::Exclusive,
                                            TFile::ShareCompat, TFile::PermReadWrite);
      if (handle >= 0) {
        platform::FileClose(handle);
        name = candidate;
        return;
      }
      if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
  }
  name = platform::RuntimeTempName();
}

void GetTempDirectory(std::string& folder) {
  std::string name;
  MakeTempFileName(name, "xyz");
  DeleteFile(name.c_str());
  std::string made;
  folder = GetFileDirectory(name, made) ? made : std::string();
}

// --- creating and copying --------------------------------------------------

bool CreateDirectoryPath(std::string_view path) { return CreateEachFolder(path, Exists); }

bool CreateDirectoryPath(std::string_view path, std::string& errorText) {
  if (CreateEachFolder(path, [](const std::string& p) { return FileExists(p); })) return true;
  GetSystemErrorText(GetLastError(), errorText);
  return false;
}

bool CopySingleFile(const char* source, const char* target, bool makeWritable) {
  if (!source || !target) return false;
  return CopySingleFile(std::string_view(source), std::string_view(target), makeWritable);
}

bool CopySingleFile(std::string_view source, std::string_view target, bool makeWritable) {
  if (platform::IsSameFile(source, target)) return true;
  const std::string to(target);
  const bool copied = CopyFile(std::string(source).c_str(), to.c_str(), FALSE);
  if (makeWritable) {
    const DWORD attributes = GetFileAttributes(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      SetFileAttributes(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return copied;
}

// --- scope objects ---------------------------------------------------------

TChangeToPath::TChangeToPath(const char* returnTo, std::string_view target) {
  savedFolder_ = CurrentDirectory();
  savedDrive_ = savedFolder_.empty() ? 3 : DriveNumber(savedFolder_);
  if (returnTo) {
    savedFolder_ = returnTo;
    savedDrive_ = DriveNumber(savedFolder_);
  }

  std::string folder(target);
  AddBackslash(folder);
  const TPathParts parts = SplitPath(folder);
  if (!parts.drive.empty()) platform::SetCurrentDrive(DriveNumber(parts.drive));
  std::string current = parts.drive + parts.folder;
  if (!current.empty() && current.back() == '\\') current.pop_back();
  if (!current.empty()) SetCurrentDirectory(current.c_str());
}

TChangeToPath::~TChangeToPath() {
  platform::SetCurrentDrive(savedDrive_);
  if (!savedFolder_.empty()) SetCurrentDirectory(savedFolder_.c_str());
}

int TTempFolder::liveCount_ = 0;

TTempFolder::TTempFolder(std::string_view name) {
  GetTempDirectory(folder_);
  AddBackslash(folder_);
  folder_ += name;
  CreateDirectoryPath(folder_);
  created_ = true;
  ++liveCount_;
}

TTempFolder::~TTempFolder() {
  --liveCount_;
  if (liveCount_ != 0 || !created_) return;
  std::string folder = folder_;
  RemoveTrailingBackslashes(folder);
  if (!FileExists(folder) || ShellDeleteFile(folder, true)) return;
  TDirList files(false, true);
  files.AddPattern("*.*");
  files.Scan(folder);
  for (int i = 0; i < files.EntryCount(); ++i) DeleteFile(files.Entry(i).Path.c_str());
}
