// The editor's selection on a page of guide lines: groups, rubber band,
// collecting with its filters, bounds, deleting and copying with their
// questions, the tracking rectangle, tab order and grid snapping.
#include <gtest/gtest.h>

#include "book/guide_line_marker.h"
#include "book/object_element.h"
#include "book/object_groups.h"
#include "book/object_manager.h"
#include "book/startup.h"
#include "platform/message_box.h"
#include "tests/book/book_fixture.h"
#include "tests/book/manager_fixture.h"
#include "tests/support/book_builder.h"

using namespace booktest;

namespace {

// Gives each test a manager in design mode and helpers that add guide lines by id. The helpers
// return sorted ids, so the expectations do not depend on the order in which the manager holds its
// objects.
class ObjectSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { DesignMode = 1; }
  // Both are globals that outlive the fixture. Left as they are, they would carry design mode or a
  // modified book into the next test.
  void TearDown() override {
    DesignMode = 0;
    BookModified = 0;
  }
  TObjectElement* Add(std::int32_t id, const TRect& rect, bool vertical = false) {
    TObjectInfo info = testsupport::ObjectHeader(TMarkerObject::kType, id, rect);
    // The colour is derived from the id, 0x10 times its value, so a copied line can still be
    // recognised: id 4 gives 0x40.
    auto data = Line(0x10 * static_cast<COLORREF>(id), vertical);
    TObjectElement* object = manager.CreateObject(info, data.get(), false);
    // On success the manager's object owns the data, and keeping it here as well would free it
    // twice. After a failure the unique_ptr still holds it and frees it.
    if (object) data.release();
    return object;
  }
  void Group(std::vector<std::int32_t> ids, std::uint8_t movable = 1) {
    TGroupInfo group;
    // Numbers the name by the groups already present, so the first one is "Gruppe0".
    group.Name = "Gruppe" + std::to_string(manager.Groups.Groups.size());
    group.Members = std::move(ids);
    group.Movable = movable;
    manager.Groups.Groups.push_back(group);
  }
  std::vector<std::int32_t> Selected() const {
    std::vector<std::int32_t> ids;
    for (const auto& o : manager.Objects)
      if (o->Selected) ids.push_back(o->Info.Id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::vector<std::int32_t> Collected(bool onlyMovable, bool onlySizable = false) {
    std::vector<TObjectElement*> list;
    manager.CollectSelected(list, true, onlyMovable, onlySizable, false);
    std::vector<std::int32_t> ids;
    for (TObjectElement* o : list) ids.push_back(o->Info.Id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Members are built in this order and destroyed in reverse, so the book exists before the
  // manager and outlives it.
  TTestBook book;
  TObjectManager manager;
  platform::MessageBoxRecorder boxes;
};

TEST_F(ObjectSelectionTest, OneMemberSelectsItsGroupAndTheBoundsUniteThem) {
  Add(1, TRect(10, 10, 30, 20));
  Add(2, TRect(50, 5, 60, 15));
  Add(3, TRect(20, 40, 25, 90));
  Add(4, TRect(200, 200, 210, 210));
  Group({1, 2, 3});
  manager.SelectObject(manager.FindObject(2), true);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{1, 2, 3}));
  // Starts with a rectangle that is not empty: the result has to replace it. United with it, the
  // left and top edges would come out as 1.
  TRect bounds(1, 1, 1, 1);
  EXPECT_EQ(manager.SelectionBounds(bounds, 2, false, false), 3);
  // Left 10 comes from object 1, top 5 and right 60 from object 2, bottom 90 from object 3. Object
  // 4 is not in the group and adds nothing.
  EXPECT_EQ(bounds, TRect(10, 5, 60, 90));
  std::string name;
  ASSERT_TRUE(manager.GroupBounds(manager.FindObject(1), bounds, 2, &name));
  EXPECT_EQ(bounds, TRect(10, 5, 60, 90));
  EXPECT_EQ(name, "Gruppe0");
  // An object without a group gives false and an emptied rectangle, so the bounds of the previous
  // call do not linger.
  EXPECT_FALSE(manager.GroupBounds(manager.FindObject(4), bounds, 2, &name));
  EXPECT_EQ(bounds, TRect());

  // Without the group only the object; a new selection drops the old one.
  manager.SelectObject(manager.FindObject(2), false);
  EXPECT_EQ(Selected(), std::vector<std::int32_t>{2});
  manager.DeselectAll();
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(manager.HasSelection(false, false));
  EXPECT_EQ(manager.SelectionBounds(bounds, 0, false, false), 0);
  EXPECT_EQ(bounds, TRect());
}

TEST_F(ObjectSelectionTest, CollectingFiltersByMovableSizableLockedAndGroup) {
  for (std::int32_t id = 1; id <= 6; ++id) Add(id, TRect(id * 10, 0, id * 10 + 5, 5));
  // Members of such a group drop out when only movable objects are wanted, but still count as
  // sizable. The three lines below do the rest: the lock takes 3 out of both filters, the others
  // take 4 out of moving and 5 out of sizing.
  Group({1, 2}, 0);  // the group forbids moving
  manager.FindObject(3)->Property().Flags2 |= TProperty::kLockedInEditor;
  manager.FindObject(4)->Property().Flags &= ~TProperty::kPositionChangeable;
  manager.FindObject(5)->Property().Flags &= ~TProperty::kSizeChangeable;
  // Selects each object directly and not through SelectObject, which would drop the selection made
  // before it.
  for (const auto& o : manager.Objects) o->SetSelected(true);
  EXPECT_EQ(Collected(false), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Collected(true), (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(Collected(false, true), (std::vector<std::int32_t>{1, 2, 4, 6}));
  manager.FindObject(6)->Visible = 0;
  EXPECT_EQ(Collected(true), std::vector<std::int32_t>{5});  // shown ones only
  EXPECT_TRUE(manager.HasSelection(false, false));
}

TEST_F(ObjectSelectionTest, RubberBandTakesOverlapsAndMarkedHiddenObjects) {
  Add(1, TRect(10, 10, 20, 20));    // inside
  Add(2, TRect(95, 95, 120, 120));  // overlaps a corner
  Add(3, TRect(100, 0, 130, 50));   // touches the right edge only
  Add(4, TRect(50, 50, 60, 60));    // hidden, but marked
  Add(5, TRect(40, 40, 45, 45));    // hidden, not marked
  Add(6, TRect(300, 300, 310, 310));
  Add(7, TRect(300, 0, 310, 10));   // outside, grouped with 1
  Group({1, 7});
  manager.FindObject(4)->Visible = 0;
  manager.FindObject(5)->Visible = 0;
  ASSERT_TRUE(manager.SetObjectMark(manager.ObjectCount() - 1, 0));
  // Marks go by position in Objects and not by id, so the index of object 4 has to be searched
  // for.
  int index = -1;
  for (int i = 0; i < manager.ObjectCount(); ++i)
    if (manager.Objects[static_cast<std::size_t>(i)]->Info.Id == 4) index = i;
  ASSERT_TRUE(manager.SetObjectMark(index, 1));
  // The object count is the first index out of range and is refused.
  EXPECT_FALSE(manager.SetObjectMark(manager.ObjectCount(), 1));
  // Right and bottom edges do not belong to a rectangle, so object 3, which starts at 100, only
  // touches the band. Object 2 shares the corner from 95 to 100 with it. Object 7 lies outside and
  // comes in through its group with 1.
  manager.SelectInRect(TRect(0, 0, 100, 100));
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{1, 2, 4, 7}));
}

TEST_F(ObjectSelectionTest, DeletingAsksOnceAndNeedsASelection) {
  for (std::int32_t id = 1; id <= 4; ++id) Add(id, TRect(id * 10, 0, id * 10 + 5, 5));
  // Without a selection there is a message but no question, and nothing is deleted.
  EXPECT_FALSE(manager.DeleteSelection());
  EXPECT_EQ(boxes.TextsUtf8(), std::vector<std::string>{"Kein Eintrag selektiert!"});
  EXPECT_EQ(manager.ObjectCount(), 4);

  for (std::int32_t id : {1, 2, 3}) manager.FindObject(id)->SetSelected(true);
  boxes.Clear();
  boxes.Answer(IDNO);
  EXPECT_FALSE(manager.DeleteSelection());
  EXPECT_EQ(manager.ObjectCount(), 4);
  // The refusal left the three objects selected, so the second call asks the same question again.
  // The recorder is not cleared in between, which is why the text is expected twice.
  boxes.Answer(IDYES);
  EXPECT_TRUE(manager.DeleteSelection());
  EXPECT_EQ(boxes.TextsUtf8(), (std::vector<std::string>{"Sollen die 3 selektierten Objekte wirklich gelöscht werden?",
                                                         "Sollen die 3 selektierten Objekte wirklich gelöscht werden?"}));
  EXPECT_EQ(boxes.Shown()[1].Buttons(), MB_YESNO);
  ASSERT_EQ(manager.ObjectCount(), 1);
  EXPECT_NE(manager.FindObject(4), nullptr);
  EXPECT_EQ(BookModified, 1);

  manager.FindObject(4)->SetSelected(true);
  boxes.Clear();
  boxes.Answer(IDYES);
  EXPECT_TRUE(manager.CutSelection());  // copies, then asks for the one object
  EXPECT_EQ(boxes.TextsUtf8(), std::vector<std::string>{"Soll dieses Objekt wirklich gelöscht werden?"});
  EXPECT_EQ(manager.ObjectCount(), 0);
  // The clipboard holds an object of its own, which survives the deletion of the original together
  // with its line colour.
  ASSERT_EQ(manager.Clipboard.size(), 1u);
  EXPECT_EQ(manager.Clipboard[0]->Info.Id, 4);
  EXPECT_EQ(LineColour(manager.Clipboard[0].get()), 0x40u);
}

TEST_F(ObjectSelectionTest, TrackingRectangleStaysOnThePageAndGuideLinesLeaveIt) {
  TObjectElement* box = Add(1, TRect(10, 10, 50, 50));
  manager.TrackedObject = box;
  manager.TrackingRect = TRect(10, 10, 50, 50);
  // Moved by -15 the left edge would be at -5. The whole rectangle is pushed back to 0 and not cut
  // off, so it stays 40 by 40: 0 to 40 across, 15 to 55 down.
  EXPECT_TRUE(manager.MoveTrackingRect(-15, 5));
  EXPECT_EQ(manager.TrackingRect, TRect(0, 15, 40, 55));
  EXPECT_NE(manager.FindObject(1), nullptr);

  struct Case {
    bool vertical;
    std::int32_t dx, dy;
    bool deleted;
  };
  // A guide line is deleted only when it leaves the page across its own direction: a vertical one
  // to the left, a horizontal one at the top. In the other two cases the rectangle is held at the
  // page edge.
  for (const Case& c : {Case{true, -20, 0, true}, Case{true, 0, -20, false}, Case{false, 0, -20, true},
                        Case{false, -20, 0, false}}) {
    TObjectElement* line = Add(9, TRect(5, 5, 8, 100), c.vertical);
    manager.TrackedObject = line;
    manager.TrackingRect = line->Rect();
    EXPECT_EQ(manager.MoveTrackingRect(c.dx, c.dy), !c.deleted);
    EXPECT_EQ(manager.FindObject(9) == nullptr, c.deleted);
    if (!c.deleted) {
      EXPECT_GE(manager.TrackingRect.left, 0);
      EXPECT_GE(manager.TrackingRect.top, 0);
      // Removes the surviving line, because the next case adds one with the same id 9.
      manager.DeleteObject(manager.FindObject(9), false);
    } else {
      // The tracked object has just been destroyed, so the manager must not keep pointing to it.
      EXPECT_EQ(manager.TrackedObject, nullptr);
    }
  }
}

TEST_F(ObjectSelectionTest, SizingHandlesMoveTheirEdgesAndRefuseTinyRectangles) {
  struct Case {
    int handle;
    std::int32_t dx, dy;
    TRect result;
  };
  const TRect start(20, 20, 60, 60);
  // Handles are numbered row by row from 0 at the top left to 8 at the bottom right. A corner
  // moves two edges and a side only one, ignoring the other distance: handle 1 moved by 9, 3
  // shifts just the top from 20 to 23. A refused move leaves the rectangle as it was.
  for (const Case& c : {Case{0, -5, -5, TRect(15, 15, 60, 60)}, Case{1, 9, 3, TRect(20, 23, 60, 60)},
                        Case{2, 5, -5, TRect(20, 15, 65, 60)}, Case{3, 4, 4, TRect(24, 20, 60, 60)},
                        Case{5, 10, 0, TRect(20, 20, 70, 60)}, Case{6, -1, 1, TRect(19, 20, 60, 61)},
                        Case{7, 0, -3, TRect(20, 20, 60, 57)}, Case{8, 2, 2, TRect(20, 20, 62, 62)},
                        Case{4, 7, 7, start},                    // the inside handle sizes nothing
                        Case{5, -33, 0, start},                  // 7 pixels wide: refused
                        Case{5, -32, 0, TRect(20, 20, 28, 60)},  // 8 pixels: taken
                        Case{3, 60, 0, TRect(60, 20, 80, 60)},   // past the other edge: normalised
                        Case{0, -22, 0, start}}) {               // left beyond -1: refused
    TRect rect = start;
    manager.ResizeByHandle(c.handle, rect, c.dx, c.dy);
    EXPECT_EQ(rect, c.result) << "handle " << c.handle << " by " << c.dx << "," << c.dy;
  }
  int handle = 0;
  struct Hit {
    TPoint point;
    int handle;
  };
  // The points reach up to 3 pixels inward from the edges, such as 23 at the top and 56 on the
  // right, where 59 is the last pixel inside.
  for (const Hit& h : {Hit{{20, 20}, 0}, Hit{{40, 21}, 1}, Hit{{59, 23}, 2}, Hit{{22, 40}, 3}, Hit{{40, 40}, 4},
                       Hit{{56, 40}, 5}, Hit{{20, 59}, 6}, Hit{{40, 56}, 7}, Hit{{59, 59}, 8}}) {
    ASSERT_TRUE(manager.HitSizingHandle(handle, start, h.point));
    EXPECT_EQ(handle, h.handle) << h.point.x << "," << h.point.y;
    EXPECT_EQ(manager.SetHandleCursor(handle), handle == 4 ? 1 : 2);
  }
  // A point on the right and bottom edge is already outside. The handle is then set to -1, so the
  // value of the last hit does not remain.
  EXPECT_FALSE(manager.HitSizingHandle(handle, start, TPoint(60, 60)));
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(manager.SetHandleCursor(-2), 0);
}

TEST_F(ObjectSelectionTest, EditCursorFollowsTheHandlesTheObjectAllows) {
  Add(1, TRect(100, 100, 200, 200));
  TObjectElement* fixed = Add(2, TRect(300, 300, 400, 400));
  fixed->Property().Flags &= ~TProperty::kSizeChangeable;
  TObjectElement* locked = Add(3, TRect(500, 500, 600, 600));
  locked->Property().Flags2 |= TProperty::kLockedInEditor;
  TRect handles;
  manager.FindObject(1)->GetHandlesRect(handles);
  struct Case {
    TPoint point;
    int result;
    int handle;
  };
  for (const Case& c : {Case{{150, 150}, 1, 4}, Case{{handles.left, handles.top}, 2, 0},
                        Case{{handles.right - 1, (handles.top + handles.bottom) / 2}, 2, 5},
                        Case{{350, 350}, 1, 4}, Case{{50, 50}, 0, -1}}) {
    // A value that no handle has, so the check below shows that the call really stored one.
    manager.SizingHandle = 99;
    EXPECT_EQ(manager.UpdateEditCursor(c.point), c.result) << c.point.x << "," << c.point.y;
    if (c.handle >= 0) {
      EXPECT_EQ(manager.SizingHandle, c.handle);
    }
  }
  TRect fixedHandles;
  fixed->GetHandlesRect(fixedHandles);
  // The same object gave 1 at its middle above: it can still be moved, only its sizing handles are
  // dead.
  EXPECT_EQ(manager.UpdateEditCursor(TPoint(fixedHandles.left, fixedHandles.top)), 0);  // may not be sized
  EXPECT_EQ(manager.SizingHandle, -1);
  manager.SizingHandle = 99;
  EXPECT_EQ(manager.UpdateEditCursor(TPoint(550, 550)), 0);  // locked: nothing changes
  // For a locked object the handle is not even reset, unlike the miss above that left -1.
  EXPECT_EQ(manager.SizingHandle, 99);
  DesignMode = 0;
  EXPECT_EQ(manager.UpdateEditCursor(TPoint(150, 150)), 0);
}

TEST_F(ObjectSelectionTest, GridSnapsTheCornerAndKeepsTheSize) {
  // The options are global, so they are saved here and put back at the end. The checks between use
  // EXPECT, which carries on after a failure and so reaches the restoring lines.
  const std::int32_t snap = EditOptions.Snap, raster = EditOptions.RasterWidth;
  struct Case {
    std::int32_t snap, grid;
    TRect in, out;
  };
  // The top left corner goes to the nearest grid point, with halves rounded up: 14 becomes 10, 25
  // becomes 30, 15 becomes 20. Right and bottom follow by the old size, so a width of 26 ends at
  // 10 + 26 = 36. A grid width of 0 or snapping switched off changes nothing.
  for (const Case& c : {Case{1, 10, TRect(14, 25, 40, 45), TRect(10, 30, 36, 50)},
                        Case{1, 10, TRect(15, 4, 25, 14), TRect(20, 0, 30, 10)},
                        Case{1, 0, TRect(3, 7, 9, 9), TRect(3, 7, 9, 9)},
                        Case{0, 10, TRect(14, 25, 40, 45), TRect(14, 25, 40, 45)}}) {
    EditOptions.Snap = c.snap;
    EditOptions.RasterWidth = c.grid;
    TRect rect = c.in;
    manager.SnapToGrid(rect);
    EXPECT_EQ(rect, c.out);
  }
  EditOptions.Snap = snap;
  EditOptions.RasterWidth = raster;
}

TEST_F(ObjectSelectionTest, TabOrderFollowsTabStopsAndLayersOnlyInDesignMode) {
  Add(1, TRect(0, 0, 5, 5))->Property().Flags |= TProperty::kTabStop;
  Add(2, TRect(0, 0, 5, 5));
  Add(3, TRect(0, 0, 5, 5))->Property().Flags |= TProperty::kTabStop;
  EXPECT_TRUE(manager.HasTabStops());
  // Puts a wrong entry into the order, as object 2 has no tab stop. The rebuild has to remove it,
  // leave out 3 because its id is hidden, and keep 1.
  manager.TabOrder.Add(2);
  manager.HiddenIds.Add(3);
  manager.RebuildTabOrder();
  int at;
  EXPECT_TRUE(manager.TabOrder.IndexOf(1, &at));
  EXPECT_FALSE(manager.TabOrder.IndexOf(2, &at));
  EXPECT_FALSE(manager.TabOrder.IndexOf(3, &at));

  DesignMode = 0;  // the presentation: layers stay as they are
  manager.SetActiveLayer(3);
  EXPECT_EQ(manager.ActiveLayer, 0);
  DesignMode = 1;
  manager.SetActiveLayer(3);  // the objects lie on layer 6
  EXPECT_EQ(manager.ActiveLayer, 3);
  for (const auto& o : manager.Objects) EXPECT_FALSE(o->IsVisible());
  // Layer 0 means no restriction: objects of all layers are visible again.
  manager.SetActiveLayer(0);
  for (const auto& o : manager.Objects) EXPECT_TRUE(o->IsVisible());
}

}  // namespace
