// Page painting: the page's background and objects go into the off-screen
// bitmap from the paint rectangle's corner, the bitmap onto the window in
// one block, then the focus frame; the bitmap's size rules; the surround.
#include <gtest/gtest.h>

#include <memory>

#include "book/background.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kPageColour = 0x408020;

QRgb Rgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Fills its rectangle with its colour and counts its paints.
class TFillObject : public TObjectElement {
 public:
  TFillObject(std::int32_t id, const TRect& rect, COLORREF colour)
      : TObjectElement(nullptr, Header(id, rect), nullptr), Colour(colour) {}
  void Paint(PaintInfo& info) override {
    ++Paints;
    info.PaintDC->FillRect(Rect().OffsetBy(-info.OriginX, -info.OriginY), TBrush(Colour));
  }
  static TObjectInfo Header(std::int32_t id, const TRect& rect) {
    TObjectInfo info;
    info.Set(24, id, -1, "Feld");
    info.Placement.Rect = rect;
    return info;
  }
  COLORREF Colour;
  int Paints = 0;
};

class PagePaintingTest : public ::testing::Test {
 protected:
  PagePaintingTest() : window_(1024, 768), windowDC_(window_) {
    window_.Image().fill(kBlack);
    options_.WindowPlacement.Rect = TRect(0, 0, 800, 600);
    options_.Flags1 = kOptRuntimeBook;
    manager_.BookOptions = &options_;
    manager_.PageBackground.Kind = TBackground::kColour;
    manager_.PageBackground.Colour1 = kPageColour;
    manager_.PageBackground.BuildBrush();
    ReleasePageBitmap();
  }
  ~PagePaintingTest() override {
    ObjectsPaintable = 1;
    KeyFocusObject = nullptr;
    manager_.Objects.clear();
    ReleasePageBitmap();
  }

  TFillObject* Add(std::int32_t id, const TRect& rect, COLORREF colour) {
    auto object = std::make_unique<TFillObject>(id, rect, colour);
    TFillObject* raw = object.get();
    manager_.Objects.push_back(std::move(object));
    return raw;
  }
  void Paint(const TRect& rect, const TRect& client = TRect(0, 0, 1024, 768), bool toOrigin = false,
             const std::vector<TObjectElement*>* excluded = nullptr, TBitmap* bitmap = nullptr) {
    manager_.PaintObjects(windowDC_, nullptr, rect, client, false, bitmap, toOrigin, excluded, 0);
  }
  QRgb Window(int x, int y) const { return window_.Image().pixel(x, y); }
  QRgb Cached(int x, int y) const { return PageBitmapCache.Bitmap->Image().pixel(x, y); }

  TBookStructOptions options_;
  TObjectManager manager_;
  TBitmap window_;
  TMemoryDC windowDC_;
};

}  // namespace

TEST_F(PagePaintingTest, ThePaintRectanglesCornerIsTheBitmapsOrigin) {
  Add(1, TRect(100, 100, 120, 110), kRed);
  Paint(TRect(100, 100, 300, 200));
  ASSERT_NE(PageBitmapCache.Bitmap, nullptr);
  // Page point (100, 100) is pixel (0, 0) of the bitmap ...
  EXPECT_EQ(Cached(0, 0), Rgb(kRed));
  EXPECT_EQ(Cached(20, 0), Rgb(kPageColour));
  // ... and the block lands at (100, 100) of the window.
  EXPECT_EQ(Window(100, 100), Rgb(kRed));
  EXPECT_EQ(Window(120, 100), Rgb(kPageColour));
  EXPECT_EQ(Window(299, 199), Rgb(kPageColour));
  EXPECT_EQ(Window(99, 99), kBlack);
  EXPECT_EQ(Window(300, 200), kBlack);

  window_.Image().fill(kBlack);
  Paint(TRect(100, 100, 300, 200), TRect(0, 0, 1024, 768), true);
  EXPECT_EQ(Window(0, 0), Rgb(kRed));
  EXPECT_EQ(Window(199, 99), Rgb(kPageColour));
  EXPECT_EQ(Window(200, 100), kBlack);
}

