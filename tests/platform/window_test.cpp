// Windows, messages, timers and Qt input as the system's code sees them.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/window/application.h"
#include "platform/window/controls.h"
#include "platform/window/frame_window.h"
#include "platform/window/message_box_window.h"
#include "platform/window/window.h"
#include "platform/window/window_text.h"
#include "tests/platform/recording_window.h"

namespace {

using windowtest::RecordingWindow;
using windowtest::Seen;
using windowtest::WaitFor;

void Pump() { platform::ProcessPendingMessages(); }

TEST(Messages, PostedArriveInOrderAfterSentOnes) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create());
  w.seen.clear();
  ASSERT_TRUE(PostMessage(w, 1025, 1, 0));
  ASSERT_TRUE(PostMessage(w, 1026, 2, 0));
  ASSERT_TRUE(PostMessage(w, 1037, 3, 0));
  EXPECT_EQ(SendMessage(w, WM_USER + 20, 4, 0), 0);
  EXPECT_EQ(w.Of({1025, 1026, 1037, WM_USER + 20}), (std::vector<UINT>{WM_USER + 20}));
  Pump();
  EXPECT_EQ(w.Of({1025, 1026, 1037, WM_USER + 20}), (std::vector<UINT>{WM_USER + 20, 1025, 1026, 1037}));
}

TEST(Messages, StaleHandlesAreNoWindowsAndGetNothing) {
  auto* w = new RecordingWindow;
  ASSERT_TRUE(w->Create());
  const HWND h = w->GetHandle();
  EXPECT_TRUE(IsWindow(h));
  PostMessage(h, 1025);
  w->Destroy();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, 1025));
  EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH), 0);
  const auto before = w->seen.size();
  Pump();
  EXPECT_EQ(w->seen.size(), before);
  // A new window never gets the old handle back.
  ASSERT_TRUE(w->Create());
  EXPECT_NE(w->GetHandle(), h);
  delete w;
  EXPECT_FALSE(IsWindow(h));
}

TEST(Messages, QuitEndsGetMessageWithItsCode) {
  PostQuitMessage(7);
  MSG m;
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
}

TEST(Messages, MessagesPostedFromAnotherThreadArrive) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create());
  const HWND h = w.GetHandle();
  std::thread t([h] {
    for (int i = 0; i < 5; ++i) PostMessage(h, 1025, static_cast<WPARAM>(i), 0);
  });
  t.join();
  ASSERT_TRUE(WaitFor([&] { return w.Of({1025}).size() == 5; }));
  std::vector<WPARAM> order;
  for (const auto& s : w.seen)
    if (s.msg == 1025) order.push_back(s.w);
  EXPECT_EQ(order, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
}

TEST(Timers, WindowTimerFiresUntilKilled) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create());
  ASSERT_EQ(w.SetTimer(42, 15), 42u);
  ASSERT_TRUE(WaitFor([&] { return w.Of({WM_TIMER}).size() >= 2; }));
  EXPECT_EQ(w.First(WM_TIMER)->w, 42u);
  EXPECT_TRUE(w.KillTimer(42));
  Pump();
  const auto count = w.Of({WM_TIMER}).size();
  platform::ProcessPendingMessages(80);
  EXPECT_EQ(w.Of({WM_TIMER}).size(), count);
  EXPECT_FALSE(w.KillTimer(42));
}

int procCalls = 0;
void TimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++procCalls;
}

TEST(Timers, TimerWithProcedureCallsItInsteadOfTheWindow) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create());
  procCalls = 0;
  w.SetTimer(1, 10, &TimerProc);
  ASSERT_TRUE(WaitFor([&] { return procCalls > 0; }));
  w.KillTimer(1);
  EXPECT_TRUE(w.Of({WM_TIMER}).empty());
}

