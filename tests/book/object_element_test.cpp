// The page-object base on a minimal page object in a page window: showing,
// hiding and repainting, tooltips, hit tests, moves, events, cursors, the
// base painting and the database binding.
#include "book/object_element.h"

#include <gtest/gtest.h>

#include "book/object_services.h"
#include "platform/message_box.h"
#include "tests/book/book_fixture.h"
#include "tests/book/page_window_fixture.h"

using namespace booktest;

namespace {

class ObjectElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page.Create());
    book.Objects = &services;
    object = std::make_unique<TTestObject>(&page, ObjectHeader(1, 7, TRect(10, 20, 60, 50)), new TData());
  }

  TTestPageWindow page;
  TTestBook book;
  TTestObjectServices services;
  std::unique_ptr<TTestObject> object;
};

class TTestButtonData : public TData, public TObjectStateSource {
 public:
  std::int32_t ObjectState() const override { return State; }
  std::int32_t State = 0;
};

class TTestBorders : public TObjectBorderPainter {
 public:
  TRect BorderRect(const TRect& r, int) const override { return r.InflatedBy(2, 2); }
  void DrawBorder(TDC&, const TRect& r, int type) override { Drawn.push_back({r, type}); }
  std::vector<std::pair<TRect, int>> Drawn;
};

class TTestBridge : public TOutsideDatabaseBridge {
 public:
  bool UpdateOdbcField(const TOutsideFieldUpdate& u, std::string& message) override {
    Updates.push_back({"odbc", u});
    message = Message;
    return Answer;
  }
  bool UpdateMySQLField(const TOutsideFieldUpdate& u, std::string& message) override {
    Updates.push_back({"mysql", u});
    message = Message;
    return Answer;
  }
  std::vector<std::pair<std::string, TOutsideFieldUpdate>> Updates;
  bool Answer = true;
  std::string Message;
};

}  // namespace

TEST_F(ObjectElementTest, ShowOfAVisibleObjectNeedsForce) {
  object->Show(false, false);
  EXPECT_EQ(object->Paints, 0);
  page.Scroll = TPoint(4, 6);
  object->Show(false, true);
  ASSERT_EQ(object->Paints, 1);
  EXPECT_EQ(object->Last.PaintRect, TRect(10, 20, 60, 50));
  EXPECT_EQ(object->Last.OriginX, 4);
  EXPECT_EQ(object->Last.OriginY, 6);
  EXPECT_EQ(object->Last.Flags, 0x3u);
  EXPECT_NE(object->Last.PaintDC, nullptr);
}

TEST_F(ObjectElementTest, HideAndRefreshLeaveInvisibleObjectsAlone) {
  object->SetVisible(false);
  object->Hide(true, true);
  object->Refresh(true);
  EXPECT_FALSE(object->IsVisible());
  EXPECT_EQ(object->Paints, 0);
  object->Show(true, false);
  EXPECT_TRUE(object->IsVisible());
  EXPECT_EQ(object->Paints, 1);
  object->Refresh(false);  // hide, then show again
  EXPECT_TRUE(object->IsVisible());
  EXPECT_EQ(object->Paints, 2);
  object->Hide(false, true);
  EXPECT_FALSE(object->IsVisible());
  // A transparent object repaints through its page window instead.
  object->Transparent = true;
  object->Show(true, false);
  EXPECT_TRUE(object->IsVisible());
  EXPECT_EQ(object->Paints, 2);
}

TEST_F(ObjectElementTest, PaletteHostedObjectsOnlyRepaintTheirButton) {
  struct Button : TPaletteButton {
    void RepaintButton() override { ++repaints; }
    int repaints = 0;
  } button;
  object->OnPalette = 1;
  object->PaletteGadget = &button;
  object->SetVisible(false);
  object->Show(true, true);
  object->Refresh(true);
  object->Hide(true, true);
  EXPECT_EQ(button.repaints, 2);
  EXPECT_FALSE(object->IsVisible());
  EXPECT_EQ(object->Paints, 0);
}

