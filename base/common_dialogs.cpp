/*
 * Runs the colour, file, font and folder choosers and hands their results back through the
 * caller's variables. Most functions fill a platform request, run it and copy the result only
 * after OK. RunTargetFolderDialog instead shows TDirectoryDialog2, which browses by changing the
 * process's current folder and rereading it for its lists and its result. Besides that folder, the
 * state outliving a call is the table of custom colours.
 */
#include "base/common_dialogs.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstring>
#include <string>

#include "base/files.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/window/controls.h"
#include "platform/window/window_text.h"

namespace {

// One table for the process, built on first use. Entries 1 to 15 are a grey ramp from 0x101010 to
// 0xF0F0F0.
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

// The buffer must hold MAX_PATH bytes. A longer path is cut without notice so that the closing
// zero still fits.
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
  // Keeping one matters for a drive root, which the loop above has reduced from "C:\" to "C:".
  if (keepOneBackslash && !s.empty()) s += '\\';
  return s;
}

// The byte is a-umlaut in code page 1252. The h after it is no hex digit and so ends the escape.
const char* const kDefaultFolderTitle = "W\xE4hlen Sie ein Verzeichnis aus:";

}  // namespace

// Points into the static table, so it stays valid and shows colours defined later.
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
  // The custom colours have already been taken over at this point, after Cancel too; only the
  // chosen colour depends on OK.
  if (result != platform::ChooserResult::Ok) return false;
  color = r.color;
  return true;
}

// path goes both ways: the suggested name on entry, the chosen one after OK. The custom filter
// argument is ignored.
bool RunFileDialog(TWindow* parent, char* path, bool open, const char* filter, const char* defaultExt, DWORD flags,
                   char*, const char* initialDir) {
  if (!path) return false;
  platform::FileDialogRequest r;
  r.owner = Handle(parent);
  r.open = open;
  // With a start folder given, the dialog is told to leave the process's current folder as it was.
  r.flags = flags | OFN_EXPLORER | (initialDir ? OFN_NOCHANGEDIR : 0);
  r.filters = platform::SplitFilter(filter ? filter : "");
  r.defaultExt = defaultExt ? defaultExt : "*";
  r.initialDir = initialDir ? initialDir : "";
  // A name that would not fit a MAX_PATH buffer is dropped and the dialog starts without one.
  r.fileName = std::strlen(path) < MAX_PATH ? path : "";
  auto result = platform::RunFileChooser(r);
  // A plain Cancel reports error 0 and ends here; only a real dialog error leads to the second
  // try.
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
  // The added flag makes the dialog start from the font in data rather than from a default.
  r.flags = data.Flags | CF_INITTOLOGFONTSTRUCT;
  r.fontType = data.FontType;
  r.sizeMin = data.SizeMin;
  r.sizeMax = data.SizeMax;
  // On Cancel data stays untouched, its Error field included.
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
  // Only a null title gets the default here; an empty one is passed on, unlike in
  // BrowseForFolderAt.
  r.title = title ? title : kDefaultFolderTitle;
  r.folder = StartFolder(folder, false);
  if (platform::RunFolderChooser(r) != platform::ChooserResult::Ok) return false;
  CopyPath(folder, r.folder);
  return true;
}

bool RunFolderDialog(TWindow* parent, char* folder, const char* title) { return BrowseForFolder(parent, folder, title); }

// Differs from BrowseForFolder in taking a bare window handle, in replacing an empty title too,
// and in making the start folder the process's current one. That change is not undone here, even
// after Cancel.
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

// The folder must be given: an empty one fails at once instead of opening the dialog somewhere
// else.
bool RunTargetFolderDialog(TWindow* parent, char* folder) {
  if (!folder || !*folder) return false;
  std::string chosen;
  {
    // The inner block ends the dialog before the result is used, so the name is copied to a string
    // outside it.
    TChangeToPath inFolder(nullptr, folder);
    TDirectoryDialog2 dialog(parent, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, "Temp|~|", folder);
    if (dialog.Execute() != IDOK) return false;
    chosen = dialog.FileName();
  }
  // The name is the folder, a backslash and "~": the folder stays with its backslash.
  if (chosen.empty()) return false;
  // Takes off exactly one character, so the filter's pattern must stay one character long:
  // "C:\Data\~" becomes "C:\Data\".
  chosen.pop_back();
  CopyPath(folder, chosen);
  return true;
}