TEST(Input, MouseClickArrivesAsButtonMessagesWithClientCoordinates) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create());
  QWidget* client = w.ClientWidget();
  ASSERT_NE(client, nullptr);
  const QPointF at(30, 40);
  QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::ShiftModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, client->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(client, &press);
  QCoreApplication::sendEvent(client, &release);
  w.seen.clear();
  Pump();
  ASSERT_EQ(w.Of({WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{513, 514}));
  const Seen* down = w.First(WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(down->l), 30);
  EXPECT_EQ(GET_Y_LPARAM(down->l), 40);
  EXPECT_EQ(down->w, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(w.First(WM_LBUTTONUP)->w, 0u);
}

TEST(Input, ClientCoordinatesStartInsideTheBorderOfAChild) {
  RecordingWindow parent;
  ASSERT_TRUE(parent.Create());
  RecordingWindow child(&parent);
  child.Attr.Style |= WS_BORDER | WS_VSCROLL;
  child.Attr.X = 10;
  child.Attr.Y = 10;
  ASSERT_TRUE(child.Create());
  // The border and the scroll bar are outside the client area.
  EXPECT_EQ(child.GetClientRect(), TRect(0, 0, 200 - 2 - GetSystemMetrics(SM_CXVSCROLL), 98));
  TPoint p(0, 0);
  child.ClientToScreen(p);
  TPoint q(0, 0);
  parent.ClientToScreen(q);
  EXPECT_EQ(p, TPoint(q.x + 11, q.y + 11));
}

TEST(Input, KeysBecomeKeyDownWithVirtualKeysAndTranslatedCharacters) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create());
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QKeyEvent aUp(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::AltModifier);
  for (QKeyEvent* e : {&a, &aUp, &esc, &f5}) QCoreApplication::sendEvent(w.ClientWidget(), e);
  w.seen.clear();
  Pump();
  ASSERT_EQ(w.Of({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN}),
            (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_SYSKEYDOWN}));
  std::vector<WPARAM> params;
  for (const auto& s : w.seen)
    if (s.msg == WM_KEYDOWN || s.msg == WM_CHAR || s.msg == WM_KEYUP || s.msg == WM_SYSKEYDOWN) params.push_back(s.w);
  EXPECT_EQ(params, (std::vector<WPARAM>{'A', 'a', 'A', VK_ESCAPE, 27, VK_F1 + 4}));
  const Seen* up = w.First(WM_KEYUP);
  EXPECT_EQ(LOWORD(up->l), 1);
  EXPECT_TRUE(up->l & KF_UP_BIT);
  EXPECT_TRUE(w.First(WM_SYSKEYDOWN)->l & KF_ALTDOWN_BIT);
}

// A derived class's table is searched before its base's; a control's own
// table takes its notifications before the parent.
class BaseTable : public TWindow {
 public:
  BaseTable() : TWindow(nullptr) { Attr.Style = WS_POPUP; }
  virtual void OnTick() { log.push_back("base tick"); }
  void OnOther() { log.push_back("base other"); }
  LRESULT Tick(WPARAM, LPARAM) {
    OnTick();
    return 1;
  }
  LRESULT Other(WPARAM, LPARAM) {
    OnOther();
    return 2;
  }
  void Clicked() { log.push_back("parent click"); }
  void Changed() { log.push_back("parent change"); }
  std::vector<std::string> log;
  DECLARE_RESPONSE_TABLE(BaseTable);
};
DEFINE_RESPONSE_TABLE(BaseTable, TWindow,
  EV_MESSAGE(1025, Tick),
  EV_MESSAGE(1026, Other),
  EV_COMMAND(300, Clicked),
  EV_CHILD_NOTIFY(301, EN_CHANGE, Changed))

class DerivedTable : public BaseTable {
 public:
  LRESULT MyOther(WPARAM, LPARAM) {
    log.push_back("derived other");
    return 3;
  }
  void OnTick() override { log.push_back("derived tick"); }
  DECLARE_RESPONSE_TABLE(DerivedTable);
};
DEFINE_RESPONSE_TABLE(DerivedTable, BaseTable,
  EV_MESSAGE(1026, MyOther))

