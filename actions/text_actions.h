#pragma once
// The kinds of the text objects, the clipboard and the tooltips: back and
// forward through a rich-text object's documents (54, 55), the video full
// screen that is not there (71), a text object's text to the clipboard
// (72), a file to the clipboard for the file managers to paste (77), and
// tooltips on and off (78, 79). Also the action module's temporary files,
// deleted when the program ends.

#include <string>
#include <vector>

#include "actions/action_interpreter.h"

TActionEnd RunRichTextBack(TActionCall& call);
TActionEnd RunRichTextForward(TActionCall& call);
TActionEnd RunVideoFullScreen(TActionCall& call);
TActionEnd RunTextToClipboard(TActionCall& call);
TActionEnd RunFileToShellClipboard(TActionCall& call);
TActionEnd RunTooltipsOn(TActionCall& call);
TActionEnd RunTooltipsOff(TActionCall& call);

// The file (a Windows path) on the clipboard as the file managers' copy
// puts it there; false for no path or a file that is not there.
bool ShellClipboardCopyFile(const std::string& path);

// Files the actions made for the time being; deleted (failures ignored)
// when the program's statics go.
class TTempFileKiller {
 public:
  TTempFileKiller() = default;
  ~TTempFileKiller() { KillAll(); }
  TTempFileKiller(const TTempFileKiller&) = delete;
  TTempFileKiller& operator=(const TTempFileKiller&) = delete;

  // A Windows path; a path listed already is not listed twice.
  void Add(const std::string& path);
  void KillAll();
  const std::vector<std::string>& Files() const { return files_; }

 private:
  std::vector<std::string> files_;
};

TTempFileKiller& TempFileKiller();
