// The stored records of page objects: framing of kind records, the header,
// timing, tooltip and property block with their older forms, id lists.
#include "book/object_records.h"

#include <gtest/gtest.h>

#include <climits>

#include "book/guide_line_marker.h"
#include "pictures/picture_registration.h"
#include "tests/book/book_fixture.h"
#include "tests/support/temp_dir.h"

using namespace booktest;

namespace {

// The first, always present block of a property: 44 bytes.
std::string PropertyBlock(std::uint32_t flags, std::string_view oldName) {
  // The fields up to the colour take 4 + 2 + 5 * 4 = 26 bytes. With three single bytes, 11 bytes
  // of old name and the last four bytes that gives 44. The colour 0x123456, the third byte 3 and
  // the final 3 come back as FillColour, Byte3 and ZoomMode in the tests below.
  std::string b = Le32(flags) + Le16(0) + Le32(1) + Le32(1) + Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) + Le32(0x123456);
  b += std::string("\x01\x02\x03", 3);
  std::string name(oldName);
  // Pads a short name with zeros and cuts a long one, so the block keeps its size. A name of
  // exactly eleven characters fills the field and leaves no terminating zero.
  name.resize(TProperty::kOldNameSize, '\0');
  b += name;
  // The explicit length is needed: built from the bare literal, the string would stop at its first
  // zero byte and the block would be three bytes short.
  b += std::string("\x03\0\0\0", 4);
  return b;
}

// Builds a guide line record by hand. Five 32-bit values make 20 bytes, the vertical byte and the
// colour bring it to 25, and from version 2 on the tail adds Laid and Centred for 27. The length
// is passed in and not computed, so that a test can store one that disagrees with the bytes.
std::string MarkerRecord(std::int32_t length, std::int32_t version, std::uint8_t vertical, std::uint32_t colour,
                         std::string tail) {
  return Le32(static_cast<std::uint32_t>(length)) + Le32(0x1000) + Le32(7) + Le32(8) +
         Le32(static_cast<std::uint32_t>(version)) + std::string(1, static_cast<char>(vertical)) + Le32(colour) + tail;
}

// Gives the fields values that differ from each other where possible, so that a field dropped,
// swapped or read at the wrong width shows up in the round trip. The bits that announce optional
// parts are left for Write to set.
TProperty FullProperty() {
  TProperty p;
  p.Flags = 0x4 | 0x40 | 0x400000 | 0x10000000;
  p.BorderType = 3;
  p.SizePair = {4, 5};
  p.PointPair = {-6, 7};
  p.FillColour = 0x00AABBCC;
  p.Byte1 = 9;
  p.Byte2 = 10;
  p.Byte3 = 11;
  std::memcpy(p.OldName.data(), "ALT", 3);
  p.ZoomMode = 1;
  p.Bytes3 = {1, 2, 3};
  p.ToolTip.Kind = TToolTipInfo::kPicture;
  p.ToolTip.Colour = 0x112233;
  p.ToolTip.Text = "Hinweis";
  p.ToolTip.PictureFile = "C:\\BILDER\\Tip.bmp";
  p.ToolTip.Reserved[19] = 0x55;
  p.ToolTip.Extra = 0x4242;
  p.ToolTip.Title = "Titel";
  auto action = std::make_unique<TActionStruct>();
  action->Kind = 11;
  action->Param = 77;
  p.Actions.Add(std::move(action));
  p.Flags2 = 0x2 | 0x10 | 0x80;
  p.Name = "Knopf";
  p.InTransition = "Blende";
  p.OutTransition = "Wisch";
  p.InTransitionParams = "a=1";
  p.OutTransitionParams = "b=2";
  p.Strings.Add("eins");
  // The same text a second time on purpose: the list keeps duplicates, and the round trip expects
  // a count of 2.
  p.Strings.Add("eins");
  p.TransitionLookup = 1;
  auto entry = std::make_unique<TZAVMenuData>();
  entry->Title = "&Datei";
  entry->TreePosition = "0;0;-1;-1;";
  entry->EntryId = 5;
  p.Menu.Entries.push_back(std::move(entry));
  p.Menu.Title = "Kontext";
  p.Text5 = "Statuszeile";
  // Only the first and the last of the 16 bytes are set, which is enough to expose a block that is
  // shifted or cut short.
  p.Created[0] = 0xE9;
  p.Created[15] = 0x07;
  p.CursorKind = TProperty::kCursorFile;
  p.CursorFile = "C:\\ZEIGER\\Hand.cur";
  return p;
}

}  // namespace

