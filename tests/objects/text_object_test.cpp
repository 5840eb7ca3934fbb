// The text record byte for byte (its defaults, the short shadow offset of
// books before 2.5, masked alignment, skipped trailing fields), its copy
// rules, the factory entries, and what the object paints.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "book/object_factory.h"
#include "book/open_book.h"
#include "objects/register_objects.h"
#include "objects/text_object.h"
#include "platform/gdi/dc.h"
#include "tests/support/record_io.h"

namespace {

using testsupport::Bytes;
using testsupport::Fixed;
using testsupport::Le16;
using testsupport::Le32;
using testsupport::Str;
using testsupport::Written;
using testsupport::Zeros;

// An open book of a given version for the records' version gates.
class TVersionBook : public TOpenBook {
 public:
  TVersionBook(int major, int minor) : version_(major + minor * 0.1f), previous_(SetOpenBook(this)) {}
  ~TVersionBook() override { SetOpenBook(previous_); }
  bool IsFileNewerThan(int major, int minor) const override { return version_ > major + minor * 0.1f; }
  std::int16_t DefaultPathMode() const override { return 0; }
  void ResolvePath(std::string&, int, bool) override {}

 private:
  float version_;
  TOpenBook* previous_;
};

// The stored font record of the default: 9-point Arial on a 96-dpi screen,
// as the font builder leaves it (output precision 11, quality 4).
std::string DefaultFontBytes() {
  return Le32(0x30103) + Le32(static_cast<std::uint32_t>(-12)) + Zeros(16) + std::string("\0\0\0\0\x0B\0\x04\0", 8) +
         Fixed("Arial", 32) + Le32(static_cast<std::uint32_t>(-120)) + Le32(0) + Le16(0x6000) + Zeros(8);
}

// A text record after its head; the shadow offset as stored.
std::string Body(const std::string& shadowOffset, std::uint32_t alignment, const std::string& text,
                 std::uint32_t vertical = 0, const std::string& reserved = Zeros(12)) {
  return Le32(0x808080) + shadowOffset + Le16(0) + Le32(alignment) + DefaultFontBytes() + Str(text) + Le32(vertical) +
         reserved;
}

std::string Head(std::size_t length, std::uint32_t flags = 1) {
  return Le32(static_cast<std::uint32_t>(length)) + Le32(flags) + Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF);
}

std::string Record(const std::string& body, std::uint32_t flags = 1) { return Head(16 + body.size(), flags) + body; }

}  // namespace

TEST(TextRecord, TheDefaultRecordIs138BytesInTheStoredLayout) {
  TTextData data;
  const std::string bytes = Written(data);
  ASSERT_EQ(bytes.size(), 138u);
  EXPECT_EQ(bytes, Record(Body(Le32(2) + Le32(2), 0, "Text")));
  EXPECT_EQ(data.RecordLength, 138);
  ASSERT_NE(data.FontObject, nullptr);

  Bytes in(bytes);
  TTextData back;
  back.Text.clear();
  ASSERT_TRUE(back.Read(in.Reader()));
  EXPECT_EQ(Written(back), bytes);
}

TEST(TextRecord, ABookBefore25StoresTheShadowOffsetShortAndItIsWrittenBackWide) {
  // Vertical 3, horizontal -5, as two int16: 134 bytes.
  const std::string old = Record(Body(Le16(3) + Le16(0xFFFB), 1, "Text"));
  ASSERT_EQ(old.size(), 134u);
  TTextData data;
  {
    TVersionBook book(2, 4);
    Bytes in(old);
    ASSERT_TRUE(data.Read(in.Reader()));
    EXPECT_EQ(in.Stream().Position(), 134u);
  }
  EXPECT_EQ(data.ShadowOffset.Vertical, 3);
  EXPECT_EQ(data.ShadowOffset.Horizontal, -5);
  EXPECT_EQ(data.Alignment, 1);
  EXPECT_EQ(data.Text, "Text");

  TVersionBook book(5, 9);
  const std::string now = Written(data);
  EXPECT_EQ(now.size(), 138u);
  EXPECT_EQ(now, Record(Body(Le32(3) + Le32(0xFFFFFFFB), 1, "Text")));

  // A 2.5 book has the wide form.
  TVersionBook book25(2, 5);
  Bytes in(now);
  TTextData again;
  ASSERT_TRUE(again.Read(in.Reader()));
  EXPECT_EQ(again.ShadowOffset.Horizontal, -5);
}

