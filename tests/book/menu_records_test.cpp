// Menu entries and menus: flag-gated blocks, embedded pictures, running
// entry ids, the header's version gate, counts and the order of entries.
#include "book/menu_records.h"

#include <gtest/gtest.h>

#include "pictures/picture_registration.h"
#include "tests/book/book_fixture.h"
#include "tests/support/temp_dir.h"

using namespace booktest;

namespace {

std::unique_ptr<TZAVMenuData> Entry(const char* position, const char* title) {
  auto e = std::make_unique<TZAVMenuData>();
  e->TreePosition = position;
  e->Title = title;
  e->EntryId = 1;
  return e;
}

std::string EntryBytes(TZAVMenuData& e) {
  return Written([&](TFieldWriter& w) { return e.Write(w); });
}

}  // namespace

TEST(MenuEntry, WrittenWithFlagsZeroReadsBackEveryBlockButThePictures) {
  TTestBook book;
  TZAVMenuData e;
  e.Flags = 0;
  e.Group = 3;
  e.HotCtrl = 1;
  e.HotChar = 'S';
  e.HotExtra = 7;
  e.EntryId = 55;
  e.StatusText = "Speichert";
  e.SideTitle = "Seite";
  e.SideTitleData = {4, 5};
  e.SideTitleStyle = 0x43;
  e.Picture1File = "nicht.bmp";
  const std::string bytes = EntryBytes(e);
  TZAVMenuData back;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.Read(r); }, &consumed));
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(back.Flags, 0x47B0u);
  EXPECT_EQ(back.Group, 3);
  EXPECT_EQ(back.HotCtrl, 1);
  EXPECT_EQ(back.HotChar, static_cast<std::uint32_t>('S'));
  EXPECT_EQ(back.HotExtra, 7);
  EXPECT_EQ(back.EntryId, 55);
  EXPECT_EQ(back.StatusText, "Speichert");
  EXPECT_EQ(back.SideTitleData[1], 5);
  EXPECT_EQ(back.SideTitleStyle, 0x43);
  EXPECT_TRUE(back.Picture1File.empty());  // no picture block
}

TEST(MenuEntry, PictureBitWithoutShowingStoresNoPicture) {
  TZAVMenuData plain, flagged;
  plain.Flags = 0;
  flagged.Flags = TZAVMenuData::kPicture1Stored;
  flagged.Picture1File = "bild.bmp";
  EXPECT_EQ(EntryBytes(flagged).size(), EntryBytes(plain).size());
  TZAVMenuData shown;
  shown.Flags = TZAVMenuData::kShowsPicture;
  shown.Picture1File = "bild.bmp";
  // Two embedded files (name, length 0 for a missing file) and the font.
  EXPECT_EQ(EntryBytes(shown).size(), EntryBytes(plain).size() + (2 + 8 + 4) + (2 + 4) + 82);
}

TEST(MenuEntry, PicturesTravelAsEmbeddedFiles) {
  RegisterPictureReaders();  // the program's bitmap reader
  testsupport::TempDir dir;
  // Bitmaps of different widths tell which file a picture came from.
  const std::string first = BitmapFileBytes(12, 2), second = BitmapFileBytes(5, 3);
  dir.Write("bild.bmp", first);
  dir.Write("zwei.bmp", second);
  TZAVMenuData e;
  e.Flags = TZAVMenuData::kPicturesAlwaysStored;
  e.Picture1File = dir.Win("bild.bmp");
  e.Picture2File = dir.Win("zwei.bmp");
  const std::string bytes = EntryBytes(e);
  EXPECT_NE(bytes.find(Le32(static_cast<std::uint32_t>(first.size())) + first), std::string::npos);
  TZAVMenuData back;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.Read(r); }));
  EXPECT_EQ(back.Picture1File, e.Picture1File);
  ASSERT_NE(back.Picture1, nullptr);
  EXPECT_EQ(back.Picture1->Width(), 12);
  ASSERT_NE(back.Picture2, nullptr);
  EXPECT_EQ(back.Picture2->Width(), 5);
  // A damaged length stops the entry.
  std::string damaged = bytes;
  const std::size_t at = damaged.find(Le32(static_cast<std::uint32_t>(first.size())) + first);
  damaged.replace(at, 4, Le32(0x7FFFFFF0));
  TZAVMenuData bad;
  EXPECT_FALSE(ReadFrom(damaged, [&](TFieldReader& r) { return bad.Read(r); }));
}

