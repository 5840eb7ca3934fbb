#include "book/path_resolver.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/files.h"
#include "base/shell.h"
#include "base/dir_list.h"
#include "base/picture_access.h"
#include "base/strings.h"
#include "book/book_options.h"
#include "book/install_services.h"
#include "book/missing_file_log.h"
#include "book/open_book.h"
#include "book/startup.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"

namespace {

constexpr const char* kAboutBlank = "about:blank";
constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr DWORD kRegistryValueSize = 1024;

bool IsAboutBlank(std::string_view name) { return platform::EqualNoCase(name, kAboutBlank); }
bool IsWebAddress(std::string_view name) { return name.find("://") != std::string_view::npos; }

TFileContainerAccess* ActiveContainer() { return dynamic_cast<TFileContainerAccess*>(ActiveFileContainer); }

bool RegistryFolder(const char* value, std::string& folder) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  std::array<BYTE, kRegistryValueSize> data{};
  DWORD type = 0, size = kRegistryValueSize;
  const LONG result = RegQueryValueEx(key, value, nullptr, &type, data.data(), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  folder.assign(reinterpret_cast<const char*>(data.data()), size);
  folder = folder.substr(0, folder.find('\0'));
  return true;
}

std::string WindowsDir() {
  return ProgramInfo.WindowsDir.empty() ? WithBackslash(platform::WindowsFolder()) : ProgramInfo.WindowsDir;
}

std::string SystemDir() {
  return ProgramInfo.SystemDir.empty() ? WithBackslash(platform::SystemFolder()) : ProgramInfo.SystemDir;
}

std::string ProgramDir() {
  return ProgramInfo.ProgramDir[0] ? std::string(ProgramInfo.ProgramDir) : GetProgramDirectory();
}

std::string ShellFolder(int csidl) {
  std::string folder;
  if (!GetSpecialFolderPath(folder, csidl)) folder.clear();
  return folder;
}

// The folder of a placeholder; false when it is none or its folder is
// unknown. `drive` marks the one replacement without a backslash.
bool PlaceholderFolder(std::string_view placeholder, std::string& folder, bool& drive) {
  auto is = [&](const char* name) { return platform::EqualNoCase(placeholder, name); };
  drive = false;
  if (is("<WINDIR>")) {
    folder = WindowsDir();
  } else if (is("<WINSYSDIR>")) {
    folder = SystemDir();
  } else if (is("<TEMPDIR>")) {
    GetTempDirectory(folder);
  } else if (is("<WINDISK>")) {
    const std::string windows = WindowsDir();
    folder = windows.substr(0, 1);
    drive = true;
  } else if (is("<CURRENTDIR>")) {
    TFileContainerAccess* container = ActiveContainer();
    folder = container && !container->BaseFolder().empty() ? container->BaseFolder() : ProgramDir();
  } else if (is("<CURRENTPROJECTDIR>")) {
    if (CurrentBookPath.empty() || !GetFileDirectoryUnc(CurrentBookPath, folder, true)) return false;
  } else if (is("<DESKTOPDIR>")) {
    folder = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  } else if (is("<FONTSDIR>")) {
    folder = ShellFolder(CSIDL_FONTS);
  } else if (is("<PERSONALDIR>")) {
    folder = ShellFolder(CSIDL_PERSONAL);
  } else if (is("<PROGRAMFILESDIR>")) {
    folder = ShellFolder(CSIDL_PROGRAMS);
  } else if (is("<STARTMENUDIR>")) {
    folder = ShellFolder(CSIDL_STARTMENU);
  } else if (is("<STARTUPDIR>")) {
    folder = ShellFolder(CSIDL_STARTUP);
  } else if (is("<INSTALLDIR>")) {
    if (!RegistryFolder("ProgramFilesDir", folder)) return false;
  } else if (is("<COMMONFILESDIR>")) {
    if (!RegistryFolder("CommonFilesDir", folder)) return false;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ExpandPathPlaceholders(std::string& name) {
  if (IsAboutBlank(name)) return true;
  const std::size_t open = name.find('<');
  if (open == std::string::npos) return false;
  const std::size_t close = name.find('>', open);
  if (close == std::string::npos || name.size() >= MAX_PATH) return false;
  std::string folder;
  bool drive = false;
  if (!PlaceholderFolder(std::string_view(name).substr(open, close - open + 1), folder, drive)) return false;
  if (!drive) AddBackslash(folder);
  name.replace(open, close - open + 1, folder);
  return true;
}

// ---- the file modes ----

namespace {

// The subfolders below the book's folder, kept from one search to the next
// while the book's folder stays the same.
struct TNearBookFolders {
  std::string Base;
  TUSStrings Folders;
};
TNearBookFolders& NearBookFolders() {
  static TNearBookFolders folders;
  return folders;
}

}  // namespace

bool FindFileNearBook(std::string& name) {
  if (name.size() < 2) return false;
  if (FileExists(name)) return true;
  if (CurrentBookPath.empty()) return false;
  const TPathParts book = SplitPath(CurrentBookPath);
  const TPathParts parts = SplitPath(name);
  const std::string file = parts.name + parts.extension;

  if (!book.drive.empty()) {
    std::string onBookDrive = name;
    onBookDrive[0] = book.drive[0];
    if (FileExists(onBookDrive)) {
      name = onBookDrive;
      return true;
    }
  }
  const std::string inBookFolder = book.drive + book.folder + file;
  const bool bookFolderHasIt = FileExists(inBookFolder);
  if (bookFolderHasIt && !inBookFolder.ends_with('\\')) {
    name = inBookFolder;
    return true;
  }

  const std::string base = platform::Cp1252Lower(book.drive + book.folder);
  TNearBookFolders& near = NearBookFolders();
  if (near.Base != base) {
    near.Base = base;
    near.Folders.Flush();
    ListDirectoryRelative(base, near.Folders, false, true);
  }
  const std::string lowerName = platform::Cp1252Lower(name);
  for (int i = near.Folders.Count() - 1; i >= 0; --i) {
    std::string entry = near.Folders.GetAt(i);
    AddBackslash(entry);
    entry.erase(0, std::min(entry.find_first_not_of('\\'), entry.size()));
    entry = platform::Cp1252Lower(entry);
    if (entry.empty() || lowerName.find(entry) == std::string::npos) continue;
    const std::string candidate = base + entry + file;
    if (FileExists(candidate)) {
      name = candidate;
      return true;
    }
  }
  if (bookFolderHasIt) {
    name = inBookFolder;
    return true;
  }
  return false;
}

void ApplyFileMode(TContainerActionInfo* info, const TBookStructOptions& options, std::string& name,
                   const std::int16_t* mode, const std::string* subfolder) {
  if (name.empty() || name.size() >= MAX_PATH) return;
  if (ExpandPathPlaceholders(name)) return;
  if (IsWebAddress(name)) return;
  if (TFileContainerAccess* container = ActiveContainer(); info && container) {
    // A folder counts as held when the container lists entries in it.
    TUSStrings listed(false);
    if (container->FindFile(name, info->ListMode != 0, &listed, info->ListKind, nullptr)) return;
    if (container->FindLuggage(name, info->ListMode != 0, name)) return;
  }
  const std::int16_t fileMode = mode ? *mode : options.DefaultFileMode;
  const std::string programDir = ProgramDir();
  switch (fileMode) {
    case kFileModeBookDrive:
      if (programDir.starts_with("\\\\")) {
        ToLocalRuntimePath(name);
      } else if (name.find(":\\") != std::string::npos) {
        if (!CurrentBookPath.empty())
          name[0] = CurrentBookPath[0];
        else if (!programDir.empty())
          name[0] = programDir[0];
      }
      break;
    case kFileModeDataFolder: {
      const TPathParts parts = SplitPath(name);
      std::string path = programDir;
      std::string folder = subfolder ? *subfolder : std::string();
      if (subfolder && mode && MakeRelativeDirectory(folder) && !folder.empty()) {
        path += folder;
      } else {
        folder = options.DataFolder;
        if (MakeRelativeDirectory(folder) && !folder.empty()) path += folder;
      }
      name = path + parts.name + parts.extension;
      break;
    }
    case kFileModeNearBook:
      FindFileNearBook(name);
      break;
    default:
      break;
  }
}

void ResolveProjectFilePath(TContainerActionInfo* info, const TBookStructOptions& options, std::string& name,
                            const std::int16_t* mode, const std::string* subfolder) {
  const std::string given = name;
  std::string probe = name;
  const bool placeholder = ExpandPathPlaceholders(probe);
  ApplyFileMode(info, options, name, mode, subfolder);

  TFileContainerAccess* container = ActiveContainer();
  if (info && !container && info->Register) {
    if (placeholder) info->GivenName = given;
    info->ResolvedName = name;
    TOpenBook* book = OpenBook();
    if (book && book->CollectingUsedFiles() && !name.empty() && !IsWebAddress(name))
      book->RegisterUsedFile(name, mode ? *mode : -1, info->ListMode ? TUsedFileKind::Folder : TUsedFileKind::File);
  }
  if (info && container) {
    TUSStrings matches(false);
    const bool folder = info->ListMode != 0;
    // The container stores names with their placeholders.
    if (placeholder && container->FindFile(given, folder, nullptr, info->ListKind, nullptr)) name = given;
    if (container->FindFile(name, folder, &matches, info->ListKind, nullptr) && !IsWebAddress(name) && info->Extract) {
      if (folder) {
        container->ToExtractPath(name);
        for (const std::string& match : matches) {
          std::string copy;
          info->Extracted = container->ExtractEntry(match, info->Remember != 0, &copy, info->Reader, 0) ? 1 : 0;
        }
      } else {
        info->Extracted = container->ExtractEntry(name, info->Remember != 0, &name, info->Reader, 0) ? 1 : 0;
      }
    }
  }
  if (options.Flags2 & kOpt2LogMissingFiles) LogMissingFile(name);
}

void InstallBookPathResolver() {
  SetBookPathResolver([](std::string& name) {
    if (TOpenBook* book = OpenBook()) book->ResolvePath(name, -1, false);
  });
}
