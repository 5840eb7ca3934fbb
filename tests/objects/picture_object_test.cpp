// The picture record with its embedded or linked picture, what the picture
// object draws, its new content, and the full-screen picture dialog's layout
// and drawing.
#include <gtest/gtest.h>

#include <QImage>

#include "base/serializers.h"
#include "book/object_factory.h"
#include "objects/picture_dialog.h"
#include "objects/picture_object.h"
#include "objects/register_objects.h"
#include "pictures/picture_registration.h"
#include "platform/gdi/dc.h"
#include "platform/paths.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/user.h"
#include "tests/book/book_fixture.h"
#include "tests/support/record_io.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bytes;
using testsupport::Le32;
using testsupport::Str;
using testsupport::Written;

// Makes a 24 bit picture of one colour, so a test can find where it was drawn with Bounds alone.
std::unique_ptr<TDib> Solid(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return std::make_unique<TDib>(platform::DibFromImage(image, 24));
}

QRgb Opaque(QRgb p) { return p | 0xFF000000; }

// The smallest rectangle around all pixels of the colour, with right and bottom exclusive: a
// single pixel at (5, 6) gives (5, 6, 6, 7). If the colour is absent, r stays -1 and the result is
// an empty rectangle.
TRect Bounds(const QImage& image, QRgb colour) {
  int l = image.width(), t = image.height(), r = -1, b = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Opaque(image.pixel(x, y)) == colour) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  return r < 0 ? TRect() : TRect(l, t, r + 1, b + 1);
}

// A picture object without a parent window, painted into a 240 x 200 bitmap in memory. Tests
// change its record or flags and paint again.
class PaintedPicture {
 public:
  explicit PaintedPicture(const TRect& rect) : bitmap_(240, 200), dc_(bitmap_) {
    TObjectInfo info;
    info.Set(TPictureData::kType, 1, -1, "Bild");
    info.Placement.Rect = rect;
    object_ = std::make_unique<TPicObject>(nullptr, info, nullptr);
  }
  // The constructor passes no record, so this is the one the object holds itself; changes to it
  // take effect at the next Paint.
  TPictureData& Data() { return *object_->GetPictureData(); }
  TPicObject& Object() { return *object_; }
  const QImage& Paint() {
    // White again before each paint, so nothing from an earlier call is left to be measured.
    dc_.FillRect(TRect(0, 0, 240, 200), TBrush(0xFFFFFF));
    PaintInfo info;
    info.PaintDC = info.WindowDC = &dc_;
    object_->Paint(info);
    return bitmap_.Image();
  }

 private:
  // Declared before dc_, which is built on it: members are initialised in this order and destroyed
  // in reverse, so the bitmap outlasts the device context.
  TBitmap bitmap_;
  TMemoryDC dc_;
  std::unique_ptr<TPicObject> object_;
};

// The record's fields after the head, before the picture.
std::string Fields(const std::string& name) {
  // In order: the transparent byte, the key colour, the viewer's back colour, the PhotoCD
  // resolution and format, and five reserved bytes. The values must match those set in the round
  // trip test. The last two literals stay apart because the letters a to e are hex digits and
  // would be taken into the escape \x02.
  return Str(name) + std::string("\x01", 1) + Le32(0x00FF00) + Le32(0x112233) + "\x03\x02" + "abcde";
}

}  // namespace

TEST(PictureRecord, ADefaultRecordIsLinkedWithAnEmptyNameAndDrawsNothing) {
  TPictureData data;
  EXPECT_EQ(data.Flags, TData::kLinkedContent);
  EXPECT_EQ(data.PhotoCDResolution, 3);
  EXPECT_EQ(data.PhotoCDFormat, 2);
  // 16 bytes of head, 2 for the empty name, 1 transparent byte, two colours of 4, two PhotoCD
  // bytes and 5 reserved make 34.
  const std::string bytes = Written(data);
  // Linked: no has-picture byte follows the reserved bytes.
  EXPECT_EQ(bytes.size(), 16u + 2 + 1 + 4 + 4 + 1 + 1 + 5);
  // Writing changes the record itself: the flag is now set, even on a linked record that has no
  // such byte.
  EXPECT_EQ(data.Flags, TData::kLinkedContent | TPictureData::kHasPictureByte);

  PaintedPicture picture(TRect(10, 10, 110, 110));
  EXPECT_EQ(Bounds(picture.Paint(), qRgb(255, 255, 255)), TRect(0, 0, 240, 200));
}

