// The button record byte for byte, what each kind draws on its pixels, and
// the button on a presented book under synthetic input: clicks, toggles,
// groups and hot keys.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "book/object_factory.h"
#include "book/object_window.h"
#include "objects/button_object.h"
#include "objects/register_objects.h"
#include "platform/gdi/dc.h"
#include "tests/book/book_fixture.h"
#include "tests/book/presentation_fixture.h"
#include "tests/support/record_io.h"

namespace {

using testsupport::Bytes;
using testsupport::Le16;
using testsupport::Le32;
using testsupport::Str;
using testsupport::Written;

// Tests buttons as records, as pictures and under input. The record tests write a TButtonData and
// compare or reread its bytes; the painting tests draw a button without a page through
// PaintedButton and search the pixels with Bounds and At. The ButtonInput tests present a two-page
// book, send mouse and key messages to its page, and read the outcome from the buttons, the test
// database and the actions collected in recorder_.Fired. That fixture attaches the database before
// a test sends input and detaches it before the book is torn down.
constexpr QRgb kWhite = 0xFFFFFFFF;

// A picture of vertical stripes of the colours, each `width` pixels wide.
std::unique_ptr<TDib> Stripes(const std::vector<QRgb>& colours, int width, int height = 20) {
  QImage image(width * static_cast<int>(colours.size()), height, QImage::Format_RGB32);
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < height; ++y) image.setPixel(x, y, colours[static_cast<std::size_t>(x / width)]);
  return std::make_unique<TDib>(platform::DibFromImage(image, 24));
}

// Left and top start at the far edges and right and bottom at -1, so the first match sets all four
// and a negative right means nothing matched, which gives an empty rectangle. Right and bottom are
// exclusive: a single match at (5, 7) yields (5, 7, 6, 8). The area searched must lie inside the
// image.
TRect Bounds(const QImage& image, const std::function<bool(QRgb)>& match, const TRect& within) {
  int l = within.right, t = within.bottom, r = -1, b = -1;
  for (int y = within.top; y < within.bottom; ++y)
    for (int x = within.left; x < within.right; ++x)
      if (match(image.pixel(x, y))) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  return r < 0 ? TRect() : TRect(l, t, r + 1, b + 1);
}
// The limit of 80 also accepts the softened edges of black text, while the faces used here, grey
// 192 and green 192, stay out.
bool Dark(QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; }

// A button on a white 200 x 100 bitmap, painted without a page.
class PaintedButton {
 public:
  explicit PaintedButton(const TRect& rect = TRect(20, 20, 120, 50)) : bitmap_(200, 100), dc_(bitmap_) {
    TObjectInfo info;
    info.Set(TButtonData::kType, 1, -1, "Schalter");
    info.Placement.Rect = rect;
    object_ = std::make_unique<TButtonItem>(nullptr, info, nullptr);
  }
  TButtonData& Data() { return *object_->GetButtonData(); }
  TButtonItem& Object() { return *object_; }
  // Clears to white first, so nothing from an earlier state remains. The reference is to the live
  // bitmap, which the next call paints over; a test that compares two states has to take a copy.
  const QImage& Paint() {
    dc_.FillRect(TRect(0, 0, 200, 100), TBrush(0xFFFFFF));
    PaintInfo info;
    info.PaintDC = info.WindowDC = &dc_;
    object_->Paint(info);
    return bitmap_.Image();
  }
  // Paints anew on each call, so a changed field shows at once. The alpha byte is forced to 0xFF
  // because qRgb colours carry it.
  QRgb At(int x, int y) { return Paint().pixel(x, y) | 0xFF000000; }

 private:
  // Must stay ahead of dc_, which is constructed from it and has to be destroyed first.
  TBitmap bitmap_;
  TMemoryDC dc_;
  std::unique_ptr<TButtonItem> object_;
};

}  // namespace

// --- the record -------------------------------------------------------------------

