// Page transitions in a presented book: each effect plays from the new
// page's bare background to the page with its objects (without those that
// appear later), the old page goes out to its background, and without an
// effect the page changes at once.
#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "book/object_element.h"
#include "book/object_factory.h"
#include "book/paint_info.h"
#include "book/transition_manager.h"
#include "platform/fxkit/effects.h"
#include "platform/fxkit/fxkit.h"
#include "platform/gdi/objects.h"
#include "tests/book/manager_fixture.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;
using presenttest::TBookPlan;

constexpr std::int16_t kColourType = 3;
// COLORREF: 0x00BBGGRR.
constexpr COLORREF kOldPage = 0xFF0000;
constexpr COLORREF kNewPage = 0x00FF00;
constexpr COLORREF kObject = 0x0000FF;
constexpr COLORREF kLateObject = 0x00FFFF;
const TRect kObjectRect(30, 30, 600, 420);
const TRect kLateRect(240, 40, 320, 100);
const TRect kOldObjectRect(300, 200, 400, 260);

// Paints its rectangle in the colour its id names.
class TColourObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  void Paint(PaintInfo& info) override {
    if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
    const COLORREF colour = Info.Id == 1 ? kObject : Info.Id == 2 ? kLateObject : kObject;
    info.PaintDC->FillRect(Rect().OffsetBy(-info.OriginX, -info.OriginY), TBrush(colour));
  }
};

TObjectElement* CreateColour(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TColourObject(parent, info, data);
}

QRgb Rgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

struct TransitionPlan {
  std::string in;   // of the second page
  std::string out;  // of the first page
  std::uint32_t flags1 = kOptRuntimeBook;
};

TBookPlan PlanFor(const TransitionPlan& t) {
  TBookPlan plan;
  plan.pages = 2;
  plan.flags1 = t.flags1;
  plan.fillPage = [t](int index, TBookWriter& w) {
    w.Objects().PageBackground.Kind = TBackground::kColour;
    w.Objects().PageBackground.Colour1 = static_cast<std::int32_t>(index == 0 ? kOldPage : kNewPage);
    if (index == 0) {
      w.Objects().PageInfo.Property.OutTransition = t.out;
      w.Objects().PageInfo.Timing.OutTime = 100;
      w.AddObject(testsupport::ObjectHeader(kColourType, 3, kOldObjectRect), nullptr);
      return;
    }
    w.Objects().PageInfo.Property.InTransition = t.in;
    w.Objects().PageInfo.Timing.InTime = 250;
    w.AddObject(testsupport::ObjectHeader(kColourType, 1, kObjectRect), nullptr);
    TObjectInfo late = testsupport::ObjectHeader(kColourType, 2, kLateRect);
    late.Timing.Delay = 2000;
    late.Timing.Flags = 0;
    w.AddObject(late, nullptr);
  };
  return plan;
}

