// The page window on Qt's offscreen platform: its size and centring cases,
// the scroller, the page it paints with its surround, and the messages it
// hands to the object manager and the book.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QToolTip>
#include <QWidget>

#include "book/background.h"
#include "book/object_element.h"
#include "book/object_window.h"
#include "book/tooltip_control.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;

constexpr std::int32_t kObjectId = 77;

QRgb Rgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Records what reaches it.
class TInputObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  void LButtonDown(UINT, const TPoint& p) override { Calls.push_back("down " + At(p)); }
  void LButtonUp(UINT, const TPoint& p) override { Calls.push_back("up " + At(p)); }
  void RButtonDown(UINT, const TPoint& p) override { Calls.push_back("right " + At(p)); }
  void LButtonDblClk(UINT, const TPoint& p) override { Calls.push_back("double " + At(p)); }
  void MouseMove(UINT, const TPoint& p) override { Calls.push_back("move " + At(p)); }
  void KeyDown(UINT key, UINT, UINT) override { Calls.push_back("key " + std::to_string(key)); }
  void KeyUp(UINT key, UINT, UINT) override { Calls.push_back("keyup " + std::to_string(key)); }
  void KeyChar(UINT key, UINT, UINT) override { Calls.push_back("char " + std::to_string(key)); }
  void Timer(UINT_PTR id) override { Calls.push_back("timer " + std::to_string(id)); }
  void MediaCommand(int command, int) override { Calls.push_back("media " + std::to_string(command)); }
  bool FireEvent(const TActionEvent* event, bool) override {
    Calls.push_back("event " + std::to_string(event ? event->Message : 0));
    return false;
  }
  void Paint(PaintInfo& info) override {
    if (Visible) info.PaintDC->FillRect(Rect().OffsetBy(-info.OriginX, -info.OriginY), TBrush(0xFF0000));
  }
  static std::string At(const TPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
  std::vector<std::string> Calls;
};

// Records the deferred refresh's calls.
class TDeferredObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  HWND GetHandle() override { return Window ? Window->GetHandle() : nullptr; }
  bool NeedsParentPaint() override { return Transparent; }
  void UpdateToolTip() override { Calls.push_back("tooltip"); }
  void UpdatePlacement() override { Calls.push_back("placement"); }
  void Refresh(bool erase) override { Calls.push_back(erase ? "refresh erase" : "refresh"); }
  TWindow* Window = nullptr;
  bool Transparent = false;
  std::vector<std::string> Calls;
};

class PageWindowTest : public PresentedBook {
 protected:
  void SetUp() override {
    PresentedBook::SetUp();
    manager_ = book_->ObjectManager();
    ASSERT_NE(manager_, nullptr);
    window_ = page_->GetWindowRect().Size();
  }
  void TearDown() override {
    KeyFocusObject = PressedObject = nullptr;
    PresentedBook::TearDown();
  }

  // The page's size and flags as the book's options; the window works its
  // non-client area and its bars out again.
  void Relayout(TSize pageSize, std::uint32_t flags) {
    book_->Options.WindowPlacement.Rect = TRect(TPoint(), pageSize);
    book_->Options.Flags1 = kOptRuntimeBook | flags;
    page_->UpdateScrollBars();
    page_->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    page_->UpdateScrollBars();
  }
  // The client area inside the window, in window coordinates.
  TRect ClientInWindow() const {
    TPoint corner;
    page_->ClientToScreen(corner);
    const TPoint window = page_->GetWindowRect().TopLeft();
    return page_->GetClientRect().OffsetBy(corner.x - window.x, corner.y - window.y);
  }
  TInputObject* AddObject(const TRect& rect) {
    TObjectInfo info;
    info.Set(1, kObjectId, -1, "Feld");  // guide lines (24) take no input
    info.Placement.Rect = rect;
    auto* object = new TInputObject(page_, info, nullptr);
    manager_->InsertObject(object, false);
    object->SetVisible(true);
    return object;
  }
  void Send(UINT msg, WPARAM wParam, LPARAM lParam) { page_->SendMessage(msg, wParam, lParam); }
  void Click(UINT msg, int x, int y) { Send(msg, MK_LBUTTON, MAKEPOINTLPARAM(x, y)); }