TEST(ButtonRecord, TheDefaultRecordRoundTripsAndEveryWriteSetsItsPresenceBits) {
  TButtonData data;
  EXPECT_EQ(data.Caption, "Schalter");
  EXPECT_EQ(data.FaceColor, 0xC0C0C0u);
  const std::string bytes = Written(data);
  // Checked after the write, because writing itself sets these bits in the data.
  EXPECT_EQ(data.Flags, 0x1001004u);
  EXPECT_EQ(data.StyleFlags, 0xB0);
  // Head, kind, face, two transparency bytes and colours, alignment, style
  // flags, caption, 82-byte font, cells, group, behaviour.
  ASSERT_EQ(bytes.size(), 16u + 2 + 4 + 2 + 8 + 2 + 4 + (2 + 8) + 82 + 8);
  EXPECT_EQ(bytes.substr(16, 6), Le16(0) + Le32(0xC0C0C0));
  // The caption starts at 16 + 2 + 4 + 2 + 8 + 2 + 4 = 38 and takes a two-byte length plus eight
  // letters.
  EXPECT_EQ(bytes.substr(38, 10), Str("Schalter"));
  // The tail is one cell, cell index 1, group -1 stored as 0xFFFF, and behaviour 0.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), Le16(1) + Le16(1) + Le16(0xFFFF) + Le16(0));

  Bytes in(bytes + "X");
  TButtonData back;
  ASSERT_TRUE(back.Read(in.Reader()));
  EXPECT_EQ(in.Stream().Position(), bytes.size());
  EXPECT_EQ(Written(back), bytes);
}

TEST(ButtonRecord, EmbeddedBitmapsRoundTripAndAnEmptyOneKeepsTheFieldsAfterItInPlace) {
  TButtonData data;
  // Without the linked flag the pictures themselves are stored in the record.
  data.Flags &= ~TData::kLinkedContent;
  data.Kind = TButtonData::kThreeBitmaps;
  data.Bitmap1 = Stripes({qRgb(255, 0, 0)}, 8);
  // The second picture is left out on purpose: if its gap were read with the wrong size, the third
  // picture, the group and the behaviour would all come out shifted.
  data.Bitmap3 = Stripes({qRgb(0, 0, 255)}, 6);
  data.Transparent3 = 1;
  data.TransparentColor3 = 0x00FF00;
  data.GroupNumber = 7;
  data.Behaviour = TButtonData::kToggle;
  const std::string bytes = Written(data);

  Bytes in(bytes);
  TButtonData back;
  ASSERT_TRUE(back.Read(in.Reader()));
  ASSERT_NE(back.Bitmap1, nullptr);
  EXPECT_EQ(back.Bitmap1->Width(), 8);
  EXPECT_EQ(back.Bitmap2, nullptr);  // its has-picture byte is 0
  ASSERT_NE(back.Bitmap3, nullptr);
  EXPECT_EQ(back.Bitmap3->Width(), 6);
  EXPECT_EQ(back.TransparentColor3, 0x00FF00u);
  EXPECT_EQ(back.GroupNumber, 7);
  EXPECT_EQ(back.Behaviour, TButtonData::kToggle);
  EXPECT_EQ(Written(back), bytes);
}

TEST(ButtonRecord, CellValuesOutsideTheirRangeAreResetWhenRead) {
  struct Case {
    std::int16_t count, index, readCount, readIndex;
  };
  // One bad value resets both: count 2 with index 3 reads back as 1 and 1, not as 2 and 1. A count
  // of 99 is still kept, 100 is not.
  for (const Case c : {Case{3, 2, 3, 2}, Case{0, 1, 1, 1}, Case{100, 2, 1, 1}, Case{2, 3, 1, 1}, Case{5, -1, 1, 1},
                       Case{99, 99, 99, 99}}) {
    TButtonData data;
    data.CellCount = c.count;
    data.CellIndex = c.index;
    Bytes in(Written(data));
    TButtonData back;
    ASSERT_TRUE(back.Read(in.Reader()));
    EXPECT_EQ(back.CellCount, c.readCount) << c.count << "/" << c.index;
    EXPECT_EQ(back.CellIndex, c.readIndex) << c.count << "/" << c.index;
  }
}