// A book of two pages whose change the test makes, with the effects library
// as the program has it.
class TransitionBook : public PresentedBook {
 protected:
  void SetUp() override {
    PresentedBook::SetUp();
    frame_->ShowWindow(SW_SHOW);
    platform::ProcessPendingMessages(10);
    TransitionManager = &transitions_;
  }
  void TearDown() override {
    TransitionManager = nullptr;
    PresentedBook::TearDown();
  }
  // The change to the second page, with the frames it drew; seconds taken.
  double ChangePage() {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(book_->GotoPage(1, true, -1, true, nullptr));
    EXPECT_EQ(book_->CurrentPage, 1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  }

  booktest::KindScope kind_{kColourType, &CreateColour, nullptr};
  TTransitionManager transitions_;
  platform::TransitionFrameLog log_;
};

class PageTransitionEffect : public TransitionBook, public testing::WithParamInterface<const char*> {
 protected:
  TBookPlan Plan() const override {
    // Books may store the name in any case.
    std::string stored = GetParam();
    for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return PlanFor({stored, ""});
  }
};

TEST_P(PageTransitionEffect, PlaysFromTheBareBackgroundToTheNewPage) {
  const double took = ChangePage();
  EXPECT_GE(took, 0.24);
  ASSERT_GE(log_.Frames.size(), 3u);
  for (const auto& f : log_.Frames) ASSERT_EQ(f.effect, GetParam());

  // The start picture: the background alone.
  const QImage& first = *log_.Frames.front().image;
  EXPECT_EQ(At(first, 10, 10), Rgb(kNewPage));
  EXPECT_EQ(At(first, 100, 100), Rgb(kNewPage));
  // The end picture: the page with the object shown from the start, not
  // the one that appears later.
  const QImage& last = *log_.Frames.back().image;
  EXPECT_EQ(At(last, 10, 10), Rgb(kNewPage));
  EXPECT_EQ(At(last, 100, 100), Rgb(kObject));
  EXPECT_EQ(At(last, 599, 419), Rgb(kObject));
  EXPECT_EQ(At(last, 600, 420), Rgb(kNewPage));
  EXPECT_EQ(At(last, 270, 70), Rgb(kObject));

  // A frame in the middle is the effect's frame at its progress, between the two.
  const auto& middle = log_.Frames[log_.Frames.size() / 2];
  ASSERT_GT(middle.progress, 0.0);
  ASSERT_LT(middle.progress, 1.0);
  EXPECT_EQ(*middle.image, platform::fx::EffectFrame(GetParam(), first, last, middle.progress));
  EXPECT_NE(*middle.image, first);
  EXPECT_NE(*middle.image, last);
  // Outside the object nothing changes in any frame.
  EXPECT_EQ(At(*middle.image, 10, 10), Rgb(kNewPage));
}

INSTANTIATE_TEST_SUITE_P(Effects, PageTransitionEffect, testing::ValuesIn(platform::fx::EffectNames()),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

class PageTransitionsOutAndIn : public TransitionBook {
 protected:
  TBookPlan Plan() const override { return PlanFor({"Iris", "Wipe"}); }
};

TEST_F(PageTransitionsOutAndIn, TheOldPageGoesToItsBackgroundThenTheNewOneComesIn) {
  // The old page's object has appeared (its message runs in the second pass).
  Pass();
  Pass();
  ASSERT_TRUE(book_->ObjectManager()->FindObject(3)->IsVisible());
  ChangePage();
  ASSERT_FALSE(log_.Frames.empty());
  std::size_t wipe = 0;
  while (wipe < log_.Frames.size() && log_.Frames[wipe].effect == "Wipe") ++wipe;
  ASSERT_GE(wipe, 2u);
  ASSERT_LT(wipe, log_.Frames.size());
  for (std::size_t i = wipe; i < log_.Frames.size(); ++i) EXPECT_EQ(log_.Frames[i].effect, "Iris");

  // Out: from the old page as shown to its bare background.
  EXPECT_EQ(At(*log_.Frames.front().image, 350, 230), Rgb(kObject));
  EXPECT_EQ(At(*log_.Frames[wipe - 1].image, 350, 230), Rgb(kOldPage));
  EXPECT_EQ(At(*log_.Frames[wipe - 1].image, 10, 10), Rgb(kOldPage));
  // In: the new page.
  EXPECT_EQ(At(*log_.Frames[wipe].image, 10, 10), Rgb(kNewPage));
  EXPECT_EQ(At(*log_.Frames.back().image, 100, 100), Rgb(kObject));
}

class PageWithoutTransitions : public TransitionBook {
 protected:
  TBookPlan Plan() const override { return PlanFor({"Iris", "Wipe", kOptRuntimeBook | kOptNoTransitions}); }
};

TEST_F(PageWithoutTransitions, TheBookThatSwitchesThemOffChangesPagesAtOnce) {
  EXPECT_LT(ChangePage(), 0.1);
  EXPECT_TRUE(log_.Frames.empty());
}

class PageWithUnknownEffect : public TransitionBook {
 protected:
  TBookPlan Plan() const override { return PlanFor({"Wobble", ""}); }
};

TEST_F(PageWithUnknownEffect, NoEffectNoLibraryOrNoNormalChangeMeansNoTransition) {
  // An effect the library does not offer.
  EXPECT_LT(ChangePage(), 0.1);
  EXPECT_TRUE(log_.Frames.empty());

  // Not a normal change (history moves, the first page).
  ASSERT_TRUE(book_->GotoPage(0, false, -1, false, nullptr));
  ASSERT_TRUE(book_->GotoPage(1, false, -1, false, nullptr));
  EXPECT_TRUE(log_.Frames.empty());
}

class PageWithoutLibrary : public TransitionBook {
 protected:
  TBookPlan Plan() const override { return PlanFor({"Iris", "Wipe"}); }
};

TEST_F(PageWithoutLibrary, WithoutTheLibraryThePageChangesWithoutEffects) {
  TransitionManager = nullptr;
  EXPECT_LT(ChangePage(), 0.1);
  EXPECT_TRUE(log_.Frames.empty());
  EXPECT_EQ(book_->ObjectManager()->PageInfo.Property.InTransition, "Iris");
}

TEST(TransitionManagerEffects, FindsNamesAsTheLibrarySpellsThem) {
  TTransitionManager transitions;
  ASSERT_NE(transitions.Handle(), 0);
  EXPECT_EQ(transitions.FindEffect("WIPE", ""), "Wipe");
  EXPECT_EQ(transitions.FindEffect("", "wipe"), "Wipe");
  EXPECT_EQ(transitions.FindEffect("Wobble", ""), "");
  EXPECT_EQ(transitions.FindEffect("Wobble", "checkerboard"), "CheckerBoard");
  EXPECT_EQ(transitions.FindEffect("radialwipe", "Fade"), "RadialWipe");
  // Every name books use for the library's effects is offered.
  for (const char* name : {"Fade", "Barn", "Blinds", "CheckerBoard", "GradientWipe", "Inset", "Iris", "Pixelate",
                           "RadialWipe", "RandomBars", "RandomDissolve", "Slide", "Spiral", "Stretch", "Strips",
                           "Wheel", "ZigZag"})
    EXPECT_FALSE(transitions.FindEffect(name, "").empty()) << name;
}

}  // namespace