TEST(PictureRecord, AnEmbeddedPictureRoundTripsAndOldRecordsAreReadByTheBitmapHeader) {
  TPictureData data;
  // Without the linked flag, so the picture is written into the record.
  data.Flags = TPictureData::kOpenDialog;
  data.FileName = "bild.bmp";
  data.Picture = Solid(12, 8, qRgb(200, 0, 0));
  data.Transparent = 1;
  data.TransparentColor = 0x00FF00;
  data.ViewerBackColor = 0x112233;
  data.Reserved = {'a', 'b', 'c', 'd', 'e'};
  const std::string bytes = Written(data);
  const std::string dib = Written([&](TFieldWriter& w) { return w.Dib(data.Picture.get()); });
  // The 16 bytes of head are skipped; then come the fields, a has-picture byte of 1 and the DIB as
  // the field writer puts it out.
  ASSERT_EQ(bytes.substr(16), Fields("bild.bmp") + "\x01" + dib);

  // Has to exist before the read, because the name is resolved through it and noted in Resolved.
  booktest::TTestBook book;
  Bytes in(bytes);
  TPictureData back;
  ASSERT_TRUE(back.Read(in.Reader()));
  ASSERT_NE(back.Picture, nullptr);
  EXPECT_EQ(back.Picture->Width(), 12);
  EXPECT_EQ(Written(back), bytes);
  // The name went through the book's resolver, recorded as used.
  ASSERT_EQ(book.Resolved.size(), 1u);
  EXPECT_EQ(book.Resolved[0].Kind, TUsedFileKind::File);

  // An old writer: no flag 0x4, no has-picture byte; the DIB follows the
  // reserved bytes directly, or nothing does.
  struct Case {
    std::string tail;
    bool picture;
  };
  // The three tails are a real DIB, two bytes that are no bitmap header, and the end of the
  // record. The last two must still read successfully, just without a picture.
  for (const Case& c : {Case{dib, true}, Case{"XY", false}, Case{"", false}}) {
    const std::string body = Fields("alt.bmp") + c.tail;
    // The head by hand, four 32 bit words: the length with these 16 bytes included, a zero that
    // leaves the has-picture flag unset, and two words of all ones.
    Bytes old(Le32(static_cast<std::uint32_t>(16 + body.size())) + Le32(0) + Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) +
              body);
    TPictureData read;
    ASSERT_TRUE(read.Read(old.Reader()));
    EXPECT_EQ(read.Picture != nullptr, c.picture) << c.tail.size();
  }

  // A has-picture byte of 0: no picture.
  data.Picture.reset();
  Bytes none(Written(data));
  TPictureData empty;
  ASSERT_TRUE(empty.Read(none.Reader()));
  EXPECT_EQ(empty.Picture, nullptr);
}

TEST(PicturePainting, APictureIsStretchedOrFittedKeepingItsAspect) {
  PaintedPicture picture(TRect(20, 20, 120, 120));
  picture.Data().Picture = Solid(200, 100, qRgb(0, 0, 200));
  // Without the aspect flag the picture fills the whole rectangle, here squeezed from 200 to 100
  // in width only.
  EXPECT_EQ(Bounds(picture.Paint(), qRgb(0, 0, 200)), TRect(20, 20, 120, 120));
  picture.Object().Property().Flags |= TPicObject::kKeepAspect;
  // 200 x 100 into 100 x 100: 100 x 50, centred vertically.
  EXPECT_EQ(Bounds(picture.Paint(), qRgb(0, 0, 200)), TRect(20, 45, 120, 95));
}