TEST(ButtonRecord, OldRecordsCarryFourActionsThatBecomeClickActions) {
  // An old writer's record: no flag 0x1000000, four action records after
  // the face colour, no style fields.
  booktest::TTestBook book;
  // Only the enabled one of the four stored actions may reach the button. Its trigger 513 comes
  // back as 514, the message the click actions further down use.
  TActionStruct enabled, disabled;
  enabled.Flags |= TActionStruct::kEnabled;
  enabled.Kind = 11;
  enabled.Param = 3;
  enabled.TriggerMessage = 513;
  disabled.Flags &= ~TActionStruct::kEnabled;
  std::string actions;
  for (TActionStruct* a : {&enabled, &disabled, &disabled, &disabled})
    actions += Written([&](TFieldWriter& w) { return a->Write(w); });
  // The ten zero bytes take the place of the two transparency bytes and their two colours. After
  // the font the record simply ends, without cells, group or behaviour.
  const std::string body = Le16(0) + Le32(0xC0C0C0) + actions + std::string(10, '\0') + Le16(0) + Le32(0) +
                           Str("Alt") + std::string(82, '\0');
  // The head is four 32-bit values, 16 bytes that the stored size includes. Its flags are 0x1000
  // alone, and the absence of 0x1000000 is what marks the record as old.
  const std::string record = Le32(static_cast<std::uint32_t>(16 + body.size())) + Le32(0x1000) + Le32(0xFFFFFFFF) +
                             Le32(0xFFFFFFFF) + body;
  Bytes in(record);
  // Allocated with new because it is passed to the button below; the test goes on using it while
  // the button lives and does not delete it itself.
  auto* data = new TButtonData();
  ASSERT_TRUE(data->Read(in.Reader()));
  EXPECT_EQ(data->Caption, "Alt");
  TObjectInfo info;
  info.Set(TButtonData::kType, 1, -1, nullptr);
  TButtonItem button(nullptr, info, data);
  ASSERT_EQ(button.Property().Actions.Count(), 1);
  EXPECT_EQ(button.Property().Actions[0].Param, 3);
  EXPECT_EQ(button.Property().Actions[0].TriggerMessage, 514);
  // Written again, the record holds no actions.
  EXPECT_LT(Written(*data).size(), record.size());
}

TEST(ButtonRecord, BooksBefore25StoreTheSystemIconsIdentifier) {
  struct Case {
    int major, minor;
    std::int16_t stored, read;
  };
  // Before 2.5 the stored value is an identifier counted from 32512, so 32515 becomes 3, while a
  // small value such as 2 is taken as it is. From 2.5 on it is a plain index, and 32515 or 7 falls
  // back to 0.
  for (const Case c : {Case{2, 4, 32515, 3}, Case{2, 4, 32512, 0}, Case{2, 4, 2, 2}, Case{2, 5, 32515, 0},
                       Case{5, 9, 4, 4}, Case{5, 9, 7, 0}}) {
    TButtonData data;
    data.Kind = TButtonData::kSystemIcon;
    data.IconIndex = c.stored;
    const std::string bytes = Written(data);
    // The open book's version decides how the icon is read, so the book has to exist before Read.
    booktest::TTestBook book(c.major, c.minor);
    Bytes in(bytes);
    TButtonData back;
    ASSERT_TRUE(back.Read(in.Reader()));
    EXPECT_EQ(back.IconIndex, c.read) << c.major << "." << c.minor << " " << c.stored;
  }
}

// --- what it draws --------------------------------------------------------------

