// The bitmap container file byte for byte, its bounds on damaged files,
// the container object's record, symbol and overview, and the 5-5-5
// palette routine.
#include <gtest/gtest.h>

#include <QImage>

#include "book/object_factory.h"
#include "objects/bitmap_container.h"
#include "objects/register_objects.h"
#include "platform/gdi/dc.h"
#include "tests/book/book_fixture.h"
#include "tests/support/record_io.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bytes;
using testsupport::Le16;
using testsupport::Le32;
using testsupport::Str;
using testsupport::Written;

// Builds container files from little-endian pieces, compares them with what TBmpContainer writes,
// and reads intact and damaged ones back. A file is a header followed by the items, each a name, a
// four-byte mark, a has-DIB word and, if that is set, the DIB itself. The object test swaps in
// RecordOverview as the overview opener, so a double click leaves an item count in g_opened, and
// puts the previous opener back at the end.
HGLOBAL SolidDib(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return platform::DibFromImage(image, 24).Release();
}

// The TDib only borrows the handle: Release detaches it before the view goes out of scope, so the
// caller can still pass the same DIB to a container.
std::string DibBytes(HGLOBAL dib) {
  TDib view(dib);
  const std::string bytes = Written([&](TFieldWriter& w) { return w.Dib(&view); });
  view.Release();
  return bytes;
}

// The fields are version, options, frame colour, frame style and item count, with the defaults of
// a new container in between. The count is signed so that damaged headers can be built; -3 is
// stored as 0xFFFD.
std::string Header(std::uint16_t version, std::int16_t count) {
  return Le16(version) + Le32(3) + Le32(0x00FFFF) + Le16(0) + Le16(static_cast<std::uint16_t>(count));
}

// The result tells whether the version was known, not whether every item could be read.
bool ReadBytes(TBmpContainer& container, const std::string& bytes) {
  Bytes in(bytes);
  return container.Read(in.Reader());
}

// Overviews opened, with the item count of their container.
std::vector<std::size_t> g_opened;
// The container is owned here and destroyed on return, so only its item count is kept.
void RecordOverview(TWindow*, std::unique_ptr<TBmpContainer> container) { g_opened.push_back(container->Items.size()); }

}  // namespace

TEST(BitmapContainer, ItRoundTripsAndItsItemsCarryTheMarkLittleEndian) {
  TBmpContainer container;
  EXPECT_EQ(container.Options, 3u);
  EXPECT_EQ(container.FrameColor, 0x00FFFFu);
  HGLOBAL thumb = SolidDib(4, 3, qRgb(10, 200, 30));
  // Taken before AddItem gets the handle, which the test leaves to the container from then on.
  const std::string dib = DibBytes(thumb);
  container.AddItem(thumb, "C:\\BILDER\\EINS.BMP");
  container.AddItem(nullptr, "zwei.bmp");
  container.FrameStyle = 2;
  const std::string bytes = Written([&](TFieldWriter& w) { return container.Write(w); });
  // The explicit length is needed because the last byte is zero; without it the string would end
  // after three bytes.
  const std::string mark("\xC5\x74\x68\x00", 4);
  EXPECT_EQ(bytes, Le16(1) + Le32(3) + Le32(0x00FFFF) + Le16(2) + Le16(2) + Str("C:\\BILDER\\EINS.BMP") + mark +
                       Le16(1) + dib + Str("zwei.bmp") + mark + Le16(0));

  // The book has to exist before the read, so that the names read are recorded in its Resolved
  // list.
  booktest::TTestBook book;
  TBmpContainer back;
  ASSERT_TRUE(ReadBytes(back, bytes));
  ASSERT_EQ(back.Items.size(), 2u);
  EXPECT_EQ(back.FrameStyle, 2);
  EXPECT_EQ(back.Items[0]->Name, "C:\\BILDER\\EINS.BMP");
  ASSERT_NE(back.Items[0]->Dib, nullptr);
  EXPECT_EQ(back.Items[1]->Dib, nullptr);  // kept, without thumbnail
  EXPECT_EQ(Written([&](TFieldWriter& w) { return back.Write(w); }), bytes);
  // Every picture named went through the book's resolver, recorded as used.
  ASSERT_EQ(book.Resolved.size(), 2u);
  EXPECT_EQ(book.Resolved[1].Kind, TUsedFileKind::File);

  // Has-DIB 5 reads like 1.
  TBmpContainer five;
  ASSERT_TRUE(ReadBytes(five, Header(1, 1) + Str("a") + mark + Le16(5) + dib));
  ASSERT_EQ(five.Items.size(), 1u);
  EXPECT_NE(five.Items[0]->Dib, nullptr);
}

