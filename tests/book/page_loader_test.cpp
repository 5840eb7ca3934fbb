// The page loader: what it reads under which version, what it resets when a
// part is missing, the checks on palette counts, the legacy menu positions,
// the key-focus object and the steps it leaves to other subsystems.
#include <gtest/gtest.h>

#include "book/book_writer.h"
#include "book/object_manager.h"
#include "book/page_load_services.h"
#include "book/page_queries.h"
#include "tests/book/manager_fixture.h"
#include "tests/book/page_window_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

using namespace booktest;
using testsupport::BookBuilder;
using testsupport::OpenedBook;

namespace {

constexpr std::int16_t kFirstSetKind = 50;
constexpr std::int16_t kSecondSetKind = 51;
constexpr std::int16_t kUntouchedKind = 77;

// A page with every part filled.
void FullPage(TBookWriter& w) {
  TObjectManager& m = w.Objects();
  AddLine(w, 7, TRect(0, 0, 10, 3), 0x0000FF);
  AddLine(w, 8, TRect(0, 9, 10, 12), 0x00FF00);
  m.PageActions[0][0].Kind = kFirstSetKind;
  m.PageActions[1][0].Kind = kSecondSetKind;
  m.PageDatabase.Name = "daten.dbd";
  m.TabOrder.Add(8);
  m.TabOrder.Add(7);
  auto entry = std::make_unique<TZAVMenuData>();
  entry->Title = "Men\xFC";
  entry->TreePosition = "0;1;-1;-1;";
  m.PageMenu.Entries.push_back(std::move(entry));
  m.PageMenu.Active = 1;
  m.PageContextMenu.Entries.push_back(std::make_unique<TZAVMenuData>());
  m.HasOwnOptions = 1;
  m.PageOptions.Caption = "Eigene Seite";
  m.Palettes[0].Active = 1;
  m.Palettes[TObjectManager::kStatusLine].Active = 1;
  m.Groups.Groups.emplace_back();
}

class PageLoaderTest : public ::testing::Test {
 protected:
  std::string Path(const char* name = "buch.zrt") const { return dir.Win(name); }

  TPageHeader HeaderOf(OpenedBook& book, int index) {
    TPageHeader header;
    book.Objects().ReadPageHeader(book.Book.PageTable[static_cast<std::size_t>(index)].Offset, header);
    return header;
  }

