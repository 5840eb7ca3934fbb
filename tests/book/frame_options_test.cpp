// The frame window's options (place, size, style, caption, icon, outline
// shape, top-most) and the page zoom, on real frames offscreen and through
// the placement and zoom rules for screens the test names.
#include <QIcon>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "book/frame_options.h"
#include "book/program_title.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/window/frame_window.h"
#include "platform/window/user.h"
#include "tests/book/presentation_fixture.h"

namespace {

struct PlacementCase {
  const char* name;
  std::uint32_t flags1;
  std::uint32_t flags2;
  bool noBorder;
  TRect window;
  TRect expected;
  DWORD style;
};

TEST(FrameOptions, PlaceAndStyleFollowTheOptions) {
  const TSize screen(1024, 768);
  const TRect work(0, 0, 1024, 740);
  const PlacementCase cases[] = {
      {"centred with a dialog frame", 0, 0, false, TRect(0, 0, 800, 600), TRect(112, 84, 912, 684), WS_DLGFRAME},
      {"larger than the screen", 0, 0, false, TRect(0, 0, 1200, 900), TRect(0, 0, 1024, 768), WS_DLGFRAME},
      {"work area", kOptWorkArea | kOptTopMost, 0, false, TRect(0, 0, 800, 600), work, WS_DLGFRAME},
      {"zoomed to the work area", kOptScaleToWindow, 0, false, TRect(0, 0, 640, 480), work, WS_DLGFRAME},
      {"caption with a minimise button", kOptCaption | kOptMinimizeBox, 0, false, TRect(0, 0, 800, 600),
       TRect(112, 84, 912, 684), 0x80C20000},
      {"caption with all buttons, sizing", kOptCaption | kOptMinimizeBox | kOptMaximizeBox | kOptSystemMenu |
           kOptSizableFrame, 0, false, TRect(0, 0, 800, 600), TRect(112, 84, 912, 684), 0x80C20000 | 0x10000 |
           0x80000 | 0x40000},
      {"popup with a border", 0, kOpt2PopupFrame, false, TRect(0, 0, 800, 600), TRect(112, 84, 912, 684),
       0x80800000},
      {"popup without a border", 0, kOpt2PopupFrame, true, TRect(0, 0, 800, 600), TRect(112, 84, 912, 684),
       0x80000000},
  };
  for (const PlacementCase& c : cases) {
    TBookStructOptions o;
    o.Flags1 = c.flags1;
    o.Flags2 = c.flags2;
    o.WindowPlacement.Rect = c.window;
    TRect placed;
    ASSERT_TRUE(FramePlacementOf(o, screen, work, placed)) << c.name;
    EXPECT_EQ(placed, c.expected) << c.name;
    EXPECT_EQ(FrameStyleOf(o, c.noBorder), c.style) << c.name;
  }
  // A work area that cannot be read leaves the frame where it is.
  TBookStructOptions o;
  o.Flags1 = kOptWorkArea;
  TRect placed(1, 2, 3, 4);
  EXPECT_FALSE(FramePlacementOf(o, screen, TRect(), placed));
  EXPECT_EQ(placed, TRect(1, 2, 3, 4));
}

TEST(FrameOptions, PageZoomScalesTheDesignToTheTarget) {
  TObjectZoom zoom;
  ASSERT_TRUE(PageZoomOf(TRect(0, 0, 640, 480), TRect(0, 0, 1280, 960), zoom));
  EXPECT_DOUBLE_EQ(zoom.ScaleX, 2.0);
  EXPECT_DOUBLE_EQ(zoom.ScaleY, 2.0);
  EXPECT_EQ(zoom.Flags, 3);
  EXPECT_EQ(zoom.From, TRect(0, 0, 640, 480));
  EXPECT_EQ(zoom.To, TRect(0, 0, 1280, 960));
  // An empty design would divide by zero.
  EXPECT_FALSE(PageZoomOf(TRect(0, 0, 0, 480), TRect(0, 0, 1280, 960), zoom));
}

void WriteOutline(const std::string& linuxPath, const std::vector<std::pair<std::int32_t, std::int32_t>>& points) {
  std::ofstream out(linuxPath, std::ios::binary);
  out.write("KONTUR", 6);
  auto i32 = [&](std::int32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    out.write(reinterpret_cast<char*>(b), 4);
  };
  i32(0);
  i32(static_cast<std::int32_t>(points.size()));
  for (auto [x, y] : points) i32(x), i32(y);
}

TEST(FrameOptions, TheCreatedFrameTakesPlaceStyleCaptionIconAndShape) {
  TBookStructOptions o;
  o.WindowPlacement.Rect = TRect(0, 0, 320, 200);
  o.Caption.clear();
  TFrameWindow frame(nullptr, "", new TWindow(nullptr));
  ASSERT_TRUE(ApplyWindowOptions(&frame, o, false, false));
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const TRect r = frame.GetWindowRect();
  EXPECT_EQ(r.TopLeft(), TPoint((sw - 320) / 2, (sh - 200) / 2));
  EXPECT_EQ(frame.Attr.W, 320);
  EXPECT_EQ(frame.Attr.H, 200);
  EXPECT_TRUE(frame.GetStyle() & WS_DLGFRAME);
  EXPECT_TRUE(frame.GetExStyle() & WS_EX_WINDOWEDGE);
  EXPECT_EQ(frame.GetCaption(), ProgramTitle);
  EXPECT_FALSE(frame.Widget()->windowIcon().isNull());
  EXPECT_TRUE(frame.IsWindowVisible());

  // Live: a caption of its own, top-most, and the outline's shape.
  testsupport::TempDir dir;
  const std::string outline = dir.Win("form.kon");
  WriteOutline(platform::ToLinuxPath(outline), {{0, 0}, {100, 0}, {0, 100}});
  o.Caption = "Eigener Titel";
  o.Flags1 |= kOptTopMost | kOptOutlineRegion;
  o.OutlineFile = outline;
  ApplyWindowOptions(&frame, o, true, false);
  EXPECT_EQ(frame.GetCaption(), "Eigener Titel");
  EXPECT_TRUE(frame.Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
  const QRegion mask = frame.Widget()->mask();
  EXPECT_TRUE(mask.contains(QPoint(10, 10)));
  EXPECT_FALSE(mask.contains(QPoint(90, 90)));
  EXPECT_TRUE(frame.IsWindowVisible());

  // Without the outline flag the shape goes.
  o.Flags1 &= ~kOptOutlineRegion;
  ApplyWindowOptions(&frame, o, true, false);
  EXPECT_TRUE(frame.Widget()->mask().isEmpty());
}

// Books of two pages: the book's options zoom from 640 x 480, the second
// page has options of its own that zoom from 320 x 240.
class PageZoomBook : public presenttest::PresentedBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 2;
    plan.versionMajor = major_;
    plan.versionMinor = minor_;
    plan.flags1 = kOptRuntimeBook | kOptScaleToWindow;
    plan.options = [](TBookStructOptions& o) { o.WindowPlacement.Rect = TRect(0, 0, 640, 480); };
    plan.fillPage = [](int index, TBookWriter& w) {
      if (index != 1) return;
      w.Objects().HasOwnOptions = 1;
      w.Objects().PageOptions.Flags1 = kOptRuntimeBook | kOptScaleToWindow;
      w.Objects().PageOptions.WindowPlacement.Rect = TRect(0, 0, 320, 240);
    };
    return plan;
  }
  int major_ = 5;
  int minor_ = 9;
};