TEST(PicturePainting, ATransparentPictureLeavesItsKeyColourAndPaintsThroughThePage) {
  PaintedPicture picture(TRect(20, 20, 60, 60));
  // The picture is as large as the rectangle, 40 x 40, so nothing is scaled: the red square from
  // 10 to 30 must appear from 20 + 10 = 30 to 20 + 30 = 50.
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(qRgb(0, 255, 0));
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) image.setPixel(x, y, qRgb(200, 0, 0));
  picture.Data().Picture = std::make_unique<TDib>(platform::DibFromImage(image, 24));
  EXPECT_FALSE(picture.Object().NeedsParentPaint());
  picture.Data().Transparent = 1;
  picture.Data().TransparentColor = 0x00FF00;
  // A transparent picture lets what lies behind it show, so the parent has to paint first; an
  // opaque one does not need that.
  EXPECT_TRUE(picture.Object().NeedsParentPaint());
  const QImage& shown = picture.Paint();
  EXPECT_EQ(Bounds(shown, qRgb(200, 0, 0)), TRect(30, 30, 50, 50));
  EXPECT_EQ(Bounds(shown, qRgb(0, 255, 0)), TRect());
}

TEST(PictureObject, SetContentLoadsTheFileAndResizesUnlessTheSizeIsKept) {
  RegisterPictureReaders();
  testsupport::TempDir dir;
  const std::string file = dir.Win("neu.bmp");
  {
    // In a block of its own, so that the file object is gone before SetContent reads the file.
    const std::unique_ptr<TDib> dib = Solid(30, 20, qRgb(10, 20, 30));
    TFile out;
    ASSERT_TRUE(out.Open(file, TFile::WriteOnly | TFile::Create | TFile::Truncate | TFile::TypeBinary));
    ASSERT_TRUE(WriteDib(out, dib.get()));
  }
  struct Case {
    std::uint32_t flags, flags2;
    TRect after;
  };
  // The 30 x 20 picture resizes the object from its top left corner: 5 + 30 = 35 and 6 + 20 = 26.
  // Either flag alone, each in its own flag word, keeps the old 100 x 100.
  for (const Case c : {Case{0, 0, TRect(5, 6, 35, 26)}, Case{TProperty::kSizeChangeable, 0, TRect(5, 6, 105, 106)},
                       Case{0, TPicObject::kKeepSize2, TRect(5, 6, 105, 106)}}) {
    PaintedPicture picture(TRect(5, 6, 105, 106));
    picture.Object().Property().Flags = c.flags;
    picture.Object().Property().Flags2 = c.flags2;
    picture.Object().SetContent(file);
    ASSERT_NE(picture.Data().Picture, nullptr);
    EXPECT_EQ(picture.Data().FileName, file);
    EXPECT_EQ(picture.Object().Rect(), c.after) << c.flags << "/" << c.flags2;
  }
  // A file that does not load leaves no picture and the size alone.
  PaintedPicture missing(TRect(5, 6, 105, 106));
  missing.Object().Property().Flags = 0;
  missing.Object().SetContent(dir.Win("fehlt.bmp"));
  EXPECT_EQ(missing.Data().Picture, nullptr);
  EXPECT_EQ(missing.Object().Rect(), TRect(5, 6, 105, 106));
}

TEST(PictureObject, TheFactoryMakesPictureObjectsWithOneFileReference) {
  RegisterStandardObjects();
  ASSERT_TRUE(IsObjectKindBuilt(TPictureData::kType));
  // The factory hands out a bare pointer, which the unique_ptr takes over.
  std::unique_ptr<TData> data(ObjectDataFactory[TPictureData::kType]());
  ASSERT_NE(dynamic_cast<TPictureData*>(data.get()), nullptr);
  PaintedPicture picture(TRect(0, 0, 10, 10));
  picture.Data().FileName = "C:\\BILDER\\Foto.bmp";
  bool linked = false;
  std::string path, field;
  EXPECT_EQ(picture.Object().GetFileRefCount(), 1);
  ASSERT_TRUE(picture.Object().GetFileRef(0, linked, path, field));
  // True because a new record is linked by default and the test sets only the name.
  EXPECT_TRUE(linked);
  EXPECT_EQ(field, "C:\\BILDER\\Foto.bmp");
}

