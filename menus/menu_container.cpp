#include "menus/menu_container.h"

#include "base/files.h"
#include "base/strings.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {
constexpr const char* kExtension = ".MenueContainer";
}

bool PrepareMenuContainerFolder(std::string& folder) {
  folder = GetProgramDirectory() + "VORLAGEN\\";
  if (!IsDirectory(folder) && !CreateDirectoryPath(folder)) return false;
  return SetCurrentDirectory(folder.c_str()) != FALSE;
}

std::string MenuContainerFileName(const std::string& chosen) {
  return ContainsNoCase(chosen, kExtension) ? chosen : chosen + kExtension;
}

bool SaveMenuContainer(const std::string& path, const TZAVMenuEntries& entries) {
  TFile file;
  if (!file.Open(path, TFile::WriteOnly | TFile::Create | TFile::Truncate)) return false;
  TZAVMenuDataManager menu;
  CopyMenuEntries(entries, menu.Entries);
  TFieldWriter writer(file);
  return WriteMenu(menu, writer, false, false);
}

bool OpenMenuContainer(const std::string& path, TZAVMenuEntries& entries) {
  if (!FileExists(path) || IsDirectory(path)) return false;
  TFile file;
  if (!file.Open(path, TFile::ReadOnly | TFile::ShareDenyWrite)) return false;
  TZAVMenuDataManager menu;
  TFieldReader reader(file);
  if (ReadMenu(menu, reader, false, false) < 0) return false;
  CopyMenuEntries(menu.Entries, entries);
  return true;
}