TEST_F(PagePaintingTest, ObjectsPaintLowestLayerFirstAndOnlyWhereTheyMeetThePaint) {
  TFillObject* below = Add(1, TRect(10, 10, 60, 60), kGreen);
  TFillObject* above = Add(2, TRect(40, 40, 90, 90), kRed);
  TFillObject* outside = Add(3, TRect(500, 500, 520, 520), kRed);
  TFillObject* hidden = Add(4, TRect(0, 0, 30, 30), kRed);
  manager_.HiddenIds.Add(4);
  Paint(TRect(0, 0, 200, 200));
  EXPECT_EQ(Window(20, 20), Rgb(kGreen));
  EXPECT_EQ(Window(50, 50), Rgb(kRed));  // the later object lies on top
  EXPECT_EQ(Window(5, 5), Rgb(kPageColour));
  EXPECT_EQ(below->Paints, 1);
  EXPECT_EQ(above->Paints, 1);
  EXPECT_EQ(outside->Paints, 0);
  EXPECT_EQ(hidden->Paints, 0);
}

TEST_F(PagePaintingTest, WhileObjectsAreNotPaintableOnlyTheBackgroundShows) {
  TFillObject* object = Add(1, TRect(10, 10, 60, 60), kRed);
  object->Property().Flags |= TProperty::kFocusFrame;
  KeyFocusObject = object;
  ObjectsPaintable = 0;
  Paint(TRect(0, 0, 100, 100));
  EXPECT_EQ(object->Paints, 0);
  EXPECT_EQ(Window(20, 20), Rgb(kPageColour));
  EXPECT_EQ(Window(8, 8), Rgb(kPageColour));  // no focus frame either
}

TEST_F(PagePaintingTest, TheFocusFrameIsOnlyTheKeyFocusObjectsAndNotAnExcludedOnes) {
  TFillObject* focused = Add(1, TRect(10, 10, 60, 60), kRed);
  TFillObject* other = Add(2, TRect(100, 10, 150, 60), kRed);
  for (TFillObject* o : {focused, other}) o->Property().Flags |= TProperty::kFocusFrame;
  KeyFocusObject = focused;
  Paint(TRect(0, 0, 200, 100));
  // An inverted outline two pixels outside the object.
  const QRgb inverted = Rgb(~kPageColour & 0xFFFFFF);
  EXPECT_EQ(Window(8, 8), inverted);
  EXPECT_EQ(Window(30, 8), inverted);
  EXPECT_EQ(Window(61, 30), inverted);
  EXPECT_EQ(Window(98, 8), Rgb(kPageColour));

  window_.Image().fill(kBlack);
  const std::vector<TObjectElement*> excluded = {focused};
  Paint(TRect(0, 0, 200, 100), TRect(0, 0, 1024, 768), false, &excluded);
  EXPECT_EQ(focused->Paints, 1);
  EXPECT_EQ(Window(20, 20), Rgb(kPageColour));
  EXPECT_EQ(Window(8, 8), Rgb(kPageColour));
  EXPECT_EQ(Window(110, 20), Rgb(kRed));
}