  testsupport::TempDir dir;
};

TEST_F(PageLoaderTest, ReadsThePartsTheBooksVersionHas) {
  struct Case {
    int major, minor;
    bool actions, database, menuTabOptions, contextMenu, palettes;
  };
  const Case cases[] = {
      {2, 6, false, false, false, false, false}, {2, 7, true, false, false, false, false},
      {2, 8, true, true, false, false, false},   {3, 1, true, true, false, false, false},
      {3, 2, true, true, true, false, false},    {4, 9, true, true, true, false, false},
      {5, 0, true, true, true, true, false},     {5, 1, true, true, true, true, true},
      {5, 4, true, true, true, true, true},      {5, 9, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    const std::string version = std::to_string(c.major) + "." + std::to_string(c.minor);
    SCOPED_TRACE(version);
    BookBuilder builder;
    builder.Version(c.major, c.minor).Page(3, FullPage);
    ASSERT_TRUE(builder.Write(Path()));
    OpenedBook book(Path());
    ASSERT_TRUE(book.IsOpen());
    TObjectManager& m = book.Objects();
    m.PageActions[0][0].Kind = kUntouchedKind;
    m.PageActions[1][0].Kind = kUntouchedKind;
    ASSERT_TRUE(book.LoadPage(0));

    // The objects and the page's header record are read in every version.
    ASSERT_EQ(m.ObjectCount(), 2);
    EXPECT_EQ(LineColour(m.FindObject(7)), 0x0000FFu);
    EXPECT_EQ(m.PageInfo.Id, 3);
    EXPECT_EQ(m.PageActions[0][0].Kind, c.actions ? kFirstSetKind : kUntouchedKind);
    EXPECT_EQ(m.PageActions[1][0].Kind, c.actions ? kSecondSetKind : kUntouchedKind);
    EXPECT_EQ(m.PageDatabase.Name, c.database ? "daten.dbd" : "");
    EXPECT_EQ(m.PageMenu.Entries.size(), c.menuTabOptions ? 1u : 0u);
    EXPECT_EQ(m.TabOrder.Count, c.menuTabOptions ? 2 : 0);
    EXPECT_EQ(m.HasOwnOptions, c.menuTabOptions ? 1 : 0);
    EXPECT_EQ(m.PageOptions.Caption, c.menuTabOptions ? "Eigene Seite" : TBookStructOptions().Caption);
    EXPECT_EQ(m.PageContextMenu.Entries.size(), c.contextMenu ? 1u : 0u);
    EXPECT_EQ(m.HasActivePalettes(), c.palettes);
    EXPECT_EQ(m.Palettes[TObjectManager::kStatusLine].Active, c.palettes ? 1 : 0);
    EXPECT_EQ(m.Groups.Groups.size(), c.palettes ? 1u : 0u);
    EXPECT_EQ(AnyPageHasPalette(*book.Book.File, book.Book.PageTable, -1), c.palettes);
  }
}

TEST_F(PageLoaderTest, APageWithoutSectionsGetsTheDefaultActions) {
  for (const auto& [major, minor] : {std::pair{3, 0}, std::pair{5, 9}}) {
    SCOPED_TRACE(major * 10 + minor);
    BookBuilder builder;
    builder.Version(major, minor).Page(1, FullPage);
    ASSERT_TRUE(builder.Write(Path()));
    std::int32_t page = 0;
    {
      OpenedBook book(Path());
      page = book.Book.PageTable[0].Offset;
    }
    ASSERT_TRUE(PatchInt32(Path(), page + 32, -1));
    OpenedBook book(Path());
    ASSERT_TRUE(book.IsOpen());
    TObjectManager& m = book.Objects();
    m.PageActions[1][2].Kind = kUntouchedKind;
    m.HasOwnOptions = 1;
    ASSERT_TRUE(book.LoadPage(0));
    for (const auto& set : m.PageActions)
      for (const TActionStruct& action : set) EXPECT_EQ(action.Kind, TActionStruct::kDefaultKind);
    EXPECT_EQ(m.HasOwnOptions, 0);
    EXPECT_EQ(m.SectionDirectory, TSectionDirectory());
    EXPECT_FALSE(m.HasActivePalettes());
    EXPECT_EQ(m.ObjectCount(), 2);
  }
}

TEST_F(PageLoaderTest, MorePaletteRecordsThanSlotsIsADamagedPage) {
  BookBuilder builder;
  builder.Page(1, FullPage);
  ASSERT_TRUE(builder.Write(Path("gut.zrt")));
  const std::string good = testsupport::ReadFileBytes(dir.Path() / "gut.zrt");
  std::int32_t palettes = 0, statusLine = 0;
  {
    OpenedBook book(Path("gut.zrt"));
    ASSERT_TRUE(book.LoadPage(0));
    const TPageHeader h = HeaderOf(book, 0);
    palettes = h.DirectoryOffset + book.Objects().SectionDirectory[TSectionDirectory::kPalettes];
    statusLine = h.DirectoryOffset + book.Objects().SectionDirectory[TSectionDirectory::kStatusLine];
  }
  struct Case {
    const char* name;
    std::int32_t at;
    std::uint16_t count;
    bool loads;
    bool anyPalette;  // the query stops at the first shown palette
  };
  const Case cases[] = {
      {"12 palettes", palettes, 12, true, true},         {"13 palettes", palettes, 13, false, false},
      {"negative count", palettes, 0xFFFF, false, false}, {"no status line", statusLine, 0, true, true},
      {"two status lines", statusLine, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("kaputt.zrt", good);
    ASSERT_TRUE(PatchFile(Path("kaputt.zrt"), c.at, &c.count, 2));
    OpenedBook book(Path("kaputt.zrt"));
    ASSERT_TRUE(book.IsOpen());
    EXPECT_EQ(book.LoadPage(0), c.loads);
    EXPECT_EQ(AnyPageHasPalette(*book.Book.File, book.Book.PageTable, 0), c.anyPalette);
  }
}

TEST_F(PageLoaderTest, LegacyMenuPositionsBecomeTreePositions) {
  BookBuilder builder;
  builder.Page(1, [](TBookWriter& w) {
    for (const char* position : {"3,0", "3,1", "4"}) {
      auto entry = std::make_unique<TZAVMenuData>();
      entry->TreePosition = position;
      w.Objects().PageMenu.Entries.push_back(std::move(entry));
    }
    auto modern = std::make_unique<TZAVMenuData>();
    modern->TreePosition = "5;1;-1;-1;";
    modern->Group = 9;
    w.Objects().PageMenu.Entries.push_back(std::move(modern));
  });
  ASSERT_TRUE(builder.Write(Path()));
  OpenedBook book(Path());
  ASSERT_TRUE(book.LoadPage(0));
  const TZAVMenuEntries& entries = book.Objects().PageMenu.Entries;
  ASSERT_EQ(entries.size(), 4u);
  const struct {
    const char* position;
    std::int16_t group;
  } expected[] = {{"0;1;-1;-1;", 0}, {"1;1;0;1;", 1}, {"2;1;-1;-1;", 0}, {"5;1;-1;-1;", 9}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i]->TreePosition, expected[i].position);
    EXPECT_EQ(entries[i]->Group, expected[i].group);
  }
  EXPECT_TRUE(book.Objects().PageMenu.IsSubmenu(*entries[0]));
}

TEST_F(PageLoaderTest, TheFirstTabStopTakesTheKeyFocus) {
  BookBuilder builder;
  builder.Page(1, FullPage).Page(2, [](TBookWriter& w) {
    AddLine(w, 7, TRect(), 0);
    w.Objects().TabOrder.Add(7);
  });
  ASSERT_TRUE(builder.Write(Path()));
  OpenedBook book(Path());
  TObjectManager& m = book.Objects();
  m.KeyboardMove = 1;
  m.TabPosition = 4;
  ASSERT_TRUE(book.LoadPage(0));
  EXPECT_EQ(KeyFocusObject, m.FindObject(8));
  EXPECT_EQ(m.KeyboardMove, 0);
  EXPECT_EQ(m.TabPosition, -1);
  TMarkerObject elsewhere(nullptr, testsupport::ObjectHeader(24, 99, TRect()), nullptr);
  PressedObject = &elsewhere;
  // A tab order of one id makes no object current.
  ASSERT_TRUE(book.LoadPage(1));
  EXPECT_EQ(KeyFocusObject, nullptr);
  EXPECT_EQ(PressedObject, nullptr);
}

TEST_F(PageLoaderTest, RemembersWhetherThePreviousPageHadItsOwnOptions) {
  BookBuilder builder;
  builder.Page(1, FullPage).Page(2);
  ASSERT_TRUE(builder.Write(Path()));
  OpenedBook book(Path());
  ASSERT_TRUE(book.LoadPage(0));
  EXPECT_EQ(book.Objects().HasOwnOptions, 1);
  ASSERT_TRUE(book.LoadPage(1));
  EXPECT_EQ(PreviousPageHadOwnOptions, 1);
  EXPECT_EQ(book.Objects().HasOwnOptions, 0);
  ASSERT_TRUE(book.LoadPage(1));
  EXPECT_EQ(PreviousPageHadOwnOptions, 0);
}

TEST_F(PageLoaderTest, AHeaderGivenIsFilledAndThePagesOwnStays) {
  BookBuilder builder;
  builder.Page(1).Page(2, FullPage);
  ASSERT_TRUE(builder.Write(Path()));
  OpenedBook book(Path());
  ASSERT_TRUE(book.LoadPage(0));
  const TPageHeader shown = book.Objects().PageHeader;
  TPageHeader other;
  ASSERT_TRUE(book.Objects().LoadPage(book.Book.PageTable[1].Offset, &other));
  EXPECT_EQ(book.Objects().PageHeader, shown);
  EXPECT_EQ(other.RecordOffset, book.Book.PageTable[1].Offset);
  EXPECT_EQ(other.ObjectCount, 2);

  EXPECT_FALSE(book.Objects().LoadPage(book.Book.PageTable[1].Offset + 4));  // no header there
  TObjectManager closed;
  EXPECT_FALSE(closed.LoadPage(16));
}

class RecordingBars : public TPageBarsBuilder, public TPageDatabaseLink {
 public:
  RecordingBars() : bars_(SetPageBarsBuilder(this)), link_(SetPageDatabaseLink(this)) {}
  ~RecordingBars() override {
    SetPageBarsBuilder(bars_);
    SetPageDatabaseLink(link_);
  }
  void BuildMenuBar(TObjectManager& m) override { Calls.push_back("menu:" + std::to_string(m.PageMenu.Active)); }
  void BuildControlBars(TObjectManager&, bool anyActive) override {
    Calls.push_back(anyActive ? "bars:active" : "bars:none");
  }
  void OpenPageDatabase(TObjectManager&, TdBaseInfo& reference) override { Calls.push_back("db:" + reference.Name); }

