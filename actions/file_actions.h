#pragma once
// The kinds that reach outside the presentation: run a program or open a
// document (13), copy a file (14), unpack a zip archive (15), copy a folder
// (16), load another project (21) and open an internet address (41); with
// the copy dialog, the interactive copies, the process starter and the two
// progress windows that unpacking and long searches show.

#include <cstdint>
#include <string>

#include "actions/action_interpreter.h"
#include "platform/window/dialog.h"

class TBookStruct;
class TxGauge;

TActionEnd RunProgramOrDocument(TActionCall& call);
TActionEnd RunCopyFile(TActionCall& call);
TActionEnd RunUnzipArchive(TActionCall& call);
TActionEnd RunCopyFolder(TActionCall& call);
TActionEnd RunLoadProject(TActionCall& call);
TActionEnd RunOpenAddress(TActionCall& call);

// Set from the copy dialog's check box: start the named file after
// unpacking.
extern std::uint8_t StartAfterUnpacking;
// Off while the file container unpacks an entry of its own.
extern std::uint8_t UnzipProgressEnabled;

// The path dialog of the copies and of unpacking (IDD_COPYFOLDER).
class TCopyFolderDialog : public TDialog {
 public:
  enum { kBrowse = 101, kPath = 102, kPrompt = 103, kStartFile = 104, kInformation = 105, kInformationLabel = 666 };
  static constexpr std::size_t kBufferSize = 256;

  TCopyFolderDialog(TWindow* parent, const std::string& caption, const std::string& prompt,
                    const std::string& startFile, const std::string& information, std::string& path);

  void SetupWindow() override;
  void CmOk() override;

 private:
  void Browse();

  std::string caption_, prompt_, startFile_, information_;
  std::string& path_;

  DECLARE_RESPONSE_TABLE(TCopyFolderDialog);
};

// The modeless progress window (IDD_PROGRESS): a gauge and Cancel, after
// which it closes itself.
class TProgressDialog : public TDialog {
 public:
  enum { kGauge = 100 };
  TProgressDialog(TWindow* parent, const char* title);

  void SetupWindow() override;
  void CmCancel() override;
  void SetPercent(int percent);
  int Percent() const;
  bool Cancelled() const { return cancelled_; }

 private:
  TxGauge* gauge_;
  bool cancelled_ = false;
};

// The two progress windows while they are shown; none otherwise.
TProgressDialog* SearchProgressDialog();
TProgressDialog* UnzipProgressDialog();

// False when the user pressed Escape during this call; 0 after closing at 100.
bool ShowProgressDialog(int percent, const char* title);
// total -1 restarts the count, -2 means done (100 %). False when the user
// cancelled or pressed Escape.
bool UpdateUnzipProgress(const char* fileName, std::int64_t total, std::int64_t bytes);

// Unzip results.
constexpr int kUnzipOk = 0;
constexpr int kUnzipCancelled = -201;
constexpr int kUnzipUnsupportedMethod = -107;
constexpr int kUnzipBadArchive = -200;
constexpr int kUnzipWriteFailed = -102;
// Extracts every entry with the unpack progress. folder empty: the
// archive's own folder. An archive with a name that would land outside the
// folder is refused as a whole (kUnzipBadArchive), before anything is written.
int UnzipToFolder(const std::string& archive, const std::string& folder, bool keepFolders, bool overwrite);

// The copies ask before they replace a file, as the shell does.
bool CopyFileInteractive(TBookStruct& book, const std::string& source, const std::string& targetFolder);
bool CopyFolderInteractive(TBookStruct& book, const std::string& source, const std::string& targetFolder,
                           bool subfolders, bool removeWriteProtection);

// Starts the program from an argument list (never through a shell); the
// argument is one argument. With wait, true only when the wait succeeded.
bool StartProgram(const char* program, const char* argument, bool wait, bool separateVm);
bool FindFileIgnoringCase(std::string& path);
void SplitAtFirstBlank(std::string& first, std::string& second);

// The question of the install offer for a value of the runtime ini's
// [INSTALLATION] section; installer gets the part after the comma.
std::string InstallOfferQuestion(const std::string& value, std::string& installer);
// Kind 16's target with the source's folder path appended.
std::string AppendSourceFolder(const std::string& source, const std::string& target);