// --- framing ------------------------------------------------------------------

TEST(RecordFraming, ReaderEndsAtTheStoredLengthAndFindsTheNextRecord) {
  // A newer writer's record: version 3, five unknown trailing bytes.
  const std::string first = MarkerRecord(27 + 5, 3, 1, 0x00FF00, std::string("\x01\x01", 2) + "XXXXX");
  // The tail bytes differ here, 0 and then 1, which fixes their order: Laid comes first, Centred
  // second.
  const std::string second = MarkerRecord(27, 2, 0, 0x0000FF, std::string("\x00\x01", 2));
  TMarkerData a, b;
  std::size_t consumed = 0;
  // The position is tested between the two reads, since && works from left to right. The first
  // record must end at 27 + 5 = 32 although the reader knows only 27 of its bytes; otherwise the
  // second would start inside the X bytes.
  ASSERT_TRUE(ReadFrom(
      first + second, [&](TFieldReader& r) { return a.Read(r) && r.Position() == 32 && b.Read(r); }, &consumed));
  EXPECT_EQ(consumed, first.size() + second.size());
  EXPECT_EQ(a.Vertical, 1);
  EXPECT_EQ(a.LineColour, 0x00FF00u);
  EXPECT_EQ(a.Laid, 1);
  EXPECT_EQ(a.Value1, 7);
  EXPECT_EQ(b.Vertical, 0);
  EXPECT_EQ(b.LineColour, 0x0000FFu);
  EXPECT_EQ(b.Centred, 1);
}

// Version 2 calls for Laid and Centred after the colour, but the stored length 25 ends right
// before them. A reader left standing at 27 would start the second record two bytes late and take
// a wrong length and colour from it.
TEST(RecordFraming, ShortLengthFieldsAreSkippedBackToTheStoredEnd) {
  // A length that ends inside the known fields: the reader still goes to
  // start + length, where the next record starts.
  const std::string first = MarkerRecord(25, 2, 1, 0x00FF00, std::string());
  const std::string second = MarkerRecord(27, 2, 0, 0x0000FF, std::string("\x01\x00", 2));
  TMarkerData a, b;
  ASSERT_TRUE(ReadFrom(first + second, [&](TFieldReader& r) { return a.Read(r) && b.Read(r); }));
  EXPECT_EQ(b.LineColour, 0x0000FFu);
  EXPECT_EQ(b.Laid, 1);
}

// Reading keeps the old version number in the object; only writing raises the record to the
// current form. The two bytes that version 1 lacks stay 0 and are then written out, so 25 bytes
// become 27.
TEST(RecordFraming, VersionOneGuideLineReadsWithoutItsBytesAndIsWrittenAsVersionTwo) {
  const std::string old = MarkerRecord(25, 1, 1, 0x123456, std::string());
  TMarkerData fresh;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(old, [&](TFieldReader& r) { return fresh.Read(r); }, &consumed));
  EXPECT_EQ(consumed, 25u);
  EXPECT_EQ(fresh.Version, 1);
  EXPECT_EQ(fresh.Laid, 0);
  EXPECT_EQ(fresh.Centred, 0);
  const std::string written = Written([&](TFieldWriter& w) { return fresh.Write(w); });
  ASSERT_EQ(written.size(), 27u);
  // Write also updates the length held in the object, not just the one in the output.
  EXPECT_EQ(fresh.RecordLength, 27);
  EXPECT_EQ(written.substr(0, 4), Le32(27));
  // The version is the fifth 32-bit value, so it starts at 4 * 4 = 16. The colour checked next
  // starts at 20 + 1 = 21, behind the vertical byte.
  EXPECT_EQ(written.substr(16, 4), Le32(2));
  EXPECT_EQ(written.substr(21, 4), Le32(0x123456));
}