TEST(MenuEntry, StoredIdMinusOneTakesTheNextRunningId) {
  TZAVMenuData e;
  e.EntryId = -1;
  const std::string bytes = EntryBytes(e);
  {
    TTestBook book;
    book.EntryCounter = 40;
    TZAVMenuData a, b;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return a.Read(r); }));
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return b.Read(r); }));
    EXPECT_EQ(a.EntryId, 41);
    EXPECT_EQ(b.EntryId, 42);
    book.HasObjectManager = false;
    TZAVMenuData c;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return c.Read(r); }));
    EXPECT_EQ(c.EntryId, -1);
  }
  TZAVMenuData noBook;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return noBook.Read(r); }));
  EXPECT_EQ(noBook.EntryId, -1);
}

TEST(MenuEntry, CopyIsDeepAndHasNoCommandId) {
  TZAVMenuData e;
  e.CommandId = 120;
  e.Submenu = 77;
  e.Picture1 = std::make_unique<TDib>(3, 3, 8);
  e.Actions.Add(std::make_unique<TActionStruct>());
  TZAVMenuData copy(e);
  EXPECT_EQ(copy.CommandId, -1);
  EXPECT_EQ(copy.Submenu, 77u);
  ASSERT_NE(copy.Picture1, nullptr);
  EXPECT_NE(copy.Picture1.get(), e.Picture1.get());
  EXPECT_EQ(copy.Actions.Count(), 1);
}

TEST(Menu, HeaderIsReadOnlyFromBooksNewerThan54) {
  TZAVMenuDataManager menu;
  menu.Style = 0x1;
  menu.Title = "Popup";
  menu.DrawMode = 0;
  menu.Active = 1;
  const std::string bytes = Written([&](TFieldWriter& w) { return WriteMenu(menu, w, false, false); });
  // Header: 4 + (2 + 5) + 4 + 4 + 2 + 2 bytes, then the active flag and the count.
  ASSERT_EQ(bytes.size(), 23u + 4u);
  {
    TTestBook book(5, 5);
    TZAVMenuDataManager back;
    std::size_t consumed = 0;
    EXPECT_EQ(ReadFrom(bytes, [&](TFieldReader& r) { return ReadMenu(back, r, false, false) == 0; }, &consumed), true);
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(back.Style, 0x1u);
    EXPECT_EQ(back.Title, "Popup");
    EXPECT_EQ(back.DrawMode, 0);
    EXPECT_EQ(back.Active, 1);
  }
  {
    // The gate looks at the open book, not at the bytes: without the header.
    TTestBook book(5, 4);
    TZAVMenuDataManager back;
    std::size_t consumed = 0;
    EXPECT_TRUE(ReadFrom(bytes.substr(23), [&](TFieldReader& r) { return ReadMenu(back, r, false, false) == 0; },
                         &consumed));
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(back.Style, 0x8000u);
    EXPECT_EQ(back.Title, "");
    EXPECT_EQ(back.Active, 1);
  }
}

TEST(Menu, CountForms) {
  TTestBook book;
  TZAVMenuDataManager menu;
  menu.Entries.push_back(Entry("0;0;-1;-1;", "a"));
  // The header with an empty title: 18 bytes.
  const std::string header = Written([&](TFieldWriter& w) { return WriteMenu(menu, w, true, false); }).substr(0, 18);
  const std::string entry = EntryBytes(*menu.Entries[0]);
  // A wide count of 65539 reads three entries.
  TZAVMenuDataManager wide;
  EXPECT_TRUE(ReadFrom(header + Le32(65539) + entry + entry + entry,
                       [&](TFieldReader& r) { return ReadMenu(wide, r, true, false) == 3; }));
  EXPECT_EQ(wide.Entries.size(), 3u);
  // Narrow without the active flag: the count follows the header.
  TZAVMenuDataManager narrow;
  std::size_t consumed = 0;
  EXPECT_TRUE(ReadFrom(header + Le16(1) + entry, [&](TFieldReader& r) { return ReadMenu(narrow, r, false, true) == 1; },
                       &consumed));
  EXPECT_EQ(consumed, 18u + 2u + entry.size());
  // A count that is negative as int16, or that the bytes cannot hold, is damage.
  TZAVMenuDataManager bad;
  EXPECT_TRUE(ReadFrom(header + Le16(0) + Le16(0x8000) + entry,
                       [&](TFieldReader& r) { return ReadMenu(bad, r, false, false) == -1; }));
  EXPECT_TRUE(ReadFrom(header + Le32(0x7FFF) + entry, [&](TFieldReader& r) { return ReadMenu(bad, r, true, false) == -1; }));
  EXPECT_TRUE(bad.Entries.empty());
}