TEST_F(PageZoomBook, ZoomsTheDesignRectangleToTheWindowOrTheWorkArea) {
  TWindow target(nullptr);
  target.Attr.Style = WS_POPUP;
  target.Attr.W = 1280;
  target.Attr.H = 960;
  ASSERT_TRUE(target.Create());
  ASSERT_EQ(target.GetClientRect().Width(), 1280);

  TObjectZoom zoom;
  ASSERT_TRUE(book_->GetPageZoom(0, zoom, &target));
  EXPECT_DOUBLE_EQ(zoom.ScaleX, 2.0);
  EXPECT_DOUBLE_EQ(zoom.ScaleY, 2.0);
  EXPECT_EQ(zoom.Flags, 3);
  // The other page, from its own options.
  ASSERT_TRUE(book_->GetPageZoom(1, zoom, &target));
  EXPECT_DOUBLE_EQ(zoom.ScaleX, 4.0);
  EXPECT_EQ(zoom.From, TRect(0, 0, 320, 240));
  // Without a window: the work area.
  ASSERT_TRUE(book_->GetPageZoom(0, zoom, nullptr));
  const TRect work = platform::PrimaryScreen().workArea;
  EXPECT_DOUBLE_EQ(zoom.ScaleX, work.Width() / 640.0);
  EXPECT_EQ(zoom.To, work);
  // No such page.
  EXPECT_FALSE(book_->GetPageZoom(2, zoom, nullptr));
  EXPECT_EQ(zoom.Flags, 0);
  EXPECT_DOUBLE_EQ(zoom.ScaleX, 1.0);
}

class OldPageZoomBook : public PageZoomBook {
 protected:
  void SetUp() override {
    major_ = 3;
    minor_ = 1;
    PageZoomBook::SetUp();
  }
};

TEST_F(OldPageZoomBook, ABookOfVersionThreeOneIsNeverZoomed) {
  TObjectZoom zoom;
  EXPECT_FALSE(book_->GetPageZoom(0, zoom, nullptr));
  EXPECT_FALSE(book_->GetPageZoom(1, zoom, nullptr));
}

}  // namespace
