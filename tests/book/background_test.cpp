// Page backgrounds: the stored record with its framing and its pictures, the
// run-time brush and picture, and what each kind paints, checked on the
// pixels of the bitmap it paints into.
#include "book/background.h"

#include <gtest/gtest.h>

#include <QImage>

#include "book/paint_info.h"
#include "pictures/picture_registration.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "tests/book/book_fixture.h"
#include "tests/support/temp_dir.h"

using booktest::Le16;
using booktest::Le32;
using booktest::ReadFrom;
using booktest::Str;
using booktest::Written;
using booktest::Zeros;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

QRgb Rgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Reads one record from the bytes; `end` is where the reader stopped.
TReadStatus ReadRecord(const std::string& bytes, TBackground& b, std::size_t* end = nullptr) {
  TReadStatus status = TReadStatus::Damaged;
  ReadFrom(bytes, [&](TFieldReader& r) { return (status = b.Read(r)) == TReadStatus::Ok; }, end);
  return status;
}

// A picture in which every pixel differs: red counts x, green counts y.
QImage Numbered(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 3 % 256, y * 3 % 256, 77));
  return image;
}

std::unique_ptr<TDib> DibOf(const QImage& image) { return std::make_unique<TDib>(platform::DibFromImage(image, 24)); }

// The bytes of a record's fixed part, without the picture.
std::string FixedPart(std::int32_t length, std::uint32_t flags, std::int16_t kind, const std::string& file = "") {
  return Le32(static_cast<std::uint32_t>(length)) + Le32(flags) + Le16(static_cast<std::uint16_t>(kind)) + Le16(0) +
         Le32(0xC0C0C0) + Le32(0x00FFFF) + Str(file) + Zeros(16);
}

// A bitmap that a background paints into, first filled black.
struct Canvas {
  explicit Canvas(int w = 400, int h = 300) : bitmap(w, h), dc(bitmap) { bitmap.Image().fill(kBlack); }
  QRgb At(int x, int y) const { return bitmap.Image().pixel(x, y); }
  PaintInfo Info(const TRect& paint, const TRect& page) {
    PaintInfo info;
    info.PaintDC = &dc;
    info.WindowDC = &dc;
    info.PaintRect = paint;
    info.OriginX = paint.left;
    info.OriginY = paint.top;
    info.PageRect = page;
    info.Flags = PaintInfo::kSkipOutside | PaintInfo::kAlwaysSet;
    return info;
  }
  TBitmap bitmap;
  TMemoryDC dc;
};

TBackground Gradient(std::int16_t kind, COLORREF c1, COLORREF c2) {
  TBackground b;
  b.Kind = kind;
  b.Colour1 = static_cast<std::int32_t>(c1);
  b.Colour2 = static_cast<std::int32_t>(c2);
  return b;
}

}  // namespace

// --- the record ---------------------------------------------------------------

TEST(BackgroundRecord, ADefaultBackgroundWritesTheLightGreySolidRecord) {
  TBackground b;
  ASSERT_NE(b.Brush, nullptr);
  EXPECT_EQ(Written(b), FixedPart(38, 0x5, TBackground::kColour));
  EXPECT_EQ(b.RecordLength, 38);
  EXPECT_EQ(b.Flags, 0x5u);
}