TEST_F(PagePaintingTest, ASmallPagesSurroundIsFilledWithTheWindowColourOnlyWhenTheOptionsSaySo) {
  // A gradient paints the page area only, so what lies around it shows.
  manager_.PageBackground.Kind = TBackground::kGradientDown;
  manager_.PageBackground.Colour1 = static_cast<std::int32_t>(kRed);
  manager_.PageBackground.Colour2 = static_cast<std::int32_t>(kRed);
  struct Case {
    const char* name;
    std::uint32_t flags;
    QRgb outside;
  };
  const Case cases[] = {
      {"sizable frame", kOptSizableFrame, Rgb(SystemWindowColour())},
      {"no surround wanted", 0, kBlack},
      {"objects follow the window", kOptSizableFrame | kOptScaleToWindow, Rgb(kRed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options_.Flags1 = kOptRuntimeBook | c.flags;
    TBitmap bitmap(1024, 768);
    bitmap.Image().fill(kBlack);
    Paint(TRect(0, 0, 1024, 768), TRect(0, 0, 1024, 768), false, nullptr, &bitmap);
    EXPECT_EQ(Window(400, 300), Rgb(kRed));
    EXPECT_EQ(Window(900, 700), c.outside);
    EXPECT_EQ(PageBitmapCache.Bitmap, nullptr);  // the caller's bitmap was used
  }
}

TEST_F(PagePaintingTest, TheCachedBitmapIsScreenSizedFirstAndGrowsToExactlyTheNeededSize) {
  const TSize screen = platform::ScreenSize();
  Paint(TRect(0, 0, 100, 100), TRect(0, 0, 640, 480));
  ASSERT_NE(PageBitmapCache.Bitmap, nullptr);
  const int w = std::max(800, screen.cx), h = std::max(600, screen.cy);
  EXPECT_EQ(PageBitmapCache.Bitmap->Width(), w);
  EXPECT_EQ(PageBitmapCache.Bitmap->Height(), h);
  EXPECT_EQ(PageBitmapCache.DeviceCompatible, std::int64_t{w} * h < 0x180000);
  const TBitmap* first = PageBitmapCache.Bitmap.get();
  Paint(TRect(0, 0, 100, 100), TRect(0, 0, 700, 500));
  EXPECT_EQ(PageBitmapCache.Bitmap.get(), first);

  // 2000 x 1000 pixels are above the limit: a true-colour DIB of exactly that size.
  TBitmap wide(2000, 1000);
  TMemoryDC wideDC(wide);
  manager_.PaintObjects(wideDC, nullptr, TRect(0, 0, 2000, 1000), TRect(0, 0, 2000, 1000), false, nullptr, false,
                        nullptr, 0);
  ASSERT_NE(PageBitmapCache.Bitmap, nullptr);
  EXPECT_EQ(PageBitmapCache.Bitmap->Width(), std::max(2000, w));
  EXPECT_EQ(PageBitmapCache.Bitmap->Height(), std::max(1000, h));
  if (w < 2000) {
    EXPECT_FALSE(PageBitmapCache.DeviceCompatible);
  }
  EXPECT_EQ(wide.Image().pixel(1999, 999), Rgb(kPageColour));
  // It is never shrunk.
  const TBitmap* grown = PageBitmapCache.Bitmap.get();
  Paint(TRect(0, 0, 10, 10), TRect(0, 0, 100, 100));
  EXPECT_EQ(PageBitmapCache.Bitmap.get(), grown);
}

TEST_F(PagePaintingTest, ThePageAreaIsTheOptionsWindowSizeFromThePagesCorner) {
  // The window rectangle says where the frame goes; the page starts at (0, 0).
  options_.WindowPlacement.Rect = TRect(300, 200, 400, 240);
  manager_.PageBackground.Kind = TBackground::kGradientDown;
  manager_.PageBackground.Colour1 = static_cast<std::int32_t>(kRed);
  manager_.PageBackground.Colour2 = static_cast<std::int32_t>(kRed);
  Paint(TRect(0, 0, 200, 100), TRect(0, 0, 200, 100));
  EXPECT_EQ(Window(0, 0), Rgb(kRed));
  EXPECT_EQ(Window(99, 39), Rgb(kRed));
  EXPECT_NE(Window(100, 40), Rgb(kRed));
  // A page with options of its own uses them.
  manager_.HasOwnOptions = 1;
  manager_.PageOptions.WindowPlacement.Rect = TRect(0, 0, 50, 20);
  manager_.PageBackground.Colour1 = manager_.PageBackground.Colour2 = static_cast<std::int32_t>(kGreen);
  Paint(TRect(0, 0, 200, 100), TRect(0, 0, 200, 100));
  EXPECT_EQ(Window(49, 19), Rgb(kGreen));
  EXPECT_NE(Window(60, 19), Rgb(kGreen));
}