// --- the folder chooser of the old-style save dialog ------------------------

namespace {

// The last four controls start at x = 200, beyond the dialog's width of 164. The name box and type
// box must exist all the same: SetupWindow fills both, and CmOk reads the name box.
constexpr TDialogItem kTargetPathItems[] = {
    {-1, "STATIC", "&Verzeichnisse:", 6, 6, 92, 9, SS_LEFT},
    {kFolderNameId, "STATIC", "", 6, 18, 92, 9, SS_LEFT | SS_NOPREFIX},
    {kFolderListId, "LISTBOX", "", 6, 32, 92, 68, LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {-1, "STATIC", "&Laufwerke:", 6, 104, 92, 9, SS_LEFT},
    {kDriveComboId, "COMBOBOX", "", 6, 114, 92, 68, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {IDOK, "BUTTON", "OK", 108, 6, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Abbruch", 108, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {kFileHelpButtonId, "BUTTON", "&Hilfe", 108, 46, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    // Outside the visible area.
    {kFileNameEditId, "EDIT", "", 200, 18, 90, 12, ES_AUTOHSCROLL | WS_BORDER},
    {kFileListId, "LISTBOX", "", 200, 32, 90, 68, LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER},
    {kFileTypeComboId, "COMBOBOX", "", 200, 104, 90, 68, CBS_DROPDOWNLIST | WS_VSCROLL},
    {kReadOnlyCheckId, "BUTTON", "&Schreibgesch\xFCtzt", 200, 120, 90, 12, BS_AUTOCHECKBOX},
};

// "C:\A\B" gives "B"; a name without a backslash comes back whole.
std::string Leaf(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Current() {
  char buffer[MAX_PATH] = {};
  return GetCurrentDirectory(MAX_PATH, buffer) ? std::string(buffer) : std::string();
}

}  // namespace

const TDialogTemplate kTargetPathTemplate{"IDDLG_TARGET_PATH", "Verzeichnis",
                                          DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 164, 134,
                                          "MS Sans Serif", 8, kTargetPathItems};

// A single click in the folder list changes nothing; only a double click or a new drive moves the
// dialog to another folder.
DEFINE_RESPONSE_TABLE(TDirectoryDialog2, TDialog,
  EV_CHILD_NOTIFY(kFolderListId, LBN_DBLCLK, FolderChosen),
  EV_CHILD_NOTIFY(kDriveComboId, CBN_SELCHANGE, DriveChosen))

TDirectoryDialog2::TDirectoryDialog2(TWindow* parent, DWORD flags, const char* filter, const char* folder)
    : TDialog(parent, kTargetPathTemplate), flags_(flags), filter_(filter ? filter : "") {
  // ShowFolder later reads the current folder, so this is how the start folder reaches the lists.
  // If the change fails, the dialog opens on the folder current before.
  if (folder && *folder) SetCurrentDirectory(folder);
}

void TDirectoryDialog2::SetupWindow() {
  // The base goes first: the controls must exist before they are sent messages.
  TDialog::SetupWindow();
  const auto filters = platform::SplitFilter(filter_);
  for (const auto& [description, pattern] : filters)
    SendDlgItemMessage(kFileTypeComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
  // The first filter is selected, and its pattern goes into the hidden name box, where CmOk picks
  // it up as the file name.
  SendDlgItemMessage(kFileTypeComboId, CB_SETCURSEL, 0);
  ::SetWindowText(GetDlgItem(kFileNameEditId), filters.empty() ? "" : filters.front().second.c_str());
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (platform::DriveFolder(letter)) {
      // Stored as "c:", the form in which ShowFolder looks the drive up.
      const std::string drive = {static_cast<char>(letter - 'A' + 'a'), ':'};
      SendDlgItemMessage(kDriveComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive.c_str()));
    }
  // Comes last because it selects an entry in the drive box filled above.
  ShowFolder();
}

// The folder list: the current folder's path from the drive down, then its
// subfolders by name.
void TDirectoryDialog2::ShowFolder() {
  const std::string folder = Current();
  ::SetWindowText(GetDlgItem(kFolderNameId), folder.c_str());
  SendDlgItemMessage(kFolderListId, LB_RESETCONTENT);
  listed_.clear();
  // Each item carries the index of its full path in listed_, since the list shows mostly bare
  // names. The size is read before the push, so it is the new entry's index.
  auto add = [&](const std::string& text, const std::string& path) {
    const LRESULT i = SendDlgItemMessage(kFolderListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessage(kFolderListId, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(listed_.size()));
    listed_.push_back(path);
  };
  std::string path;
  int current = -1;
  // "C:\Data\Sub" adds "C:\", "Data" and "Sub" with the paths "C:\", "C:\Data" and "C:\Data\Sub".
  // The empty part after a root's backslash is skipped. After the last part, at passes the end and
  // the loop stops.
  for (std::size_t at = 0; at <= folder.size();) {
    auto next = folder.find('\\', at);
    if (next == std::string::npos) next = folder.size();
    const std::string part = folder.substr(at, next - at);
    if (!part.empty()) {
      path += path.empty() ? part + "\\" : (path.back() == '\\' ? "" : "\\") + part;
      current = static_cast<int>(listed_.size());
      add(path.size() == 3 ? path : part, path);
    }
    at = next + 1;
  }
  std::vector<std::string> subfolders;
  const std::filesystem::path here = platform::ToLinuxPath(folder);
  std::error_code ec;
  // With an error code, a folder that cannot be opened lists no subfolders instead of throwing.
  // Entries whose kind cannot be read are left out.
  for (const auto& entry : std::filesystem::directory_iterator(here, ec)) {
    std::error_code kind;
    if (entry.is_directory(kind)) subfolders.push_back(Leaf(platform::ToWindowsPath(entry.path().string())));
  }
  // Compares in lower case, so that "alpha" comes before "Beta".
  std::sort(subfolders.begin(), subfolders.end(), [](const std::string& a, const std::string& b) {
    return platform::Cp1252Lower(a) < platform::Cp1252Lower(b);
  });
  for (const auto& name : subfolders) add(name, path + (path.back() == '\\' ? "" : "\\") + name);
  // Selects the last path part, the current folder itself. Its index in listed_ serves as list
  // position because the template's list box does not sort.
  if (current >= 0) SendDlgItemMessage(kFolderListId, LB_SETCURSEL, static_cast<WPARAM>(current));
  const std::string drive = folder.size() >= 2 ? platform::Cp1252Lower(folder.substr(0, 2)) : std::string();
  SendDlgItemMessage(kDriveComboId, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(drive.c_str()));
}

// Entries above the current folder lead up, the subfolders lead down. With no selection the index
// is negative and nothing happens.
void TDirectoryDialog2::FolderChosen() {
  const LRESULT i = SendDlgItemMessage(kFolderListId, LB_GETCURSEL);
  if (i < 0) return;
  const auto index = static_cast<std::size_t>(SendDlgItemMessage(kFolderListId, LB_GETITEMDATA, static_cast<WPARAM>(i)));
  // The range check also stops an error result, which turns into a huge index. The list is rebuilt
  // only when the folder could be entered.
  if (index < listed_.size() && SetCurrentDirectory(listed_[index].c_str())) ShowFolder();
}

// Takes the two characters of the drive from the box. When the drive cannot be entered, the folder
// list stays as it was.
void TDirectoryDialog2::DriveChosen() {
  char drive[8] = {};
  ::GetWindowText(GetDlgItem(kDriveComboId), drive, sizeof drive);
  if (*drive && SetCurrentDirectory(std::string(drive, 2).c_str())) ShowFolder();
}

// Without a current folder OK does nothing and the dialog stays open. Otherwise "C:\Data" and "~"
// give "C:\Data\~", while a root keeps its single backslash. The name is stored before the base
// class ends the dialog.
void TDirectoryDialog2::CmOk() {
  char name[MAX_PATH] = {};
  ::GetWindowText(GetDlgItem(kFileNameEditId), name, MAX_PATH);
  std::string folder = Current();
  if (folder.empty()) return;
  if (folder.back() != '\\') folder += '\\';
  fileName_ = folder + name;
  TDialog::CmOk();
}
