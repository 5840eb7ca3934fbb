// The guide line: nothing in presentation, a line across the page with its
// generated name in the editor.
#include "book/guide_line_marker.h"

#include <gtest/gtest.h>

#include "tests/book/book_fixture.h"
#include "tests/book/page_window_fixture.h"

using namespace booktest;

namespace {

class GuideLineTest : public ::testing::Test {
 protected:
  GuideLineTest() : bitmap(640, 480), dc(bitmap) { info.PaintDC = &dc; }

  TMarkerObject& Line(bool vertical, const TRect& rect, bool centred = false) {
    line = std::make_unique<TMarkerObject>(nullptr, ObjectHeader(TMarkerObject::kType, 3, rect), nullptr);
    line->MarkerData()->Vertical = vertical ? 1 : 0;
    line->MarkerData()->Centred = centred ? 1 : 0;
    return *line;
  }

  TTestBook book;
  TBitmap bitmap;
  TMemoryDC dc;
  PaintInfo info;
  std::unique_ptr<TMarkerObject> line;
};

constexpr COLORREF kBlue = 0xFF0000;

}  // namespace

TEST_F(GuideLineTest, PresentationNeverDrawsIt) {
  TMarkerObject& m = Line(true, TRect(120, 0, 123, 480));
  ASSERT_TRUE(m.IsVisible());
  m.Paint(info);
  EXPECT_EQ(dc.GetPixel(121, 10), 0u);
  EXPECT_FALSE(m.QueryTrait1());
  EXPECT_FALSE(m.QueryTrait6());
  EXPECT_EQ(m.GetTypeName(), "Markierungslinie");
}

TEST_F(GuideLineTest, EditorLaysTheLineAcrossThePageAndNamesIt) {
  DesignModeScope design(true);
  TMarkerObject& m = Line(true, TRect(120, 40, 130, 60));
  m.Paint(info);
  EXPECT_EQ(m.Rect(), TRect(120, 0, 123, 480));
  EXPECT_EQ(m.Info.GetName(), "vertikal:120");
  EXPECT_EQ(m.MarkerData()->Laid, 1);
  EXPECT_EQ(dc.GetPixel(121, 0), kBlue);
  EXPECT_EQ(dc.GetPixel(121, 479), kBlue);
  EXPECT_EQ(dc.GetPixel(120, 10), 0u);

  // A name the author typed stays when the line moves.
  m.Info.SetName("Satzspiegel");
  m.Info.Placement.Rect = TRect(200, 0, 203, 480);
  m.Layout();
  EXPECT_EQ(m.Info.GetName(), "Satzspiegel");
  // A generated one follows the line.
  m.Info.SetName("alt Vertikal:120");
  m.Layout();
  EXPECT_EQ(m.Info.GetName(), "vertikal:200");
}

TEST_F(GuideLineTest, CentredLinesAreDottedInTheMiddle) {
  DesignModeScope design(true);
  TMarkerObject& m = Line(false, TRect(0, 17, 640, 20), true);
  m.Paint(info);
  EXPECT_EQ(m.Rect(), TRect(0, 240, 640, 243));
  EXPECT_EQ(m.Info.GetName(), "horizontal-zentriert");
  EXPECT_EQ(dc.GetPixel(0, 241), kBlue);
  EXPECT_EQ(dc.GetPixel(1, 241), 0u);
  EXPECT_EQ(dc.GetPixel(638, 241), kBlue);
  EXPECT_EQ(dc.GetPixel(639, 241), 0u);
}

TEST_F(GuideLineTest, HiddenGuideLinesAreNotDrawn) {
  DesignModeScope design(true);
  GuideLinesShown = false;
  TMarkerObject& m = Line(true, TRect(50, 0, 53, 480));
  m.Paint(info);
  GuideLinesShown = true;
  EXPECT_EQ(dc.GetPixel(51, 5), 0u);
  EXPECT_EQ(m.MarkerData()->Laid, 0);
}