  std::vector<std::string> Calls;

 private:
  TPageBarsBuilder* bars_;
  TPageDatabaseLink* link_;
};

std::vector<std::int32_t> g_loaded;
void RecordLoaded(TObjectElement& object) { g_loaded.push_back(object.Info.Id); }

TEST_F(PageLoaderTest, OtherSubsystemsBuildThePagesBarsAndOpenItsDatabase) {
  KindScope lines(TMarkerObject::kType, CreateMarkerObject, CreateMarkerData, RecordLoaded);
  BookBuilder builder;
  builder.Page(1, FullPage).Page(2);
  ASSERT_TRUE(builder.Write(Path()));
  OpenedBook book(Path());
  RecordingBars recorder;
  g_loaded.clear();
  ASSERT_TRUE(book.LoadPage(0));
  EXPECT_EQ(recorder.Calls, (std::vector<std::string>{"db:daten.dbd", "menu:1", "bars:active"}));
  // Read in stored order, each inserted first in its layer.
  EXPECT_EQ(g_loaded, (std::vector<std::int32_t>{7, 8}));

  recorder.Calls.clear();
  ASSERT_TRUE(book.LoadPage(1));
  EXPECT_EQ(recorder.Calls, (std::vector<std::string>{"db:", "menu:0", "bars:none"}));

  // The editor builds no bars.
  DesignModeScope design(true);
  recorder.Calls.clear();
  g_loaded.clear();
  ASSERT_TRUE(book.LoadPage(0));
  EXPECT_EQ(recorder.Calls, (std::vector<std::string>{"db:daten.dbd"}));
  EXPECT_TRUE(g_loaded.empty());
}

}  // namespace
