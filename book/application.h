#pragma once
// The program's entry and exit: the application object TMyApp, the
// presentation frame TZAVDecoratedFrame with the page window as its client,
// and OwlMain, which loads the player libraries, creates the transition
// manager, runs the presentation and restores what the run changed.

#include <cstdint>
#include <string>

#include "book/book_options.h"
#include "platform/window/application.h"
#include "platform/window/decorated_frame.h"

class TObjectWindow;
class TZAVDecoratedFrame;

constexpr int kOpenBookFilterString = 1017;
constexpr DWORD kOpenBookDialogFlags = 0x1004;  // OFN_FILEMUSTEXIST | OFN_HIDEREADONLY
constexpr const char* kProgramErrorText = "Es ist ein Fehler aufgetreten!";
// Exit code of a run that a program exception ended.
constexpr int kProgramErrorExitCode = 1;

// The owner-drawn menu messages of the frame's menu bar, which the menu
// subsystem handles once it is there; without it they get the default
// handling.
class TFrameMenuHandler {
 public:
  virtual ~TFrameMenuHandler() = default;
  // WM_DRAWITEM, WM_MEASUREITEM, WM_INITMENU, WM_INITMENUPOPUP,
  // WM_MENUCHAR, WM_MENUSELECT; false leaves the message to the default.
  virtual bool HandleMenuMessage(TZAVDecoratedFrame& frame, UINT msg, WPARAM wParam, LPARAM lParam,
                                 LRESULT& result) = 0;
};
TFrameMenuHandler* FrameMenuHandler();
TFrameMenuHandler* SetFrameMenuHandler(TFrameMenuHandler* handler);

class TZAVDecoratedFrame : public TDecoratedFrame {
 public:
  TZAVDecoratedFrame(TWindow* parent, const char* title, TWindow* client, bool trackMenuSelection = false,
                     TModule* module = nullptr);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void CleanupWindow() override;
  // The page window went away on its own (a book that could not be
  // opened): the presentation ends with it.
  void ClientClosed();

 private:
  bool closing_ = false;
};

class TMyApp : public TApplication {
 public:
  TMyApp() : TApplication(nullptr) {}
  void InitMainWindow() override;
  bool PumpWaitingMessages() override;

  // Set when the set-up ended the program at once (exit code 0, none of
  // the shut-down steps).
  bool EndedAtOnce = false;
  // The page window the set-up created, or none.
  TObjectWindow* PageWindow = nullptr;

 private:
  void EndAtOnce(TZAVDecoratedFrame* frame);
};

// The first page's own options and whether a book's page table was
// recognised: what the set-up reads of a book before anything is shown.
struct TBookPreview {
  bool Recognised = false;       // the page-table magic matched
  bool OptionsRefused = false;   // an options read failed (password cancelled)
  bool FirstPageHasOptions = false;
  TBookStructOptions BookOptions;
  TBookStructOptions FirstPageOptions;
};
// Reads the header, the page table's magic and count, the first page's own
// options and the book options; evaluates the target-system conditions.
TBookPreview PreviewBook(const std::string& path);

// At a colour depth of 8 bits or less, the runtime ini's [MESSAGES]
// NOHIGHCOLOR warning (when it has one) with OK and Cancel; false when the
// user cancelled, which ends the program.
bool AcceptColourDepth(HWND owner);

// Takes every waiting message as the application's pump does; outside
// design mode a quit key pressed in a window of the presentation ends it
// without reaching the window, and WM_HOTKEY runs its run-time menu command
// before it is processed. True when a message was taken.
bool PumpPresentationMessages(TApplication& app);

// The whole run: returns the exit code.
int OwlMain(int argc, char** argv);
