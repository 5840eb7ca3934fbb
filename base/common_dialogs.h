#pragma once
// One-call common dialogs: colour, open and save file, font, folder. Each
// returns true and its result only when the user confirmed with OK; the
// caller's value stays as it was otherwise.

#include <string>
#include <vector>

#include "platform/window/common_dialogs.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

// Path and folder buffers hold MAX_PATH bytes.
bool RunColorDialog(TWindow* parent, COLORREF& color);
bool RunFileDialog(TWindow* parent, char* path, bool open, const char* filter, const char* defaultExt, DWORD flags,
                   char* customFilter, const char* initialDir);
bool RunFontDialog(TWindow* parent, TChooseFontDialog::TData& data);
bool BrowseForFolder(TWindow* parent, char* folder, const char* title);
bool RunFolderDialog(TWindow* parent, char* folder, const char* title);
bool BrowseForFolderAt(HWND owner, char* folder, const char* title);
bool RunTargetFolderDialog(TWindow* parent, char* folder);

// Controls of the old-style file dialog's template.
constexpr int kFileNameEditId = 1152;   // edt1
constexpr int kFileListId = 1120;       // lst1
constexpr int kFolderListId = 1121;     // lst2
constexpr int kFileTypeComboId = 1136;  // cmb1
constexpr int kDriveComboId = 1137;     // cmb2
constexpr int kReadOnlyCheckId = 1040;  // chx1
constexpr int kFolderNameId = 1088;     // stc1
constexpr int kFileHelpButtonId = 1038; // pshHelp

extern const TDialogTemplate kTargetPathTemplate;  // "IDDLG_TARGET_PATH"

// The folder chooser made of the old-style save dialog: its template hides
// the file name, file list, file type and read-only boxes, so that only the
// folder list (a double click opens a folder), the drive box and the
// buttons show. It works in the process's current folder. On OK the file
// name is the folder, a backslash and the name box's text (the filter's
// pattern).
class TDirectoryDialog2 : public TDialog {
 public:
  // flags and filter as the file dialogs take them; folder: where it opens.
  TDirectoryDialog2(TWindow* parent, DWORD flags, const char* filter, const char* folder);

  void SetupWindow() override;
  void CmOk() override;
  const std::string& FileName() const { return fileName_; }
  DWORD Flags() const { return flags_; }

  DECLARE_RESPONSE_TABLE(TDirectoryDialog2);

 private:
  void FolderChosen();
  void DriveChosen();
  void ShowFolder();
  DWORD flags_;
  std::string filter_;
  std::string fileName_;
  std::vector<std::string> listed_;  // the folder list's folders, by item data
};

// The custom colours every colour dialog of the run shares.
const COLORREF* CustomColors();