TEST(RecordFraming, DamagedLengthsFail) {
  // Both records really hold 27 bytes, so it is the stored length alone, 8 or 400, that makes the
  // read fail.
  TMarkerData m;
  // Shorter than the head itself.
  EXPECT_FALSE(ReadFrom(MarkerRecord(8, 2, 0, 0, std::string("\0\0", 2)), [&](TFieldReader& r) { return m.Read(r); }));
  // Longer than the data.
  EXPECT_FALSE(ReadFrom(MarkerRecord(400, 2, 0, 0, std::string("\0\0", 2)), [&](TFieldReader& r) { return m.Read(r); }));
}

TEST(RecordFraming, MarkerAssignTakesOnlyGuideLines) {
  TMarkerData source;
  source.Vertical = 1;
  source.Centred = 1;
  source.LineColour = 0x10;
  // The default is 0x1000, so a 0 in the copy proves that the flags were taken over.
  source.Flags = 0;
  TMarkerData copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.Vertical, 1);
  EXPECT_EQ(copy.LineColour, 0x10u);
  EXPECT_EQ(copy.Flags, 0u);
  // The copy still holds the guide line's values at this point. Assigning from another kind must
  // reset them to the defaults and not just leave the object as it was.
  TData other;
  copy.Assign(&other);  // another kind: the defaults
  EXPECT_EQ(copy.Vertical, 0);
  EXPECT_EQ(copy.LineColour, 0xFF0000u);
  EXPECT_EQ(copy.Flags, 0x1000u);
}

// --- header -------------------------------------------------------------------

TEST(ObjectHeader, DefaultNames) {
  // A generated name is the word for the type followed by Id + 1, so type 1 with id 4 gives
  // Grafik5. Types without a word, here 30 and -1, get question marks. The literal with \xFC is
  // split because the hex escape would otherwise swallow the b and e after it as further digits.
  struct Case {
    std::int16_t type;
    std::int32_t id;
    const char* name;
  } cases[] = {
      {1, 4, "Grafik5"},           {TObjectInfo::kPageType, 0, "Seite#1"}, {30, 7, "???8"},
      {-1, 0, "???1"},             {0, 0, "Text1"},                        {13, 2, "Dia\xFC" "bersicht3"},
      {19, 9, "Listenfenster10"},  {24, 0, "Markierungslinie1"},
  };
  for (const Case& c : cases) {
    TObjectInfo info;
    info.Type = c.type;
    info.Id = c.id;
    EXPECT_EQ(info.GetName(), c.name) << c.type;
    info.Id = 99;  // written once, stable afterwards
    EXPECT_EQ(info.GetName(), c.name);
  }
  TObjectInfo named;
  named.Set(1, 4, -1, "Logo");
  EXPECT_EQ(named.GetName(), "Logo");
  // A null name drops the earlier "Logo", and the next GetName builds one from the new type and
  // id: 2 + 1 gives Schalter3.
  named.Set(6, 2, -1, nullptr);
  EXPECT_EQ(named.GetName(), "Schalter3");
  // The stored name field has 32 bytes, from offset 10 up to the keyword at 42. One is kept for
  // the terminating zero, so 40 characters are cut to 31.
  named.SetName(std::string(40, 'x'));
  EXPECT_EQ(named.GetName(), std::string(31, 'x'));
}