TEST(ButtonPainting, TheDefaultIsARaisedGreyFaceWithSchalterCentredThatSinksWhenPressed) {
  PaintedButton button;
  const TRect r(20, 20, 120, 50);
  // A copy is needed, since the later Paint calls draw on the same bitmap.
  const QImage up = button.Paint().copy();
  // Raised: white top-left edge, a darker bottom-right one, a grey face.
  EXPECT_EQ(up.pixel(r.left, r.top + 5) | 0xFF000000, 0xFFFFFFFF);
  EXPECT_NE(up.pixel(r.right - 1, r.top + 5) | 0xFF000000, 0xFFFFFFFF);
  EXPECT_EQ(up.pixel(r.left + 4, r.top + 4) | 0xFF000000, qRgb(192, 192, 192));
  // The search leaves out a two-pixel border, so that the dark lines of the raised or sunken edge
  // are not taken for text.
  const TRect text = Bounds(up, Dark, r.InflatedBy(-2, -2));
  ASSERT_FALSE(text.IsEmpty());
  // "Schalter" in 9-point Arial, centred both ways.
  EXPECT_NEAR((text.left + text.right) / 2, (r.left + r.right) / 2, 2);
  EXPECT_NEAR((text.top + text.bottom) / 2, (r.top + r.bottom) / 2, 2);
  EXPECT_GE(text.Width(), 35);
  EXPECT_LE(text.Width(), 50);

  button.Data().MouseState = 1;
  const QImage down = button.Paint().copy();
  EXPECT_NE(down.pixel(r.left, r.top + 5) | 0xFF000000, 0xFFFFFFFF);  // sunken
  // The pressed caption keeps its size and only moves two pixels right and down.
  EXPECT_EQ(Bounds(down, Dark, r.InflatedBy(-2, -2)), text.OffsetBy(2, 2));

  // Without its caption only the face is drawn.
  button.Data().MouseState = 0;
  button.Data().Flags |= TButtonData::kNoCaption;
  EXPECT_TRUE(Bounds(button.Paint(), Dark, r.InflatedBy(-2, -2)).IsEmpty());
}

TEST(ButtonPainting, ATwoBitmapToggleAlternatesItsPictures) {
  PaintedButton button;
  TButtonData& d = button.Data();
  d.Kind = TButtonData::kTwoBitmaps;
  d.Behaviour = TButtonData::kToggle;
  // With a caption, letters could cover the pixel that is probed in the middle of the face.
  d.Caption.clear();
  d.Bitmap1 = Stripes({qRgb(255, 0, 0)}, 10);
  d.Bitmap2 = Stripes({qRgb(0, 0, 255)}, 10);
  EXPECT_EQ(button.At(60, 30), qRgb(255, 0, 0));
  button.Object().Selected = true;
  EXPECT_EQ(button.At(60, 30), qRgb(0, 0, 255));
  button.Object().Selected = false;
  d.MouseState = 1;  // pressed: the down picture
  EXPECT_EQ(button.At(60, 30), qRgb(0, 0, 255));
}

TEST(ButtonPainting, ACheckBoxToggleWithoutBitmapShowsTheCheckBoxBesideItsCaption) {
  for (const std::int16_t alignment : {0, 1}) {
    PaintedButton button(TRect(20, 20, 140, 45));
    TButtonData& d = button.Data();
    // This kind expects a picture, but Bitmap1 stays unset; together with the toggle behaviour
    // that brings up the check box.
    d.Kind = TButtonData::kOneBitmap;
    d.Behaviour = TButtonData::kToggle;
    d.StyleFlags |= TButtonData::kCaptionStored;
    d.Caption = "Wahl";
    d.CaptionAlignment = alignment;
    d.FaceColor = 0x00C000;
    const QImage& image = button.Paint();
    // The 13 x 13 box (its white inside and highlight), vertically
    // centred: (25 - 13) / 2 = 6.
    const int boxLeft = alignment == 1 ? 140 - 13 : 20;
    // The search is limited to the button because the bitmap around it is white as well.
    const TRect box = Bounds(image, [](QRgb p) { return (p | 0xFF000000) == 0xFFFFFFFF; }, TRect(20, 20, 140, 45));
    EXPECT_EQ(box, TRect(boxLeft, 26, boxLeft + 13, 39)) << alignment;
    EXPECT_EQ(image.pixel(alignment == 1 ? 25 : 135, 22) | 0xFF000000, qRgb(0, 192, 0));
    const TRect text = Bounds(image, Dark, alignment == 1 ? TRect(20, 20, 127, 45) : TRect(34, 20, 140, 45));
    ASSERT_FALSE(text.IsEmpty()) << alignment;
    if (alignment == 1) {
      EXPECT_LE(text.left, 26);  // left-aligned beside the box
    }
  }
}