class SelfishEdit : public TEdit {
 public:
  SelfishEdit(TWindow* parent, int id, std::vector<std::string>& log)
      : TEdit(parent, id, "", 0, 0, 50, 20), log_(log) {}
  void Change() { log_.push_back("edit change"); }
  std::vector<std::string>& log_;
  DECLARE_RESPONSE_TABLE(SelfishEdit);
};
DEFINE_RESPONSE_TABLE(SelfishEdit, TEdit,
  EV_NOTIFY_AT_CHILD(EN_CHANGE, Change))

TEST(ResponseTables, DerivedRowsFirstThenBaseRowsThenDefault) {
  DerivedTable w;
  ASSERT_TRUE(w.Create());
  EXPECT_EQ(w.SendMessage(1025), 1);  // base row, virtual handler
  EXPECT_EQ(w.SendMessage(1026), 3);  // derived row wins
  EXPECT_EQ(w.SendMessage(WM_GETTEXTLENGTH), 0);
  EXPECT_EQ(w.log, (std::vector<std::string>{"derived tick", "derived other"}));
}

TEST(ResponseTables, ControlHandlesItsNotificationBeforeTheParent) {
  BaseTable w;
  ASSERT_TRUE(w.Create());
  auto* plain = new TEdit(&w, 301, "", 0, 0, 50, 20);
  auto* selfish = new SelfishEdit(&w, 302, w.log);
  auto* button = new TButton(&w, 300, "OK", 0, 30, 50, 20);
  ASSERT_TRUE(plain->Create() && selfish->Create() && button->Create());
  w.log.clear();
  plain->SetText("a");
  selfish->SetText("b");
  button->Click();
  EXPECT_EQ(w.log, (std::vector<std::string>{"parent change", "edit change", "parent click"}));
}

TEST(Windows, StylesShowMoveAndText) {
  RecordingWindow w;
  w.Attr.Style &= ~WS_VISIBLE;
  ASSERT_TRUE(w.Create());
  EXPECT_FALSE(w.IsWindowVisible());
  EXPECT_EQ(GetWindowLong(w, GWL_STYLE) & WS_VISIBLE, 0);
  w.ShowWindow(SW_SHOW);
  EXPECT_TRUE(w.IsWindowVisible());
  EXPECT_NE(GetWindowLong(w, GWL_STYLE) & WS_VISIBLE, 0);
  RecordingWindow child(&w);
  ASSERT_TRUE(child.Create());
  child.SetWindowPos(nullptr, 5, 6, 70, 30, SWP_NOZORDER);
  EXPECT_EQ(child.Widget()->geometry(), QRect(5, 6, 70, 30));
  child.SetWindowPos(nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(child.Widget()->geometry(), QRect(50, 60, 70, 30));
  const Seen* size = nullptr;
  for (const auto& s : child.seen)
    if (s.msg == WM_SIZE) size = &s;
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(LOWORD(size->l), 70);
  EXPECT_EQ(HIWORD(size->l), 30);
  EXPECT_TRUE(IsChild(w, child));
  EXPECT_EQ(GetParent(child), w.GetHandle());
  w.EnableWindow(false);
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_NE(GetWindowLong(w, GWL_STYLE) & WS_DISABLED, 0);
  w.EnableWindow(true);
  ASSERT_TRUE(SetWindowText(w, "Gr\xFC\xDF" "e"));
  char text[16];
  EXPECT_EQ(GetWindowText(w, text, sizeof text), 5);
  EXPECT_STREQ(text, "Gr\xFC\xDF" "e");
  EXPECT_EQ(w.Widget()->windowTitle(), QString::fromUtf8("Grüße"));
  EXPECT_EQ(GetWindowText(w, text, 3), 2);
  EXPECT_STREQ(text, "Gr");
}

class PaintingWindow : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  void Paint(TDC& dc, bool, TRect& rect) override {
    painted = true;
    hadPainter = dc.Painter().isActive();
    paintRect = rect;
  }
  bool painted = false;
  bool hadPainter = false;
  TRect paintRect;
};