  TObjectManager* manager_ = nullptr;
  TSize window_;
};

}  // namespace

TEST_F(PageWindowTest, SizesAndCentringOfThePageInItsWindow) {
  const int w = window_.cx, h = window_.cy;
  ASSERT_GT(w, 500);
  ASSERT_GT(h, 400);
  struct Case {
    const char* name;
    TSize page;
    std::uint32_t flags;
    TRect client;
    int fills;  // -1: not looked at
  };
  const Case cases[] = {
      {"exactly as large", {w, h}, kOptWorkArea, TRect(0, 0, w, h), 1},
      // The spare width of 101 counts as 102: the page's area is a pixel narrower.
      {"101 pixels narrower", {w - 101, h}, kOptWorkArea, TRect(51, 0, w - 51, h), 0},
      {"smaller both ways", {w - 240, h - 180}, kOptWorkArea, TRect(120, 90, w - 120, h - 90), 0},
      {"larger, no bars wanted", {w + 300, h + 200}, kOptWorkArea, TRect(0, 0, w, h), 1},
      {"smaller, not to be centred", {w - 240, h - 180}, 0, TRect(0, 0, w, h), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Relayout(c.page, c.flags);
    EXPECT_EQ(ClientInWindow(), c.client);
    if (c.fills >= 0) {
      EXPECT_EQ(PageFillsWindow, c.fills);
    }
    EXPECT_FALSE(page_->HorizontalBarShown);
    EXPECT_FALSE(page_->VerticalBarShown);
    if (c.fills == 0) {
      // The surround: the window's area less the page's, painted in a
      // rectangle 20 pixels larger to the right and downwards.
      EXPECT_EQ(SurroundRect, TRect(0, 0, w + 20, h + 20));
      EXPECT_TRUE(SurroundRegion.Contains(TPoint(2, 2)));
      EXPECT_TRUE(SurroundRegion.Contains(TPoint(w - 1, h - 1)));
      EXPECT_FALSE(SurroundRegion.Contains(TPoint(c.client.left, c.client.top)));
      EXPECT_FALSE(SurroundRegion.Contains(TPoint(c.client.right - 1, c.client.bottom - 1)));
    }
  }
}

TEST_F(PageWindowTest, APageLargerThanTheWindowScrollsOnTheBarsItsOptionsWant) {
  const TSize page(window_.cx + 400, window_.cy + 300);
  Relayout(page, kOptHScroll | kOptVScroll);
  EXPECT_TRUE(page_->HorizontalBarShown);
  EXPECT_TRUE(page_->VerticalBarShown);
  const TRect client = page_->GetClientRect();
  EXPECT_LT(client.Width(), window_.cx);  // the bars take their room
  const auto& s = page_->Scroller();
  EXPECT_EQ(s.XRange, page.cx - client.Width());
  EXPECT_EQ(s.YRange, page.cy - client.Height());
  EXPECT_EQ(s.XLine, client.Width() / 10);
  EXPECT_EQ(s.YPage, client.Height());

  struct Step {
    UINT msg;
    WORD code;
    int thumb;
    TPoint expected;
  };
  const Step steps[] = {
      {WM_HSCROLL, SB_LINEDOWN, 0, {client.Width() / 10, 0}},
      {WM_VSCROLL, SB_PAGEDOWN, 0, {client.Width() / 10, std::min(s.YRange, client.Height())}},
      {WM_HSCROLL, SB_BOTTOM, 0, {s.XRange, std::min(s.YRange, client.Height())}},
      {WM_HSCROLL, SB_PAGEDOWN, 0, {s.XRange, std::min(s.YRange, client.Height())}},  // kept in the range
      {WM_VSCROLL, SB_THUMBTRACK, 17, {s.XRange, 17}},
      {WM_HSCROLL, SB_TOP, 0, {0, 17}},
      {WM_VSCROLL, SB_LINEUP, 0, {0, std::max(0, 17 - client.Height() / 10)}},
  };
  for (const Step& step : steps) {
    Send(step.msg, MAKEWPARAM(step.code, static_cast<WORD>(step.thumb)), 0);
    TPoint offset;
    ASSERT_TRUE(page_->GetScrollPixels(offset));
    EXPECT_EQ(offset, step.expected) << step.msg << "/" << step.code;
  }
  std::int32_t x = -1, y = -1;
  ASSERT_TRUE(manager_->GetScrollOffset(x, y));
  EXPECT_EQ(TPoint(x, y), steps[6].expected);

  // Neither bar wanted: the bars go, the scroller keeps what it had.
  Send(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  const TPoint before(page_->Scroller().XPos, page_->Scroller().YPos);
  Relayout(page, 0);
  EXPECT_FALSE(page_->HorizontalBarShown);
  EXPECT_FALSE(page_->VerticalBarShown);
  EXPECT_EQ(page_->GetClientRect().Size(), window_);
  EXPECT_EQ(TPoint(page_->Scroller().XPos, page_->Scroller().YPos), before);
  EXPECT_EQ(page_->Scroller().XRange, s.XRange);
}

TEST_F(PageWindowTest, MouseMessagesReachTheObjectInPageCoordinates) {
  Relayout(TSize(window_.cx + 400, window_.cy), kOptHScroll);
  Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 250), 0);
  ASSERT_EQ(page_->Scroller().XPos, 250);
  TInputObject* object = AddObject(TRect(300, 50, 400, 100));
  Click(WM_MOUSEMOVE, 60, 60);
  Click(WM_LBUTTONDOWN, 60, 60);
  EXPECT_EQ(PressedObject, object);
  EXPECT_EQ(KeyFocusObject, object);
  Click(WM_LBUTTONUP, 61, 61);
  Click(WM_LBUTTONDBLCLK, 62, 62);
  Click(WM_RBUTTONDOWN, 63, 63);
  // A press on the bare page presses nothing, and its release reaches no one.
  Click(WM_LBUTTONDOWN, 10, 10);
  EXPECT_EQ(PressedObject, nullptr);
  Click(WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(object->Calls, (std::vector<std::string>{"move 310,60", "down 310,60", "event 513", "up 311,61",
                                                     "event 514", "double 312,62", "event 515", "right 313,63"}));

  // While a page change runs nothing reaches the objects.
  object->Calls.clear();
  manager_->PageShown = 0;
  Click(WM_LBUTTONDOWN, 60, 60);
  manager_->PageShown = 1;
  EXPECT_TRUE(object->Calls.empty());
}

TEST_F(PageWindowTest, KeysGoToTheKeyFocusObjectAndAQuitKeyEndsThePresentation) {
  TInputObject* object = AddObject(TRect(0, 0, 50, 50));
  KeyFocusObject = object;
  Send(WM_KEYDOWN, 'A', 1);
  Send(WM_CHAR, 'a', 1);
  Send(WM_KEYUP, 'A', 1);
  Send(WM_KEYDOWN, VK_RETURN, 1);  // not a quit key of this book
  EXPECT_EQ(object->Calls, (std::vector<std::string>{"key 65", "char 97", "keyup 65", "key 13"}));
  EXPECT_FALSE(DropQuit());
  Send(WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(DropQuit());
  EXPECT_EQ(manager_->FindObject(kObjectId), nullptr);  // the page objects are gone
  EXPECT_EQ(KeyFocusObject, nullptr);
}

TEST_F(PageWindowTest, TimersGoToTheObjectsButTheRefreshAfterAResize) {
  TInputObject* object = AddObject(TRect(0, 0, 50, 50));
  Send(WM_TIMER, 7, 0);
  Send(WM_TIMER, TObjectWindow::kDeferredRefreshTimer, 0);  // none pending: like any other id
  EXPECT_EQ(object->Calls,
            (std::vector<std::string>{"timer 7", "timer " + std::to_string(TObjectWindow::kDeferredRefreshTimer)}));

  object->Calls.clear();
  book_->Options.Flags1 |= kOptScaleToWindow;
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(window_.cx), static_cast<WORD>(window_.cy)));
  EXPECT_TRUE(page_->DeferredRefreshPending);
  Send(WM_TIMER, TObjectWindow::kDeferredRefreshTimer, 0);
  EXPECT_FALSE(page_->DeferredRefreshPending);
  Send(WM_TIMER, 8, 0);
  EXPECT_EQ(object->Calls, (std::vector<std::string>{"timer 8"}));
}

