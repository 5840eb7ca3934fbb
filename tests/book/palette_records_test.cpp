// Palette and status-line records, the section directory, the page queries
// that look into page records without loading them, and the two helpers.
#include "book/palette_records.h"

#include <gtest/gtest.h>

#include "book/object_manager.h"
#include "book/page_queries.h"
#include "book/page_record.h"
#include "base/window_helpers.h"
#include "tests/book/book_fixture.h"
#include "tests/book/manager_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

using namespace booktest;
using testsupport::BookBuilder;
using testsupport::OpenedBook;

namespace {

// A book whose object manager the records can reach.
class TBookWithObjects : public TTestBook {
 public:
  TObjectManager* ObjectManager() override { return &Manager; }
  bool ExtractFromContainer(std::string& name) override {
    if (name.rfind("IM:", 0) != 0) return false;
    name = "C:\\ENTPACKT\\" + name.substr(3);
    return true;
  }
  TObjectManager Manager;
};

TToolPalButtonInfoManager FilledPalette() {
  TToolPalButtonInfoManager palette;
  palette.Active = 1;
  palette.PaletteFlags = TToolPalButtonInfoManager::kFlatButtons | 0x100;
  InitFontData(palette.PaletteFont, 12, false, "Courier New");
  auto button = std::make_unique<TToolPalButtonInfo>();
  button->Kind = TToolPalButtonInfo::kObjectButton;
  button->Flags = TToolPalButtonInfo::kFiresObjectEvent;
  button->Id = 7;
  button->ToolTip = "Weiter";
  button->StatusText = "Zur n\xE4" "chsten Seite";
  button->Actions.Add(std::make_unique<TActionStruct>());
  auto entry = std::make_unique<TZAVMenuData>();
  entry->EntryId = 12;  // read without one, an entry takes the book's next id
  button->Menu.Entries.push_back(std::move(entry));
  button->FrameCounts = {3, 1, 1};
  button->ShownFrames = {2, 1, 1};
  button->Reserved = 5;
  button->Gap = 0;
  button->PictureFiles[1] = "C:\\FEHLT\\bild.bmp";
  palette.Buttons.push_back(std::move(button));
  palette.Buttons.push_back(std::make_unique<TToolPalButtonInfo>());
  return palette;
}

TEST(PaletteRecords, ReadIsTheWritersInverse) {
  TTestBook book;
  TToolPalButtonInfoManager palette = FilledPalette();
  const std::string bytes = Written([&](TFieldWriter& w) { return palette.Write(w); });
  EXPECT_TRUE(palette.PaletteFlags & TToolPalButtonInfoManager::kFontStored);

  TToolPalButtonInfoManager read;
  read.Buttons.push_back(std::make_unique<TToolPalButtonInfo>());  // emptied first
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return read.Read(r); }, &consumed));
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(read.Active, 1);
  EXPECT_EQ(read.PaletteFlags, palette.PaletteFlags);
  EXPECT_STREQ(read.PaletteFont.LogFont.lfFaceName, "Courier New");
  ASSERT_EQ(read.Buttons.size(), 2u);
  const TToolPalButtonInfo& b = *read.Buttons[0];
  EXPECT_EQ(b.Kind, TToolPalButtonInfo::kObjectButton);
  EXPECT_EQ(b.Id, 7);
  EXPECT_EQ(b.StatusText, "Zur n\xE4" "chsten Seite");
  EXPECT_EQ(b.Actions.Count(), 1);
  EXPECT_EQ(b.Menu.Entries.size(), 1u);
  EXPECT_EQ(b.FrameCounts[0], 3);
  EXPECT_EQ(b.ShownFrames[0], 2);
  EXPECT_EQ(b.Reserved, 5);
  EXPECT_EQ(b.Gap, 0);
  EXPECT_EQ(b.PictureFiles[1], "C:\\FEHLT\\bild.bmp");
  EXPECT_EQ(read.Buttons[1]->Gap, 2);
  EXPECT_EQ(Written([&](TFieldWriter& w) { return read.Write(w); }), bytes);

  // A copy is deep and the same when written.
  TToolPalButtonInfoManager copy(read);
  EXPECT_NE(copy.Buttons[0].get(), read.Buttons[0].get());
  EXPECT_EQ(Written([&](TFieldWriter& w) { return copy.Write(w); }), bytes);
}