TEST(BackgroundRecord, AReaderEndsAtTheStoredLengthOrRefusesADamagedOne) {
  struct Case {
    const char* name;
    std::string bytes;
    TReadStatus status;
    std::size_t end;  // where the reader stops when it reads
  };
  const std::string longer = FixedPart(38 + 6, 0x5, TBackground::kGradientDown) + "future";
  const Case cases[] = {
      {"exact", FixedPart(38, 0x5, TBackground::kColour), TReadStatus::Ok, 38},
      {"parts of a newer program", longer, TReadStatus::Ok, 44},
      {"length beyond the bytes", FixedPart(60, 0x5, TBackground::kColour), TReadStatus::Damaged, 0},
      {"length below its own field", FixedPart(3, 0x5, TBackground::kColour), TReadStatus::Damaged, 0},
      {"fields cut short", FixedPart(38, 0x5, TBackground::kColour).substr(0, 20), TReadStatus::Damaged, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBackground b;
    std::size_t end = 0;
    ASSERT_EQ(ReadRecord(c.bytes + "NEXT", b, &end), c.status);
    if (c.status == TReadStatus::Ok) {
      EXPECT_EQ(end, c.end);
    }
  }
  TBackground b;
  ASSERT_EQ(ReadRecord(longer, b), TReadStatus::Ok);
  EXPECT_EQ(b.Kind, TBackground::kGradientDown);
  EXPECT_EQ(b.Colour1, 0xC0C0C0);
  EXPECT_EQ(b.Colour2, 0x00FFFF);
}

TEST(BackgroundRecord, AnEmbeddedPictureTravelsInsideTheRecord) {
  TBackground b;
  b.Kind = TBackground::kTiled;
  b.Flags = 0;  // embedded
  b.PictureFile = "kachel.bmp";
  b.Picture = DibOf(Numbered(4, 2));
  b.Reserved[3] = 9;
  const std::string bytes = Written(b);
  EXPECT_EQ(b.RecordLength, static_cast<std::int32_t>(bytes.size()));
  EXPECT_EQ(bytes.substr(0, 4), Le32(static_cast<std::uint32_t>(bytes.size())));
  EXPECT_EQ(bytes[38 + 10], '\x01');     // after the name "kachel.bmp": the picture is there
  EXPECT_EQ(bytes.substr(49, 2), "BM");  // and follows as a DIB

  TBackground back;
  std::size_t end = 0;
  ASSERT_EQ(ReadRecord(bytes + "NEXT", back, &end), TReadStatus::Ok);
  EXPECT_EQ(end, bytes.size());
  ASSERT_NE(back.Picture, nullptr);
  EXPECT_EQ(platform::DibToImage(*back.Picture).convertToFormat(QImage::Format_RGB32), Numbered(4, 2));
  EXPECT_EQ(back.Reserved[3], 9);
  EXPECT_EQ(back.Brush, nullptr);
  EXPECT_TRUE(back == b);
  // An embedded record without its picture says so with a zero byte.
  TBackground none;
  none.Kind = TBackground::kStretched;
  none.Flags = 0;
  EXPECT_EQ(Written(none), FixedPart(39, 0x4, TBackground::kStretched) + std::string(1, '\0'));
}

TEST(BackgroundRecord, OlderRecordsTellAnEmbeddedPictureByItsBitmapHeader) {
  TBackground source;
  source.Picture = DibOf(Numbered(3, 3));
  const std::string dib = booktest::Written([&](TFieldWriter& w) { return w.Dib(source.Picture.get()); });
  const std::string withPicture = FixedPart(static_cast<std::int32_t>(38 + dib.size()), 0x0, TBackground::kStretched);
  TBackground b;
  ASSERT_EQ(ReadRecord(withPicture + dib, b), TReadStatus::Ok);
  ASSERT_NE(b.Picture, nullptr);
  EXPECT_EQ(b.Picture->Width(), 3);

  // No bitmap header there: no picture, and the record still reads.
  TBackground without;
  std::size_t end = 0;
  ASSERT_EQ(ReadRecord(FixedPart(38, 0x0, TBackground::kStretched) + "XXXX", without, &end), TReadStatus::Ok);
  EXPECT_EQ(without.Picture, nullptr);
  EXPECT_EQ(end, 38u);
}

TEST(BackgroundRecord, ALinkedPictureIsResolvedThroughTheOpenBookAndLoaded) {
  RegisterPictureReaders();  // the program's bitmap reader
  testsupport::TempDir dir;
  dir.Write("bild.bmp", booktest::BitmapFileBytes(5, 4));
  booktest::TTestBook book;
  book.ResolvePrefix = dir.Win();
  for (const char* file : {"\\bild.bmp", "\\fehlt.bmp"}) {
    SCOPED_TRACE(file);
    book.Resolved.clear();
    TBackground b;
    ASSERT_EQ(ReadRecord(FixedPart(38 + static_cast<std::int32_t>(std::strlen(file)), 0x5, TBackground::kTiled, file), b),
              TReadStatus::Ok);
    ASSERT_EQ(book.Resolved.size(), 1u);
    EXPECT_EQ(book.Resolved[0].Kind, TUsedFileKind::File);  // recorded as used
    EXPECT_EQ(b.PictureFile, dir.Win() + file);
    // A picture that cannot be had leaves the record valid without one.
    if (std::string(file) == "\\bild.bmp") {
      ASSERT_NE(b.Picture, nullptr);
      EXPECT_EQ(b.Picture->Width(), 5);
    } else {
      EXPECT_EQ(b.Picture, nullptr);
    }
  }
}

TEST(Background, RunTimeResourcesFollowTheKind) {
  struct Case {
    std::int16_t kind;
    std::int16_t pattern;
    bool brush;
  };
  const Case cases[] = {{TBackground::kColour, 0, true},  {TBackground::kPattern, 0, true},
                        {TBackground::kPattern, 11, true}, {TBackground::kPattern, 12, false},
                        {TBackground::kPattern, -1, false}, {TBackground::kStretched, 0, false},
                        {TBackground::kNone, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.pattern);
    TBackground b;
    b.Kind = c.kind;
    b.Pattern = c.pattern;
    b.PrepareResources();
    EXPECT_EQ(b.Brush != nullptr, c.brush);
  }
  // The twelve patterns differ.
  for (int i = 0; i < TBackground::kPatternCount; ++i)
    for (int j = i + 1; j < TBackground::kPatternCount; ++j)
      EXPECT_NE(LoadPatternBitmap(9000 + i)->Image(), LoadPatternBitmap(9000 + j)->Image()) << i << " " << j;
  EXPECT_EQ(LoadPatternBitmap(9012), nullptr);
}

TEST(Background, AssignCopiesThePictureButNotTheReservedBytes) {
  TBackground b;
  b.Kind = TBackground::kStretched;
  b.PictureFile = "a.bmp";
  b.Picture = DibOf(Numbered(2, 2));
  b.Reserved[0] = 1;
  TBackground copy(b);
  EXPECT_EQ(copy.PictureFile, "a.bmp");
  ASSERT_NE(copy.Picture, nullptr);
  EXPECT_NE(copy.Picture.get(), b.Picture.get());
  EXPECT_EQ(copy.Reserved[0], 0);
  const TBackground& same = copy;
  copy = same;  // assigning itself keeps everything
  ASSERT_NE(copy.Picture, nullptr);
  TBackground solid;
  solid.Kind = TBackground::kColour;
  solid.Colour1 = 0x123456;
  copy = solid;
  EXPECT_EQ(copy.Picture, nullptr);
  ASSERT_NE(copy.Brush, nullptr);
}

// --- painting -----------------------------------------------------------------

TEST(BackgroundPainting, ASolidColourFillsThePaintRectangleFromTheBitmapOrigin) {
  Canvas canvas;
  TBackground b;
  b.Colour1 = 0x3366CC;
  b.BuildBrush();
  PaintInfo info = canvas.Info(TRect(100, 100, 300, 200), TRect(0, 0, 800, 600));
  b.PaintPage(info);
  // Page point (100, 100) is bitmap pixel (0, 0).
  EXPECT_EQ(canvas.At(0, 0), Rgb(0x3366CC));
  EXPECT_EQ(canvas.At(199, 99), Rgb(0x3366CC));
  EXPECT_EQ(canvas.At(200, 0), kBlack);
  EXPECT_EQ(canvas.At(0, 100), kBlack);
}

TEST(BackgroundPainting, AGradientPaintsBandsOfEightPixels) {
  struct Case {
    const char* name;
    std::int16_t kind;
    COLORREF c1, c2;
    int height;
    std::vector<std::pair<int, COLORREF>> rows;  // row, colour
  };
  const Case cases[] = {
      // 20 pixels: 3 bands of 8, 8 and 4 pixels; step (200, 100, 50) / 2.
      {"20 pixels", TBackground::kGradientDown, RGB(0, 0, 0), RGB(200, 100, 50), 20,
       {{0, RGB(0, 0, 0)}, {7, RGB(0, 0, 0)}, {8, RGB(100, 50, 25)}, {15, RGB(100, 50, 25)},
        {16, RGB(200, 100, 50)}, {19, RGB(200, 100, 50)}}},
      // Downwards steps truncate toward zero: -255 / 2 = -127.
      {"falling", TBackground::kGradientDown, RGB(255, 255, 255), RGB(0, 0, 0), 20,
       {{0, RGB(255, 255, 255)}, {8, RGB(128, 128, 128)}, {16, RGB(1, 1, 1)}}},
      {"from the second colour", TBackground::kGradientUp, RGB(0, 0, 0), RGB(200, 100, 50), 20,
       {{0, RGB(200, 100, 50)}, {8, RGB(100, 50, 25)}, {19, RGB(0, 0, 0)}}},
      {"8 pixels: one band", TBackground::kGradientDown, RGB(10, 20, 30), RGB(200, 100, 50), 8,
       {{0, RGB(10, 20, 30)}, {7, RGB(10, 20, 30)}}},
      {"3 pixels: one band", TBackground::kGradientUp, RGB(10, 20, 30), RGB(200, 100, 50), 3,
       {{0, RGB(200, 100, 50)}, {2, RGB(200, 100, 50)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(40, 30);
    TBackground b = Gradient(c.kind, c.c1, c.c2);
    b.PaintGradient(canvas.dc, TRect(5, 2, 35, 2 + c.height));
    for (const auto& [row, colour] : c.rows) {
      EXPECT_EQ(canvas.At(5, 2 + row), Rgb(colour)) << "row " << row;
      EXPECT_EQ(canvas.At(34, 2 + row), Rgb(colour)) << "row " << row;
    }
    EXPECT_EQ(canvas.At(5, 2 + c.height), kBlack);  // cut to the rectangle
    EXPECT_EQ(canvas.At(4, 2), kBlack);
  }
}

TEST(BackgroundPainting, APageGradientLiesOnThePageWhateverPartIsPainted) {
  Canvas canvas(100, 40);
  TBackground b = Gradient(TBackground::kGradientDown, RGB(0, 0, 0), RGB(200, 100, 50));
  // A page 20 pixels high; the part from page row 16 on is painted.
  PaintInfo info = canvas.Info(TRect(0, 16, 100, 40), TRect(0, 0, 100, 20));
  b.PaintPage(info);
  EXPECT_EQ(canvas.At(0, 0), Rgb(RGB(200, 100, 50)));  // the third band
  EXPECT_EQ(canvas.At(0, 3), Rgb(RGB(200, 100, 50)));
  EXPECT_EQ(canvas.At(0, 4), kBlack);  // below the page
}

TEST(BackgroundPainting, AnEightByEightPatternStaysAlignedToThePage) {
  // Pattern 7: black at (0, 0) and (4, 4) of every 8 x 8 cell.
  auto black = [](int px, int py) { return (px % 8 == 0 && py % 8 == 0) || (px % 8 == 4 && py % 8 == 4); };
  for (const TPoint origin : {TPoint(0, 0), TPoint(3, 5), TPoint(100, 100), TPoint(13, 250)}) {
    SCOPED_TRACE(testing::Message() << origin.x << "," << origin.y);
    Canvas canvas(32, 32);
    TBackground b;
    b.Kind = TBackground::kPattern;
    b.Pattern = 7;
    b.BuildBrush();
    PaintInfo info = canvas.Info(TRect(origin, TSize(32, 32)), TRect(0, 0, 800, 600));
    b.PaintPage(info);
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if ((canvas.At(x, y) == kBlack) != black(x + origin.x, y + origin.y) ||
            (canvas.At(x, y) != kBlack && canvas.At(x, y) != kWhite))
          ++wrong;
    EXPECT_EQ(wrong, 0);
    // The DC's brush origin is as it was.
    EXPECT_EQ(canvas.dc.GetBrushOrg(), TPoint());
  }
}

TEST(BackgroundPainting, TilesLieOnMultiplesOfThePictureSize) {
  const QImage picture = Numbered(64, 64);
  TBackground b;
  b.Kind = TBackground::kTiled;
  b.Picture = DibOf(picture);
  Canvas canvas(200, 150);
  // Origin (100, 0): the first tile starts 36 pixels left of the bitmap.
  PaintInfo info = canvas.Info(TRect(100, 0, 300, 150), TRect(0, 0, 800, 600));
  b.PaintPage(info);
  EXPECT_EQ(canvas.At(0, 0), picture.pixel(36, 0));
  EXPECT_EQ(canvas.At(27, 0), picture.pixel(63, 0));
  EXPECT_EQ(canvas.At(28, 0), picture.pixel(0, 0));
  for (const TPoint p : {TPoint(5, 7), TPoint(150, 70), TPoint(199, 149), TPoint(91, 128)})
    EXPECT_EQ(canvas.At(p.x, p.y), picture.pixel((p.x + 100) % 64, p.y % 64)) << p.x << "," << p.y;
  EXPECT_EQ(canvas.dc.GetViewportOrg(), TPoint());
}

TEST(BackgroundPainting, AStretchedPictureCoversThePage) {
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  picture.setPixel(0, 1, qRgb(0, 0, 255));
  picture.setPixel(1, 1, qRgb(255, 255, 0));
  TBackground b;
  b.Kind = TBackground::kStretched;
  b.Picture = DibOf(picture);
  Canvas canvas(100, 60);
  PaintInfo info = canvas.Info(TRect(50, 30, 100, 60), TRect(0, 0, 100, 60));
  b.PaintPage(info);
  // The painted part is the page's lower right quarter.
  EXPECT_EQ(canvas.At(0, 0), qRgb(255, 255, 0));
  EXPECT_EQ(canvas.At(49, 29), qRgb(255, 255, 0));
  EXPECT_EQ(canvas.At(50, 0), kBlack);
}

TEST(BackgroundPainting, WithoutBrushOrPictureTheWindowColourFills) {
  struct Case {
    const char* name;
    std::int16_t kind;
    std::int16_t pattern;
  };
  for (const Case& c : {Case{"none", TBackground::kNone, 0}, Case{"picture missing", TBackground::kStretched, 0},
                        Case{"tiles missing", TBackground::kTiled, 0}, Case{"pattern 12", TBackground::kPattern, 12}}) {
    SCOPED_TRACE(c.name);
    TBackground b;
    b.Kind = c.kind;
    b.Pattern = c.pattern;
    b.PrepareResources();
    Canvas page(50, 50);
    PaintInfo info = page.Info(TRect(10, 10, 40, 40), TRect(0, 0, 100, 100));
    b.PaintPage(info);
    EXPECT_EQ(page.At(0, 0), Rgb(SystemWindowColour()));
    EXPECT_EQ(page.At(29, 29), Rgb(SystemWindowColour()));
    EXPECT_EQ(page.At(30, 30), kBlack);
    // The surround painting fills the area moved by the offset.
    Canvas surround(50, 50);
    b.Paint(surround.dc, TRect(0, 0, 10, 10), TPoint(5, 5));
    EXPECT_EQ(surround.At(5, 5), Rgb(SystemWindowColour()));
    EXPECT_EQ(surround.At(4, 4), kBlack);
  }
}

TEST(BackgroundPainting, TheSurroundCutsItsLastTilesToTheArea) {
  const QImage picture = Numbered(64, 64);
  TBackground b;
  b.Kind = TBackground::kTiled;
  b.Picture = DibOf(picture);
  Canvas canvas(120, 100);
  b.Paint(canvas.dc, TRect(10, 10, 110, 80), TPoint());
  EXPECT_EQ(canvas.At(10, 10), picture.pixel(0, 0));
  EXPECT_EQ(canvas.At(10 + 64 + 35, 10 + 64 + 5), picture.pixel(35, 5));  // top-left part of the cut tile
  EXPECT_EQ(canvas.At(110, 50), kBlack);
  EXPECT_EQ(canvas.At(50, 80), kBlack);
  // Gradients and colours fill the area.
  Canvas gradient(20, 30);
  Gradient(TBackground::kGradientDown, RGB(0, 0, 0), RGB(200, 100, 50)).Paint(gradient.dc, TRect(0, 0, 20, 20),
                                                                            TPoint());
  EXPECT_EQ(gradient.At(0, 8), Rgb(RGB(100, 50, 25)));
  EXPECT_EQ(gradient.At(0, 20), kBlack);
}