TEST_F(PageWindowTest, TheDeferredRefreshReachesTheObjectsWaitingForIt) {
  TWindow own(page_, "Eigenes Fenster");
  own.Attr.Style = WS_CHILD;
  ASSERT_TRUE(own.Create());
  auto make = [&](std::int32_t id, bool transparent, TWindow* window) {
    TObjectInfo info;
    info.Set(1, id, -1, "Objekt");
    info.Placement.Rect = TRect(0, 0, 20, 20);
    auto* object = new TDeferredObject(page_, info, nullptr);
    object->Transparent = transparent;
    object->Window = window;
    manager_->InsertObject(object, false);
    return object;
  };
  TDeferredObject* opaque = make(81, false, nullptr);
  TDeferredObject* transparent = make(82, true, nullptr);
  TDeferredObject* windowed = make(83, true, &own);
  // One that a page change deleted meanwhile.
  TObjectInfo goneInfo;
  goneInfo.Set(1, 84, -1, "Weg");
  TDeferredObject gone(page_, goneInfo, nullptr);

  book_->Options.Flags1 |= kOptScaleToWindow;
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(window_.cx), static_cast<WORD>(window_.cy)));
  ASSERT_TRUE(page_->DeferredRefreshPending);
  DeferredObjects = {windowed, &gone, opaque, transparent};
  Send(WM_TIMER, TObjectWindow::kDeferredRefreshTimer, 0);
  EXPECT_FALSE(page_->DeferredRefreshPending);
  EXPECT_TRUE(DeferredObjects.empty());
  const std::vector<std::string> both = {"tooltip", "placement"};
  EXPECT_EQ(opaque->Calls, both);
  EXPECT_EQ(transparent->Calls, both);  // no window of its own: no refresh
  EXPECT_EQ(windowed->Calls, (std::vector<std::string>{"tooltip", "placement", "refresh erase"}));
  EXPECT_TRUE(gone.Calls.empty());

  // When the options no longer follow the window size, the waiting objects
  // are left alone.
  opaque->Calls.clear();
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(window_.cx), static_cast<WORD>(window_.cy)));
  DeferredObjects = {opaque};
  book_->Options.Flags1 &= ~kOptScaleToWindow;
  Send(WM_TIMER, TObjectWindow::kDeferredRefreshTimer, 0);
  EXPECT_FALSE(page_->DeferredRefreshPending);
  EXPECT_TRUE(opaque->Calls.empty());
  DeferredObjects.clear();
  windowed->Window = nullptr;  // the window goes before the page's objects
}

