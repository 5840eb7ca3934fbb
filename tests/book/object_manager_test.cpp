// The object manager's list: layer order, ids, lookup, deletion, clearing at
// a page change, the factory, the visibility filters and the templates.
#include "book/object_manager.h"

#include <gtest/gtest.h>

#include "book/program_title.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "tests/book/book_fixture.h"
#include "tests/book/manager_fixture.h"
#include "tests/book/page_window_fixture.h"
#include "tests/support/temp_dir.h"

using namespace booktest;

namespace {

class ObjectManagerTest : public ::testing::Test {
 protected:
  // A guide line, not new, with a colour to tell it apart.
  TObjectElement* Add(std::int32_t id, std::int16_t layer, COLORREF colour = 0,
                      std::uint32_t scope = TProperty::kPageObject) {
    TObjectInfo info = testsupport::ObjectHeader(TMarkerObject::kType, id, TRect(0, 0, 10, 3), scope, layer);
    auto data = Line(colour);
    TObjectElement* object = manager.CreateObject(info, data.get(), false);
    if (object) data.release();
    return object;
  }

  std::vector<std::int32_t> Ids() const {
    std::vector<std::int32_t> ids;
    for (const auto& o : manager.Objects) ids.push_back(o->Info.Id);
    return ids;
  }

  TTestBook book;
  TObjectManager manager;
};

TEST_F(ObjectManagerTest, LayerOrderPutsTheNewestFirstWithinALayer) {
  Add(1, 6);  // A
  Add(2, 6);  // B
  Add(3, 6);  // C
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3, 2, 1}));
  Add(4, 2);  // lower layer: before all
  Add(5, 9);  // higher layer: after all
  Add(6, -1);  // layers compare signed
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{6, 4, 3, 2, 1, 5}));

  // A layer change detaches the object and inserts it again.
  ASSERT_TRUE(manager.SetObjectLayer(manager.FindObject(1), 9));
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{6, 4, 3, 2, 1, 5}));
  ASSERT_TRUE(manager.SetObjectLayer(manager.FindObject(5), 6));
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{6, 4, 5, 3, 2, 1}));

  // An object that is not in the list keeps its layer.
  TMarkerObject outside(nullptr, testsupport::ObjectHeader(24, 99, TRect(), TProperty::kPageObject, 4), nullptr);
  EXPECT_FALSE(manager.SetObjectLayer(&outside, 1));
  EXPECT_EQ(outside.Info.Placement.Layer, 4);
}

TEST_F(ObjectManagerTest, LookupByIdIndexAndName) {
  Add(7, 6, 0x111);
  Add(7, 6, 0x222);  // the same id twice: the lower index wins
  Add(8, 3);
  EXPECT_EQ(LineColour(manager.FindObject(7)), 0x222u);
  EXPECT_EQ(manager.FindObject(1234), nullptr);

  TObjectElement* out = nullptr;
  EXPECT_TRUE(manager.GetObjectAt(0, out));
  EXPECT_EQ(out->Info.Id, 8);
  EXPECT_FALSE(manager.GetObjectAt(3, out));
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(manager.GetObjectAt(-1, out));

  int index = -1;
  ASSERT_TRUE(manager.IndexOfObject(manager.Objects[2].get(), index));
  EXPECT_EQ(index, 1);  // by id: the first entry with id 7

  // Unnamed objects got the default name when they were created.
  EXPECT_EQ(manager.FindObject(8)->Info.GetName(), "Markierungslinie9");
  EXPECT_EQ(manager.FindObjectByName("MARKIERUNGSLINIE9"), manager.FindObject(8));
  EXPECT_EQ(manager.FindObjectByName("keins"), nullptr);
  EXPECT_EQ(manager.ContainsObject(manager.Objects[2].get()), manager.Objects[2].get());
  TMarkerObject outside(nullptr, testsupport::ObjectHeader(24, 8, TRect()), nullptr);
  EXPECT_EQ(manager.ContainsObject(&outside), nullptr);
}

