#include "platform/window/application.h"

#include <QApplication>

#include "platform/message_box.h"
#include "platform/window/frame_window.h"
#include "platform/window/message_box_window.h"
#include "platform/window/qt_translations.h"
#include "platform/window/user.h"

namespace {
TApplication* current = nullptr;
int fakeArgc = 1;
char fakeArg0[] = "zavrun32";
char* fakeArgv[] = {fakeArg0, nullptr};
}  // namespace

TApplication::TApplication(const char* name) : name_(name ? name : "") {
  if (!QCoreApplication::instance()) ownApp_ = std::make_unique<QApplication>(fakeArgc, fakeArgv);
  platform::LoadQtTranslations();
  previous_ = current;
  current = this;
  boxes_ = std::make_unique<platform::ScreenMessageBoxPresenter>();
  // A presenter a test installed stays in charge.
  platform::MessageBoxPresenter* before = platform::SetMessageBoxPresenter(boxes_.get());
  if (before) platform::SetMessageBoxPresenter(before);
  else boxesInstalled_ = true;
}

TApplication::~TApplication() {
  // Destroyed with the application, the main window posts no quit.
  TFrameWindow* main = mainWindow_;
  mainWindow_ = nullptr;
  delete main;
  if (boxesInstalled_) {
    platform::MessageBoxPresenter* now = platform::SetMessageBoxPresenter(nullptr);
    if (now != boxes_.get()) platform::SetMessageBoxPresenter(now);
  }
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  current = previous_;
}

TApplication* TApplication::Current() { return current; }

void TApplication::SetMainWindow(TFrameWindow* window) { mainWindow_ = window; }

void TApplication::InitMainWindow() { SetMainWindow(new TFrameWindow(nullptr, name_.c_str())); }

void TApplication::InitInstance() {
  InitMainWindow();
  if (mainWindow_) {
    mainWindow_->Attr.Style &= ~WS_VISIBLE;
    if (mainWindow_->Create()) mainWindow_->ShowWindow(nCmdShow);
  }
}

int TApplication::Run() {
  if (!mainWindow_) InitInstance();
  if (!mainWindow_ || !mainWindow_->GetHandle()) return MessageLoopResult;
  return MessageLoop();
}

int TApplication::MessageLoop() {
  ++loopDepth_;
  BreakMessageLoop = false;
  long idle = 0;
  while (!BreakMessageLoop) {
    if (PumpWaitingMessages()) {
      idle = 0;
      continue;
    }
    if (BreakMessageLoop) break;
    if (!IdleAction(idle++)) WaitMessage();
  }
  --loopDepth_;
  // The outermost loop takes the quit it passed on: nothing outside waits for it.
  if (loopDepth_ == 0) {
    MSG m;
    while (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    BreakMessageLoop = false;
  }
  return MessageLoopResult;
}

bool TApplication::PumpWaitingMessages() {
  bool found = false;
  MSG m;
  while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    found = true;
    if (m.message == WM_QUIT) {
      BreakMessageLoop = true;
      MessageLoopResult = static_cast<int>(m.wParam);
      ::PostQuitMessage(MessageLoopResult);
      return true;
    }
    if (ProcessMsg(m)) return true;
  }
  return found;
}

bool TApplication::ProcessMsg(MSG& m) {
  if (!m.hwnd) return ProcessThreadMsg(m);
  if (!ProcessAppMsg(m)) {
    ::TranslateMessage(&m);
    ::DispatchMessage(&m);
  }
  return false;
}

bool TApplication::ProcessAppMsg(MSG& m) { return platform::PreProcessMessage(m); }
bool TApplication::ProcessThreadMsg(MSG&) { return false; }
bool TApplication::IdleAction(long) { return false; }