TEST_F(PageWindowTest, TheTransitionLibrarysNotificationsReachTheBookAsKindsFourAndFive) {
  TInputObject* object = AddObject(TRect(0, 0, 50, 50));
  object->SetVisible(false);
  Send(WM_USER + 1, 0, kObjectId);
  Pass();
  Pass();
  EXPECT_TRUE(object->IsVisible());  // kind 4: the object appeared
  Send(WM_USER + 2, 0, kObjectId);
  Pass();
  Pass();
  EXPECT_FALSE(object->IsVisible());  // kind 5: it disappeared, its media stopped
  EXPECT_EQ(object->Calls, (std::vector<std::string>{"media 1"}));
}

TEST_F(PageWindowTest, APlainTooltipShowsWhileTheMouseRestsOnItsObject) {
  ASSERT_TRUE(page_->HasToolTipControl());
  TObjectInfo info;
  info.Set(1, kObjectId, -1, "Feld");
  info.Placement.Rect = TRect(20, 20, 120, 60);
  info.Property.Flags |= TProperty::kHasToolTip;
  info.Property.ToolTip.Text = "Hier geht es weiter";
  auto* object = new TInputObject(page_, info, nullptr);
  manager_->InsertObject(object, false);
  object->SetVisible(false);
  object->SetVisible(true);
  ASSERT_EQ(page_->ToolTips->ToolCount(), 1);
  // The mouse as the pump takes it from the queue.
  auto moveTo = [&](int x, int y, int waitMs) {
    page_->PostMessage(WM_MOUSEMOVE, 0, MAKEPOINTLPARAM(x, y));
    platform::ProcessPendingMessages(waitMs);
  };
  constexpr int kRest = TToolTipControl::kInitialDelayMs + 200;

  moveTo(30, 30, 100);
  EXPECT_FALSE(page_->ToolTips->TipShown());  // not yet
  platform::ProcessPendingMessages(kRest);
  ASSERT_TRUE(page_->ToolTips->TipShown());
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString(), "Hier geht es weiter");

  // Off the object the tip goes; back on it, it comes again.
  moveTo(200, 150, 20);
  EXPECT_FALSE(page_->ToolTips->TipShown());
  moveTo(40, 40, kRest);
  EXPECT_TRUE(page_->ToolTips->TipShown());
  // Leaving the window takes it away.
  page_->PostMessage(WM_MOUSELEAVE, 0, 0);
  platform::ProcessPendingMessages(20);
  EXPECT_FALSE(page_->ToolTips->TipShown());
  moveTo(40, 40, kRest);
  EXPECT_TRUE(page_->ToolTips->TipShown());
  // A press takes it away until the mouse has left the object.
  page_->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(40, 40));
  platform::ProcessPendingMessages(20);
  EXPECT_FALSE(page_->ToolTips->TipShown());
  moveTo(41, 41, kRest);
  EXPECT_FALSE(page_->ToolTips->TipShown());

  // A hidden object has no tool any more.
  object->SetVisible(false);
  EXPECT_EQ(page_->ToolTips->ToolCount(), 0);
  moveTo(200, 150, 20);
  moveTo(30, 30, kRest);
  EXPECT_FALSE(page_->ToolTips->TipShown());
}

