// The dispatcher's kinds that act on page objects: showing, the ends of
// their transitions, transitions that start, and balloon help for the
// object under the mouse.
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "book/background.h"
#include "book/object_element.h"
#include "book/paint_info.h"
#include "platform/gdi/objects.h"
#include "book/transition_manager.h"
#include "platform/fxkit/fxkit.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;
using presenttest::TBookPlan;

constexpr std::int32_t kBalloonObject = 11;
constexpr std::int32_t kPlainTipObject = 12;

// Records the media commands it is given.
class TMediaObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  void MediaCommand(int command, int argument) override { Commands.push_back({command, argument}); }
  std::vector<std::pair<int, int>> Commands;
};

// Paints its rectangle in one colour.
class TColourObject : public TObjectElement {
 public:
  TColourObject(TWindow* parent, std::int32_t id, const TRect& rect, COLORREF colour)
      : TObjectElement(parent, testsupport::ObjectHeader(1, id, rect), nullptr), Colour(colour) {}
  void Paint(PaintInfo& info) override {
    if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
    info.PaintDC->FillRect(Rect().OffsetBy(-info.OriginX, -info.OriginY), TBrush(Colour));
  }
  COLORREF Colour;
};

constexpr COLORREF kPageBlue = 0xFF0000;

COLORREF PixelAt(TBitmap& bitmap, int x, int y) {
  const QColor c = bitmap.Image().pixelColor(x, y);
  return static_cast<COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

class DispatcherObjectsTest : public PresentedBook {
 protected:
  TBookPlan Plan() const override {
    TBookPlan plan;
    plan.fillPage = [](int index, TBookWriter& w) {
      if (index != 0) return;
      w.Objects().PageBackground.Kind = TBackground::kColour;
      w.Objects().PageBackground.Colour1 = static_cast<std::int32_t>(kPageBlue);
      TObjectInfo balloon = testsupport::ObjectHeader(24, kBalloonObject, TRect(10, 10, 110, 40));
      balloon.Property.Flags |= TProperty::kHasToolTip;
      balloon.Property.ToolTip.Flags |= TToolTipInfo::kBalloon;
      balloon.Property.ToolTip.Title = "Hinweis";
      balloon.Property.ToolTip.Text = "Ein Marker";
      w.AddObject(balloon, nullptr);
      TObjectInfo plain = testsupport::ObjectHeader(24, kPlainTipObject, TRect(10, 50, 110, 80));
      plain.Property.Flags |= TProperty::kHasToolTip;
      plain.Property.ToolTip.Text = "Nur ein Tipp";
      w.AddObject(plain, nullptr);
    };
    return plan;
  }
  void SetUp() override {
    PresentedBook::SetUp();
    manager_ = book_->ObjectManager();
    ASSERT_NE(manager_, nullptr);
    ASSERT_NE(manager_->FindObject(kBalloonObject), nullptr);
    frame_->ShowWindow(SW_SHOW);
    SetActiveWindow(frame_->GetHandle());
    platform::ProcessPendingMessages(10);
    // The page's objects appear at its start (their messages become active
    // at the end of one pass and run in the next) before the tests post theirs.
    Pass();
    Pass();
  }
  void TearDown() override {
    TooltipsEnabled = 1;
    PresentedBook::TearDown();
    platform::ProcessPendingMessages(10);
  }

  TObjectElement* Object(std::int32_t id) { return manager_->FindObject(id); }
  void PostForObject(std::int32_t kind, std::int32_t id) {
    TSysTimeManagerMsg m = Message(kind);
    m.ObjectId = id;
    Post(m);
    Pass();
  }
  // The mouse came to rest on the object now.
  void Hover(std::int32_t id) {
    manager_->CloseBalloonHelp(true);
    manager_->Balloon.HoveredObjectId = id;
    manager_->Balloon.X = 200;
    manager_->Balloon.Y = 150;
  }
  // Ticks for `ms` in steps of the tick interval.
  void Run(std::uint32_t ms) {
    for (std::uint32_t t = 0; t < ms; t += 125) Pass(125);
  }

  TObjectManager* manager_ = nullptr;
};

TEST_F(DispatcherObjectsTest, ShowAppearedAndDisappearedActOnTheObjectNamed) {
  TObjectElement* marker = Object(kBalloonObject);
  marker->SetVisible(false);
  PostForObject(kTimerShowObject, kBalloonObject);
  EXPECT_TRUE(marker->IsVisible());

  auto* media = new TMediaObject(page_, testsupport::ObjectHeader(1, 90, TRect(0, 0, 20, 20)), nullptr);
  manager_->InsertObject(media, false);
  media->TransitionId = 7;
  PostForObject(kTimerAppeared, 90);
  EXPECT_TRUE(media->IsVisible());
  EXPECT_EQ(media->TransitionId, -1);
  PostForObject(kTimerDisappeared, 90);
  EXPECT_FALSE(media->IsVisible());
  EXPECT_EQ(media->Commands, (std::vector<std::pair<int, int>>{{1, 0}}));

  // An object that is not on the page: nothing, and the message goes.
  PostForObject(kTimerAppeared, 4242);
  PostForObject(kTimerShowObject, 4242);
  EXPECT_TRUE(ActiveKinds() == std::vector<std::int32_t>{kTimerTick});
}

TEST_F(DispatcherObjectsTest, ShowObjectWorksInDesignModeToo) {
  TObjectElement* marker = Object(kBalloonObject);
  marker->SetVisible(false);
  DesignMode = 1;
  PostForObject(kTimerShowObject, kBalloonObject);
  PostForObject(kTimerDisappeared, kBalloonObject);
  DesignMode = 0;
  EXPECT_TRUE(marker->IsVisible());
}

TEST_F(DispatcherObjectsTest, AnObjectTransitionEndsInTheAppearanceOrTheDisappearance) {
  TTransitionManager transitions;
  TransitionManager = &transitions;
  TObjectElement* marker = Object(kBalloonObject);
  marker->SetVisible(false);
  marker->Property().InTransition = "fade";
  PostForObject(kTimerAppearWithTransition, kBalloonObject);
  EXPECT_NE(marker->TransitionId, -1);
  EXPECT_FALSE(marker->IsVisible());
  // The library's 1025 reaches the page window, which posts kind 4.
  platform::ProcessPendingMessages(20);
  Pass();
  Pass();
  EXPECT_TRUE(marker->IsVisible());
  EXPECT_EQ(marker->TransitionId, -1);

  PostForObject(kTimerDisappearWithTransition, kBalloonObject);
  platform::ProcessPendingMessages(20);
  Pass();
  Pass();
  EXPECT_FALSE(marker->IsVisible());
  TransitionManager = nullptr;

  // Without the library the object appears all the same.
  PostForObject(kTimerAppearWithTransition, kBalloonObject);
  platform::ProcessPendingMessages(20);
  Pass();
  Pass();
  EXPECT_TRUE(marker->IsVisible());
}

TEST_F(DispatcherObjectsTest, TheTransitionsPicturesShowThePageWithoutAndWithTheObject) {
  // The object (red) with another one (green) overlapping its lower right.
  auto* object = new TColourObject(page_, 60, TRect(20, 20, 60, 60), 0x0000FF);
  auto* other = new TColourObject(page_, 61, TRect(40, 40, 80, 80), 0x00FF00);
  manager_->InsertObject(object, false);
  manager_->InsertObject(other, false);
  other->SetVisible(true);
  object->SetVisible(false);
  const TRect area(20, 20, 60, 60);
  TBitmap without(area.Width(), area.Height());
  TBitmap with(area.Width(), area.Height());
  book_->PaintTransitionPictures(*object, area, without, with);

  // Without it: the page background and the other object.
  EXPECT_EQ(PixelAt(without, 5, 5), kPageBlue);
  EXPECT_EQ(PixelAt(without, 19, 19), kPageBlue);
  EXPECT_EQ(PixelAt(without, 20, 20), 0x00FF00u);
  EXPECT_EQ(PixelAt(without, 39, 39), 0x00FF00u);
  // With it: the object over its whole area.
  for (const TPoint& p : {TPoint(0, 0), TPoint(39, 39), TPoint(25, 25)}) EXPECT_EQ(PixelAt(with, p.x, p.y), 0x0000FFu);
}

TEST_F(DispatcherObjectsTest, ABalloonOpensOnlyAfterTheMouseRestedFourHundredMilliseconds) {
  ASSERT_TRUE(book_->IsFrameActive());
  Hover(kBalloonObject);
  Run(375);
  EXPECT_EQ(platform::OpenBalloonCount(), 0);
  EXPECT_FALSE(manager_->Balloon.BalloonShown);
  Pass(125);
  ASSERT_EQ(platform::OpenBalloonCount(), 1);
  EXPECT_TRUE(manager_->Balloon.BalloonShown);
  EXPECT_TRUE(manager_->Balloon.BalloonDone);
  ASSERT_TRUE(IsWindow(manager_->Balloon.Window));
  // The balloon leaves the frame active.
  platform::ProcessPendingMessages(10);
  EXPECT_TRUE(book_->IsFrameActive());
  TRect at;
  GetWindowRect(manager_->Balloon.Window, &at);
  EXPECT_EQ(at.left, 200);
  EXPECT_EQ(at.top, 150);

  // No second balloon while it is shown, nor after it closed, for this hover.
  Run(1000);
  EXPECT_EQ(platform::OpenBalloonCount(), 1);
  PostMessage(manager_->Balloon.Window, WM_CLOSE, 0, 0);
  platform::ProcessPendingMessages(20);
  EXPECT_EQ(platform::OpenBalloonCount(), 0);
  EXPECT_FALSE(manager_->Balloon.BalloonShown);
  Run(1000);
  EXPECT_EQ(platform::OpenBalloonCount(), 0);

  // A new hover may show it again; leaving the object closes it.
  Hover(kBalloonObject);
  Run(500);
  EXPECT_EQ(platform::OpenBalloonCount(), 1);
  manager_->CloseBalloonHelp(true);
  platform::ProcessPendingMessages(20);
  EXPECT_EQ(platform::OpenBalloonCount(), 0);
}

TEST_F(DispatcherObjectsTest, NoBalloonWithoutItsConditions) {
  TWindow other(nullptr, "Anderes");
  other.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  ASSERT_TRUE(other.Create());
  struct Case {
    const char* name;
    std::int32_t object;
    std::function<void()> arrange;
  };
  const std::vector<Case> cases = {
      {"a tooltip that is no balloon", kPlainTipObject, [] {}},
      {"no object under the mouse", -1, [] {}},
      {"an object that is not on the page", 4242, [] {}},
      {"tooltips switched off", kBalloonObject, [] { TooltipsEnabled = 0; }},
      {"another window active", kBalloonObject, [&] { SetActiveWindow(other.GetHandle()); }},
      {"the frame minimised", kBalloonObject, [&] { frame_->ShowWindow(SW_MINIMIZE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    platform::ProcessPendingMessages(10);
    Hover(c.object);
    Run(1000);
    EXPECT_EQ(platform::OpenBalloonCount(), 0);
    EXPECT_FALSE(manager_->Balloon.BalloonDone);
    TooltipsEnabled = 1;
    frame_->ShowWindow(SW_RESTORE);
    SetActiveWindow(frame_->GetHandle());
  }
  // With every condition back the balloon opens.
  platform::ProcessPendingMessages(10);
  Hover(kBalloonObject);
  Run(500);
  EXPECT_EQ(platform::OpenBalloonCount(), 1);
}

TEST_F(DispatcherObjectsTest, APageChangeClosesTheBalloon) {
  Hover(kBalloonObject);
  Run(500);
  ASSERT_EQ(platform::OpenBalloonCount(), 1);
  ASSERT_TRUE(book_->GotoPage(1, true, -1, true, nullptr));
  platform::ProcessPendingMessages(20);
  EXPECT_EQ(platform::OpenBalloonCount(), 0);
  EXPECT_EQ(manager_->Balloon.HoveredObjectId, -1);
}

}  // namespace
