// The scroller for long documents: the mapping onto 0..32767 scroll bars,
// repainting on scroll, and scrolling toward a cursor outside the window.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "objects/auto_scroller.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace {

// Drives a TRadodScroller on a real, visible popup window and checks its position together with
// the bars the window reports. Scrolled creates the window, lets pending events run and only then
// attaches the scroller; the tests set a range and scroll by position, scroll code or cursor
// point. Paint draws nothing and only counts its calls, which shows whether a scroll reached the
// window.
class Document : public TWindow {
 public:
  Document() : TWindow(nullptr) {
    Attr.Style = WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;
    Attr.W = 300;
    Attr.H = 200;
  }
  void Paint(TDC&, bool, TRect&) override { ++paints; }
  int paints = 0;
};

struct Scrolled {
  Scrolled() {
    EXPECT_TRUE(window.Create());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    scroller = std::make_unique<TRadodScroller>(&window, 8, 16, 0, 0);
  }
  // Declared before the scroller, which was given a pointer to it, so that the window is destroyed
  // last.
  Document window;
  std::unique_ptr<TRadodScroller> scroller;
};

TEST(AutoScroller, LongRangesAreScaledOntoTheBarAndBack) {
  Scrolled s;
  TRadodScroller& sc = *s.scroller;
  EXPECT_EQ(sc.XUnit, 1);
  EXPECT_EQ(sc.YUnit, 1);
  sc.SetRange(65534, 32767);
  EXPECT_DOUBLE_EQ(sc.HorzScale, 2.0);
  EXPECT_DOUBLE_EQ(sc.VertScale, 1.0);
  int min = -1, max = -1;
  s.window.GetScrollRange(SB_HORZ, min, max);
  EXPECT_EQ(max, 32767);
  s.window.GetScrollRange(SB_VERT, min, max);
  EXPECT_EQ(max, 32767);

  sc.ScrollTo(1000, 300);
  EXPECT_EQ(s.window.GetScrollPos(SB_HORZ), 500);
  EXPECT_EQ(s.window.GetScrollPos(SB_VERT), 300);
  // Thumb positions arrive in bar units and are scaled back to the range: 700 * 2.0 = 1400 across,
  // 20 * 1.0 = 20 down.
  sc.HScroll(SB_THUMBTRACK, 700);
  EXPECT_EQ(sc.XPos, 1400);
  sc.VScroll(SB_THUMBPOSITION, 20);
  EXPECT_EQ(sc.YPos, 20);

  sc.SetRange(500, 100);  // a short range is shown as it is, the position clamped
  s.window.GetScrollRange(SB_HORZ, min, max);
  EXPECT_EQ(max, 500);
  EXPECT_EQ(sc.XPos, 500);
  EXPECT_EQ(s.window.GetScrollPos(SB_HORZ), 500);
}

TEST(AutoScroller, ScrollCodesStepAndStopAtTheRangeAndTheLineFollowsTheClient) {
  Scrolled s;
  TRadodScroller& sc = *s.scroller;
  sc.SetRange(1000, 1000);
  const TRect client = s.window.GetClientRect();
  EXPECT_EQ(sc.XLine, client.Width() / 10);
  EXPECT_EQ(sc.YLine, client.Height() / 10);
  // A fixed page makes the paging rows predictable: 950 + 100 stops at 1000, and 300 - 100 gives
  // 200.
  sc.YPage = 100;
  struct Case {
    UINT code;
    std::int32_t from, want;
  } cases[] = {
      {SB_LINEDOWN, 0, sc.YLine}, {SB_LINEUP, 5, 0},     {SB_PAGEDOWN, 950, 1000}, {SB_PAGEUP, 300, 200},
      {SB_TOP, 400, 0},           {SB_BOTTOM, 3, 1000}, {SB_ENDSCROLL, 40, 40},
  };
  for (const Case& c : cases) {
    sc.ScrollTo(0, c.from);
    sc.VScroll(c.code, 0);
    EXPECT_EQ(sc.YPos, c.want) << c.code;
  }
  sc.ScrollTo(5000, -20);
  EXPECT_EQ(sc.XPos, 1000);
  EXPECT_EQ(sc.YPos, 0);
  sc.HScroll(SB_LEFT, 0);
  EXPECT_EQ(sc.XPos, 0);
}

TEST(AutoScroller, EveryScrollRepaintsAtOnceButTheSamePositionRepaintsNothing) {
  Scrolled s;
  TRadodScroller& sc = *s.scroller;
  sc.SetRange(1000, 1000);
  // Counted after SetRange, so that any repaint it causes stays out. No events are processed
  // between the scroll and the check, so the paint has to happen inside ScrollTo.
  const int before = s.window.paints;
  sc.ScrollTo(10, 10);
  EXPECT_GT(s.window.paints, before);
  const int after = s.window.paints;
  sc.ScrollTo(10, 10);
  sc.ScrollTo(-5, 10);  // clamps to 0: a change
  EXPECT_GT(s.window.paints, after);
  const int settled = s.window.paints;
  sc.ScrollTo(0, 10);
  EXPECT_EQ(s.window.paints, settled);
}

TEST(AutoScroller, TheCursorOutsideScrollsByLinesUpToAPage) {
  Scrolled s;
  TRadodScroller& sc = *s.scroller;
  sc.SetRange(10000, 10000);
  // Every full ten pixels outside count as one line of 5: 35 above gives 15, 25 to the right gives
  // 10, and 95 below would give 45 but stops at the page of 40.
  sc.XLine = sc.YLine = 5;
  sc.XPage = sc.YPage = 40;
  const TRect cr = s.window.GetClientRect();
  struct Case {
    TPoint cursor;
    std::int32_t dx, dy;
  } cases[] = {
      {{0, 50}, -5, 0},            // the left column scrolls left
      {{50, 0}, 0, 0},             // the top row does not
      {{cr.right, 50}, 5, 0},      // the right edge scrolls right
      {{50, cr.bottom}, 0, 0},     // the bottom edge does not
      {{50, -35}, 0, -15},         // three tens above: three lines
      {{50, -500}, 0, -40},        // far away: one page
      {{cr.right + 25, cr.bottom + 95}, 10, 40},
      {{50, 50}, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting in mid-range keeps clamping out of the result, as the largest step is 40.
    sc.ScrollTo(5000, 5000);
    sc.AutoScrollAt(c.cursor);
    EXPECT_EQ(sc.XPos - 5000, c.dx) << c.cursor.x << "," << c.cursor.y;
    EXPECT_EQ(sc.YPos - 5000, c.dy) << c.cursor.x << "," << c.cursor.y;
  }
  sc.AutoMode = false;
  sc.AutoScrollAt(TPoint(-100, -100));
  EXPECT_EQ(sc.XPos, 5000);
}

}  // namespace