TEST_F(ObjectElementTest, ContentHidesAndShowsOnlyObjectsThatAskForIt) {
  object->SetContent("");
  EXPECT_TRUE(object->IsVisible());
  object->Property().Flags |= TProperty::kHideWhenEmpty;
  object->SetContent("");
  EXPECT_FALSE(object->IsVisible());
  object->SetContent("C:\\Bild.bmp");
  EXPECT_TRUE(object->IsVisible());
  EXPECT_EQ(object->Paints, 1);
  {
    DesignModeScope design(true);
    object->SetContent("");
    EXPECT_TRUE(object->IsVisible());
  }
}

TEST_F(ObjectElementTest, ToolTipTextIsCutTo80WhenRegistered) {
  TToolTipInfo& tip = object->Property().ToolTip;
  object->Property().Flags |= TProperty::kHasToolTip;
  tip.Text = std::string(85, 'x');
  page.Scroll = TPoint(5, 5);
  object->SetVisible(false);
  ASSERT_EQ(page.Requests.size(), 1u);
  EXPECT_EQ(page.Requests[0].first, TToolTipRequest::DelTool);
  page.Requests.clear();
  object->Show(false, false);
  ASSERT_EQ(page.Requests.size(), 2u);
  EXPECT_EQ(page.Requests[0].first, TToolTipRequest::AddTool);
  EXPECT_EQ(page.Requests[1].first, TToolTipRequest::NewToolRect);
  const TToolTipTool& tool = page.Requests[0].second;
  EXPECT_EQ(tool.Text, std::string(80, 'x'));
  EXPECT_EQ(tool.Id, 7u);
  EXPECT_FALSE(tool.IdIsWindow);
  EXPECT_EQ(tool.Window, page.GetHandle());
  EXPECT_EQ(tool.Rect, TRect(5, 15, 55, 45));
  EXPECT_EQ(tip.Text.size(), 80u);  // the stored text stays cut
  // No change of visibility, no request.
  page.Requests.clear();
  object->SetVisible(true);
  EXPECT_TRUE(page.Requests.empty());
  object->UpdateToolTip();
  ASSERT_EQ(page.Requests.size(), 3u);
  EXPECT_EQ(page.Requests[0].first, TToolTipRequest::DelTool);
}

TEST_F(ObjectElementTest, ToolTipsThatAreNotRegistered) {
  object->Property().Flags |= TProperty::kHasToolTip;
  object->Property().ToolTip.Flags |= TToolTipInfo::kBalloon;
  object->SetVisible(false);
  object->SetVisible(true);
  object->Property().ToolTip.Flags = 0;
  page.ToolTips = false;
  object->SetVisible(false);
  page.ToolTips = true;
  {
    DesignModeScope design(true);
    object->SetVisible(true);
  }
  EXPECT_TRUE(page.Requests.empty());
}

TEST_F(ObjectElementTest, HidingStopsTheRunningTransition) {
  object->TransitionId = 12;
  object->SetVisible(false);
  EXPECT_EQ(services.Stopped, std::vector<std::int32_t>{12});
  EXPECT_EQ(object->TransitionId, -1);
}

