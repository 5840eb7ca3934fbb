// The stored page record and the object lists: written by the book writer,
// read back by the readers; relocated lists, zoom scaling, kinds that are
// not built, shared objects over page changes and damaged lists.
#include <gtest/gtest.h>

#include "base/mem_stream.h"
#include "book/book_writer.h"
#include "book/object_manager.h"
#include "tests/book/book_fixture.h"
#include "tests/book/manager_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

using namespace booktest;
using testsupport::BookBuilder;
using testsupport::ObjectHeader;
using testsupport::OpenedBook;

namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kGrey = 0x808080;

TBackground GradientBackground() {
  TMemStream stream;
  stream.Open();
  TFieldWriter w(stream);
  w.Int32(38);
  w.UInt32(5);
  w.Int16(4);
  w.Int16(0);
  w.Int32(0x112233);
  w.Int32(0x445566);
  w.String("");
  const std::uint8_t reserved[16] = {};
  w.Bytes(reserved, sizeof reserved);
  stream.Seek(0);
  TFieldReader r(stream);
  TBackground background;
  background.Read(r);
  return background;
}

std::vector<std::int32_t> Ids(const TObjectManager& m) {
  std::vector<std::int32_t> ids;
  for (const auto& o : m.Objects) ids.push_back(o->Info.Id);
  return ids;
}

class PageStorageTest : public ::testing::Test {
 protected:
  std::string Path(const char* name = "buch.zrt") const { return dir.Win(name); }

  testsupport::TempDir dir;
};