// The layout is fixed: type 2 bytes, id 4, original id 4, then name and keyword with 32 bytes
// each, 74 in total. The offsets below follow from these sizes, so a change to one field moves all
// that come after it.
TEST(ObjectHeader, RawBlockIs74BytesAndRoundTrips) {
  TObjectInfo info;
  info.Set(7, 0x01020304, 31975, "Leiste");
  info.SetKeyword("Stichwort");
  const std::string bytes = Written([&](TFieldWriter& w) { return info.WriteHeader(w); });
  ASSERT_EQ(bytes.size(), TObjectInfo::kHeaderSize);
  EXPECT_EQ(bytes.substr(0, 2), Le16(7));
  EXPECT_EQ(bytes.substr(2, 4), Le32(0x01020304));
  // Compares seven bytes for six letters, so that the terminating zero is checked too.
  EXPECT_EQ(bytes.substr(10, 7), std::string("Leiste\0", 7));
  EXPECT_EQ(bytes.substr(42, 9), "Stichwort");
  TObjectInfo back;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.ReadHeader(r); }));
  EXPECT_TRUE(back.IsSameObject(info));
  EXPECT_EQ(back.OrigId, 31975);
  EXPECT_EQ(back.GetName(), "Leiste");
  EXPECT_EQ(back.GetKeyword(), "Stichwort");
}

TEST(ObjectHeader, PlacementStoresLayerFirst) {
  TObjectPlacement p;
  p.Rect = TRect(1, 2, 3, 4);
  p.Layer = 9;
  const std::string bytes = Written([&](TFieldWriter& w) { return p.Write(w); });
  // The layer takes two bytes and the rectangle four times four, 18 in all. With the rectangle
  // first, reading would mix the layer into the left edge.
  EXPECT_EQ(bytes, Le16(9) + Le32(1) + Le32(2) + Le32(3) + Le32(4));
  TObjectPlacement back;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.Read(r); }));
  EXPECT_TRUE(back.IsEqual(p));
}

// --- timing -------------------------------------------------------------------

TEST(ObjectTiming, TickTimesOfOlderFilesReadAsMilliseconds) {
  // The values are flags, factor, delay, in, show and out time. Without flag 0x4 the times count
  // in ticks of 125 ms: 8 becomes 1000, 4 becomes 500 and 40 becomes 5000. The stored factor 3
  // does not scale them and is replaced by 1.
  const std::string old = Le32(0x1) + Le32(3) + Le32(8) + Le32(4) + Le32(40) + Le32(0);
  TObjectTiming t;
  ASSERT_TRUE(ReadFrom(old, [&](TFieldReader& r) { return t.Read(r); }));
  EXPECT_EQ(t.Factor, 1);
  EXPECT_EQ(t.Delay, 1000);
  EXPECT_EQ(t.InTime, 500);
  EXPECT_EQ(t.ShowTime, 5000);
  EXPECT_EQ(t.OutTime, 0);
  const std::string written = Written([&](TFieldWriter& w) { return t.Write(w); });
  // Writing adds 0x4 to the flags, giving 0x5, which marks the times as milliseconds. Without that
  // mark the next read would multiply them by 125 again.
  EXPECT_EQ(written, Le32(0x5) + Le32(1) + Le32(1000) + Le32(500) + Le32(5000) + Le32(0));
  // Millisecond files are taken as they are.
  TObjectTiming again;
  ASSERT_TRUE(ReadFrom(written, [&](TFieldReader& r) { return again.Read(r); }));
  EXPECT_TRUE(again.IsEqual(t));
}

TEST(ObjectTiming, UntilPageEndStaysSoInOlderFiles) {
  // INT_MAX stands for "until the page ends" and is no tick count. Multiplied by 125 it would not
  // fit into 32 bits, so it has to pass through the conversion unchanged.
  const std::string old = Le32(0x1) + Le32(1) + Le32(0) + Le32(0) + Le32(INT_MAX) + Le32(0);
  TObjectTiming t;
  ASSERT_TRUE(ReadFrom(old, [&](TFieldReader& r) { return t.Read(r); }));
  EXPECT_EQ(t.ShowTime, TObjectTiming::kUntilPageEnd);
}