TEST(ButtonPainting, AStripBitmapShowsOneCellAndKindSixShowsItsHoverPicture) {
  PaintedButton strip;
  strip.Data().Kind = TButtonData::kOneBitmap;
  strip.Data().Caption.clear();
  strip.Data().Bitmap1 = Stripes({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, 30);
  strip.Data().CellCount = 3;
  // Cells count from 1, so this is the green stripe. It is stretched over the whole button, which
  // is why both outer columns, 20 and 119, must be green too.
  strip.Data().CellIndex = 2;
  const QImage& cells = strip.Paint();
  for (int x : {20, 70, 119}) EXPECT_EQ(cells.pixel(x, 35) | 0xFF000000, qRgb(0, 255, 0)) << x;

  PaintedButton hover;
  hover.Data().Kind = TButtonData::kThreeBitmaps;
  hover.Data().Caption.clear();
  hover.Data().Bitmap1 = Stripes({qRgb(255, 0, 0)}, 10);
  hover.Data().Bitmap3 = Stripes({qRgb(255, 255, 0)}, 10);
  // Moving over the button sets state 2, which selects the third picture; leaving brings the first
  // one back.
  hover.Object().MouseMove(0, TPoint(30, 30));
  EXPECT_EQ(hover.Data().MouseState, 2);
  EXPECT_EQ(hover.At(60, 30), qRgb(255, 255, 0));
  hover.Object().MouseLeave(0, TPoint());
  EXPECT_EQ(hover.At(60, 30), qRgb(255, 0, 0));
}

TEST(ButtonObject, TheHotKeyIsTheLetterAfterTheAmpersand) {
  struct Case {
    const char* caption;
    UINT key;
    bool matches;
  };
  // The letter matches in either case and anywhere in the caption. An ampersand at the end names
  // no key, and the string's closing zero must not match key 0.
  for (const Case c : {Case{"&Weiter", 'W', true}, Case{"&Weiter", 'w', true}, Case{"Wei&ter", 'T', true},
                       Case{"Weiter", 'W', false}, Case{"W&", 'W', false}, Case{"&", 0, false},
                       Case{"a&b", 'A', false}}) {
    PaintedButton button;
    button.Data().Caption = c.caption;
    EXPECT_EQ(button.Object().MatchesHotKey(c.key), c.matches) << c.caption << " " << c.key;
  }
}

TEST(ButtonObject, TheFactoryMakesButtonsAndFileReferencesFollowTheKind) {
  RegisterStandardObjects();
  ASSERT_TRUE(IsObjectKindBuilt(TButtonData::kType));
  std::unique_ptr<TData> data(ObjectDataFactory[TButtonData::kType]());
  ASSERT_NE(dynamic_cast<TButtonData*>(data.get()), nullptr);
  struct Case {
    std::int16_t kind;
    int refs;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 0}, Case{3, 0}, Case{4, 2}, Case{5, 1}, Case{6, 3}}) {
    PaintedButton button;
    button.Data().Kind = c.kind;
    EXPECT_EQ(button.Object().GetFileRefCount(), c.refs) << c.kind;
  }
}

// --- under synthetic input on a presented book ------------------------------------