TEST(PaletteRecords, ARecordWithoutItsFontKeepsTheFontItHas) {
  TToolPalButtonInfoManager palette;
  InitFontData(palette.PaletteFont, 30, false, "Times New Roman");
  ASSERT_TRUE(ReadFrom(Le32(0) + Le16(1) + Le32(0), [&](TFieldReader& r) { return palette.Read(r); }));
  EXPECT_EQ(palette.Active, 1);
  EXPECT_EQ(palette.PaletteFlags, 0u);
  EXPECT_STREQ(palette.PaletteFont.LogFont.lfFaceName, "Times New Roman");
  // A button count the bytes left cannot hold.
  EXPECT_FALSE(ReadFrom(Le32(0) + Le16(1) + Le32(1000) + std::string(200, '\0'),
                        [&](TFieldReader& r) { return palette.Read(r); }));
  EXPECT_TRUE(palette.Buttons.empty());
}

TEST(PaletteRecords, ExtentIsTheLargestButton) {
  TBookWithObjects book;
  TToolPalButtonInfoManager palette;
  TSize size(5, 5);
  palette.GetExtent(size);
  EXPECT_EQ(size, TSize(0, 0));

  auto strip = std::make_unique<TToolPalButtonInfo>();
  strip->Pictures[0] = std::make_unique<TDib>(90, 20, 24);  // three frames of 30
  strip->FrameCounts[0] = 3;
  strip->Pictures[2] = std::make_unique<TDib>(10, 25, 24);
  strip->FrameCounts[2] = 0;  // stored back as 1
  palette.Buttons.push_back(std::move(strip));
  palette.GetExtent(size);
  EXPECT_EQ(size, TSize(30, 25));
  EXPECT_EQ(palette.Buttons[0]->FrameCounts[2], 1);

  // A page object as the button: its display rectangle, 1 x 1 without it.
  auto hosted = std::make_unique<TToolPalButtonInfo>();
  hosted->Kind = TToolPalButtonInfo::kObjectButton;
  hosted->Id = 9;
  EXPECT_EQ(hosted->GetSize(), TSize(1, 1));
  TObjectInfo info = testsupport::ObjectHeader(24, 9, TRect(0, 0, 40, 12));
  book.Manager.CreateObject(info, nullptr, false);
  EXPECT_EQ(hosted->GetSize(), TSize(40, 12));
  palette.Buttons.push_back(std::move(hosted));
  palette.GetExtent(size);
  EXPECT_EQ(size, TSize(40, 25));
  EXPECT_EQ(TToolPalButtonInfo().GetSize(), TSize(1, 1));
}

TEST(PaletteRecords, AnObjectServesAsAButtonOnlyOnAShownPalette) {
  TTestBook book;
  TObjectManager manager;
  TObjectInfo info = testsupport::ObjectHeader(24, 7, TRect());
  TObjectElement* object = manager.CreateObject(info, nullptr, false);
  manager.Palettes[TObjectManager::kStatusLine] = FilledPalette();
  EXPECT_TRUE(IsPaletteButtonObject(manager, object));
  manager.Palettes[TObjectManager::kStatusLine].Active = 0;
  EXPECT_FALSE(IsPaletteButtonObject(manager, object));
  manager.Palettes[4] = FilledPalette();
  manager.Palettes[4].Buttons[0]->Kind = TToolPalButtonInfo::kPictureButton;
  EXPECT_FALSE(IsPaletteButtonObject(manager, object));
  EXPECT_FALSE(IsPaletteButtonObject(manager, nullptr));
  EXPECT_TRUE(manager.HasActivePalettes());
}

TEST(SectionDirectory, OlderBooksStoreSixValues) {
  TSectionDirectory d;
  for (int i = 0; i < TSectionDirectory::kCount; ++i) d[i] = 100 + i;
  const std::string bytes = Written([&](TFieldWriter& w) { return WriteSectionDirectory(d, w); });
  ASSERT_EQ(bytes.size(), 52u);
  EXPECT_EQ(bytes.substr(24, 4), Le32(112));  // d12 follows d5

  for (const auto& [minor, values] : {std::pair{0, 6}, std::pair{1, 13}}) {
    TTestBook book(5, minor);
    TSectionDirectory read;
    std::size_t consumed = 0;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return ReadSectionDirectory(read, r); }, &consumed));
    EXPECT_EQ(consumed, values == 6 ? 24u : 52u);
    for (int i = 0; i < TSectionDirectory::kCount; ++i) {
      const bool stored = values == 13 || i < 6;
      EXPECT_EQ(read[i], stored ? 100 + i : TSectionDirectory()[i]) << i;
    }
  }
}