TEST(ObjectTiming, EndsWithin) {
  // The timed rows add up to 100 + 50 + 200 + 50 = 400, so 400 has ended and 399 has not. A t of 0
  // counts as ended as well. With an in time of -60 the running sum falls from 100 to 40, and such
  // a timing never counts as ended, even at 400.
  struct Case {
    std::int32_t delay, in, show, out, t;
    bool ends;
  } cases[] = {
      {0, 0, INT_MAX, 0, INT_MAX, true},  // asking for the page end
      {0, 0, INT_MAX, 0, 100, false},     // shown until the page ends
      {100, 50, 200, 50, 400, true},      // t at the end
      {100, 50, 200, 50, 399, false},
      {100, 50, 200, 50, 0, true},
      {-1, 50, 200, 50, 400, false},      // negative delay
      {100, -60, 200, 50, 400, false},    // sums not rising
  };
  for (const Case& c : cases) {
    TObjectTiming t;
    t.Set(c.delay, c.in, c.show, c.out, 1);
    EXPECT_EQ(t.EndsWithin(c.t), c.ends) << c.delay << " " << c.in << " " << c.t;
  }
  TObjectTiming t;
  t.Set(100, 50, 200, 50, 1);
  EXPECT_EQ(t.TotalTime(), 400);
}

// --- tooltip and properties -----------------------------------------------------

TEST(ToolTip, DefaultsAndPictureFileBetweenFlagsAndReservedBytes) {
  TToolTipInfo tip;
  EXPECT_EQ(tip.Text, "Meine Botschaft");
  EXPECT_EQ(tip.Title, "Mein Titel");
  EXPECT_EQ(tip.Colour, 0xC0C0C0u);
  EXPECT_STREQ(tip.Font.LogFont.lfFaceName, "Arial");
  EXPECT_EQ(tip.Font.PointSize, 170);

  tip.Kind = TToolTipInfo::kPicture;
  tip.Text = "T";
  tip.PictureFile = "C:\\B.bmp";
  tip.Title = "X";
  const std::string bytes = Written([&](TFieldWriter& w) { return tip.Write(w); });
  // kind 2, colour 4, text 3, font 82, flags 4, then the picture file.
  const std::size_t at = 2 + 4 + 3 + 82;
  // Nothing in the test sets this flag; Write derives it from the title. It tells the reader that
  // a title follows at the end of the record.
  EXPECT_EQ(bytes.substr(at, 4), Le32(TToolTipInfo::kHasTitle));
  EXPECT_EQ(bytes.substr(at + 4, 10), Str("C:\\B.bmp"));
  // Behind the picture file come 20 reserved bytes, 2 for Extra and 3 for the title "X", as a
  // stored string takes two bytes more than its characters. The whole is 91 + 4 + 10 + 20 + 2 + 3
  // = 130 bytes.
  EXPECT_EQ(bytes.size(), at + 4 + 10 + 20 + 2 + 3);

  TToolTipInfo back;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.Read(r); }));
  EXPECT_EQ(back.PictureFile, "C:\\B.bmp");
  EXPECT_EQ(back.Title, "X");
  EXPECT_EQ(back.Picture, nullptr);  // no book: no picture is loaded
}