namespace {

// The group ids have to stay consecutive, because the page layout derives each member's position
// from its distance to kGroupA.
constexpr std::int32_t kPush = 1, kToggle = 2, kGroupA = 3, kGroupB = 4, kGroupC = 5, kHotKey = 6;

// An absolute page jump fired by a click.
std::unique_ptr<TActionStruct> Jump(std::int32_t page) {
  auto a = std::make_unique<TActionStruct>();
  a->Kind = 11;
  a->Flags |= TActionStruct::kEnabled;
  a->Param = page;
  a->TriggerMessage = 514;
  return a;
}

// The name is built from the id in the same way as the database fields in SetUp, so a button and
// its field find each other and a test can look the field up by id.
TObjectInfo ButtonHeader(std::int32_t id, const TRect& rect, std::int32_t jumpTo) {
  TObjectInfo info = testsupport::ObjectHeader(TButtonData::kType, id, rect);
  info.Property.Actions.Add(Jump(jumpTo));
  info.Property.Flags2 |= TProperty::kBoundToField;
  info.Property.Name = "Feld" + std::to_string(id);
  return info;
}

// Records the actions every posted event matched.
class TPostRecorder : public presenttest::TRecordingInterpreter {
 public:
  // The return value says whether any action matched. With testOnly set nothing is recorded, so a
  // mere query does not count as a fired action.
  bool PostEventActions(TBookStruct&, TSActionStructArrayManager& actions, std::int32_t sender,
                        const TActionEvent* event, bool testOnly) override {
    bool any = false;
    for (const auto& a : actions)
      if (a->MatchesEvent(event)) {
        any = true;
        if (!testOnly) Fired.push_back({sender, a->Param});
      }
    return any;
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> Fired;
};

// The first page has two columns. On the left, x 20 to 120, are the push button, the toggle and
// the hot key button; on the right, x 140 to 240, are group members A, B and C. The rows start at
// y 20, 60 and 100 and are 30 high, which is where the click points in the tests come from.
class ButtonInput : public presenttest::PresentedBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    RegisterStandardObjects();
    presenttest::TBookPlan plan;
    plan.pages = 2;
    plan.fillPage = [](int index, TBookWriter& w) {
      w.Objects().PageInfo.SetName(index == 0 ? "Start" : "Ziel");
      // The second page stays empty; it only serves as the target of the jumps.
      if (index != 0) return;
      // A range jump over pages 2 and 1 continues after the page on show.
      TObjectInfo push = ButtonHeader(kPush, TRect(20, 20, 120, 50), 2);
      auto range = std::make_unique<TActionStruct>();
      range->Kind = 12;
      range->Flags |= TActionStruct::kEnabled;
      range->Ids = {2, 1};
      // This trigger differs from the 514 of the plain jump, so a single click records one action
      // and not two.
      range->TriggerMessage = 515;
      push.Property.Actions.Add(std::move(range));
      w.AddObject(push, nullptr);
      auto toggle = std::make_unique<TButtonData>();
      toggle->Behaviour = TButtonData::kToggleWritesField;
      w.AddObject(ButtonHeader(kToggle, TRect(20, 60, 120, 90), 2), std::move(toggle));
      for (std::int32_t id : {kGroupA, kGroupB, kGroupC}) {
        auto member = std::make_unique<TButtonData>();
        member->Behaviour = TButtonData::kGroupWritesField;
        member->GroupNumber = 9;
        // B and C are both marked initially selected: B, first in order, wins.
        if (id != kGroupA) member->StyleFlags |= TButtonData::kInitiallySelected;
        // The top edge is 20 + 40 * (id - kGroupA), which puts A at 20, B at 60 and C at 100.
        w.AddObject(ButtonHeader(id, TRect(140, 20 + 40 * (id - kGroupA), 240, 50 + 40 * (id - kGroupA)), 2),
                    std::move(member));
      }
      auto hot = std::make_unique<TButtonData>();
      hot->Caption = "&Weiter";
      w.AddObject(ButtonHeader(kHotKey, TRect(20, 100, 120, 130), 2), std::move(hot));
    };
    return plan;
  }
  void SetUp() override {
    PresentedBook::SetUp();
    manager_ = book_->ObjectManager();
    ASSERT_NE(manager_, nullptr);
    for (std::int32_t id : {kToggle, kGroupA, kGroupB, kGroupC})
      db_.Fields.push_back({"Feld" + std::to_string(id), id, TDatabaseField::kText});
    // Entry 1 is also the entry that Field reads.
    db_.CurrentEntry = 1;
    book_->DatabaseAccess = &db_;
    Pass();
    Pass();
  }
  void TearDown() override {
    // The database is a member of this fixture, so the book must let go of it before either is
    // destroyed.
    book_->DatabaseAccess = nullptr;
    // These globals may still point at buttons of the book that is about to go away.
    KeyFocusObject = PressedObject = nullptr;
    PresentedBook::TearDown();
  }
  // The id must belong to an object of the managed page that is a button; the result is
  // dereferenced without a check.
  TButtonItem& Button(std::int32_t id) { return *dynamic_cast<TButtonItem*>(manager_->FindObject(id)); }
  // Takes client coordinates and subtracts the page's origin. Every message carries MK_LBUTTON, so
  // a move counts as one with the button held down.
  void Mouse(UINT msg, int x, int y) {
    page_->SendMessage(msg, MK_LBUTTON, MAKEPOINTLPARAM(x - origin_.x, y - origin_.y));
  }
  void ClickAt(int x, int y) {
    Mouse(WM_LBUTTONDOWN, x, y);
    Mouse(WM_LBUTTONUP, x, y);
  }
  std::string Field(std::int32_t id) {
    std::string value;
    db_.GetValue(1, id, value);
    return value;
  }