TEST(PageQueries, LookIntoPagesWithoutLoadingThem) {
  testsupport::TempDir dir;
  BookBuilder builder;
  builder.Page(1)
      .Page(2, [](TBookWriter& w) {
        AddLine(w, 5, TRect(1, 2, 3, 4), 0x123456);
        AddLine(w, 6, TRect(), 0);
        w.Objects().HasOwnOptions = 1;
        w.Objects().PageOptions.Caption = "Seite zwei";
        w.Objects().PageDatabase.Name = "bilder.dbd";
      })
      .Page(3, [](TBookWriter& w) { w.Objects().Palettes[TObjectManager::kStatusLine].Active = 1; });
  ASSERT_TRUE(builder.Write(dir.Win("buch.zrt")));
  OpenedBook book(dir.Win("buch.zrt"));
  ASSERT_TRUE(book.IsOpen());
  TFile& file = *book.Book.File;
  const auto& table = book.Book.PageTable;

  // Only the last page's status line is shown.
  EXPECT_TRUE(AnyPageHasPalette(file, table, -1));
  EXPECT_FALSE(AnyPageHasPalette(file, table, 1));
  EXPECT_TRUE(AnyPageHasPalette(file, table, 2));
  EXPECT_FALSE(AnyPageHasPalette(file, table, 3));

  TBookStructOptions options;
  bool hasOwn = true, unlocked = false;
  ASSERT_TRUE(ReadPageOptions(file, table, 1, options, &hasOwn, false, &unlocked, 2));
  EXPECT_TRUE(hasOwn);
  EXPECT_TRUE(unlocked);
  EXPECT_EQ(options.Caption, "Seite zwei");
  ASSERT_TRUE(ReadPageOptions(file, table, 0, options, &hasOwn, false, &unlocked, 1));
  EXPECT_FALSE(hasOwn);
  EXPECT_FALSE(ReadPageOptions(file, table, 3, options, &hasOwn, false, &unlocked, 1));

  TdBaseInfo database;
  ASSERT_TRUE(GetPageDatabaseInfo(file, table, 1, database));
  EXPECT_EQ(database.Name, "bilder.dbd");
  EXPECT_EQ(GetPageObjectCount(file, table, 1), 2);
  EXPECT_EQ(GetPageObjectCount(file, table, 7), 0);

  TObjectInfo header;
  std::unique_ptr<TData> data;
  ASSERT_TRUE(ReadPageObjectRecord(file, table, 1, 2, 1, header, data));
  EXPECT_EQ(header.Id, 5);
  EXPECT_EQ(dynamic_cast<TMarkerData&>(*data).LineColour, 0x123456u);
  EXPECT_FALSE(ReadPageObjectRecord(file, table, 1, 2, 2, header, data));
}

TEST(PageHelpers, CommaPairsAndContainerFiles) {
  const struct {
    const char* text;
    std::int32_t first, second;
  } cases[] = {{"12,7", 12, 7}, {"5", 5, 0}, {"3,4,9", 3, 4}, {"", 0, 0}, {",8", 0, 8}, {"-2, 6x", -2, 6}};
  for (const auto& c : cases) {
    std::int32_t a = -1, b = -1;
    ParseCommaPair(c.text, &a, &b);
    EXPECT_EQ(a, c.first) << c.text;
    EXPECT_EQ(b, c.second) << c.text;
  }

  std::string name;
  EXPECT_FALSE(ResolveContainerFile(name));
  name = "IM:bild.bmp";
  EXPECT_TRUE(ResolveContainerFile(name));  // no book open: unchanged
  EXPECT_EQ(name, "IM:bild.bmp");
  TBookWithObjects book;
  EXPECT_TRUE(ResolveContainerFile(name));
  EXPECT_EQ(name, "C:\\ENTPACKT\\bild.bmp");
  name = "C:\\frei.bmp";
  EXPECT_TRUE(ResolveContainerFile(name));
  EXPECT_EQ(name, "C:\\frei.bmp");
}

}  // namespace