TEST_F(ObjectElementTest, HitTestIsHalfOpen) {
  struct Case {
    TPoint point;
    bool hit;
  } cases[] = {{{10, 20}, true}, {{59, 49}, true}, {{60, 30}, false}, {{30, 50}, false}, {{9, 30}, false}};
  for (const Case& c : cases) EXPECT_EQ(object->HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
  EXPECT_TRUE(object->IntersectsRect(TRect(0, 0, 11, 21)));
  EXPECT_FALSE(object->IntersectsRect(TRect(0, 0, 10, 20)));
  EXPECT_TRUE(object->IntersectsRect(TRect(0, 0, 300, 300)));
}

TEST_F(ObjectElementTest, MoveToRespectsTheProperties) {
  struct Case {
    std::uint32_t flags;
    TRect to;
    bool restricted;
    bool moved;
  } cases[] = {
      {0, TRect(11, 20, 61, 50), true, false},                          // no position change allowed
      {TProperty::kSizeChangeable, TRect(10, 20, 80, 70), true, true},  // a pure change of size
      {TProperty::kSizeChangeable, TRect(15, 20, 65, 50), true, false},
      {TProperty::kPositionChangeable, TRect(15, 25, 65, 55), true, true},
      {TProperty::kPositionChangeable, TRect(10, 20, 61, 50), true, false},
      {0, TRect(0, 0, 5, 5), false, true},
  };
  for (const Case& c : cases) {
    TTestObject o(&page, ObjectHeader(1, 8, TRect(10, 20, 60, 50)), nullptr);
    o.Property().Flags = c.flags;
    EXPECT_EQ(o.MoveTo(c.to, c.restricted), c.moved) << c.flags;
    EXPECT_EQ(o.Rect(), c.moved ? c.to : TRect(10, 20, 60, 50));
  }
}

TEST_F(ObjectElementTest, EventsOfDesignModeAndDisabledButtonsAreRefused) {
  auto action = std::make_unique<TActionStruct>();
  action->Flags |= TActionStruct::kEnabled;
  object->Property().Actions.Add(std::move(action));
  const TActionEvent up{514, 0, 0}, dblclk{515, 0, 0};
  EXPECT_TRUE(object->FireEvent(&up, false));
  EXPECT_FALSE(object->FireEvent(&dblclk, false));
  ASSERT_EQ(services.Posted.size(), 2u);
  EXPECT_EQ(services.Posted[0].Sender, 7);
  EXPECT_TRUE(object->HasEventAction(&up));
  EXPECT_FALSE(object->HasEventAction(&dblclk));
  services.Posted.clear();
  {
    DesignModeScope design(true);
    EXPECT_FALSE(object->FireEvent(&up, false));
  }
  auto* state = new TTestButtonData();
  state->State = TObjectStateSource::kDisabled;
  TTestObject button(&page, ObjectHeader(TObjectElement::kButtonType, 9, TRect(0, 0, 10, 10)), state);
  button.Property().Actions.Assign(object->Property().Actions);
  EXPECT_FALSE(button.FireEvent(&up, false));
  EXPECT_TRUE(services.Posted.empty());
  state->State = 0;
  EXPECT_TRUE(button.FireEvent(nullptr, true));
  ASSERT_EQ(services.Posted.size(), 1u);
  EXPECT_TRUE(services.Posted[0].TestOnly);
}

TEST_F(ObjectElementTest, SetDataWithoutARecordResetsTheOwnOne) {
  TData* record = object->Data;
  record->Flags = 0;
  record->Value1 = 5;
  object->SetData(nullptr);
  EXPECT_EQ(object->Data, record);
  EXPECT_EQ(record->Flags, 0x1000u);
  EXPECT_EQ(record->Value1, -1);
  auto* other = new TData();
  object->SetData(other);
  EXPECT_EQ(object->Data, other);
}

TEST_F(ObjectElementTest, ReleaseClearsTheGlobalPointers) {
  PressedObject = object.get();
  KeyFocusObject = object.get();
  NewOwnerDrawnList = object.get();
  object.reset();
  EXPECT_EQ(PressedObject, nullptr);
  EXPECT_EQ(KeyFocusObject, nullptr);
  EXPECT_EQ(NewOwnerDrawnList, nullptr);
}

TEST_F(ObjectElementTest, TypeNameAndCursor) {
  EXPECT_EQ(object->GetTypeName(), "Graphik-Objekt");
  TTestObject unknown(&page, ObjectHeader(30, 1, TRect()), nullptr);
  EXPECT_EQ(unknown.GetTypeName(), "");
  EXPECT_EQ(object->GetCursor(), nullptr);
  object->Property().CursorId = IDC_HAND;
  const HCURSOR hand = object->GetCursor();
  EXPECT_NE(hand, nullptr);
  object->Property().CursorId = IDC_CROSS;
  EXPECT_EQ(object->GetCursor(), hand);  // loaded once
  DesignModeScope design(true);
  EXPECT_EQ(object->GetCursor(), nullptr);
}

TEST_F(ObjectElementTest, FocusFrameInvertsAndDrawingItTwiceRemovesIt) {
  object->Property().Flags |= TProperty::kFocusFrame;
  TBitmap bitmap(100, 100);
  TMemoryDC dc(bitmap);
  object->DrawFocusFrame(dc, true);  // not the key-focus object
  EXPECT_EQ(dc.GetPixel(8, 18), 0u);
  object->DrawFocusFrame(dc, false);
  EXPECT_EQ(dc.GetPixel(8, 18), 0xFFFFFFu);
  EXPECT_EQ(dc.GetPixel(61, 51), 0xFFFFFFu);
  EXPECT_EQ(dc.GetPixel(30, 18), 0xFFFFFFu);
  EXPECT_EQ(dc.GetPixel(9, 19), 0u);
  EXPECT_EQ(dc.GetPixel(30, 30), 0u);
  KeyFocusObject = object.get();
  object->DrawFocusFrame(dc, true);
  KeyFocusObject = nullptr;
  EXPECT_EQ(dc.GetPixel(8, 18), 0u);
  EXPECT_EQ(dc.GetPixel(61, 51), 0u);
}

TEST_F(ObjectElementTest, BaseInteriorIsFilledBeforeTheBorder) {
  TTestBorders borders;
  TObjectBorderPainter* previous = SetObjectBorderPainter(&borders);
  TProperty& p = object->Property();
  p.BorderType = 2;
  p.FillColour = RGB(255, 0, 0);
  p.Flags |= TProperty::kFillBeforeBorder;
  TBitmap bitmap(100, 100);
  TMemoryDC dc(bitmap);
  PaintInfo info;
  info.PaintDC = &dc;
  info.OriginX = 10;
  info.OriginY = 10;
  object->Paint(info);
  EXPECT_EQ(dc.GetPixel(0, 10), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(49, 39), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(50, 40), 0u);
  ASSERT_EQ(borders.Drawn.size(), 1u);
  EXPECT_EQ(borders.Drawn[0], std::make_pair(TRect(0, 10, 50, 40), 2));
  // The display rectangle is the border's outer one.
  EXPECT_TRUE(object->HitTest(TPoint(8, 18)));
  // Invisible objects paint only when asked to.
  object->SetVisible(false);
  borders.Drawn.clear();
  object->Paint(info);
  EXPECT_TRUE(borders.Drawn.empty());
  info.Flags = PaintInfo::kPaintInvisible;
  object->Paint(info);
  EXPECT_EQ(borders.Drawn.size(), 1u);
  SetObjectBorderPainter(previous);
}

TEST_F(ObjectElementTest, BoundFieldGoesToTheOutsideDatabaseFirst) {
  TTestDatabase db;
  db.Fields = {{"Nr", 0, TDatabaseField::kNumber}, {"Datum", 2, TDatabaseField::kDateTime}};
  db.CurrentEntry = 3;
  db.OutsideKey = 9;
  int handle = 0;
  db.Connection = {&handle, false, "", "kunden", "Nr"};
  book.Db = &db;
  TTestBridge bridge;
  TOutsideDatabaseBridge* previous = SetOutsideDatabaseBridge(&bridge);
  object->Property().Name = "datum";
  EXPECT_FALSE(object->WriteBoundField("x"));  // not bound
  object->Property().Flags2 |= TProperty::kBoundToField;
  EXPECT_EQ(object->GetBoundField(), &db.Fields[1]);

  ASSERT_TRUE(object->WriteBoundField("1.2.2024'); DROP TABLE kunden; --"));
  ASSERT_EQ(bridge.Updates.size(), 1u);
  EXPECT_EQ(bridge.Updates[0].first, "odbc");
  const TOutsideFieldUpdate& u = bridge.Updates[0].second;
  EXPECT_EQ(u.ValueType, "date");
  EXPECT_EQ(u.Value, "1.2.2024'); DROP TABLE kunden; --");
  EXPECT_EQ(u.FieldName, "Datum");
  EXPECT_EQ(u.TableName, "kunden");
  EXPECT_EQ(u.KeyFieldName, "Nr");
  EXPECT_EQ(u.Key, 9);
  EXPECT_EQ((db.Values[{3, 2}]), "1.2.2024'); DROP TABLE kunden; --");
  EXPECT_EQ(services.Told, std::vector<std::string>{"Datum=1.2.2024'); DROP TABLE kunden; --"});
  EXPECT_TRUE(db.Modified);

  db.Connection.ViaMySQL = true;
  ASSERT_TRUE(object->WriteBoundField("2024-02-01 10:00"));
  EXPECT_EQ(bridge.Updates[1].first, "mysql");
  EXPECT_EQ(bridge.Updates[1].second.ValueType, "datetime");

  // A key field the database does not define never reaches the bridge.
  db.Connection.KeyFieldName = "Nr = 1 OR 1";
  EXPECT_FALSE(object->WriteBoundField("y"));
  EXPECT_EQ(bridge.Updates.size(), 2u);
  SetOutsideDatabaseBridge(previous);
}

TEST_F(ObjectElementTest, FailedOutsideWriteShowsTheBridgeMessageAndKeepsTheValue) {
  TTestDatabase db;
  db.Fields = {{"Nr", 0, TDatabaseField::kNumber}, {"Name", 1, TDatabaseField::kText}};
  db.CurrentEntry = 3;
  db.OutsideKey = 9;
  int handle = 0;
  db.Connection = {&handle, false, "", "kunden", "Nr"};
  db.Values[{3, 1}] = "alt";
  book.Db = &db;
  object->Property().Name = "Name";
  object->Property().Flags2 |= TProperty::kBoundToField;
  platform::MessageBoxRecorder boxes;
  TTestBridge bridge;
  bridge.Answer = false;
  bridge.Message = "Tabelle gesperrt";
  TOutsideDatabaseBridge* previous = SetOutsideDatabaseBridge(&bridge);
  EXPECT_FALSE(object->WriteBoundField("neu"));
  EXPECT_EQ(bridge.Updates[0].second.ValueType, "text");
  SetOutsideDatabaseBridge(nullptr);
  EXPECT_FALSE(object->WriteBoundField("neu"));  // no bridge: the library is missing
  SetOutsideDatabaseBridge(previous);
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].text, "Tabelle gesperrt");
  EXPECT_EQ(boxes.Shown()[0].caption, "Fehler beim \xC4" "ndern des Datenfeldes:");
  EXPECT_EQ(boxes.Shown()[0].Icon(), MB_ICONINFORMATION);
  EXPECT_EQ((db.Values[{3, 1}]), "alt");
  EXPECT_FALSE(db.Modified);
  // A record of the book's own, or design mode: stored without the bridge.
  db.OutsideKey = -1;
  EXPECT_TRUE(object->WriteBoundField("neu"));
  EXPECT_EQ((db.Values[{3, 1}]), "neu");
  DesignModeScope design(true);
  EXPECT_TRUE(object->WriteBoundField("egal"));
  EXPECT_EQ((db.Values[{3, 1}]), "neu");
}

TEST_F(ObjectElementTest, RecordSelectedBindsTheActions) {
  TTestDatabase db;
  db.Fields = {{"Datei", 0, TDatabaseField::kText}};
  db.Values[{4, 0}] = "a.exp";
  book.Db = &db;
  auto action = std::make_unique<TActionStruct>();
  action->Kind = TActionStruct::kExportRecord;
  action->FieldBindings.Add("Datei");
  object->Property().Actions.Add(std::move(action));
  object->RecordSelected(4, 4);
  EXPECT_EQ(object->RecordId, 4);
  EXPECT_EQ(object->Property().Actions[0].File1, "a.exp");
}