TEST(ToolTip, PictureOfAnOpenBookIsResolvedAndLoaded) {
  RegisterPictureReaders();  // the program's bitmap reader
  testsupport::TempDir dir;
  dir.Write("Tip.bmp", BitmapFileBytes(1, 1));
  TTestBook book;
  // The book puts this prefix in front of the paths it resolves, so the stored "\Tip.bmp" leads to
  // the bitmap in the temporary directory.
  book.ResolvePrefix = dir.Win();
  TToolTipInfo tip;
  tip.Kind = TToolTipInfo::kPicture;
  tip.PictureFile = "\\Tip.bmp";
  const std::string bytes = Written([&](TFieldWriter& w) { return tip.Write(w); });
  TToolTipInfo back;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.Read(r); }));
  // One entry for the write and the read together: a path must not be recorded twice.
  ASSERT_EQ(book.Resolved.size(), 1u);
  EXPECT_EQ(book.Resolved[0].Kind, TUsedFileKind::File);  // recorded as used
  EXPECT_EQ(back.PictureFile, dir.Win() + "\\Tip.bmp");
  ASSERT_NE(back.Picture, nullptr);
  EXPECT_EQ(back.Picture->Width(), 1);
  // A copy owns a picture of its own.
  TToolTipInfo copy = back;
  ASSERT_NE(copy.Picture, nullptr);
  EXPECT_NE(copy.Picture.get(), back.Picture.get());
}

TEST(Property, WrittenAndReadBackAtTheCurrentVersionIsEqual) {
  // Read and Write get no book as an argument, so the version that decides which parts are stored
  // comes from the book that exists at the time. It has to be created before the first call.
  TTestBook book(5, 9);
  TProperty p = FullProperty();
  const std::string bytes = Written([&](TFieldWriter& w) { return p.Write(w); });
  // FullProperty sets none of these bits, nor those of Flags2 below. Write adds them to the object
  // itself to announce the parts it stores, so p is changed by being written and the later
  // comparisons use its new flags.
  EXPECT_EQ(p.Flags & 0x7000000u, 0x7000000u);
  EXPECT_EQ(p.Flags2 & 0x2Du, 0x2Du);

  TProperty back;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.Read(r); }, &consumed));
  // Nothing may be left over. An unread rest would shift whatever is stored behind the property.
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(back.Flags, p.Flags);
  EXPECT_EQ(back.BorderType, 3);
  EXPECT_EQ(back.PointPair, TPoint(-6, 7));
  EXPECT_EQ(back.FillColour, 0x00AABBCCu);
  EXPECT_EQ(back.Byte3, 11);
  EXPECT_EQ(back.OldName, p.OldName);
  EXPECT_EQ(back.ToolTip.PictureFile, p.ToolTip.PictureFile);
  EXPECT_EQ(back.ToolTip.Extra, 0x4242);
  ASSERT_EQ(back.Actions.Count(), 1);
  EXPECT_EQ(back.Actions[0].Param, 77);
  EXPECT_EQ(back.Flags2, p.Flags2);
  EXPECT_EQ(back.Name, "Knopf");
  EXPECT_EQ(back.OutTransitionParams, "b=2");
  EXPECT_EQ(back.Strings.Count(), 2);
  EXPECT_EQ(back.TransitionLookup, 1);
  ASSERT_EQ(back.Menu.Entries.size(), 1u);
  EXPECT_EQ(back.Menu.Entries[0]->Title, "&Datei");
  EXPECT_EQ(back.Menu.Active, 1);  // the object has its own context menu
  EXPECT_EQ(back.Text5, "Statuszeile");
  EXPECT_EQ(back.Created, p.Created);
  EXPECT_EQ(back.CursorFile, p.CursorFile);
  // Every stored field: the second write gives the same bytes.
  EXPECT_EQ(Written([&](TFieldWriter& w) { return back.Write(w); }), bytes);
}

TEST(Property, CursorFileIsResolvedAsUsed) {
  TTestBook book;
  TProperty p;
  p.CursorKind = TProperty::kCursorFile;
  p.CursorFile = "Hand.ani";
  const std::string bytes = Written([&](TFieldWriter& w) { return p.Write(w); });
  // Forgets whatever was resolved up to here, so that the single entry expected below can only
  // come from reading.
  book.Resolved.clear();
  TProperty back;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.Read(r); }));
  ASSERT_EQ(book.Resolved.size(), 1u);
  EXPECT_EQ(book.Resolved[0].Path, "Hand.ani");
  EXPECT_EQ(book.Resolved[0].Kind, TUsedFileKind::File);
}

