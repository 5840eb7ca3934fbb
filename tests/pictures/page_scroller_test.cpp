// The page window's scroller: positions kept in the ranges, small steps
// scrolling the pixels and the child windows, jumps of a page repainting,
// and the page window taking this scroller once it is installed.
#include <gtest/gtest.h>

#include <QApplication>

#include "book/object_window.h"
#include "pictures/page_scroller.h"
#include "pictures/page_services.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace {

class TOwner : public TWindow {
 public:
  explicit TOwner(TWindow* parent = nullptr) : TWindow(parent, "Seite") {
    Attr.Style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = parent ? 30 : 0;
    Attr.Y = parent ? 40 : 0;
    Attr.W = parent ? 50 : 300;
    Attr.H = parent ? 20 : 200;
  }
  void Paint(TDC&, bool, TRect&) override { ++Paints; }
  int Paints = 0;
};

class PageScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.Create());
    ASSERT_TRUE(child_.Create());
    platform::ProcessPendingMessages(20);
    scroller_.XPage = 30;
    scroller_.YPage = 20;
  }
  TPoint ChildAt() const {
    TPoint at = child_.GetWindowRect().TopLeft();
    owner_.ScreenToClient(at);
    return at;
  }
  TPoint Position() const { return TPoint(scroller_.XPos, scroller_.YPos); }

  TOwner owner_;
  TOwner child_{&owner_};
  _TScroller scroller_{&owner_, 1, 1, 100, 50};
};

}  // namespace

TEST_F(PageScrollerTest, PositionsAreKeptInsideTheRanges) {
  scroller_.ScrollTo(-5, 10);
  EXPECT_EQ(Position(), TPoint(0, 10));
  scroller_.ScrollTo(500, 500);
  EXPECT_EQ(Position(), TPoint(100, 50));

  // Without a window handle nothing happens.
  TOwner unborn;
  _TScroller idle(&unborn, 1, 1, 100, 50);
  idle.ScrollTo(20, 20);
  EXPECT_EQ(TPoint(idle.XPos, idle.YPos), TPoint(0, 0));
  _TScroller ownerless(nullptr, 1, 1, 100, 50);
  ownerless.ScrollTo(20, 20);
  EXPECT_EQ(ownerless.XPos, 0);
}

TEST_F(PageScrollerTest, SmallStepsScrollTheChildrenAndAPageStepRepaints) {
  const TPoint start = ChildAt();
  // One unit less than a page: the children move with the pixels.
  scroller_.ScrollTo(0, 19);
  EXPECT_EQ(ChildAt(), start.OffsetBy(0, -19));
  scroller_.ScrollTo(29, 19);
  EXPECT_EQ(ChildAt(), start.OffsetBy(-29, -19));

  // A whole page: the window is repainted at once, the children stay.
  const int paints = owner_.Paints;
  scroller_.ScrollTo(29, 39);
  EXPECT_EQ(Position(), TPoint(29, 39));
  EXPECT_EQ(ChildAt(), start.OffsetBy(-29, -19));
  EXPECT_GT(owner_.Paints, paints);
  scroller_.ScrollTo(59, 39);
  EXPECT_EQ(ChildAt(), start.OffsetBy(-29, -19));

  // With the origin following by itself, every change scrolls.
  scroller_.AutoOrg = true;
  scroller_.ScrollTo(0, 0);
  EXPECT_EQ(ChildAt(), start.OffsetBy(30, 20));
}

TEST_F(PageScrollerTest, UnitsScaleTheScroll) {
  _TScroller coarse(&owner_, 3, 2, 10, 10);
  coarse.XPage = coarse.YPage = 10;
  const TPoint start = ChildAt();
  coarse.ScrollTo(2, 1);
  EXPECT_EQ(ChildAt(), start.OffsetBy(-6, -2));
}

TEST(PageWindowScroller, ThePageWindowTakesTheInstalledScroller) {
  RegisterPageServices();
  TObjectWindow window(nullptr, false);
  EXPECT_NE(dynamic_cast<const _TScroller*>(&window.Scroller()), nullptr);
  EXPECT_EQ(window.Scroller().XUnit, 1);
  EXPECT_EQ(window.Scroller().XRange, 0);
}