TEST(BitmapContainer, DamagedFilesKeepWhatCameBeforeAndNeverReadPastTheEnd) {
  const std::string mark("\xC5\x74\x68\x00", 4);
  const std::string item = Str("gut.bmp") + mark + Le16(0);
  struct Case {
    const char* name;
    std::string bytes;
    bool known;
    std::size_t items;
  };
  // The bad mark differs only in its lowest byte and ends the reading, so the good item behind it
  // is not picked up. The cut name claims 400 bytes where 3 are left. The oversized DIB costs only
  // the picture: its item still counts, which makes two.
  const Case cases[] = {
      {"version 2", Le16(2) + Le32(0) + Le32(0) + Le16(0) + Le16(1) + item, false, 0},
      {"count 0", Header(1, 0) + item, true, 0},
      {"negative count", Header(1, -3) + item, true, 0},
      {"a bad mark", Header(1, 3) + item + Str("b") + Le32(0x006874C4) + Le16(0) + item, true, 1},
      {"a count beyond the items", Header(1, 32767) + item + item, true, 2},
      {"cut in a name", Header(1, 2) + item + Le16(400) + "abc", true, 1},
      {"a DIB past the end", Header(1, 2) + item + Str("c") + mark + Le16(1) + "BM" + Le32(0x7FFFFFF0), true, 2},
      {"only a version", Le16(1), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBmpContainer container;
    // Old contents show what a read replaces: this item is gone after every row, even for the
    // unknown version, which leaves the settings alone.
    container.AddItem(nullptr, "alt");
    container.FrameStyle = 7;
    EXPECT_EQ(ReadBytes(container, c.bytes), c.known);
    EXPECT_EQ(container.Items.size(), c.items);
    if (!c.known) {
      EXPECT_EQ(container.FrameStyle, 7);  // settings unchanged
    }
  }
}

TEST(BitmapContainer, TheHeaderIsReadAndOverwrittenInPlace) {
  testsupport::TempDir dir;
  const std::string path = dir.Win("bilder.bmc");
  TBmpContainer container;
  container.AddItem(nullptr, "eins.bmp");
  {
    // Kept in its own block so that this file object is gone before WriteHeader opens the same
    // path.
    TFile out;
    ASSERT_TRUE(out.Open(path, TFile::WriteOnly | TFile::Create | TFile::Truncate | TFile::TypeBinary));
    TFieldWriter w(out);
    ASSERT_TRUE(container.Write(w));
  }
  TBmpContainer settings;
  settings.Options = 0;
  settings.FrameColor = 0x123456;
  settings.FrameStyle = 4;
  // The settings container has no items, yet the count in the file must stay 1; otherwise the full
  // read below would lose the item.
  ASSERT_TRUE(settings.WriteHeader(path));
  TBmpContainer header;
  ASSERT_TRUE(header.ReadHeader(path));
  EXPECT_EQ(header.Options, 0u);
  EXPECT_EQ(header.FrameColor, 0x123456u);
  EXPECT_EQ(header.FrameStyle, 4);
  TFile in;
  ASSERT_TRUE(in.Open(path, TFile::ReadOnly | TFile::TypeBinary));
  TBmpContainer whole;
  ASSERT_TRUE(whole.Read(in));
  EXPECT_EQ(whole.Items.size(), 1u);  // the items stay

  // Both calls need an existing file; WriteHeader reports failure instead of starting a new one.
  EXPECT_FALSE(header.ReadHeader(dir.Win("fehlt.bmc")));
  EXPECT_FALSE(settings.WriteHeader(dir.Win("fehlt.bmc")));
}

TEST(BitmapContainerRecord, TheRecordRoundTripsKeepingItsReservedBytes) {
  TBmpContData data;
  EXPECT_EQ(data.Flags, 0x1001u);
  data.ContainerFile = "bilder.bmc";
  // Marks the last of the 32 reserved bytes, so a record that drops or shortens them no longer
  // matches.
  data.Reserved[31] = 9;
  const std::string bytes = Written(data);
  EXPECT_EQ(bytes.substr(16), Str("bilder.bmc") + std::string(31, '\0') + "\x09");
  // The extra bytes show that reading stops at the end of the record.
  Bytes in(bytes + "NEU");
  TBmpContData back;
  ASSERT_TRUE(back.Read(in.Reader()));
  EXPECT_EQ(in.Stream().Position(), bytes.size());
  EXPECT_EQ(Written(back), bytes);
}

TEST(BitmapContainerObject, ANewObjectShowsTheSymbolAtItsSizeAndADoubleClickOpensTheOverview) {
  RegisterStandardObjects();
  ASSERT_TRUE(IsObjectKindBuilt(TBmpContData::kType));
  TObjectInfo info;
  info.Set(TBmpContData::kType, 1, -1, nullptr);
  // The requested 290 x 280 area is not kept: the object shrinks to 32 x 32 at the same corner,
  // hence 10 + 32 = 42 and 20 + 32 = 52.
  info.Placement.Rect = TRect(10, 20, 300, 300);
  std::unique_ptr<TObjectElement> made(ObjectElementFactory[TBmpContData::kType](nullptr, info, nullptr));
  auto* object = dynamic_cast<TBmpContObject*>(made.get());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Rect(), TRect(10, 20, 42, 52));
  EXPECT_FALSE(object->Property().Flags & TProperty::kSizeChangeable);

  TBitmap bitmap(80, 80);
  TMemoryDC dc(bitmap);
  // Repaints on white and counts the pixels that changed; each of them must also lie inside the
  // object's rectangle.
  auto paint = [&] {
    dc.FillRect(TRect(0, 0, 80, 80), TBrush(0xFFFFFF));
    PaintInfo p;
    p.PaintDC = p.WindowDC = &dc;
    object->Paint(p);
    int inked = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x)
        if ((bitmap.Image().pixel(x, y) | 0xFF000000) != 0xFFFFFFFF) {
          ++inked;
          EXPECT_TRUE(object->Rect().Contains(TPoint(x, y)));
        }
    return inked;
  };
  EXPECT_GT(paint(), 500);
  object->GetBmpContData()->Flags &= ~TBmpContData::BmpContFlagShowSymbol;
  EXPECT_EQ(paint(), 0);

  // The overview opens over a container with items, even without the symbol.
  testsupport::TempDir dir;
  auto write = [&](const std::string& name, const std::string& bytes) {
    TFile out;
    EXPECT_TRUE(out.Open(dir.Win(name), TFile::WriteOnly | TFile::Create | TFile::Truncate | TFile::TypeBinary));
    out.Write(bytes.data(), bytes.size());
    return dir.Win(name);
  };
  const std::string mark("\xC5\x74\x68\x00", 4);
  const TBmpOverviewOpener previous = SetBmpOverviewOpener(RecordOverview);
  g_opened.clear();
  struct Case {
    std::string file;
    std::vector<std::size_t> opened;
  };
  for (const Case& c : {Case{write("zwei.bmc", Header(1, 2) + Str("a") + mark + Le16(0) + Str("b") + mark + Le16(0)),
                             {2}},
                        Case{write("leer.bmc", Header(1, 0)), {}},
                        Case{write("version2.bmc", Header(2, 1) + Str("a") + mark + Le16(0)), {}},
                        Case{dir.Win("fehlt.bmc"), {}}}) {
    // Cleared for each file, since the empty, unknown and missing containers must open nothing and
    // an entry left from an earlier row would hide that.
    g_opened.clear();
    object->SetContent(c.file);
    object->LButtonDblClk(0, TPoint(12, 22));
    EXPECT_EQ(g_opened, c.opened) << c.file;
  }
  // The opener is global, so it has to be restored for whatever runs next.
  SetBmpOverviewOpener(previous);
}

TEST(BitmapContainer, ColoursComeFromFiveBitsPerChannel) {
  TDib dib(2, 2, 8);
  std::int32_t values[256] = {};
  // Each channel has five bits, red highest and blue lowest, and is multiplied by 8: the full
  // value 31 gives 248, while 3, 2 and 1 give 24, 16 and 8.
  values[0] = 0x7FFF;
  values[1] = (3 << 10) | (2 << 5) | 1;
  // The routine may change only the three colour bytes, so this value has to survive.
  dib.Colors()[1].rgbReserved = 0x55;
  SetDibColorsFromRgb555(dib.Handle(), values);
  const RGBQUAD* c = dib.Colors();
  EXPECT_EQ(c[0].rgbBlue, 248);
  EXPECT_EQ(c[0].rgbGreen, 248);
  EXPECT_EQ(c[0].rgbRed, 248);
  EXPECT_EQ(c[1].rgbBlue, 8);
  EXPECT_EQ(c[1].rgbGreen, 16);
  EXPECT_EQ(c[1].rgbRed, 24);
  EXPECT_EQ(c[1].rgbReserved, 0x55);
  EXPECT_EQ(c[2].rgbRed, 0);
}