TEST_F(PageWindowTest, MenuCommandsInTheirRangeRunTheEntries) {
  TInputObject* object = AddObject(TRect(0, 0, 50, 50));
  for (std::int32_t id : {100, 221, 222}) {
    auto entry = std::make_unique<TZAVMenuData>();
    entry->CommandId = id;
    entry->ObjectId = kObjectId;
    entry->Flags |= TZAVMenuData::kFiresObjectEvent;
    entry->StatusText = "Eintrag " + std::to_string(id);
    manager_->PageMenu.Entries.push_back(std::move(entry));
  }
  manager_->NextCommandId = 300;
  for (WPARAM id : {99, 100, 221, 222}) Send(WM_COMMAND, id, 0);
  EXPECT_EQ(object->Calls, (std::vector<std::string>{"event 0", "event 0"}));
  std::string text;
  EXPECT_TRUE(manager_->GetCommandText(221, text));
  EXPECT_EQ(text, "Eintrag 221");
  EXPECT_FALSE(manager_->GetCommandText(99, text));
}

TEST_F(PageWindowTest, ThePageIsPaintedInItsSurround) {
  book_->Options.Background.Kind = TBackground::kColour;
  book_->Options.Background.Colour1 = 0x0000FF;
  book_->Options.Background.BuildBrush();
  manager_->PageBackground.Kind = TBackground::kColour;
  manager_->PageBackground.Colour1 = 0x00FF00;
  manager_->PageBackground.BuildBrush();
  AddObject(TRect(0, 0, 40, 30));
  Relayout(TSize(window_.cx - 240, window_.cy - 180), kOptWorkArea);
  const QImage shot = page_->Widget()->grab().toImage();
  ASSERT_EQ(shot.width(), window_.cx);
  EXPECT_EQ(shot.pixel(5, 5), Rgb(0x0000FF));                            // the surround
  EXPECT_EQ(shot.pixel(window_.cx - 3, window_.cy - 3), Rgb(0x0000FF));
  EXPECT_EQ(shot.pixel(125, 95), Rgb(0xFF0000));                         // the object at the page's corner
  EXPECT_EQ(shot.pixel(170, 130), Rgb(0x00FF00));                        // the page
  EXPECT_EQ(shot.pixel(window_.cx - 121, window_.cy - 91), Rgb(0x00FF00));
}
