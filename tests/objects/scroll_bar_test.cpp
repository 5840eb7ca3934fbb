// The bitmap scroll bar: layout, hit test and stepping under synthetic
// presses, keys and repeat ticks, dragging, ticks and each style's pixels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <vector>

#include "objects/scroll_bar.h"
#include "objects/text_doc_data.h"
#include "platform/gdi/dc.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace {

// One notice to the owner, kept so a test can compare the whole sequence afterwards.
struct Change {
  int part, oldPosition, position;
};

class Owner : public TScrollAble {
 public:
  // The new position is read from the bar during the call, so each record also proves that the bar
  // already holds its new value when it tells the owner.
  void ScrollPositionChanged(int part, int oldPosition, TNLT_Scroller* bar) override {
    changes.push_back({part, oldPosition, bar->Position});
  }
  bool PlaceScrollBar(TPoint*) override { return true; }
  std::vector<Change> changes;
};

// A horizontal bar 200 wide at the top left: arrows 16, thumb 9 x 20, so
// the track runs from 16 to 184 (168 pixels, 159 of travel).
struct Bar {
  // The settings come first, then Layout, then CreateBitmaps. The bar keeps a pointer to the owner
  // member beside it, so a Bar has to stay where it was built.
  explicit Bar(int range = 100, bool vertical = false) {
    bar.Vertical = vertical;
    bar.PlacementRect = vertical ? TRect(0, 0, 20, 200) : TRect(0, 0, 200, 20);
    bar.Range = range;
    bar.Owner = &owner;
    bar.Visible = 1;
    bar.Layout();
    bar.CreateBitmaps();
  }
  QImage Paint() {
    const TRect b = bar.GetBounds();
    TBitmap target(b.Width(), b.Height());
    TMemoryDC dc(target);
    bar.Paint(dc, TPoint(0, 0), true, false);
    // The copy has its own pixels, because the target bitmap ends with this function.
    return target.Image().copy();
  }
  TNLT_Scroller bar;
  Owner owner;
};

// Forces the alpha to opaque, so a comparison with qRgb depends on the colour alone.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

TEST(ScrollBar, LayoutFollowsTheBitmapsAndTicksMakeTheBarTaller) {
  Bar b;
  EXPECT_EQ(b.bar.Bounds, TRect(0, 0, 200, 20));
  EXPECT_EQ(b.bar.TrackRect, TRect(16, 0, 184, 20));
  EXPECT_EQ(b.bar.ThumbRect, TRect(0, 0, 9, 20));
  EXPECT_EQ(b.bar.GetBounds(), b.bar.Bounds);
  b.bar.ShowTicks = 1;
  // The ticks take a strip of 6 pixels under the 20 of the bar itself.
  EXPECT_EQ(b.bar.GetBounds().Height(), 26);
  Bar v(100, true);
  EXPECT_EQ(v.bar.Bounds, TRect(0, 0, 20, 200));
  EXPECT_EQ(v.bar.TrackRect, TRect(0, 16, 20, 184));
  EXPECT_EQ(v.bar.ThumbRect, TRect(0, 0, 20, 9));

  // With the thumb at 0, x = 18 falls on it (16 to 25) and x = 100 on the track behind it. The
  // last point lies in the tick strip: inside GetBounds, yet no part of the bar.
  struct Case {
    TPoint p;
    int part;
  } cases[] = {{{5, 10}, 0}, {{190, 10}, 1}, {{18, 10}, 5}, {{100, 10}, 3}, {{250, 10}, -1}, {{100, 25}, -1}};
  for (const Case& c : cases) EXPECT_EQ(b.bar.HitTest(c.p), c.part) << c.p.x << "," << c.p.y;
  // Moves the thumb away from the start, so that x = 20 now lies on the track before it.
  b.bar.SetPosition(50, -1);
  EXPECT_EQ(b.bar.HitTest(TPoint(20, 10)), 2);
  EXPECT_EQ(b.bar.GetThumbRect().left, 16 + 80);  // 159 * 50 / 100 = 79.5, rounded
}