TEST_F(ObjectManagerTest, NewObjectsTakeTheNextIdAndAreHiddenOutsideDesignMode) {
  manager.ObjectDirectory.LastObjectId = 41;
  TObjectInfo info = testsupport::ObjectHeader(24, 0, TRect(0, 0, 5, 5));
  TObjectElement* made = manager.CreateObject(info, nullptr, true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Info.Id, 42);
  EXPECT_EQ(manager.ObjectDirectory.LastObjectId, 42);
  EXPECT_FALSE(made->IsVisible());
  EXPECT_NE(made->Property().Created[0] | made->Property().Created[1], 0);  // the year
  EXPECT_EQ(BookModified, 1);

  DesignModeScope design(true);
  TObjectInfo second = testsupport::ObjectHeader(24, 0, TRect(0, 0, 5, 5));
  EXPECT_TRUE(manager.CreateObject(second, nullptr, true)->IsVisible());
  EXPECT_EQ(manager.ObjectDirectory.LastObjectId, 43);
}

TEST_F(ObjectManagerTest, TableViewsTakeTheFirstFreeIdOfTheirRange) {
  KindScope tableView(TObjectElement::kTableViewType, CreateProbe, nullptr);
  manager.ObjectDirectory.LastObjectId = 500;
  auto addTableView = [&](std::int32_t id) {
    TObjectInfo info = testsupport::ObjectHeader(TObjectElement::kTableViewType, id, TRect());
    return manager.CreateObject(info, nullptr, id < 0);
  };
  addTableView(31970);
  addTableView(31971);
  EXPECT_EQ(manager.NextObjectId(TObjectElement::kTableViewType), 31972);
  EXPECT_EQ(manager.NextObjectId(TMarkerObject::kType), 501);

  TObjectElement* made = addTableView(-1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Info.Id, 31972);
  EXPECT_EQ(made->Info.OrigId, 501);
  EXPECT_EQ(manager.ObjectDirectory.LastObjectId, 501);

  for (std::int32_t id = 31973; id <= 31999; ++id) addTableView(id);
  EXPECT_EQ(manager.NextObjectId(TObjectElement::kTableViewType), 502);
  made = addTableView(-1);
  EXPECT_EQ(made->Info.Id, 502);
}

TEST_F(ObjectManagerTest, DeletingAsksFirstWhenTold) {
  platform::MessageBoxRecorder boxes;
  Add(1, 6);
  Add(2, 6);
  TMarkerObject outside(nullptr, testsupport::ObjectHeader(24, 77, TRect()), nullptr);
  EXPECT_FALSE(manager.DeleteObject(&outside, false));

  boxes.Answer(IDNO);
  EXPECT_FALSE(manager.DeleteObject(manager.FindObject(1), true));
  EXPECT_EQ(manager.ObjectCount(), 2);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.TextsUtf8()[0], "Soll dieses Objekt wirklich gelöscht werden?");
  EXPECT_EQ(boxes.Shown()[0].caption, ProgramTitle);
  EXPECT_EQ(boxes.Shown()[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));

  BookModified = 0;
  boxes.Answer(IDYES);
  EXPECT_TRUE(manager.DeleteObject(manager.FindObject(1), true));
  EXPECT_TRUE(manager.DeleteObject(manager.FindObject(2), false));
  EXPECT_EQ(manager.ObjectCount(), 0);
  EXPECT_EQ(BookModified, 1);
}

TEST_F(ObjectManagerTest, LeavingAPageKeepsTheSharedObjects) {
  Add(1, 6, 0x10, TProperty::kPageObject);
  Add(2, 6, 0x20, TProperty::kSharedObject);
  Add(3, 6, 0x30, TProperty::kSharedWithPageData);
  Add(4, 2, 0x40, TProperty::kPageObject);
  TKeptObject keptPage{testsupport::ObjectHeader(0, 5, TRect()), testsupport::KeptRecord("x"), 100};
  TKeptObject keptShared{testsupport::ObjectHeader(1, 6, TRect(), TProperty::kSharedWithPageData),
                         testsupport::KeptRecord("y"), 200};
  manager.KeptObjects.push_back(std::move(keptPage));
  manager.KeptObjects.push_back(std::move(keptShared));

  manager.ClearPageObjects();
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3, 2}));
  EXPECT_EQ(LineColour(manager.FindObject(2)), 0x20u);
  // The page data went: the record is back at its defaults.
  EXPECT_EQ(LineColour(manager.FindObject(3)), TMarkerData().LineColour);
  ASSERT_EQ(manager.KeptObjects.size(), 1u);
  EXPECT_EQ(manager.KeptObjects[0].Info.Id, 6);
  EXPECT_EQ(manager.KeptObjects[0].Data, nullptr);

  // Before the shared lists are read again only page objects stay.
  Add(9, 6, 0x90, TProperty::kPageObject);
  manager.DeleteSharedObjects();
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{9}));
  EXPECT_TRUE(manager.KeptObjects.empty());
}

