#pragma once
// The window that lists the files a book names and this machine lacks,
// when the book's options ask for it: one numbered line per file, appended
// while the window is open; closing it lets the next report open a new one.

#include <cstdint>
#include <string>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"

constexpr int kErrorLogEditId = 100;
extern const TDialogTemplate kErrorLogTemplate;  // "IDD_ERROR_LOG"

class TErrorLogDialog : public TDialog {
 public:
  explicit TErrorLogDialog(TWindow* parent);
  ~TErrorLogDialog() override;
  void CleanupWindow() override;

  TEdit* Edit;
};

// The open log window, or null.
extern TErrorLogDialog* MissingFileLog;
// The number of the next line; 1 at program start, never reset.
extern std::int32_t MissingFileCounter;

// Lists the path when it is an absolute path with a drive that names no
// file or folder (trailing blanks ignored; web addresses, "about:blank" and
// names with < > | / " are never listed).
void LogMissingFile(const std::string& path);
// Closes and deletes the log window (the program's end, tests).
void DestroyMissingFileLog();