TEST(TextRecord, ReadingMasksTheAlignmentAndSkipsFieldsItDoesNotKnow) {
  struct Case {
    std::uint32_t stored;
    std::int32_t read;
  };
  for (const Case c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{7, 3}, Case{0xFFFFFFFE, 2}}) {
    Bytes in(Record(Body(Le32(2) + Le32(2), c.stored, "Text")));
    TTextData data;
    ASSERT_TRUE(data.Read(in.Reader()));
    EXPECT_EQ(data.Alignment, c.read) << c.stored;
  }

  // A newer writer's trailing fields are skipped; reserved bytes are kept.
  const std::string reserved = "abcdefghijkl";
  const std::string longer = Record(Body(Le32(1) + Le32(4), 2, "Hallo", 2, reserved) + "NEUER");
  Bytes in(longer + Record(Body(Le32(2) + Le32(2), 0, "Zweiter")));
  TTextData first, second;
  ASSERT_TRUE(first.Read(in.Reader()));
  ASSERT_TRUE(second.Read(in.Reader()));
  EXPECT_EQ(first.Text, "Hallo");
  EXPECT_EQ(first.VerticalAlignment, 2);
  EXPECT_EQ(std::string(first.Reserved.begin(), first.Reserved.end()), reserved);
  EXPECT_EQ(second.Text, "Zweiter");

  // A record cut short fails without reading past its data.
  const std::string whole = Record(Body(Le32(2) + Le32(2), 0, "Text"));
  Bytes cut(whole.substr(0, 60));
  TTextData broken;
  EXPECT_FALSE(broken.Read(cut.Reader()));
}

TEST(TextRecord, AssignCopiesOnlyFromATextRecord) {
  TTextData source;
  source.Text = "Kopie";
  source.Flags = TTextData::TextFlagShadow;
  source.ShadowColor = 0x0000FF;
  source.ShadowOffset = {5, 6};
  source.Rotation = 90;
  source.Alignment = 2;
  source.VerticalAlignment = 1;
  source.Font.LogFont.lfHeight = -30;
  source.Font.Color = 0x00FF00;
  source.Reserved[11] = 9;
  source.Value1 = 42;

  TTextData copy;
  copy.Assign(&source);
  EXPECT_EQ(Written(copy), Written(source));
  ASSERT_NE(copy.FontObject, nullptr);
  EXPECT_NE(copy.FontObject.get(), source.FontObject.get());
  EXPECT_EQ(copy.FontObject->GetLogFont().lfHeight, -30);

  copy.Assign(&copy);
  EXPECT_EQ(copy.Text, "Kopie");

  TKeptData other;
  other.Flags = 0x1234;
  copy.Assign(&other);
  // Its own fields are the defaults again; the head is left alone.
  TTextData defaults;
  EXPECT_EQ(Written(copy).substr(8), Written(defaults).substr(8).replace(0, 4, Le32(42)));
  EXPECT_EQ(copy.Flags, TTextData::kDefaultTextFlags);
}

TEST(TextObject, TheFactoryMakesTextRecordsAndObjects) {
  RegisterStandardObjects();
  ASSERT_TRUE(IsObjectKindBuilt(0));
  std::unique_ptr<TData> data(ObjectDataFactory[0]());
  auto* text = dynamic_cast<TTextData*>(data.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Flags, TTextData::TextFlagWordWrap);

  TObjectInfo info;
  info.Set(0, 5, -1, "Text");
  std::unique_ptr<TObjectElement> made(ObjectElementFactory[0](nullptr, info, nullptr));
  auto* object = dynamic_cast<TTextObject*>(made.get());
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->GetTextData(), nullptr);
  EXPECT_EQ(object->GetTextData()->Text, "Text");
  EXPECT_EQ(object->GetFileRefCount(), 0);
  bool linked = true;
  std::string path = "x", field = "y";
  EXPECT_FALSE(object->GetFileRef(0, linked, path, field));
  EXPECT_FALSE(linked);
  EXPECT_TRUE(path.empty() && field.empty());
  int a = 0, b = 0;
  EXPECT_TRUE(object->ResolveFileRef(0, path, a, b));
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);

  // A record of another kind is not taken for a text record.
  TTextObject foreign(nullptr, info, new TKeptData());
  EXPECT_EQ(foreign.GetTextData(), nullptr);
}