TEST(Windows, PaintGetsAContextOnTheWidgetsPainter) {
  PaintingWindow w;
  ASSERT_TRUE(w.Create());
  Pump();
  w.seen.clear();
  w.painted = false;
  w.Invalidate(false);
  ASSERT_TRUE(WaitFor([&] { return w.painted; }));
  EXPECT_TRUE(w.hadPainter);
  EXPECT_FALSE(w.paintRect.IsEmpty());
  EXPECT_EQ(w.Of({WM_ERASEBKGND}).size(), 0u);  // asked not to erase
  w.painted = false;
  w.Invalidate(true);
  ASSERT_TRUE(WaitFor([&] { return w.painted; }));
  EXPECT_EQ(w.Of({WM_ERASEBKGND}).size(), 1u);
}

TEST(Windows, FocusAndCaptureGoThroughHandles) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create());
  auto* edit = new TEdit(&w, 5, "", 0, 0, 80, 20);
  ASSERT_TRUE(edit->Create());
  SetActiveWindow(w);
  edit->SetFocus();
  Pump();
  EXPECT_EQ(GetFocus(), edit->GetHandle());
  w.SetFocus();
  Pump();
  EXPECT_EQ(GetFocus(), w.GetHandle());
  EXPECT_FALSE(w.Of({WM_SETFOCUS}).empty());
  w.SetCapture();
  EXPECT_EQ(GetCapture(), w.GetHandle());
  w.ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(w.Of({WM_CAPTURECHANGED}).empty());
}

TEST(Windows, ScrollBarsOfAWindowKeepTheirRangeAndPosition) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create());
  const int full = w.GetClientRect().Width();
  w.ShowScrollBar(SB_VERT, true);
  EXPECT_EQ(w.GetClientRect().Width(), full - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_NE(w.GetStyle() & WS_VSCROLL, 0u);
  w.SetScrollRange(SB_VERT, 0, 300);
  EXPECT_EQ(w.SetScrollPos(SB_VERT, 120), 0);
  EXPECT_EQ(w.GetScrollPos(SB_VERT), 120);
  EXPECT_EQ(w.SetScrollPos(SB_VERT, 999), 120);
  EXPECT_EQ(w.GetScrollPos(SB_VERT), 300);
  w.ShowScrollBar(SB_VERT, false);
  EXPECT_EQ(w.GetClientRect().Width(), full);
}

class QuitApp : public TApplication {
 public:
  QuitApp() : TApplication("Test") {}
  void InitMainWindow() override {
    auto* frame = new TFrameWindow(nullptr, "Rahmen", client = new RecordingWindow);
    frame->Attr.W = 300;
    frame->Attr.H = 200;
    SetMainWindow(frame);
  }
  RecordingWindow* client = nullptr;
};

TEST(Application, RunEndsWhenTheMainWindowCloses) {
  QuitApp app;
  app.InitInstance();
  ASSERT_NE(app.GetMainWindow(), nullptr);
  // The client fills the frame.
  EXPECT_EQ(app.client->Widget()->geometry(), app.GetMainWindow()->ClientWidget()->rect());
  PostMessage(*app.GetMainWindow(), WM_CLOSE);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_FALSE(app.GetMainWindow()->GetHandle());
}

TEST(Application, RunReturnsTheQuitCodeAndLeavesNoQuitBehind) {
  QuitApp app;
  app.InitInstance();
  PostQuitMessage(3);
  EXPECT_EQ(app.Run(), 3);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST(Application, ShowsMessageBoxesOnScreenUnlessATestAnswersThem) {
  {
    platform::MessageBoxRecorder boxes;
    QuitApp app;
    boxes.Answer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Frage", "T", MB_YESNO), IDNO);
  }
  {
    QuitApp app;
    platform::MessageBoxPresenter* now = platform::SetMessageBoxPresenter(nullptr);
    EXPECT_NE(dynamic_cast<platform::ScreenMessageBoxPresenter*>(now), nullptr);
    platform::SetMessageBoxPresenter(now);
  }
  platform::MessageBoxPresenter* after = platform::SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(after, nullptr);  // headless again
}

}  // namespace