TEST(ScrollBar, PressesArrowsTrackAndKeysStepThePositionAndTellTheOwner) {
  Bar b;
  b.bar.SetPosition(50, -1);
  // An arrow steps by 10 at once on the press, and the repeat timer runs until the button is
  // released.
  b.bar.LButtonDown(MK_LBUTTON, TPoint(190, 10));
  EXPECT_EQ(b.bar.Position, 60);
  EXPECT_TRUE(b.bar.ArrowPressed);
  EXPECT_TRUE(b.bar.RepeatTimerOn);
  b.bar.LButtonUp(0, TPoint(190, 10));
  EXPECT_FALSE(b.bar.ArrowPressed);
  EXPECT_FALSE(b.bar.RepeatTimerOn);

  b.bar.LButtonDown(MK_LBUTTON, TPoint(20, 10));  // track before the thumb: the track's length
  // 60 less the track length of 168 would be negative, so the position stops at 0.
  EXPECT_EQ(b.bar.Position, 0);
  b.bar.LButtonUp(0, TPoint());
  // Without the track length a page is 2 here, for the track press and the page key alike.
  b.bar.PageIsTrackLength = 0;
  b.bar.LButtonDown(MK_LBUTTON, TPoint(150, 10));
  EXPECT_EQ(b.bar.Position, 2);
  b.bar.LButtonUp(0, TPoint());
  b.bar.KeyDown(VK_NEXT, 1, 0);
  EXPECT_EQ(b.bar.Position, 4);
  b.bar.KeyDown(VK_UP, 1, 0);  // not a key of a horizontal bar
  b.bar.KeyDown(VK_HOME, 1, 0);  // Home without Ctrl does nothing
  EXPECT_EQ(b.bar.Position, 4);
  b.bar.KeyDown(VK_RIGHT, 1, 0);
  EXPECT_EQ(b.bar.Position, 14);

  // Each row is part, old position, new position. The first row is the SetPosition call with its
  // part -1; releases and ignored keys leave no row.
  const std::vector<std::vector<int>> want = {{-1, 0, 50}, {1, 50, 60}, {2, 60, 0}, {3, 0, 2}, {3, 2, 4}, {1, 4, 14}};
  ASSERT_EQ(b.owner.changes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(b.owner.changes[i].part, want[i][0]) << i;
    EXPECT_EQ(b.owner.changes[i].oldPosition, want[i][1]) << i;
    EXPECT_EQ(b.owner.changes[i].position, want[i][2]) << i;
  }
  // At the end a press on the second arrow repeats the same position: no notice.
  b.bar.SetPosition(100, -1);
  // Counted after SetPosition, which gives a notice of its own.
  const std::size_t n = b.owner.changes.size();
  b.bar.LButtonDown(MK_LBUTTON, TPoint(190, 10));
  EXPECT_EQ(b.bar.Position, 100);
  EXPECT_EQ(b.owner.changes.size(), n);
  b.bar.LButtonUp(0, TPoint());
  // Invisible or disabled bars ignore everything.
  b.bar.Enabled = 0;
  b.bar.KeyDown(VK_PRIOR, 1, 0);
  EXPECT_EQ(b.bar.Position, 100);
}

TEST(ScrollBar, RepeatTicksStepWhileTheCursorIsOnTheArrowAndStopAtTheEnd) {
  Bar b;
  b.bar.ThumbStyle = 4;  // 16 high like the arrows, so (0, 0) lies on the first arrow
  // The sizes follow the thumb style, so the layout has to run again before the press.
  b.bar.Layout();
  b.bar.SetPosition(35, -1);
  b.bar.LButtonDown(MK_LBUTTON, TPoint(5, 10));
  // The press itself takes the first step, before any tick.
  EXPECT_EQ(b.bar.Position, 25);
  EXPECT_EQ(b.bar.RepeatInterval, 100);
  // Without an owner window the cursor counts as (0, 0): the first arrow.
  for (int tick = 0; tick < 5; ++tick) b.bar.OnTimer(TNLT_Scroller::kRepeatTimer);
  // The ticks give 15, 5 and 0; the third would pass the start and is cut off there, and the last
  // two change nothing.
  EXPECT_EQ(b.bar.Position, 0);
  b.bar.OnTimer(4711);
  EXPECT_EQ(b.owner.changes.size(), 5u);  // 35, 25, 15, 5, 0
  EXPECT_EQ(b.owner.changes.back().part, 0);
}

