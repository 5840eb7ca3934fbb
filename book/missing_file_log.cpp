#include "book/missing_file_log.h"

#include <cstdio>
#include <vector>

#include "base/files.h"
#include "base/window_helpers.h"
#include "platform/text_codec.h"
#include "platform/window/application.h"
#include "platform/window/frame_window.h"

TErrorLogDialog* MissingFileLog = nullptr;
std::int32_t MissingFileCounter = 1;

namespace {

constexpr DWORD kDs3dLook = 0x0004;
constexpr UINT kEditLimit = 0x7FFFFFFF;
constexpr std::size_t kMaxReported = 260;
constexpr std::size_t kFullPathSize = 512;

constexpr TDialogItem kErrorLogItems[] = {
    {kErrorLogEditId, "EDIT", "", 8, 8, 472, 84,
     ES_MULTILINE | ES_READONLY | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
};

// A closed log window without a parent window that would delete it.
TErrorLogDialog* closedOrphan = nullptr;

// The path with "." and ".." of its folders worked off, as the system's
// full-path call gives it.
std::string FullPath(const std::string& path) {
  const std::size_t root = path.find(":\\");
  if (root == std::string::npos) return path;
  std::vector<std::string> parts;
  std::size_t start = root + 2;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != "." && !(part.empty() && end != path.size())) {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full = path.substr(0, root + 2);
  for (std::size_t i = 0; i < parts.size(); ++i) full += (i ? "\\" : "") + parts[i];
  return full.size() < kFullPathSize ? full : path;
}

}  // namespace

const TDialogTemplate kErrorLogTemplate{
    "IDD_ERROR_LOG", "Folgende Dateien konnten nicht gefunden werden:",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | kDs3dLook,
    0, 0, 489, 99, "MS Sans Serif", 8, kErrorLogItems};

TErrorLogDialog::TErrorLogDialog(TWindow* parent)
    : TDialog(parent, kErrorLogTemplate), Edit(new TEdit(this, kErrorLogEditId, kEditLimit)) {
  Attr.ExStyle |= WS_EX_DLGMODALFRAME;
}

TErrorLogDialog::~TErrorLogDialog() {
  if (MissingFileLog == this) MissingFileLog = nullptr;
  if (closedOrphan == this) closedOrphan = nullptr;
}

void TErrorLogDialog::CleanupWindow() {
  if (MissingFileLog == this) MissingFileLog = nullptr;
  if (!GetParent()) closedOrphan = this;
  TDialog::CleanupWindow();
}

void LogMissingFile(const std::string& path) {
  std::string copy = path;
  while (!copy.empty() && copy.back() == ' ') copy.pop_back();
  if (copy.empty() || copy.size() > kMaxReported || platform::EqualNoCase(copy, "about:blank")) return;
  if (copy.find("://") != std::string::npos || FileExists(copy) || copy.find(":\\") == std::string::npos) return;
  if (copy.find_first_of("<>|/\"") != std::string::npos) return;

  if (!MissingFileLog) {
    delete closedOrphan;
    TApplication* app = TApplication::Current();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    auto* log = new TErrorLogDialog(main);
    MissingFileLog = log;
    log->Create();
    CenterWindow(log, main);
    log->ShowWindow(SW_SHOW);
    log->BringWindowToTop();
  }
  copy = FullPath(copy);
  char line[kFullPathSize + 32];
  std::snprintf(line, sizeof line, "[%d] %s\r\n", MissingFileCounter++, copy.c_str());
  MissingFileLog->Edit->SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line));
}

void DestroyMissingFileLog() {
  if (MissingFileLog) MissingFileLog->Destroy();
  MissingFileLog = nullptr;
  delete closedOrphan;
}