TEST_F(PageStorageTest, APageReadsBackAsItWasWritten) {
  BookBuilder builder;
  builder.Page(10, [](TBookWriter& w) {
    TObjectManager& m = w.Objects();
    AddLine(w, 1, TRect(0, 0, 100, 3), kRed);
    AddLine(w, 2, TRect(0, 50, 100, 53), kGreen, TProperty::kPageObject, 2);
    m.PageInfo.SetName("Start");
    m.PageInfo.SetKeyword("Anfang");
    m.PageBackground = GradientBackground();
    m.HiddenIds.Add(2);
    m.TabOrder.Add(1);
    m.TabOrder.Add(2);
    m.PageDatabase.Name = "kunden.dbd";
    m.PageDatabase.Flags = TdBaseInfo::kActive;
    m.PageActions[0][1].Kind = 17;
    m.PageActions[1][3].File1 = "C:\\ZIEL\\x.txt";
    auto entry = std::make_unique<TZAVMenuData>();
    entry->Title = "Datei";
    entry->TreePosition = "0;1;-1;-1;";
    m.PageMenu.Entries.push_back(std::move(entry));
    m.PageMenu.Active = 1;
    m.PageContextMenu.Entries.push_back(std::make_unique<TZAVMenuData>());
    m.HasOwnOptions = 1;
    m.PageOptions.Caption = "Seitentitel";
    m.Palettes[3].Active = 1;
    m.Palettes[TObjectManager::kStatusLine].Active = 1;
    TGroupInfo group;
    group.Name = "Gruppe";
    group.Members = {1, 2};
    m.Groups.Groups.push_back(group);
  });
  ASSERT_TRUE(builder.Write(Path()));

  OpenedBook book(Path());
  ASSERT_TRUE(book.IsOpen());
  ASSERT_EQ(book.Book.PageTable.size(), 1u);
  EXPECT_EQ(book.Book.PageTable[0].PageId, 10);
  ASSERT_TRUE(book.LoadPage(0));
  TObjectManager& m = book.Objects();
  EXPECT_EQ(Ids(m), (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(LineColour(m.FindObject(1)), kRed);
  EXPECT_EQ(m.FindObject(2)->Info.Placement.Layer, 2);
  EXPECT_EQ(m.PageInfo.Id, 10);
  EXPECT_EQ(m.PageInfo.Type, TObjectInfo::kPageType);
  EXPECT_EQ(m.PageInfo.GetName(), "Start");
  EXPECT_EQ(m.PageInfo.GetKeyword(), "Anfang");
  EXPECT_EQ(m.PageBackground, GradientBackground());
  EXPECT_EQ(m.HiddenIds.Ids, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(m.TabOrder.Ids, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(m.PageDatabase.Name, "kunden.dbd");
  EXPECT_EQ(m.PageDatabase.Flags, TdBaseInfo::kActive);
  EXPECT_EQ(m.PageDatabase.DataFieldName(29), "Memo06");
  EXPECT_EQ(m.PageActions[0][1].Kind, 17);
  EXPECT_EQ(m.PageActions[0][0].Kind, TActionStruct::kDefaultKind);
  EXPECT_EQ(m.PageActions[1][3].File1, "C:\\ZIEL\\x.txt");
  ASSERT_EQ(m.PageMenu.Entries.size(), 1u);
  EXPECT_EQ(m.PageMenu.Entries[0]->Title, "Datei");
  EXPECT_EQ(m.PageMenu.Active, 1);
  EXPECT_EQ(m.PageContextMenu.Entries.size(), 1u);
  EXPECT_EQ(m.HasOwnOptions, 1);
  EXPECT_EQ(m.PageOptions.Caption, "Seitentitel");
  EXPECT_EQ(m.Palettes[3].Active, 1);
  EXPECT_EQ(m.Palettes[4].Active, 0);
  EXPECT_EQ(m.Palettes[TObjectManager::kStatusLine].Active, 1);
  ASSERT_EQ(m.Groups.Groups.size(), 1u);
  EXPECT_EQ(m.Groups.Groups[0].Members, (std::vector<std::int32_t>{1, 2}));
  // Loaded objects remember where their record lies and how they were stored.
  EXPECT_GT(m.FindObject(1)->DataOffset, book.Book.PageTable[0].Offset);
  EXPECT_EQ(m.FindObject(1)->StoredRect, TRect(0, 0, 100, 3));
}

TEST_F(PageStorageTest, TheRecordLaysItsPartsOutInOrder) {
  BookBuilder builder;
  builder.Page(1, [](TBookWriter& w) { AddLine(w, 1, TRect(), kRed); }).Page(2);
  ASSERT_TRUE(builder.Write(Path()));
  OpenedBook book(Path());
  ASSERT_TRUE(book.IsOpen());
  TPageHeader h;
  const std::int32_t at = book.Book.PageTable[0].Offset;
  ASSERT_TRUE(book.Objects().ReadPageHeader(at, h));
  EXPECT_EQ(h.RecordOffset, at);
  EXPECT_EQ(h.RecordOffset + h.RecordLength, book.Book.PageTable[1].Offset);
  EXPECT_EQ(h.BackgroundOffset, at + 48);
  EXPECT_LT(h.BackgroundOffset, h.HiddenIdsOffset);
  EXPECT_LT(h.HiddenIdsOffset, h.PageInfoOffset);
  EXPECT_LT(h.PageInfoOffset, h.ObjectListOffset);
  EXPECT_LT(h.ObjectListOffset, h.DataListOffset);
  EXPECT_LT(h.DataListOffset, h.DirectoryOffset);
  EXPECT_EQ(h.ObjectCount, 1);
  EXPECT_EQ(h.DataCount, 0);
  EXPECT_EQ(h.Reserved1, 0);
  EXPECT_EQ(h.Reserved2, 0);

  // The directory: d0..d5, d12, d6..d11, 52 bytes, d0 its own length.
  std::int32_t stored[13];
  for (int i = 0; i < 13; ++i) stored[i] = ReadInt32At(Path(), h.DirectoryOffset + 4 * i);
  EXPECT_EQ(stored[0], 52);
  EXPECT_EQ(stored[6], 0);  // d12
  EXPECT_EQ(stored[10], -1);
  EXPECT_EQ(stored[11], -1);
  EXPECT_EQ(stored[12], -1);
  const int inOrder[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};  // d0..d8 as stored
  for (int i = 1; i < 9; ++i) EXPECT_LT(stored[inOrder[i - 1]], stored[inOrder[i]]) << i;
  EXPECT_LT(h.DirectoryOffset + stored[9], h.RecordOffset + h.RecordLength);
  // The page's own copy is the one it read.
  EXPECT_EQ(book.Objects().SectionDirectory[0], -1);  // not loaded yet
  ASSERT_TRUE(book.LoadPage(0));
  EXPECT_EQ(book.Objects().SectionDirectory[TSectionDirectory::kActions1], 52);
  EXPECT_EQ(book.Objects().SectionDirectory[TSectionDirectory::kGroups], stored[9]);
}

TEST_F(PageStorageTest, AMovedObjectListStillLoads) {
  TTestBook version;
  const std::string from = Path("a.bin"), to = Path("b.bin");
  dir.Write("a.bin", std::string(1000, '\0'));
  TFile a;
  ASSERT_TRUE(a.Open(from, TFile::ReadWrite | TFile::TypeBinary));
  std::int32_t offset = 0;
  std::int16_t count = 0;
  std::vector<std::int32_t> written;
  {
    TObjectManager m(nullptr, &a);
    for (std::int32_t id : {1, 2, 3}) {
      TObjectInfo info = ObjectHeader(24, id, TRect(id, id, 10 * id, 10 * id));
      auto data = Line(0x100 * static_cast<COLORREF>(id));
      m.CreateObject(info, data.release(), false);
    }
    ASSERT_TRUE(m.WritePageObjects(offset, count, &written));
  }
  a.Close();
  ASSERT_EQ(offset, 1000);
  ASSERT_EQ(count, 3);
  const std::string block = testsupport::ReadFileBytes(dir.Path() / "a.bin").substr(1000);
  dir.Write("b.bin", std::string(5000, '\0') + block);

  TFile b;
  ASSERT_TRUE(b.Open(to, TFile::ReadOnly | TFile::TypeBinary));
  TObjectManager m(nullptr, &b);
  std::vector<std::int32_t> table;
  ASSERT_TRUE(m.LoadPageObjects(5000, count, &table, true, nullptr));
  ASSERT_EQ(table.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(table[i], written[i] + 4000);
  ASSERT_EQ(m.ObjectCount(), 3);
  for (std::int32_t id : {1, 2, 3}) {
    ASSERT_NE(m.FindObject(id), nullptr);
    EXPECT_EQ(m.FindObject(id)->Rect(), TRect(id, id, 10 * id, 10 * id));
    EXPECT_EQ(LineColour(m.FindObject(id)), 0x100u * static_cast<COLORREF>(id));
  }

  // Without create only the table is read.
  TObjectManager tableOnly(nullptr, &b);
  ASSERT_TRUE(tableOnly.LoadPageObjects(5000, count, &table, false, nullptr));
  EXPECT_EQ(tableOnly.ObjectCount(), 0);
  EXPECT_EQ(table[2], written[2] + 4000);
}

TEST_F(PageStorageTest, ZoomScalesPositionsAndSizes) {
  BookBuilder builder;
  builder.Page(1, [](TBookWriter& w) { AddLine(w, 1, TRect(10, 20, 110, 70), kRed); });
  ASSERT_TRUE(builder.Write(Path()));
  const struct {
    std::int32_t flags;
    TRect expected;
  } cases[] = {
      {0x1, TRect(20, 30, 120, 80)},
      {0x3, TRect(20, 30, 220, 105)},
      {0x2, TRect(10, 20, 220, 105)},
      {0x0, TRect(10, 20, 110, 70)},
  };
  OpenedBook book(Path());
  ASSERT_TRUE(book.IsOpen());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    TObjectZoom zoom;
    zoom.ScaleX = 2.0;
    zoom.ScaleY = 1.5;
    zoom.Flags = c.flags;
    ASSERT_TRUE(book.LoadPage(0, &zoom));
    const TObjectElement* line = book.Objects().FindObject(1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Rect(), c.expected);
    EXPECT_EQ(line->StoredRect, TRect(10, 20, 110, 70));
    EXPECT_EQ(line->Zoom.Flags, c.flags);
    EXPECT_EQ(line->Zoom.ScaleX, 2.0);
  }
  ASSERT_TRUE(book.LoadPage(0));
  const TObjectElement* line = book.Objects().FindObject(1);
  EXPECT_EQ(line->Rect(), TRect(10, 20, 110, 70));
  EXPECT_EQ(line->Zoom.ScaleX, 1.0);
  EXPECT_EQ(line->Zoom.Flags, 0);
}

TEST_F(PageStorageTest, KindsNotBuiltAreKeptAndWrittenBackWhole) {
  const std::string body = std::string("TEXT-RECORD\0\x01\x02", 14);
  BookBuilder builder;
  builder
      .Shared([&](TBookWriter& w) {
        w.AddObject(ObjectHeader(5, 70, TRect(1, 1, 2, 2), TProperty::kSharedObject), testsupport::KeptRecord("cd"));
        w.AddObject(ObjectHeader(1, 71, TRect(3, 3, 4, 4), TProperty::kSharedWithPageData), nullptr);
      })
      .Page(1, [&](TBookWriter& w) {
        w.AddObject(ObjectHeader(0, 1, TRect(5, 5, 50, 50)), testsupport::KeptRecord(body, 0x1234));
        AddLine(w, 2, TRect(0, 0, 9, 3), kGrey);
        w.AddObject(ObjectHeader(8, 3, TRect(6, 6, 60, 60), TProperty::kPageObject, 1), testsupport::KeptRecord(""));
        ASSERT_TRUE(w.SetPageData(71, testsupport::KeptRecord("seite eins")));
      });
  ASSERT_TRUE(builder.Write(Path()));

  OpenedBook book(Path());
  ASSERT_TRUE(book.IsOpen());
  ASSERT_TRUE(book.LoadPage(0));
  TObjectManager& m = book.Objects();
  // Only the guide line is on the page.
  EXPECT_EQ(Ids(m), (std::vector<std::int32_t>{2}));
  auto kept = [&](std::int32_t id) -> TKeptObject* {
    for (TKeptObject& k : m.KeptObjects)
      if (k.Info.Id == id) return &k;
    return nullptr;
  };
  ASSERT_EQ(m.KeptObjects.size(), 4u);
  ASSERT_NE(kept(1), nullptr);
  const auto* text = dynamic_cast<const TKeptData*>(kept(1)->Data.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->Body.begin(), text->Body.end()), body);
  EXPECT_EQ(text->Flags, 0x1234u);
  EXPECT_EQ(kept(1)->Info.Placement.Rect, TRect(5, 5, 50, 50));
  EXPECT_EQ(dynamic_cast<TKeptData&>(*kept(71)->Data).Body.size(), 10u);
  EXPECT_EQ(dynamic_cast<TKeptData&>(*kept(70)->Data).Body.size(), 2u);
  int pageObjects, shared, withData;
  EXPECT_EQ(m.CountObjectsByScope(pageObjects, shared, withData), 5);
  EXPECT_EQ(pageObjects, 3);
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(withData, 1);

  // Written back into another file and read from there: nothing is lost.
  TFile copy;
  ASSERT_TRUE(copy.Open(Path("kopie.bin"), TFile::ReadWrite | TFile::Create | TFile::Truncate));
  m.BookFile = &copy;
  std::int32_t pageAt = -1;
  ASSERT_TRUE(m.WritePageRecord(pageAt));
  ASSERT_TRUE(m.WriteSharedObjectLists());
  TObjectManager again(nullptr, &copy);
  again.ObjectDirectory = m.ObjectDirectory;
  ASSERT_TRUE(again.RebuildSharedObjects(false));
  ASSERT_TRUE(again.LoadPage(pageAt));
  m.BookFile = book.Book.File.get();
  ASSERT_EQ(again.KeptObjects.size(), 4u);
  for (const TKeptObject& k : again.KeptObjects) {
    SCOPED_TRACE(k.Info.Id);
    const TKeptObject* before = kept(k.Info.Id);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(k.Info.Type, before->Info.Type);
    EXPECT_EQ(k.Info.Placement, before->Info.Placement);
    ASSERT_NE(k.Data, nullptr);
    EXPECT_EQ(dynamic_cast<const TKeptData&>(*k.Data).Body, dynamic_cast<const TKeptData&>(*before->Data).Body);
    EXPECT_EQ(k.Data->Flags, before->Data->Flags);
  }
  EXPECT_EQ(Ids(again), (std::vector<std::int32_t>{2}));
}

TEST_F(PageStorageTest, KeptObjectsAreWrittenBackInTheirPlaceAmongTheObjects) {
  // Guide lines (built) and text objects (kept) in two layers.
  BookBuilder builder;
  builder.Page(1, [](TBookWriter& w) {
    w.AddObject(ObjectHeader(24, 1, TRect(0, 0, 9, 3)), nullptr);
    w.AddObject(ObjectHeader(0, 2, TRect(0, 5, 9, 8)), testsupport::KeptRecord("zwei"));
    w.AddObject(ObjectHeader(24, 3, TRect(0, 10, 9, 13)), nullptr);
    w.AddObject(ObjectHeader(0, 4, TRect(0, 15, 9, 18), TProperty::kPageObject, 2), testsupport::KeptRecord("vier"));
    w.AddObject(ObjectHeader(24, 5, TRect(0, 20, 9, 23), TProperty::kPageObject, 9), nullptr);
  });
  ASSERT_TRUE(builder.Write(Path()));
  auto storedOrder = [](TObjectManager& m, std::int32_t pageAt) {
    std::vector<std::int32_t> ids;
    TPageHeader header;
    std::vector<std::int32_t> table;
    if (!m.ReadPageHeader(pageAt, header) ||
        !m.LoadPageObjects(header.ObjectListOffset, header.ObjectCount, &table, false, nullptr))
      return ids;
    for (std::int32_t at : table) {
      TObjectInfo info;
      if (m.ReadObjectInfoAt(at, info)) ids.push_back(info.Id);
    }
    return ids;
  };

  OpenedBook book(Path());
  ASSERT_TRUE(book.IsOpen());
  TObjectManager& m = book.Objects();
  // The writer's list: layer 2, then layer 6 with the last inserted first.
  EXPECT_EQ(storedOrder(m, book.Book.PageTable[0].Offset), (std::vector<std::int32_t>{4, 3, 2, 1, 5}));
  ASSERT_TRUE(book.LoadPage(0));
  EXPECT_EQ(Ids(m), (std::vector<std::int32_t>{1, 3, 5}));

  // Read in that order, the list is 4, 1, 2, 3, 5; so it is written back.
  TFile copy;
  ASSERT_TRUE(copy.Open(Path("kopie.bin"), TFile::ReadWrite | TFile::Create | TFile::Truncate));
  m.BookFile = &copy;
  std::int32_t pageAt = -1;
  ASSERT_TRUE(m.WritePageRecord(pageAt));
  EXPECT_EQ(storedOrder(m, pageAt), (std::vector<std::int32_t>{4, 1, 2, 3, 5}));
  m.BookFile = book.Book.File.get();
}

TEST_F(PageStorageTest, SharedObjectsStayOverPageChangesAndTakeEachPagesData) {
  KindScope probe(0, CreateProbe, CreateMarkerData);
  BookBuilder builder;
  builder
      .Shared([](TBookWriter& w) {
        AddLine(w, 40, TRect(), kGrey, TProperty::kSharedObject);
        w.AddObject(ObjectHeader(0, 50, TRect(), TProperty::kSharedWithPageData), Line(kGrey));
      })
      .Page(1, [](TBookWriter& w) { ASSERT_TRUE(w.SetPageData(50, Line(kRed))); })
      .Page(2, [](TBookWriter& w) { ASSERT_TRUE(w.SetPageData(50, Line(kGreen))); })
      .Page(3);
  ASSERT_TRUE(builder.Write(Path()));

  OpenedBook book(Path());
  ASSERT_TRUE(book.IsOpen());
  TObjectManager& m = book.Objects();
  const TObjectElement* shared = m.FindObject(40);
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(m.FindObject(50), nullptr);

  const COLORREF expected[] = {kRed, kGreen, TMarkerData().LineColour};
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(book.LoadPage(page));
    EXPECT_EQ(m.FindObject(40), shared);
    EXPECT_EQ(LineColour(shared), kGrey);
    EXPECT_EQ(LineColour(m.FindObject(50)), expected[page]);
  }

  // With a zoom the objects that get page data are refreshed.
  auto* withData = dynamic_cast<TProbeObject*>(m.FindObject(50));
  ASSERT_NE(withData, nullptr);
  TObjectZoom zoom;
  zoom.Flags = 0x3;
  ASSERT_TRUE(book.LoadPage(1, &zoom));
  EXPECT_EQ(withData->Refreshes, 1);
  ASSERT_TRUE(book.LoadPage(0));
  EXPECT_EQ(withData->Refreshes, 1);

  // A data-list entry is applied by id even when the object's scope changed.
  withData->Property().Flags = (withData->Property().Flags & ~0x7u) | TProperty::kPageObject;
  ASSERT_TRUE(m.LoadPage(book.Book.PageTable[1].Offset));
  EXPECT_EQ(LineColour(withData), kGreen);
}

TEST_F(PageStorageTest, DamagedListsFailAndEntriesOutsideTheFileAreSkipped) {
  BookBuilder builder;
  builder.Page(1, [](TBookWriter& w) {
    AddLine(w, 1, TRect(), kRed);
    AddLine(w, 2, TRect(), kGreen);
    AddLine(w, 3, TRect(), kGrey);
  });
  ASSERT_TRUE(builder.Write(Path("gut.zrt")));
  const std::string good = testsupport::ReadFileBytes(dir.Path() / "gut.zrt");
  std::int32_t page = 0, list = 0, fileLength = static_cast<std::int32_t>(good.size());
  {
    OpenedBook book(Path("gut.zrt"));
    ASSERT_TRUE(book.IsOpen());
    page = book.Book.PageTable[0].Offset;
    TPageHeader h;
    ASSERT_TRUE(book.Objects().ReadPageHeader(page, h));
    list = h.ObjectListOffset;
  }
  const std::int32_t second = ReadInt32At(Path("gut.zrt"), list + 8);

  struct Case {
    const char* name;
    std::int64_t at;
    std::int32_t value;
    bool loads;
    std::size_t objects;
  };
  const Case cases[] = {
      {"entry outside the file", list + 8, fileLength + 100, true, 2},
      {"entry at a negative offset", list + 8, -5, true, 2},
      {"type outside 0-24", second, 30 | (1 << 16), false, 1},  // int16 type 30, then the id's low half
      {"count past the file", page + 44, 0x7000 | (0 << 16), false, 0},
      {"list outside the file", page + 12, fileLength, false, 0},
      {"wrong magic", page, 0x12345678, false, 0},
      {"background outside the file", page + 20, -1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("kaputt.zrt", good);
    ASSERT_TRUE(PatchInt32(Path("kaputt.zrt"), c.at, c.value));
    OpenedBook book(Path("kaputt.zrt"));
    ASSERT_TRUE(book.IsOpen());
    EXPECT_EQ(book.LoadPage(0), c.loads);
    EXPECT_EQ(book.Objects().Objects.size(), c.objects);
  }
}

TEST_F(PageStorageTest, DataOfObjectsNotOnThePageIsSkipped) {
  BookBuilder builder;
  builder.Shared([](TBookWriter& w) { AddLine(w, 50, TRect(), kGrey, TProperty::kSharedWithPageData); })
      .Page(1, [](TBookWriter& w) { ASSERT_TRUE(w.SetPageData(50, Line(kRed))); });
  ASSERT_TRUE(builder.Write(Path()));
  {
    OpenedBook book(Path());
    ASSERT_TRUE(book.IsOpen());
    // The shared object is gone: its page data has no object to go to.
    book.Objects().DeleteSharedObjects();
    ASSERT_TRUE(book.LoadPage(0));
    EXPECT_EQ(book.Objects().ObjectCount(), 0);
  }
}

TEST_F(PageStorageTest, AnotherPagesBackground) {
  BookBuilder builder;
  builder.Page(1).Page(2, [](TBookWriter& w) { w.Objects().PageBackground = GradientBackground(); });
  ASSERT_TRUE(builder.Write(Path()));
  OpenedBook book(Path());
  ASSERT_TRUE(book.IsOpen());
  TBackground background;
  ASSERT_TRUE(book.Objects().ReadPageBackground(book.Book.PageTable, 1, background));
  EXPECT_EQ(background, GradientBackground());
  ASSERT_TRUE(book.Objects().ReadPageBackground(book.Book.PageTable, 0, background));
  EXPECT_EQ(background, TBackground());
  EXPECT_FALSE(book.Objects().ReadPageBackground(book.Book.PageTable, 2, background));
  EXPECT_FALSE(book.Objects().ReadPageBackground(book.Book.PageTable, -1, background));
}

TEST(PageRecords, CopyingAFileRangeGoesInBlocks) {
  testsupport::TempDir dir;
  std::string bytes(70000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  dir.Write("quelle", bytes);
  TFile source, target;
  ASSERT_TRUE(source.Open(dir.Win("quelle"), TFile::ReadOnly));
  ASSERT_TRUE(target.Open(dir.Win("ziel"), TFile::ReadWrite | TFile::Create | TFile::Truncate));
  source.Seek(100);
  ASSERT_TRUE(CopyFileRange(source, target, 69000));
  EXPECT_FALSE(CopyFileRange(source, target, 1000));  // only 900 left
  target.Close();
  EXPECT_EQ(testsupport::ReadFileBytes(dir.Path() / "ziel").substr(0, 69000), bytes.substr(100, 69000));
}

}  // namespace
