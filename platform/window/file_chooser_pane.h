#pragma once
// The file list of the open-file dialog as a pane inside a window of the
// system's own, for dialogs that add controls beside it (a preview). The
// pane reports each newly selected path and its end: chosen (OK) or
// cancelled. Paths in Windows form.

#include <functional>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/window/common_dialogs.h"

class TWindow;

namespace platform {

class FileChooserPane {
 public:
  using Selected = std::function<void(const std::string& path)>;
  using Ended = std::function<void(bool chosen, const std::string& path)>;

  // Placed on the rectangle (client coordinates of the host, which must
  // have been created); takes the request's filters, first filter index,
  // initial file name and flags.
  FileChooserPane(TWindow& host, const TRect& where, const FileDialogRequest& request, Selected selected, Ended ended);
  ~FileChooserPane();
  FileChooserPane(const FileChooserPane&) = delete;
  FileChooserPane& operator=(const FileChooserPane&) = delete;

  // As a click on the file would.
  void SelectFile(const std::string& path);
  // The path selected last (empty for none).
  const std::string& Current() const { return current_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string current_;
};

}  // namespace platform