TEST_F(ObjectManagerTest, FactoryMakesOnlyTheKindsThatAreBuilt) {
  TObjectInfo outside = testsupport::ObjectHeader(25, 1, TRect());
  EXPECT_EQ(manager.CreateElement(outside, nullptr), nullptr);
  EXPECT_EQ(manager.CreateData(25), nullptr);
  EXPECT_EQ(manager.CreateData(-1), nullptr);

  // A kind that is not built: no object, its records kept as bytes.
  TObjectInfo text = testsupport::ObjectHeader(0, 1, TRect());
  EXPECT_EQ(manager.CreateObject(text, nullptr, false), nullptr);
  EXPECT_NE(dynamic_cast<TKeptData*>(manager.CreateData(0).get()), nullptr);
  EXPECT_NE(dynamic_cast<TMarkerData*>(manager.CreateData(24).get()), nullptr);

  KindScope probe(0, CreateProbe, nullptr);
  EXPECT_NE(dynamic_cast<TProbeObject*>(manager.CreateObject(text, nullptr, false)), nullptr);
  EXPECT_EQ(manager.FindObject(1)->GetTypeName(), "Text-Objekt");
}

TEST_F(ObjectManagerTest, ClonesAreCopiesThatAreNotInserted) {
  TObjectElement* source = Add(5, 3, 0x123456);
  source->Info.SetName("Vorlage");
  std::unique_ptr<TObjectElement> copy(manager.CloneObject(source));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Info.GetName(), "Vorlage");
  EXPECT_EQ(copy->Info.Placement.Layer, 3);
  EXPECT_EQ(LineColour(copy.get()), 0x123456u);
  EXPECT_NE(copy->Data, source->Data);
  EXPECT_EQ(manager.ObjectCount(), 1);
  EXPECT_EQ(manager.CloneObject(nullptr), nullptr);
}

TEST_F(ObjectManagerTest, VisibilityFilters) {
  TObjectElement* onFour = Add(1, 4);
  TObjectElement* onZero = Add(2, 0);
  manager.HiddenIds.Add(1);
  EXPECT_TRUE(manager.IsHidden(onFour));
  EXPECT_FALSE(manager.IsHidden(onZero));
  EXPECT_TRUE(manager.IsHidden(nullptr));

  manager.ActiveLayer = 5;
  EXPECT_FALSE(manager.IsOnActiveLayer(onFour));
  EXPECT_TRUE(manager.IsOnActiveLayer(onZero));  // layer 0 is on every layer
  DesignModeScope design(true);
  // The editor ignores the start list but filters by layer and its own flag.
  EXPECT_TRUE(manager.IsHidden(onFour));
  manager.ActiveLayer = 4;
  EXPECT_FALSE(manager.IsHidden(onFour));
  onFour->Property().Flags |= TProperty::kHiddenInEditor;
  EXPECT_TRUE(manager.IsHidden(onFour));
}

TEST_F(ObjectManagerTest, AttachingGivesEveryObjectNotOnAPaletteTheWindow) {
  TTestPageWindow window;
  TObjectElement* onPage = Add(1, 6);
  TObjectElement* onPalette = Add(2, 6);
  auto button = std::make_unique<TToolPalButtonInfo>();
  button->Kind = TToolPalButtonInfo::kObjectButton;
  button->Id = 2;
  manager.Palettes[5].Buttons.push_back(std::move(button));
  manager.Palettes[5].Active = 1;
  manager.AttachToPageWindow(&window);
  EXPECT_EQ(manager.PageWindow, &window);
  EXPECT_EQ(onPage->Parent, &window);
  EXPECT_EQ(onPalette->Parent, nullptr);
  // New objects are made with the page window as parent.
  EXPECT_EQ(Add(3, 6)->Parent, &window);
}