TEST(ScrollBar, DraggingTheThumbMapsItsPixelsAndAMoveWithoutTheButtonEndsIt) {
  Bar b;
  // The press lies 4 pixels into the thumb, and this offset is kept: with the mouse at 100 the
  // left edge is at 96.
  b.bar.LButtonDown(MK_LBUTTON, TPoint(20, 10));
  ASSERT_TRUE(b.bar.Dragging);
  // The change in y has no effect on a horizontal bar.
  b.bar.MouseMove(MK_LBUTTON, TPoint(20 + 80, 14));
  EXPECT_EQ(b.bar.Position, 50);  // 80 * 100 / 159 = 50.3
  EXPECT_EQ(b.bar.GetThumbRect().left, 16 + 80);
  // Far outside the bar the thumb stops at the end of its 159 pixels of travel.
  b.bar.MouseMove(MK_LBUTTON, TPoint(900, 10));
  EXPECT_EQ(b.bar.Position, 100);
  EXPECT_EQ(b.bar.GetThumbRect().left, 16 + 159);
  b.bar.MouseMove(MK_LBUTTON, TPoint(-900, 10));
  EXPECT_EQ(b.bar.Position, 0);
  b.bar.MouseMove(MK_LBUTTON, TPoint(20 + 40, 10));
  const std::size_t n = b.owner.changes.size();
  b.bar.MouseMove(0, TPoint(20 + 40, 10));  // the button is up
  EXPECT_FALSE(b.bar.Dragging);
  EXPECT_FALSE(b.bar.RepeatTimerOn);
  EXPECT_EQ(b.owner.changes.size(), n);  // the position stands; the thumb snaps to it
  EXPECT_EQ(b.owner.changes.back().part, 5);
  // 40 * 100 / 159 = 25.2 gives position 25, and 159 * 25 / 100 = 39.75 rounds back to 40.
  EXPECT_EQ(b.bar.GetThumbRect().left, 16 + 40);

  // With a range of 0 there is no value to map to: the drag leaves the position at 0, and after
  // the release the thumb is back at the start of the track.
  Bar empty(0);
  empty.bar.LButtonDown(MK_LBUTTON, TPoint(20, 10));
  empty.bar.MouseMove(MK_LBUTTON, TPoint(120, 10));
  EXPECT_EQ(empty.bar.Position, 0);
  empty.bar.LButtonUp(0, TPoint());
  EXPECT_EQ(empty.bar.GetThumbRect().left, 16);
}

TEST(ScrollBar, CtrlHomeAndCtrlEndJumpToTheEndsWithTheThumbCode) {
  TWindow window(nullptr);
  window.Attr.Style = WS_POPUP;
  ASSERT_TRUE(window.Create());
  Bar b(40, true);
  b.bar.SetPosition(20, -1);
  // Ctrl is pressed through a posted message, so the event loop has to run before the bar's key
  // handling can see it. The window serves only to receive these messages and is not set as the
  // bar's owner window.
  window.PostMessage(WM_KEYDOWN, VK_CONTROL, 0);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  b.bar.KeyDown(VK_END, 1, 0);
  EXPECT_EQ(b.bar.Position, 40);
  b.bar.KeyDown(VK_HOME, 1, 0);
  EXPECT_EQ(b.bar.Position, 0);
  EXPECT_EQ(b.owner.changes.back().part, 5);
  window.PostMessage(WM_KEYUP, VK_CONTROL, 0);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  b.bar.KeyDown(VK_END, 1, 0);
  // With Ctrl released, End is ignored just as Home was.
  EXPECT_EQ(b.bar.Position, 0);
  b.bar.KeyDown(VK_DOWN, 1, 0);
  // The arrow step is 10 here too, although the range is only 40.
  EXPECT_EQ(b.bar.Position, 10);
}

TEST(ScrollBar, TicksStandForEverySecondValueAndTheLastWithLongEnds) {
  Bar b(25);
  b.bar.ShowTicks = 1;
  // The constructor made the bitmaps while the ticks were still off.
  b.bar.CreateBitmaps();
  const QImage image = b.Paint();
  ASSERT_EQ(image.height(), 26);
  std::vector<int> tickX;
  // A tick stands under the middle of the thumb: 16 for the arrow, 4 for half the thumb, then the
  // value's offset. Value 0 is therefore at x = 20.
  for (int v = 0; v < 25; v += 2) tickX.push_back(16 + 4 + b.bar.PositionToPoint(v).x);
  // The last value, 25, is odd and the loop misses it; its tick is at x = 179.
  tickX.push_back(16 + 4 + 159);
  for (int x = 0; x < 200; ++x) {
    const bool tick = std::find(tickX.begin(), tickX.end(), x) != tickX.end();
    const bool end = x == tickX.front() || x == tickX.back();
    // Row 22 crosses all the ticks, while row 25, the lowest, is reached only by the long ones at
    // both ends. Comparing every column also proves that nothing black lies between them.
    EXPECT_EQ(At(image, x, 22) == 0xFF000000u, tick) << x;
    EXPECT_EQ(At(image, x, 25) == 0xFF000000u, end) << x;
  }
}