// --- the picture dialog -----------------------------------------------------------

TEST(PictureDialog, TheWindowIsCentredAndScrollsWherePicturesAreLarger) {
  const TSize area(1024, 738);
  struct Case {
    const char* name;
    TSize picture;
    bool fullScreen;
    std::uint32_t showTime;
    TRect window;
    int rx, ry;
    TRect drawn;
  };
  // Window is placed in the work area, the drawn rectangle inside the window. Centring gives (1024
  // - 300) / 2 = 362 and (738 - 200) / 2 = 269. The ranges fit scroll steps of 20 pixels, rounded
  // up: 976 / 20 = 48.8 gives 49, while 76 / 20 and 62 / 20 both give 4. With a show time the
  // window is laid out as if full screen were off.
  const Case cases[] = {
      {"fits", {300, 200}, false, 0, TRect(362, 269, 662, 469), 0, 0, TRect(0, 0, 300, 200)},
      {"too wide", {2000, 500}, false, 0, TRect(0, 119, 1024, 619), 49, 0, TRect(0, 0, 2000, 500)},
      {"full screen", {2000, 500}, true, 0, TRect(0, 0, 1024, 738), 49, 0, TRect(0, 119, 2000, 619)},
      {"full screen, small", {300, 200}, true, 0, TRect(0, 0, 1024, 738), 0, 0, TRect(362, 269, 662, 469)},
      {"show time", {300, 200}, true, 3000, TRect(362, 269, 662, 469), 0, 0, TRect(0, 0, 300, 200)},
      {"both too large", {1100, 800}, false, 0, TRect(0, 0, 1024, 738), 4, 4, TRect(0, 0, 1100, 800)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPicDlg::TLayout layout = TPicDlg::ComputeLayout(area, c.picture, c.fullScreen, c.showTime, true);
    EXPECT_EQ(layout.Window, c.window);
    EXPECT_EQ(layout.RangeX, c.rx);
    EXPECT_EQ(layout.RangeY, c.ry);
    EXPECT_EQ(layout.HorizontalBar, c.rx > 0);
    EXPECT_EQ(layout.VerticalBar, c.ry > 0);
    EXPECT_EQ(TPicDlg::PictureRect(area, c.picture, c.fullScreen, c.showTime, true), c.drawn);
  }
  // Without the scroller no bars; full screen then fits the picture, never enlarging it.
  EXPECT_FALSE(TPicDlg::ComputeLayout(area, {2000, 500}, false, 0, false).HorizontalBar);
  // The scale is 1024 / 2000 = 0.512, so the height is 256 and the top is (738 - 256) / 2 = 241.
  EXPECT_EQ(TPicDlg::PictureRect(area, {2000, 500}, true, 0, false), TRect(0, 241, 1024, 497));
  EXPECT_EQ(TPicDlg::PictureRect(area, {300, 200}, true, 0, false), TRect(362, 269, 662, 469));
}

TEST(PictureDialog, FullScreenPaintsTheBackColourAroundThePicture) {
  const std::unique_ptr<TDib> dib = Solid(30, 20, qRgb(200, 0, 0));
  TPicDlg dialog(nullptr, dib.get(), true, 0x00FF00, false);
  // Set by hand because no window is created here. DrawPicture centres in it: (100 - 30) / 2 = 35
  // and (80 - 20) / 2 = 30.
  dialog.WorkArea = TSize(100, 80);
  TBitmap bitmap(100, 80);
  TMemoryDC dc(bitmap);
  dialog.DrawPicture(dc);
  const QImage& image = bitmap.Image();
  EXPECT_EQ(Bounds(image, qRgb(200, 0, 0)), TRect(35, 30, 65, 50));
  EXPECT_EQ(Opaque(image.pixel(2, 2)), qRgb(0, 255, 0));

  // No picture: the dialog closes by itself when it is run.
  TPicDlg empty(nullptr, nullptr, false, 0, true);
  // Without full screen there is no area around the picture to fill, so no brush is made.
  EXPECT_EQ(empty.BackBrush, nullptr);
  EXPECT_NE(empty.Execute(), -1);
}

TEST(PictureObject, ADoubleClickOpensTheDialogOnlyWhenTheRecordAsks) {
  struct Case {
    std::uint32_t flags;
    bool opens, fullScreen;
    COLORREF back;
  };
  // Full screen alone opens nothing; it only changes a dialog that the open flag asks for. The
  // record's back colour is handed on only for full screen, otherwise the dialog gets 0.
  for (const Case c : {Case{0, false, false, 0}, Case{TPictureData::kDialogFullScreen, false, false, 0},
                       Case{TPictureData::kOpenDialog, true, false, 0},
                       Case{TPictureData::kOpenDialog | TPictureData::kDialogFullScreen, true, true, 0x3366CC}}) {
    platform::DialogAnswers answers;
    bool fullScreen = false, scroller = false;
    // Starts at 1, which no case expects, so a handler that never ran would be noticed.
    COLORREF back = 1;
    TDib* shown = nullptr;
    // Copies the dialog's values while it is open, because it may be gone once LButtonDblClk
    // returns.
    answers.Answer("1300").Do([&](TDialog& dialog) {
      auto& pictures = dynamic_cast<TPicDlg&>(dialog);
      fullScreen = pictures.FullScreen;
      scroller = pictures.UseScroller;
      back = pictures.BackColor;
      shown = pictures.Dib;
    });
    PaintedPicture picture(TRect(0, 0, 50, 50));
    picture.Data().Flags = c.flags;
    picture.Data().ViewerBackColor = 0x3366CC;
    picture.Data().Picture = Solid(30, 20, qRgb(1, 2, 3));
    picture.Object().LButtonDblClk(0, TPoint(5, 5));
    ASSERT_EQ(answers.Shown().size(), c.opens ? 1u : 0u) << c.flags;
    if (!c.opens) continue;
    // The dialog shows the record's own picture, not a copy, so the record must keep it for as
    // long as the dialog is open.
    EXPECT_EQ(shown, picture.Data().Picture.get());
    EXPECT_EQ(fullScreen, c.fullScreen);
    EXPECT_TRUE(scroller);
    EXPECT_EQ(back, c.back);
  }
}

TEST(PictureDialog, AShowTimeClosesItOnTheFirstTickAtOrAfterTheTime) {
  const std::unique_ptr<TDib> dib = Solid(30, 20, qRgb(200, 0, 0));
  TPicDlg dialog(nullptr, dib.get(), false, 0, true);
  dialog.ShowTime = 3000;
  ASSERT_TRUE(dialog.Create());
  // The timer handler is called directly and the start tick set by hand, so the test needs no
  // waiting. Here almost no time has passed, well under 3000 ms.
  dialog.StartTick = GetTickCount();
  dialog.EvTimer(TPicDlg::kTimerId);
  EXPECT_TRUE(dialog.IsWindow());
  MSG m;
  // Only looks for a posted WM_CLOSE and leaves the queue as it is.
  EXPECT_FALSE(PeekMessage(&m, dialog.GetHandle(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
  // Exactly the show time ago, or slightly more, which must already count as over. Should the tick
  // count be below 3000, the unsigned subtraction wraps and the difference still comes out right.
  dialog.StartTick = GetTickCount() - 3000;
  dialog.EvTimer(TPicDlg::kTimerId);
  // The handler asks for the close by a posted message, so the test finds it in the queue and
  // takes it out.
  EXPECT_TRUE(PeekMessage(&m, dialog.GetHandle(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
}