  booktest::TTestDatabase db_;
  TPostRecorder recorder_;
  TObjectManager* manager_ = nullptr;
  TPoint origin_;  // where the page lies in the client area: at its corner
};

}  // namespace

TEST_F(ButtonInput, PressMoveOffAndReleaseFiresNothingAndAClickFiresTheJump) {
  TButtonItem& push = Button(kPush);
  Mouse(WM_LBUTTONDOWN, 50, 30);
  EXPECT_EQ(push.GetButtonData()->MouseState, 1);
  Mouse(WM_MOUSEMOVE, 160, 30);  // onto another button: this one is left
  EXPECT_EQ(push.GetButtonData()->MouseState, 0);
  // The release lands on group member A, which must not fire either, as the press did not begin
  // there.
  Mouse(WM_LBUTTONUP, 160, 30);
  EXPECT_TRUE(recorder_.Fired.empty());

  // Released off the button without passing another one.
  Mouse(WM_LBUTTONDOWN, 50, 30);
  // The point (300, 300) lies outside all the buttons and no move was sent, so the release alone
  // has to reset the pressed state.
  Mouse(WM_LBUTTONUP, 300, 300);
  EXPECT_EQ(push.GetButtonData()->MouseState, 0);
  EXPECT_TRUE(recorder_.Fired.empty());

  ClickAt(50, 30);
  ASSERT_EQ(recorder_.Fired.size(), 1u);
  EXPECT_EQ(recorder_.Fired[0], std::make_pair(kPush, 2));
}

// Page 1 is on show and stands at index 1 of the range {2, 1}, so the next position is 2, just
// behind the last entry.
TEST_F(ButtonInput, ARangeJumpContinuesAfterThePageOnShow) { EXPECT_EQ(Button(kPush).SequencePosition, 2); }

TEST_F(ButtonInput, AToggleAlternatesAndWritesOneThenZero) {
  TButtonItem& toggle = Button(kToggle);
  ClickAt(50, 70);
  EXPECT_TRUE(toggle.Selected);
  EXPECT_EQ(Field(kToggle), "1");
  ClickAt(50, 70);
  EXPECT_FALSE(toggle.Selected);
  EXPECT_EQ(Field(kToggle), "0");
  // Toggling does not replace the jump: each of the two clicks fired it as well.
  EXPECT_EQ(recorder_.Fired.size(), 2u);
}

TEST_F(ButtonInput, AGroupKeepsExactlyOneSelected) {
  // The first initially selected button in object order is selected.
  EXPECT_FALSE(Button(kGroupA).Selected);
  EXPECT_TRUE(Button(kGroupB).Selected);
  EXPECT_FALSE(Button(kGroupC).Selected);

  ClickAt(150, 30);  // A
  EXPECT_TRUE(Button(kGroupA).Selected);
  EXPECT_FALSE(Button(kGroupB).Selected);
  EXPECT_FALSE(Button(kGroupC).Selected);
  EXPECT_EQ(Field(kGroupA), "1");
  EXPECT_EQ(Field(kGroupB), "0");
  // Emptied so that the next "1" can only come from the second click on A.
  db_.Values.clear();
  ClickAt(150, 30);  // again: stays selected, writes "1" again
  EXPECT_TRUE(Button(kGroupA).Selected);
  EXPECT_EQ(Field(kGroupA), "1");
  ClickAt(150, 110);  // C
  int selected = 0;
  for (std::int32_t id : {kGroupA, kGroupB, kGroupC}) selected += Button(id).Selected;
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(Button(kGroupC).Selected);
}