TEST(StandardTemplates, WrittenAndReadBack) {
  testsupport::TempDir dir;
  TTestBook book;
  FreeStandardTemplates();
  for (int type = 0; type < kObjectTypeCount; ++type) {
    auto& entry = StandardTemplates[static_cast<std::size_t>(type)];
    entry.Info = std::make_unique<TObjectInfo>(testsupport::ObjectHeader(static_cast<std::int16_t>(type), type,
                                                                         TRect(type, 0, 100 + type, 50)));
    entry.Data = type == TMarkerObject::kType ? Line(0x0000FF, true)
                                              : testsupport::KeptRecord(std::string(static_cast<std::size_t>(type), 'k'));
  }
  const std::string path = dir.Win("STANDARD.DAT");
  ASSERT_TRUE(WriteStandardTemplates(path));
  const std::string written = testsupport::ReadFileBytes(dir.Path() / "STANDARD.DAT");
  FreeStandardTemplates();

  ASSERT_TRUE(ReadStandardTemplates(path));
  for (int type = 0; type < kObjectTypeCount; ++type) {
    SCOPED_TRACE(type);
    const auto& entry = StandardTemplates[static_cast<std::size_t>(type)];
    ASSERT_TRUE(entry.Info && entry.Data);
    EXPECT_EQ(entry.Info->Type, type);
    EXPECT_EQ(entry.Info->Placement.Rect, TRect(type, 0, 100 + type, 50));
  }
  EXPECT_EQ(dynamic_cast<TMarkerData&>(*StandardTemplates[24].Data).LineColour, 0x0000FFu);
  EXPECT_EQ(dynamic_cast<TKeptData&>(*StandardTemplates[7].Data).Body, std::vector<std::uint8_t>(7, 'k'));
  // Written again, the file is the same.
  ASSERT_TRUE(WriteStandardTemplates(path));
  EXPECT_EQ(testsupport::ReadFileBytes(dir.Path() / "STANDARD.DAT"), written);

  // Reading stops at the first foreign record; the types after keep what
  // they hold, the ones before are replaced.
  const std::string magic("\x68\x3B\xEE\x79", 4);
  const std::size_t second = written.find(magic, 1);
  const std::size_t third = written.find(magic, second + 1);
  ASSERT_NE(third, std::string::npos);
  std::string damaged = written;
  damaged[third] = 'X';
  dir.Write("STANDARD.DAT", damaged);
  StandardTemplates[0].Info->Placement.Rect = TRect();
  StandardTemplates[2].Info->Placement.Rect = TRect();
  ASSERT_TRUE(ReadStandardTemplates(path));
  EXPECT_EQ(StandardTemplates[0].Info->Placement.Rect, TRect(0, 0, 100, 50));
  EXPECT_EQ(StandardTemplates[2].Info->Placement.Rect, TRect());

  EXPECT_FALSE(ReadStandardTemplates(dir.Win("fehlt.dat")));
  FreeStandardTemplates();
}

TEST(StandardTemplates, OnlyDesignModeLoadsThem) {
  TTestBook book;
  FreeStandardTemplates();
  StandardTemplatesLoaded = 0;
  { TObjectManager runtime; }
  EXPECT_EQ(StandardTemplatesLoaded, 0);
  EXPECT_EQ(StandardTemplates[0].Info, nullptr);
  {
    DesignModeScope design(true);
    TObjectManager editor;
  }
  // No file in the program folder: every type has its defaults.
  EXPECT_EQ(StandardTemplatesLoaded, 1);
  ASSERT_NE(StandardTemplates[24].Data, nullptr);
  EXPECT_EQ(StandardTemplates[24].Info->Type, 24);
  FreeStandardTemplates();
  StandardTemplatesLoaded = 0;
}

}  // namespace
