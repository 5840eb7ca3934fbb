#pragma once
// The Qt side of the common dialogs: choosing a file, a colour, a font or a
// folder. The base library wraps them in the system's functions. Paths are
// Windows paths; texts Windows-1252. While a platform::DialogAnswers
// object lives, the answers come from it and no dialog is shown.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/choose_font.h"
#include "platform/logfont.h"
#include "platform/window/messages.h"

// Dialog flags the system passes (OPENFILENAME, CHOOSEFONT, CHOOSECOLOR).
constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_CREATEPROMPT = 0x2000;
constexpr DWORD OFN_EXPLORER = 0x80000;
constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;

// The error of the last common dialog (0: none, also after a cancel).
DWORD CommDlgExtendedError();

namespace platform {

enum class ChooserResult { Ok, Cancel, Error };

struct FileDialogRequest {
  HWND owner = nullptr;
  bool open = true;
  std::string fileName;  // in: the initial name; out: the chosen path
  std::vector<std::pair<std::string, std::string>> filters;  // description, patterns ("*.bmp;*.dib")
  int filterIndex = 1;
  std::string defaultExt;
  std::string initialDir;
  std::string title;
  DWORD flags = 0;
};

struct ColorDialogRequest {
  HWND owner = nullptr;
  COLORREF color = 0;
  std::array<COLORREF, 16> custom{};
  DWORD flags = 0;
};

struct FontDialogRequest {
  HWND owner = nullptr;
  LOGFONT font;
  int pointSize = 0;  // tenths of a point
  COLORREF color = 0;
  DWORD flags = 0;
  WORD fontType = 0;  // out: the chosen font's kind (..._FONTTYPE bits)
  int sizeMin = 0;    // the size limits of CF_LIMITSIZE, in points
  int sizeMax = 0;
};

struct FolderDialogRequest {
  HWND owner = nullptr;
  std::string title;
  std::string folder;  // in: the start folder; out: the chosen one
};

ChooserResult RunFileChooser(FileDialogRequest& request);
ChooserResult RunColorChooser(ColorDialogRequest& request);
ChooserResult RunFontChooser(FontDialogRequest& request);
ChooserResult RunFolderChooser(FolderDialogRequest& request);

// Splits a filter of the class library's form ("Text (*.txt)|*.txt|...|").
std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter);

}  // namespace platform