TEST(ScrollBar, EveryThumbAndArrowStyleDrawsOnThePixels) {
  // A ground colour that serves as a marker: a pixel that is no longer teal counts as drawn.
  constexpr COLORREF kTeal = RGB(0, 128, 128);
  const QRgb teal = qRgb(0, 128, 128);
  for (int arrows = 1; arrows <= 2; ++arrows)
    for (int thumb = 1; thumb <= 5; ++thumb)
      for (int vertical = 0; vertical <= 1; ++vertical) {
        Bar b(100, vertical);
        b.bar.BkColor = kTeal;
        b.bar.ThumbStyle = thumb;
        b.bar.ArrowStyle = arrows;
        // Without the groove, whatever is drawn in the thumb's rectangle comes from the thumb.
        b.bar.DrawGroove = 0;
        b.bar.Layout();
        b.bar.CreateBitmaps();
        const QImage image = b.Paint();
        const TRect t = b.bar.GetThumbRect();
        int marked = 0;
        for (int y = t.top; y < t.bottom; ++y)
          for (int x = t.left; x < t.right; ++x) marked += At(image, x, y) != teal;
        EXPECT_GT(marked, t.Width() * t.Height() / 3) << thumb << " " << arrows << " " << vertical;
        EXPECT_EQ(b.bar.ThumbRect.IsEmpty(), false);
        // The first arrow's area runs from the edge of the image to the start of the track, across
        // the full thickness.
        const TRect a = b.bar.Vertical ? TRect(0, 0, image.width(), b.bar.TrackRect.top)
                                       : TRect(0, 0, b.bar.TrackRect.left, image.height());
        int arrowPixels = 0;
        for (int y = a.top; y < a.bottom; ++y)
          for (int x = a.left; x < a.right; ++x) arrowPixels += At(image, x, y) != teal;
        EXPECT_GT(arrowPixels, arrows == 1 ? 100 : 10) << thumb << " " << arrows << " " << vertical;
        if (thumb == 2 || thumb == 3) {
          // Yellow ground: the background colour in its corner.
          EXPECT_EQ(At(image, t.right - 1, t.bottom - 1), teal) << thumb;
        }
      }
}

TEST(ScrollBar, AFilledGrooveShowsTheTwoColoursEitherSideOfTheThumb) {
  Bar b;
  b.bar.FilledGroove = 1;
  b.bar.DrawGroove = 0;
  // The thumb now covers 96 to 105, which leaves track on both sides for the samples at x = 91 and
  // 110.
  b.bar.SetPosition(50, -1);
  const QImage image = b.Paint();
  const TRect t = b.bar.GetThumbRect();
  EXPECT_EQ(At(image, t.left - 5, 10), qRgb(0, 255, 0));
  EXPECT_EQ(At(image, t.right + 5, 10), qRgb(255, 0, 0));
  EXPECT_EQ(At(image, t.left - 5, 6), qRgb(192, 192, 192));  // 6 thick: rows 7 to 12
}

TEST(ScrollBar, CopyingSettingsLeavesTheDragPointsReservedBytesBitmapsAndOwnersAlone) {
  TNLT_Scroller from, to;
  from.ThumbStyle = 3;
  from.Vertical = 1;
  from.ShowTicks = 1;
  from.BkColor = RGB(1, 2, 3);
  from.Range = 40;
  from.Position = 12;
  from.Reserved[31] = 7;
  from.DragStartMouse = TPoint(5, 6);
  from.SavedBackground = std::make_unique<TBitmap>(4, 4);
  // Never created as a real window; its address is enough to show that the pointer is not copied.
  TWindow owner(nullptr, "Besitzer");
  from.OwnerWindow = &owner;
  to.CopySettings(from);
  EXPECT_EQ(to.ThumbStyle, 3);
  EXPECT_EQ(to.Vertical, 1);
  EXPECT_EQ(to.ShowTicks, 1);
  EXPECT_EQ(to.BkColor, RGB(1, 2, 3));
  EXPECT_EQ(to.Range, 40);
  EXPECT_EQ(to.Position, 12);
  EXPECT_EQ(to.Reserved[31], 0);
  EXPECT_EQ(to.DragStartMouse, TPoint());
  EXPECT_EQ(to.SavedBackground, nullptr);
  EXPECT_EQ(to.OwnerWindow, nullptr);
  // The window is declared after the bar and so destroyed before it; clearing the pointer keeps
  // the bar from outliving its owner window with the address still set.
  from.OwnerWindow = nullptr;
}

}  // namespace