TEST(Menu, EntriesStandInTreeOrder) {
  TTestBook book;
  TZAVMenuDataManager source;
  source.Entries.push_back(Entry("2;0;-1;-1;", "zwei"));
  source.Entries.push_back(Entry("0;0;-1;-1;", "null"));
  source.Entries.push_back(Entry("1;1;0;0;", "eins"));
  const std::string bytes = Written([&](TFieldWriter& w) { return WriteMenu(source, w, false, false); });
  TZAVMenuDataManager menu;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return ReadMenu(menu, r, false, false) == 3; }));
  ASSERT_EQ(menu.Entries.size(), 3u);
  EXPECT_EQ(menu.Entries[0]->Title, "null");
  EXPECT_EQ(menu.Entries[1]->Title, "eins");
  EXPECT_EQ(menu.Entries[2]->Title, "zwei");
  EXPECT_TRUE(menu.IsSubmenu(*menu.Entries[0]));
  EXPECT_FALSE(menu.IsSubmenu(*menu.Entries[1]));
  EXPECT_EQ(menu.FindByIndex(1), menu.Entries[1].get());
  EXPECT_EQ(menu.FindByIndex(5), nullptr);
  // A position of fewer than four numbers counts as index -1 and goes first.
  InsertMenuEntry(menu.Entries, Entry("7;0;", "kurz"));
  EXPECT_EQ(menu.Entries[0]->Title, "kurz");
  EXPECT_EQ(menu.Entries[0]->TreeIndex(), -1);
}

TEST(Menu, RoundTripsByteForByte) {
  RegisterPictureReaders();  // the program's bitmap reader
  testsupport::TempDir dir;
  dir.Write("ico.bmp", BitmapFileBytes(6, 6));
  TTestBook book;
  TZAVMenuDataManager menu;
  menu.Style = 0x8001;
  menu.Title = "Men\xFC";
  menu.PictureWidth = 16;
  auto file = Entry("0;0;-1;-1;", "&Datei");
  file->Actions.Add(std::make_unique<TActionStruct>());
  file->Flags |= TZAVMenuData::kShowsPicture;
  file->Picture1File = dir.Win("ico.bmp");
  menu.Entries.push_back(std::move(file));
  auto open = Entry("1;1;0;0;", "\xD6" "ffnen\\tStrg+O");
  open->HotCtrl = 1;
  open->HotVirtualKey = 'O';
  open->Reserved[31] = 0xAB;
  menu.Entries.push_back(std::move(open));
  const std::string bytes = Written([&](TFieldWriter& w) { return WriteMenu(menu, w, false, false); });
  TZAVMenuDataManager back;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return ReadMenu(back, r, false, false) == 2; }, &consumed));
  EXPECT_EQ(consumed, bytes.size());
  ASSERT_NE(back.Entries[0]->Picture1, nullptr);
  EXPECT_EQ(Written([&](TFieldWriter& w) { return WriteMenu(back, w, false, false); }), bytes);
  // A copy is separate down to the pictures.
  auto copy = std::make_unique<TZAVMenuDataManager>(back);
  back.Entries.clear();
  ASSERT_NE(copy->Entries[0]->Picture1, nullptr);
  EXPECT_EQ(copy->Entries[0]->Picture1->Width(), 6);
  EXPECT_EQ(Written([&](TFieldWriter& w) { return WriteMenu(*copy, w, false, false); }), bytes);
}
