#pragma once
// TApplication: the application object over QApplication. Run() calls
// InitMainWindow (which sets the main window), creates and shows the main
// window with nCmdShow, and runs the message loop until WM_QUIT. While it
// exists, message boxes are shown on screen (unless a test installed its
// own presenter first).

#include <memory>
#include <string>

#include "platform/window/messages.h"

class QApplication;
class TFrameWindow;
class TWindow;

namespace platform {
class ScreenMessageBoxPresenter;
}

class TApplication {
 public:
  // Uses the QApplication that exists, or makes one.
  explicit TApplication(const char* name = nullptr);
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  static TApplication* Current();

  virtual void InitMainWindow();
  virtual void InitInstance();
  virtual int Run();
  virtual int MessageLoop();
  // Takes every waiting message; true when at least one was taken (or a
  // thread message was consumed). WM_QUIT sets BreakMessageLoop and
  // MessageLoopResult and is posted again for the loops outside.
  virtual bool PumpWaitingMessages();
  // Pre-processing, translation and dispatch of one message; true when it
  // was a thread message that ProcessThreadMsg consumed.
  virtual bool ProcessMsg(MSG& msg);
  virtual bool ProcessAppMsg(MSG& msg);
  virtual bool ProcessThreadMsg(MSG& msg);
  virtual bool IdleAction(long idleCount);

  void SetMainWindow(TFrameWindow* window);
  TFrameWindow* GetMainWindow() const { return mainWindow_; }
  const std::string& GetName() const { return name_; }

  int nCmdShow = 1;  // SW_SHOWNORMAL
  bool BreakMessageLoop = false;
  int MessageLoopResult = 0;

 private:
  std::string name_;
  TFrameWindow* mainWindow_ = nullptr;
  std::unique_ptr<QApplication> ownApp_;
  std::unique_ptr<platform::ScreenMessageBoxPresenter> boxes_;
  bool boxesInstalled_ = false;
  int loopDepth_ = 0;
  TApplication* previous_ = nullptr;
};