TEST(TextObject, RotatedLinesStartWhereTheAngleSays) {
  struct Case {
    int angle;
    TPoint start;
  };
  const TSize extent(100, 20);
  const Case cases[] = {
      {0, {0, 0}},     {45, {0, 70}},  {90, {0, 99}},  {135, {70, 83}}, {180, {99, 19}},
      {270, {20, 0}},  {300, {17, 0}}, {360, {0, 0}},  {400, {0, 0}},   {-30, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(TTextObject::RotatedTextStart(c.angle, extent), c.start) << c.angle;
}

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// A text object on a white 240 x 200 bitmap. The font is drawn without
// smoothing so that every pixel is the text's colour or untouched.
class PaintedText {
 public:
  explicit PaintedText(const TRect& rect = TRect(10, 10, 110, 60)) : bitmap_(240, 200), dc_(bitmap_) {
    TObjectInfo info;
    info.Set(0, 1, -1, "Text");
    info.Placement.Rect = rect;
    object_ = std::make_unique<TTextObject>(nullptr, info, nullptr);
  }
  TTextData& Data() { return *object_->GetTextData(); }
  TTextObject& Object() { return *object_; }
  void Crisp() {
    LOGFONT lf = Data().Font.LogFont;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    Data().FontObject = std::make_unique<TFont>(lf);
  }
  const QImage& Paint(TPoint origin = TPoint()) {
    dc_.FillRect(TRect(0, 0, 240, 200), TBrush(0xFFFFFF));
    PaintInfo info;
    info.PaintDC = info.WindowDC = &dc_;
    info.OriginX = origin.x;
    info.OriginY = origin.y;
    object_->Paint(info);
    return bitmap_.Image();
  }

 private:
  TBitmap bitmap_;
  TMemoryDC dc_;
  std::unique_ptr<TTextObject> object_;
};

// The bounds of the pixels that match (empty for none).
TRect Bounds(const QImage& image, const std::function<bool(QRgb)>& match) {
  int l = image.width(), t = image.height(), r = -1, b = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (match(image.pixel(x, y))) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      }
  return r < 0 ? TRect() : TRect(l, t, r + 1, b + 1);
}
bool Inked(QRgb p) { return p != kWhite; }
bool Dark(QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; }

}  // namespace

TEST(TextPainting, TheDefaultShowsTextIn9PointAtTheTopLeft) {
  PaintedText text;
  const QImage& image = text.Paint();
  const TRect ink = Bounds(image, Dark);
  ASSERT_FALSE(ink.IsEmpty());
  // "Text" in 9-point Arial (12 pixels): a cap height of about 9, some 23 wide.
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.left, 12);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.top, 13);
  EXPECT_GE(ink.Height(), 8);
  EXPECT_LE(ink.Height(), 10);
  EXPECT_GE(ink.Width(), 19);
  EXPECT_LE(ink.Width(), 26);
  // Black, no shadow.
  EXPECT_EQ(Bounds(image, [](QRgb p) { return Inked(p) && !Dark(p) && qRed(p) - qGreen(p) > 40; }), TRect());

  // The page scroll origin moves the text.
  const TRect scrolled = Bounds(text.Paint(TPoint(5, -7)), Dark);
  EXPECT_EQ(scrolled, ink.OffsetBy(-5, 7));
}

TEST(TextPainting, TheShadowLiesTwoPixelsRightAndBelowUnderTheText) {
  PaintedText text;
  text.Data().Text = "Schatten";
  text.Crisp();
  const QImage plain = text.Paint().copy();
  text.Data().Flags |= TTextData::TextFlagShadow;
  text.Data().ShadowColor = 0x0000FF;  // red
  const QImage shadowed = text.Paint();
  int differences = 0, shadowPixels = 0;
  for (int y = 2; y < plain.height(); ++y)
    for (int x = 2; x < plain.width(); ++x) {
      const QRgb expected = plain.pixel(x, y) != kWhite           ? plain.pixel(x, y)
                            : plain.pixel(x - 2, y - 2) != kWhite ? qRgb(255, 0, 0)
                                                                  : kWhite;
      if (expected == qRgb(255, 0, 0)) ++shadowPixels;
      if (shadowed.pixel(x, y) != expected) ++differences;
    }
  EXPECT_EQ(differences, 0);
  EXPECT_GT(shadowPixels, 20);
}

