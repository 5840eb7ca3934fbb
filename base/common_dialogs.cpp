#include "base/common_dialogs.h"

#include <array>
#include <cstring>
#include <string>

#include "base/files.h"
#include "platform/file_system.h"

namespace {

std::array<COLORREF, 16>& Custom() {
  static std::array<COLORREF, 16> colors = [] {
    std::array<COLORREF, 16> c{};
    c[0] = 0x010101;
    for (DWORD i = 1; i < 16; ++i) c[i] = i * 0x101010;
    return c;
  }();
  return colors;
}

HWND Handle(TWindow* w) { return w ? w->GetHandle() : nullptr; }

void CopyPath(char* buffer, const std::string& path) {
  const std::size_t n = std::min<std::size_t>(path.size(), MAX_PATH - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = 0;
}

// Blanks around, then trailing backslashes.
std::string StartFolder(const char* folder, bool keepOneBackslash) {
  std::string s = folder ? folder : "";
  const auto first = s.find_first_not_of(' ');
  const auto last = s.find_last_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  while (!s.empty() && s.back() == '\\') s.pop_back();
  if (keepOneBackslash && !s.empty()) s += '\\';
  return s;
}

const char* const kDefaultFolderTitle = "W\xE4hlen Sie ein Verzeichnis aus:";

}  // namespace

const COLORREF* CustomColors() { return Custom().data(); }

bool RunColorDialog(TWindow* parent, COLORREF& color) {
  platform::ColorDialogRequest r;
  r.owner = Handle(parent);
  r.color = color;
  r.custom = Custom();
  r.flags = CC_RGBINIT;
  const auto result = platform::RunColorChooser(r);
  // Custom colours the user defined stay for the next dialog.
  Custom() = r.custom;
  if (result != platform::ChooserResult::Ok) return false;
  color = r.color;
  return true;
}

bool RunFileDialog(TWindow* parent, char* path, bool open, const char* filter, const char* defaultExt, DWORD flags,
                   char*, const char* initialDir) {
  if (!path) return false;
  platform::FileDialogRequest r;
  r.owner = Handle(parent);
  r.open = open;
  r.flags = flags | OFN_EXPLORER | (initialDir ? OFN_NOCHANGEDIR : 0);
  r.filters = platform::SplitFilter(filter ? filter : "");
  r.defaultExt = defaultExt ? defaultExt : "*";
  r.initialDir = initialDir ? initialDir : "";
  r.fileName = std::strlen(path) < MAX_PATH ? path : "";
  auto result = platform::RunFileChooser(r);
  if (result != platform::ChooserResult::Ok && CommDlgExtendedError() != 0) {
    // A name the dialog refused: once more without it.
    r.fileName.clear();
    result = platform::RunFileChooser(r);
  }
  if (result != platform::ChooserResult::Ok) return false;
  CopyPath(path, r.fileName);
  return true;
}

bool RunFontDialog(TWindow* parent, TChooseFontDialog::TData& data) {
  platform::FontDialogRequest r;
  r.owner = Handle(parent);
  r.font = data.LogFont;
  r.pointSize = data.PointSize;
  r.color = data.Color;
  r.flags = data.Flags | CF_INITTOLOGFONTSTRUCT;
  r.fontType = data.FontType;
  r.sizeMin = data.SizeMin;
  r.sizeMax = data.SizeMax;
  if (platform::RunFontChooser(r) != platform::ChooserResult::Ok) return false;
  // The whole record takes the dialog's values.
  data.Flags = r.flags;
  data.Error = 0;
  data.LogFont = r.font;
  data.PointSize = r.pointSize;
  data.Color = r.color;
  data.FontType = r.fontType;
  data.SizeMin = r.sizeMin;
  data.SizeMax = r.sizeMax;
  return true;
}

bool BrowseForFolder(TWindow* parent, char* folder, const char* title) {
  if (!folder) return false;
  platform::FolderDialogRequest r;
  r.owner = Handle(parent);
  r.title = title ? title : kDefaultFolderTitle;
  r.folder = StartFolder(folder, false);
  if (platform::RunFolderChooser(r) != platform::ChooserResult::Ok) return false;
  CopyPath(folder, r.folder);
  return true;
}

bool RunFolderDialog(TWindow* parent, char* folder, const char* title) { return BrowseForFolder(parent, folder, title); }

bool BrowseForFolderAt(HWND owner, char* folder, const char* title) {
  if (!folder) return false;
  platform::FolderDialogRequest r;
  r.owner = owner;
  r.title = title && *title ? title : kDefaultFolderTitle;
  r.folder = StartFolder(folder, true);
  // The browser opens all the same when the folder cannot be made current.
  if (!r.folder.empty()) SetCurrentDirectory(r.folder.c_str());
  if (platform::RunFolderChooser(r) != platform::ChooserResult::Ok) return false;
  CopyPath(folder, r.folder);
  return true;
}

bool RunTargetFolderDialog(TWindow* parent, char* folder) {
  if (!folder || !*folder) return false;
  platform::FolderDialogRequest r;
  r.owner = Handle(parent);
  r.title = "Verzeichnis";
  r.folder = folder;
  platform::ChooserResult result;
  {
    TChangeToPath inFolder(nullptr, folder);
    result = platform::RunFolderChooser(r);
  }
  if (result != platform::ChooserResult::Ok) return false;
  std::string chosen = r.folder;
  if (chosen.empty() || chosen.back() != '\\') chosen += '\\';
  CopyPath(folder, chosen);
  return true;
}