TEST_F(ButtonInput, AltWAndWFireTheButtonWithTheHotKey) {
  page_->SendMessage(WM_SYSKEYDOWN, 'W', 0);
  ASSERT_EQ(recorder_.Fired.size(), 1u);
  EXPECT_EQ(recorder_.Fired[0].first, kHotKey);
  // The key press must not leave the button looking pressed.
  EXPECT_EQ(Button(kHotKey).GetButtonData()->MouseState, 0);
  // The key focus is the button now: a typed w (and Return) fire it again.
  page_->SendMessage(WM_CHAR, 'w', 0);
  page_->SendMessage(WM_CHAR, VK_RETURN, 0);
  // One for the Alt key, one for the typed letter and one for Return.
  EXPECT_EQ(recorder_.Fired.size(), 3u);
  page_->SendMessage(WM_CHAR, 'x', 0);
  EXPECT_EQ(recorder_.Fired.size(), 3u);
}

TEST_F(ButtonInput, SetContentRetargetsThePageJumpByTitle) {
  TButtonItem& push = Button(kPush);
  // The title is matched without regard to case and turned into a page number. The jump starts at
  // page 2, so the 1 proves a change, and an unknown title leaves the last target in place.
  push.SetContent("START");
  EXPECT_EQ(push.Property().Actions[0].Param, 1);
  push.SetContent("Gibt es nicht");
  EXPECT_EQ(push.Property().Actions[0].Param, 1);
  push.SetContent("ziel");
  EXPECT_EQ(push.Property().Actions[0].Param, 2);
}

TEST(ButtonPainting, ASystemIconButtonShowsItsIconCentredOnTheFace) {
  // Index 3, the exclamation mark: yellow with black, on the face.
  PaintedButton button(TRect(20, 20, 80, 70));
  button.Data().Kind = TButtonData::kSystemIcon;
  button.Data().IconIndex = 3;
  button.Data().FaceColor = 0x00C000;
  // Called explicitly before Paint for the icon's sake; the painting tests with bitmaps or
  // captions do without it.
  button.Object().PrepareResources();
  const QImage& image = button.Paint();
  const TRect yellow = Bounds(image, [](QRgb p) { return (p | 0xFF000000) == qRgb(255, 220, 0); }, TRect(0, 0, 200, 100));
  // The 32 x 32 icon's cell: (60 - 32) / 2 and (50 - 32) / 2 from the corner.
  EXPECT_TRUE(TRect(34, 29, 66, 61).Contains(yellow));
  EXPECT_GT(yellow.Width(), 24);
  EXPECT_EQ(image.pixel(35, 30) | 0xFF000000, qRgb(0, 192, 0));  // the surround shows the face
  EXPECT_EQ(image.pixel(21, 21) | 0xFF000000, qRgb(0, 192, 0));
}

TEST(ButtonObject, SetContentFillsTheFilesOfItsActionsOrTheStateOfABoundButton) {
  struct Case {
    const char* text;
    std::uint32_t flags;
    const char *file1, *file2, *textField;
  };
  // Two parts are trimmed and fill File1 and File2. Three parts are split only when the flag
  // 0x10000000 is set; without it the whole text, bars included, goes into File1. Fields that get
  // no part keep their old value, which the "alt" texts make visible.
  for (const Case c : {Case{"eins.txt", 0, "eins.txt", "alt2", "alt3"}, Case{"a | b ", 0, "a", "b", "alt3"},
                       Case{"a|b|c", 0, "a|b|c", "alt2", "alt3"}, Case{"a|b|c", 0x10000000, "a", "b", "c"},
                       Case{"nur", 0x10000000, "nur", "alt2", "alt3"}}) {
    PaintedButton button;
    auto action = std::make_unique<TActionStruct>();
    action->Flags |= TActionStruct::kEnabled | c.flags;
    action->File2 = "alt2";
    action->Text = "alt3";
    button.Object().Property().Actions.Add(std::move(action));
    button.Object().SetContent(c.text);
    const TActionStruct& a = button.Object().Property().Actions[0];
    EXPECT_EQ(a.File1, c.file1) << c.text;
    EXPECT_EQ(a.File2, c.file2) << c.text;
    EXPECT_EQ(a.Text, c.textField) << c.text;
  }
  PaintedButton bound;
  // A bound button takes the text as its state, using the same "1" and "0" that a toggle writes to
  // its field.
  bound.Data().Behaviour = TButtonData::kToggleWritesField;
  bound.Object().SetContent("1");
  EXPECT_TRUE(bound.Object().Selected);
  bound.Object().SetContent("0");
  EXPECT_FALSE(bound.Object().Selected);
}