TEST(TextPainting, AlignmentPlacesTheLineInItsRectangle) {
  struct Case {
    std::int32_t horizontal;
    std::int32_t vertical;
    int rectHeight;
  };
  const TRect base(10, 10, 150, 110);
  PaintedText probe(base);
  probe.Crisp();
  const TRect topLeft = Bounds(probe.Paint(), Inked);
  // The line height DrawText measures with the object's font.
  TBitmap scratch(10, 10);
  TMemoryDC dc(scratch);
  dc.SelectObject(*probe.Data().FontObject);
  TRect line(0, 0, 140, 100);
  dc.DrawText("Text", line, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  const int h = line.Height();

  for (const Case c : {Case{1, 0, 100}, Case{2, 0, 100}, Case{3, 0, 100}, Case{0, 1, 100}, Case{0, 2, 100},
                       Case{0, 7, 100}, Case{0, 1, h}, Case{0, 2, h - 3}}) {
    const TRect rect(base.left, base.top, base.right, base.top + c.rectHeight);
    PaintedText text(rect);
    text.Data().Alignment = c.horizontal;
    text.Data().VerticalAlignment = c.vertical;
    text.Crisp();
    const TRect ink = Bounds(text.Paint(), Inked);
    int dx = 0, dy = 0;
    if (c.horizontal == 1) dx = (base.Width() - topLeft.Width()) / 2 - (topLeft.left - base.left);
    if (c.horizontal == 2) dx = base.right - topLeft.right;
    if (c.rectHeight > h && c.vertical == 1) dy = c.rectHeight / 2 - h / 2;
    if (c.rectHeight > h && c.vertical == 2) dy = c.rectHeight - h;
    EXPECT_NEAR(ink.left, topLeft.left + dx, 2) << c.horizontal << "/" << c.vertical;
    // Text that does not fit is clipped from below, never moved.
    EXPECT_EQ(ink.top, topLeft.top + dy) << c.horizontal << "/" << c.vertical << "/" << c.rectHeight;
  }
}

TEST(TextPainting, WordWrapBreaksLinesAndEmptyTextDrawsNothing) {
  PaintedText text(TRect(10, 10, 60, 120));
  text.Data().Text = "eins zwei drei";
  const TRect wrapped = Bounds(text.Paint(), Dark);
  text.Data().Flags &= ~TTextData::TextFlagWordWrap;
  const TRect single = Bounds(text.Paint(), Dark);
  EXPECT_GT(wrapped.Height(), 2 * single.Height());
  EXPECT_LE(single.right, 60);  // clipped at the rectangle

  text.Data().Text.clear();
  EXPECT_EQ(Bounds(text.Paint(), Inked), TRect());
  // A hidden object paints only when the paint asks for hidden objects.
  text.Data().Text = "Text";
  text.Object().SetVisible(false);
  EXPECT_EQ(Bounds(text.Paint(), Inked), TRect());
}

TEST(TextPainting, ARotatedLineStartsAtItsOffsetAndStaysInItsRectangle) {
  const TRect rect(20, 20, 200, 190);
  PaintedText text(rect);
  text.Data().Text = "Gedreht";
  text.Data().Rotation = 90;
  TBitmap scratch(10, 10);
  TMemoryDC dc(scratch);
  dc.SelectObject(*text.Data().FontObject);
  const TSize extent = dc.GetTextExtent("Gedreht");
  const QImage& image = text.Paint();
  const TRect ink = Bounds(image, Dark);
  ASSERT_FALSE(ink.IsEmpty());
  // Turned up: the line runs from its start at top + w - 1 upward, its
  // cell to the right of the left edge.
  const int start = rect.top + TTextObject::RotatedTextStart(90, extent).y;
  EXPECT_EQ(start, rect.top + extent.cx - 1);
  EXPECT_NEAR(ink.bottom, start, 3);
  EXPECT_GE(ink.top, start - extent.cx);
  EXPECT_GE(ink.left, rect.left);
  EXPECT_LE(ink.right, rect.left + extent.cy);
  EXPECT_GT(ink.Height(), ink.Width());

  // Everything drawn stays inside the rectangle.
  text.Data().Rotation = 200;
  EXPECT_TRUE(rect.Contains(Bounds(text.Paint(), Inked)));
}

TEST(TextObject, SetContentReplacesTheText) {
  PaintedText text;
  text.Object().SetContent("Neu");
  EXPECT_EQ(text.Data().Text, "Neu");
  // With the property asking for it, an empty content hides the object.
  text.Object().Property().Flags |= TProperty::kHideWhenEmpty;
  text.Object().SetContent("");
  EXPECT_FALSE(text.Object().IsVisible());
  text.Object().SetContent("Wieder da");
  EXPECT_TRUE(text.Object().IsVisible());
}
