#pragma once
// The kinds that reach outside the computer: an e-mail (80), the dial-up
// (81), an FTP transfer (82) and going online (91); and the online
// services they use: the URL reader with a time-out, the FTP upload of a
// server entry's files and the transfer thread.
//
// Mail goes to the desktop's mail hand-off (xdg-email), started from an
// argument list. Linux has no dial-up phonebook: the dial-up dialog lists
// no entries and dials nothing, and going online asks nothing of the
// machine, whose connection is what it is.

#include <atomic>
#include <cstdint>
#include <string>

#include "actions/action_interpreter.h"
#include "base/strings.h"
#include "platform/thread.h"
#include "platform/window/dialog.h"

// Reads the whole address on a worker thread while the caller waits at
// most the time-out; true with the data when it arrived in time.
bool ReadUrlWithTimeout(const std::string& address, std::string& data, int timeOutMs);
// Always true: the machine's connection is not ours to make.
bool AttemptInternetConnect();

// Uploads the local files (Windows paths) to the remote paths on one
// server; the transferred count grows by one per counted file. On a worker
// thread, the questions and messages are shown on the GUI thread.
bool TransferFilesByFtp(HWND owner, bool checkFileDates, bool verifyUploads, const std::string& server,
                        bool createFolders, bool passive, bool reportErrors, const TUSStrings& localFiles,
                        const TUSStrings& remoteFiles, const std::string& user, const std::string& password,
                        std::int32_t& transferred);

// The FTP transfer action on its own copy of the action.
class TFTPTransferThread : public TThread {
 public:
  TFTPTransferThread(const TActionStruct& action, HWND ownerWindow) : Action(action), OwnerWindow(ownerWindow) {}
  ~TFTPTransferThread() override { WaitForExit(); }
  // 0, or 1 when a password prompt was cancelled.
  int Run() override;
  bool Finished() const { return finished_; }

  TActionStruct Action;
  HWND OwnerWindow;

 private:
  std::atomic<bool> finished_{false};
};

// The key the credentials of an FTP server entry are enciphered under:
// KEYTEXT of [FTP] in the runtime ini, else the default.
std::string FtpKeyText();

// Dialog IDD_DIALUP: the phonebook entries to dial (none on Linux).
class TDialUpDialog : public TDialog {
 public:
  TDialUpDialog(TWindow* parent, const TActionStruct& action);
  void CmOk() override;

 private:
  const TActionStruct& action_;
};

TActionEnd RunSendMail(TActionCall& call);
TActionEnd RunDialUp(TActionCall& call);
TActionEnd RunFtpTransfer(TActionCall& call);
TActionEnd RunGoOnline(TActionCall& call);