TEST(Property, BooksUpToVersion31KeepTheDefaultToolTip) {
  TTestBook book(3, 1);
  // Nothing but the first block; the name comes from the old 11 bytes.
  const std::string bytes = PropertyBlock(0x184, "Schalter1");
  TProperty p;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return p.Read(r); }, &consumed));
  // The data ends after 44 bytes, so a reader that went on to look for a tooltip in a 3.1 book
  // would fail here.
  EXPECT_EQ(consumed, 44u);
  EXPECT_EQ(p.ToolTip.Text, "Meine Botschaft");
  EXPECT_EQ(p.FillColour, 0x123456u);
  EXPECT_EQ(p.Name, "Schalter1");
  EXPECT_EQ(p.Byte3, 3);
  EXPECT_EQ(p.ZoomMode, 3);
}

// Here the name has no terminating zero, and the next stored byte is the 3 of the zoom mode. The
// reader must stop after eleven bytes; going on to the next zero would add that byte to the name.
TEST(Property, OldNameOfAllElevenBytes) {
  TTestBook book(3, 1);
  TProperty p;
  ASSERT_TRUE(ReadFrom(PropertyBlock(0x184, "ABCDEFGHIJK"), [&](TFieldReader& r) { return p.Read(r); }));
  EXPECT_EQ(p.Name, "ABCDEFGHIJK");
}

TEST(Property, BooksUpToVersion49HaveNoMenu) {
  TToolTipInfo tip;
  const std::string tipBytes = Written([&](TFieldWriter& w) { return tip.Write(w); });
  // Flags2: the menu and the creation time announced.
  const std::string created = "0123456789ABCDEF";
  // With kNameStored the name is read from the string behind Flags2, here "Feld", and not from the
  // old name field, which is empty. The 16 bytes of the creation time follow directly, without a
  // menu between them although the flags announce one.
  const std::string bytes = PropertyBlock(0x184 | TProperty::kNameStored, "") + tipBytes +
                            Le32(TProperty::kMenuStored | TProperty::kCreatedStored) + Str("Feld") + created;
  {
    // The braces end this book before the 5.0 one is created, so that each read sees exactly one
    // version.
    TTestBook book(4, 9);
    TProperty p;
    std::size_t consumed = 0;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return p.Read(r); }, &consumed));
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_TRUE(p.Menu.Entries.empty());
    EXPECT_EQ(p.Name, "Feld");
    EXPECT_EQ(std::string(p.Created.begin(), p.Created.end()), created);
  }
  {
    // A 5.0 book takes the same bytes for a menu.
    TTestBook book(5, 0);
    TProperty p;
    // The result is ignored on purpose. Text taken for a menu may or may not parse; what counts is
    // that the creation time no longer comes out right, which shows that the version decides.
    ReadFrom(bytes, [&](TFieldReader& r) { return p.Read(r); });
    EXPECT_NE(std::string(p.Created.begin(), p.Created.end()), created);
  }
}

TEST(Property, AssignCopiesDeeply) {
  TTestBook book;
  TProperty source = FullProperty();
  source.ToolTip.Picture = std::make_unique<TDib>(2, 2, 8);
  TProperty copy(source);
  // Changes the copy and then looks at the source. If the two shared their actions or menu
  // entries, the source would change along with it.
  copy.Actions[0].Param = 1;
  copy.Menu.Entries[0]->Title = "anders";
  EXPECT_EQ(source.Actions[0].Param, 77);
  EXPECT_EQ(source.Menu.Entries[0]->Title, "&Datei");
  ASSERT_NE(copy.ToolTip.Picture, nullptr);
  EXPECT_NE(copy.ToolTip.Picture.get(), source.ToolTip.Picture.get());
  // Compares the copy constructor with the assignment operator by their stored bytes. Each lambda
  // writes a copy of its own, because Write alters the flags of the object it is called on.
  EXPECT_EQ(Written([&](TFieldWriter& w) { return TProperty(source).Write(w); }),
            Written([&](TFieldWriter& w) {
              TProperty again;
              again = source;
              return again.Write(w);
            }));
}

TEST(Property, HasCursor) {
  TProperty p;
  EXPECT_FALSE(p.HasCursor(false));
  p.CursorId = 32649;
  EXPECT_TRUE(p.HasCursor(false));
  // For a cursor file the argument decides how far the check goes. With false a file name is
  // enough, with true the file must exist, so the missing path gives true first and false next.
  p.CursorKind = TProperty::kCursorFile;
  p.CursorFile = "C:\\GIBTSNICHT\\x.cur";
  EXPECT_TRUE(p.HasCursor(false));
  EXPECT_FALSE(p.HasCursor(true));
  // An unknown kind has no cursor, even though the id and the file name are both still set.
  p.CursorKind = 3;
  EXPECT_FALSE(p.HasCursor(false));
}

// --- id lists -------------------------------------------------------------------

TEST(LongArray, AddRemoveAndLookup) {
  TLongArray a;
  EXPECT_TRUE(a.Add(5));
  EXPECT_EQ(a.Count, 1);
  EXPECT_TRUE(a.Add(9));
  // An id can be in the list only once. The second 5 is refused and the count stays at 2.
  EXPECT_FALSE(a.Add(5));
  EXPECT_EQ(a.Count, 2);
  EXPECT_FALSE(a.Remove(4));
  int i = -1;
  EXPECT_TRUE(a.IndexOf(9, &i));
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(a.Swap(0, 1));
  // Index 2 equals the count and is therefore one past the last entry; Swap and Get both refuse
  // it.
  EXPECT_FALSE(a.Swap(0, 2));
  std::int32_t id = 0;
  EXPECT_TRUE(a.Get(0, &id));
  EXPECT_EQ(id, 9);
  EXPECT_FALSE(a.Get(2, &id));
  // After the swap the order is 9, 5. Removing the first entry moves the 5 up to index 0, so no
  // gap remains.
  EXPECT_TRUE(a.Remove(9));
  EXPECT_EQ(a.Count, 1);
  EXPECT_TRUE(a.Get(0, &id));
  EXPECT_EQ(id, 5);
}

TEST(LongArray, StoredFormAndDamagedCounts) {
  TLongArray a;
  a.Add(-1);
  a.Add(70000);
  const std::string bytes = Written([&](TFieldWriter& w) { return a.Write(w); });
  // The count has 16 bits but each id 32: 70000 would not fit into 16, and -1 is stored as
  // 0xFFFFFFFF. Two ids take 2 + 2 * 4 = 10 bytes.
  EXPECT_EQ(bytes, Le16(2) + Le32(0xFFFFFFFF) + Le32(70000));
  TLongArray b;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return b.Read(r); }));
  EXPECT_EQ(b.Count, 2);
  EXPECT_EQ(b.Ids, a.Ids);
  // More ids than an int16 count holds, or than the bytes hold.
  TLongArray c;
  // All 0x8000 * 4 bytes are supplied, so only the count can cause the failure: as an int16 it
  // would be -32768.
  EXPECT_FALSE(ReadFrom(Le16(0x8000) + std::string(0x8000 * 4, '\0'), [&](TFieldReader& r) { return c.Read(r); }));
  EXPECT_EQ(c.Count, 0);
  // Three ids need 12 bytes and only 4 are there. The one id that could be read must not remain,
  // so the list ends up empty.
  EXPECT_FALSE(ReadFrom(Le16(3) + Le32(1), [&](TFieldReader& r) { return c.Read(r); }));
  EXPECT_EQ(c.Count, 0);
}
