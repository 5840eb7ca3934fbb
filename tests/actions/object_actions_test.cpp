// The kinds that act on page objects, the frame and the presentation's
// state, run through the real interpreter on a built book: the
// database-control step and the descriptor it posts, pictures full screen
// with the colour rule and on the clipboard, the search windows once each,
// hiding and showing, music off and on, the notice and the information box.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "actions/object_actions.h"
#include "book/book_writer.h"
#include "book/program_title.h"
#include "book/search_windows.h"
#include "book/tree_database.h"
#include "objects/picture_dialog.h"
#include "objects/picture_object.h"
#include "objects/register_objects.h"
#include "pictures/picture_registration.h"
#include "tests/actions/actions_fixture.h"
#include "tests/support/bitmap_file.h"

namespace {

using actionstest::Action;

// Ids of the three objects that Plan() puts on the first page; the actions name them in TargetId.
constexpr std::int32_t kTableView = 22;
constexpr std::int32_t kPicture = 1;
constexpr std::int32_t kPlain = 60;

struct TStepAsked {
  std::int32_t Step;
  bool Relative, Wrap;
  bool operator==(const TStepAsked&) const = default;
};
std::vector<TStepAsked> Asked;
// What the fake view returns as the entry found by a step. The cases use -1 for a step that finds
// no row.
std::int32_t Answer = -1;

// Takes the place of the real table view. It writes down each request and returns a preset id, so
// a test sees both how the action asked and what it made of the reply.
class TFakeTableView : public TObjectElement, public TDBListStepping {
 public:
  using TObjectElement::TObjectElement;
  std::int32_t GetIdByStep(std::int32_t step, bool relative, bool wrap) override {
    Asked.push_back({step, relative, wrap});
    return Answer;
  }
};

class ObjectActionsTest : public actionstest::ActionsBook {
 protected:
  static void SetUpTestSuite() {
    // Registered once for the suite, before any test's SetUp(), so the kinds and picture readers
    // are known when a book is built.
    RegisterStandardObjects();
    RegisterPictureReaders();
  }
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 2;
    // The last test expects this text in the box of action kind 9.
    plan.options = [](TBookStructOptions& o) { o.CopyrightText = "(c) Verlag 2026"; };
    plan.fillPage = [](int index, TBookWriter& w) {
      if (index != 0) return;
      w.AddObject(testsupport::ObjectHeader(TObjectElement::kTableViewType, kTableView, TRect(0, 0, 50, 50)),
                  nullptr);
      auto picture = std::make_unique<TPictureData>();
      picture->Flags &= ~TData::kLinkedContent;
      picture->Picture = std::make_unique<TDib>(platform::DibFromImage(testsupport::SamplePicture(), 24));
      w.AddObject(testsupport::ObjectHeader(TPictureData::kType, kPicture, TRect(60, 0, 90, 20)), std::move(picture));
      w.AddObject(testsupport::ObjectHeader(actionstest::kClickableType, kPlain, TRect(10, 100, 50, 140)), nullptr);
    };
    return plan;
  }
  void SetUp() override {
    Asked.clear();
    Answer = -1;
    // The factories are global tables. Their entries are saved before the registration below
    // overwrites them, and the base class's SetUp() comes last, so objects it creates are made by
    // the fake.
    previous_ = {ObjectElementFactory[TObjectElement::kTableViewType],
                 ObjectDataFactory[TObjectElement::kTableViewType]};
    RegisterObjectKind(
        TObjectElement::kTableViewType,
        [](TWindow* parent, const TObjectInfo& info, TData* data) -> TObjectElement* {
          return new TFakeTableView(parent, info, data);
        },
        nullptr);
    ActionsBook::SetUp();
  }
  void TearDown() override {
    // The base class is torn down while the fake kind is still registered; only then do the saved
    // entries return. MusicOff is global too and would otherwise carry over into the next test.
    ActionsBook::TearDown();
    ObjectElementFactory[TObjectElement::kTableViewType] = previous_.first;
    ObjectDataFactory[TObjectElement::kTableViewType] = previous_.second;
    MusicOff = 0;
  }
  void RunNow(const TActionStruct& action) {
    // RunAction takes a pointer it may write through. The copy keeps the caller's action
    // unchanged, so one action can be run more than once, as hide is in the last test.
    TActionStruct copy = action;
    RunAction(book_, &copy, -1);
  }
  std::vector<TSysTimeManagerMsg> StepMessages() {
    std::vector<TSysTimeManagerMsg> found;
    // The same index variable goes into every call, and the loop ends when FindMsg reports no
    // further match.
    int index = 0;
    TSysTimeManagerMsg m;
    while (book_->TimeManager->FindMsg(kTimerStepRecord, index, m)) found.push_back(m);
    return found;
  }
  // Everything but the timer tick goes, so a step posted by one case is not counted in the next.
  void DropStepMessages() { book_->TimeManager->RemoveAllButId(kTimerTick); }

 private:
  std::pair<TObjectElementCreator, TObjectDataCreator> previous_;
};

TEST_F(ObjectActionsTest, TheDatabaseControlPostsTheStepOfTheTableView) {
  // The inputs first, second and param go into RangeHigh, RangeLow and Param of the action, and
  // answer is what the fake view returns. Of the expected values p1 is the entry's id, p2 the step
  // and p3 the flags sent along.
  struct Case {
    const char* name;
    std::int32_t target;
    std::uint32_t flags, flags2;
    std::int32_t first, second, param, answer;
    std::uint32_t interval;
    std::vector<TStepAsked> asked;
    bool posted;
    std::int32_t delay, p1, p2, p3;
  };
  const std::uint32_t on = TActionStruct::kEnabled | TActionStruct::kRepeat;
  // The id has three sources. Normally it is the view's answer (41 in the first case); with 0x80
  // already set it is Param (12) and the view is not asked; on an object that is no view it is
  // RangeLow (77). For the view, the flags go out with 0x80 added, and the second case loses its
  // 0x800 on the way; the last case sends 0x800 alone.
  const Case cases[] = {
      {"the view's entry one row on", kTableView, on, 0, 1, -1, 0, 41, 100, {{1, true, false}}, true, 100, 41, 1,
       static_cast<std::int32_t>(on | 0x80)},
      {"wrapping, repeating, the jump bit dropped", kTableView, on | 0x8000 | 0x4000 | 0x800, 0x800, -2, 9, 0, 7, 250,
       {{-2, true, true}}, true, 250, 7, -2, static_cast<std::int32_t>(on | 0x8000 | 0x4000 | 0x80)},
      {"past the last row without wrap: nothing", kTableView, on, 0, 1, -1, 0, -1, 100, {{1, true, false}}, false, 0, 0, 0, 0},
      {"a step done before: the view is not asked", kTableView, on | 0x80, 0, 3, -1, 12, 99, 100, {}, true, 100, 12, 3,
       static_cast<std::int32_t>(on | 0x80)},
      {"no view: the second value as the entry to jump to", kPlain, on | 0x800, 0x800, 1, 77, 5, 99, 100, {}, true,
       100, 77, 1, 0x800},
  };
  // All cases share one book, so the record of requests and the waiting messages are cleared for
  // each of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Asked.clear();
    DropStepMessages();
    Answer = c.answer;
    TActionStruct a = Action(24);
    a.TargetId = c.target;
    a.Flags = c.flags;
    a.Flags2 = c.flags2;
    a.RangeHigh = c.first;
    a.RangeLow = c.second;
    a.Param = c.param;
    // Repeating, so that the descriptor waits among the active ones.
    a.Flags |= TActionStruct::kRepeat;
    // The expected delay is this interval: 100 in most cases, 250 in the wrapping one.
    a.RepeatInterval = c.interval;
    RunNow(a);
    Pass();
    EXPECT_EQ(Asked, c.asked);
    const auto messages = StepMessages();
    // This must stop the test when the count is wrong, because messages[0] is read below.
    ASSERT_EQ(messages.size(), c.posted ? 1u : 0u);
    if (!c.posted) continue;
    const TSysTimeManagerMsg& m = messages[0];
    EXPECT_EQ(m.Receiver, book_);
    EXPECT_EQ(m.Delay, c.delay);
    EXPECT_EQ(m.TimeOut, 600000);
    EXPECT_EQ(m.Param1, c.p1);
    EXPECT_EQ(m.Param2, c.p2);
    EXPECT_EQ(m.Param3, c.p3);
  }
  // Without the repeat bit it is due at once.
  DropStepMessages();
  Answer = 5;
  TActionStruct once = Action(24);
  once.TargetId = kTableView;
  // A step that is due at once need not stay in the queue to be found there, so the counter of
  // posted messages is compared instead.
  const int posted = book_->TimeManager->PostedCount();
  RunNow(once);
  EXPECT_EQ(book_->TimeManager->PostedCount(), posted + 1);
}

TEST_F(ObjectActionsTest, TheSpeedKindChangesTheQueuedRepeatingStep) {
  TSActionStructArrayManager list;
  TActionStruct step = actionstest::Repeating(24, 1000);
  step.TargetId = kPlain;
  // The start delay keeps the step waiting in the queue while the speed action runs; a step that
  // had already started would not test the queued entry.
  step.StartDelay = 5000;
  list.Add(std::make_unique<TActionStruct>(step));
  ASSERT_TRUE(PostEventActions(book_, list, TActionStruct::kSentByBook, nullptr, false));
  TActionStruct speed = Action(40);
  speed.Param = 125;
  RunNow(speed);
  // One entry means that the waiting step was changed in place, from 1000 to 125, and no second
  // one was added.
  ASSERT_EQ(PendingActionQueue->Count(), 1);
  EXPECT_EQ(PendingActionQueue->Entries()[0]->Action->RepeatInterval, 125u);
}

TEST_F(ObjectActionsTest, FullScreenPicturesFillWithTheActionsColourOnlyWhenItAsks) {
  dir_.Write("bild.bmp", testsupport::BitmapFile(testsupport::SamplePicture(), 24));
  struct Shown {
    bool fill;
    COLORREF colour;
    LONG width;
  };
  std::vector<Shown> shown;
  // Runs while the dialog is up and copies the values out of it, because they are checked only
  // after all four dialogs are done.
  auto record = [&shown](TDialog& d) {
    auto* pic = dynamic_cast<TPicDlg*>(&d);
    ASSERT_NE(pic, nullptr);
    shown.push_back({pic->FullScreen, pic->BackColor, pic->Dib ? pic->Dib->Width() : 0});
  };
  const struct {
    // Kind 26 takes its picture from File1 and kind 25 from the page object. Both fields are
    // filled in each round, so one loop serves both kinds. The flag is set in the even rows, which
    // the i % 2 checks below rely on.
    std::int16_t kind;
    std::uint32_t flags;
  } cases[] = {{26, 0x1000000}, {26, 0}, {25, 0x1000000}, {25, 0}};
  for (const auto& c : cases) {
    answers_.Answer().Do(record);
    TActionStruct a = Action(c.kind);
    a.File1 = dir_.Win("bild.bmp");
    a.TargetId = kPicture;
    a.Flags |= c.flags;
    // A COLORREF holds red in its lowest byte, so this is pure red. Without the flag the dialog
    // must keep 0 although the colour is given.
    a.Param = 0x0000FF;
    RunNow(a);
  }
  // The loop below indexes four entries, so a missing dialog has to end the test here.
  ASSERT_EQ(shown.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i].width, 3) << i;
    EXPECT_EQ(shown[i].fill, i % 2 == 0) << i;
    EXPECT_EQ(shown[i].colour, i % 2 == 0 ? 0x0000FFu : 0u) << i;
  }
  // An unreadable file and an object without a picture show nothing.
  TActionStruct missing = Action(26);
  missing.File1 = dir_.Win("fehlt.bmp");
  RunNow(missing);
  TActionStruct plain = Action(25);
  plain.TargetId = kPlain;
  RunNow(plain);
  EXPECT_EQ(shown.size(), 4u);
  // The list of dialogs is checked as well as the recorded values, since a dialog that opened
  // without the record function would not add to shown.
  EXPECT_EQ(answers_.Shown().size(), 4u);
}

TEST_F(ObjectActionsTest, PicturesGoOnTheClipboard) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // At 5 by 4 this differs from the 3 by 2 sample picture, so the size alone tells which of the
  // two is on the clipboard.
  QImage big(5, 4, QImage::Format_RGB32);
  big.fill(qRgb(10, 200, 30));
  dir_.Write("gross.bmp", testsupport::BitmapFile(big, 24));
  // Old text is put there first, to show that the picture replaces the contents instead of being
  // added to them.
  clipboard->setText("vorher");
  TActionStruct object = Action(31);
  object.TargetId = kPicture;
  RunNow(object);
  QImage image = qvariant_cast<QImage>(clipboard->mimeData()->imageData());
  ASSERT_EQ(image.size(), QSize(3, 2));
  // The top byte is alpha and is masked off on both sides, so only the three colour bytes count.
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
  EXPECT_FALSE(clipboard->mimeData()->hasText());

  TActionStruct file = Action(35);
  file.File1 = dir_.Win("gross.bmp");
  RunNow(file);
  image = qvariant_cast<QImage>(clipboard->mimeData()->imageData());
  ASSERT_EQ(image.size(), QSize(5, 4));
  // Column 4 and row 3 are the last ones of the 5 by 4 picture, so the whole size is covered.
  EXPECT_EQ(image.pixel(4, 3) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
  // Nothing to put: the clipboard stays.
  TActionStruct none = Action(31);
  none.TargetId = kPlain;
  RunNow(none);
  EXPECT_EQ(qvariant_cast<QImage>(clipboard->mimeData()->imageData()).size(), QSize(5, 4));
}

class TOpenSearch : public TSearchWindow {
 public:
  // The two overrides are all this window needs: it is never drawn, only pointed to by the slots
  // for open windows.
  bool StaysOpenOverPageChange() const override { return false; }
  void Show(int) override {}
};
std::vector<TSearchWindowKind> Opened;
TOpenSearch OpenWindow;
// Used in place of the real opener. It records the kind and fills that kind's slot, which is how a
// later action finds the window open. One window can stand in all three slots because only its
// being there matters.
void RecordOpen(TSearchWindowKind kind, TWindow* parent, const TActionStruct& action, TBookStruct&) {
  EXPECT_NE(parent, nullptr);
  EXPECT_EQ(action.Kind, 32);
  Opened.push_back(kind);
  TSearchWindow** slot = kind == TSearchWindowKind::Search ? &SearchDialog
                         : kind == TSearchWindowKind::List ? &SearchListDialog
                                                           : &SearchListDialog2;
  *slot = &OpenWindow;
}

TEST_F(ObjectActionsTest, EachSearchWindowOpensOnceByTheFlags) {
  Opened.clear();
  // The opener is a global function pointer and is put back after the rounds, so other tests get
  // the usual one.
  const TSearchWindowOpener before = SearchWindowOpener;
  SearchWindowOpener = RecordOpen;
  // These four settings run twice, eight actions in all, yet only three openings are expected, one
  // for each kind of window.
  const std::uint32_t flags[] = {0x0, 0x40, 0x2, 0x2 | 0x40};
  for (int round = 0; round < 2; ++round)
    for (std::uint32_t f : flags) {
      TActionStruct a = Action(32);
      a.Flags2 = f;
      RunNow(a);
    }
  SearchWindowOpener = before;
  SearchDialog = SearchListDialog = SearchListDialog2 = nullptr;
  // The second round finds each one open.
  const std::vector<TSearchWindowKind> expected = {TSearchWindowKind::Search, TSearchWindowKind::List,
                                                   TSearchWindowKind::ListWithThemes};
  EXPECT_EQ(Opened, expected);
}

TEST_F(ObjectActionsTest, HideShowMusicAndTheBoxes) {
  // The pointer is kept across the actions, so the checks look at the same object that they
  // change.
  TObjectElement* plain = book_->ObjectManager()->FindObject(kPlain);
  ASSERT_NE(plain, nullptr);
  TActionStruct hide = Action(17);
  hide.TargetId = kPlain;
  RunNow(hide);
  EXPECT_FALSE(plain->IsVisible());
  TActionStruct show = Action(18);
  show.TargetId = kPlain;
  RunNow(show);
  EXPECT_TRUE(plain->IsVisible());
  // Still appearing: it stays hidden and its transition stops.
  plain->Visible = 0;
  plain->TransitionId = 4;
  RunNow(hide);
  EXPECT_FALSE(plain->IsVisible());

  // Overviews of a container that is not there open nothing.
  TActionStruct overview = Action(34);
  overview.File1 = dir_.Win("fehlt.bmc");
  RunNow(overview);
  TActionStruct objectOverview = Action(33);
  objectOverview.TargetId = kPlain;
  RunNow(objectOverview);
  EXPECT_TRUE(answers_.Shown().empty());

  RunNow(Action(37));
  EXPECT_EQ(MusicOff, 1);
  RunNow(Action(38));
  EXPECT_EQ(MusicOff, 0);

  TActionStruct box = Action(39);
  box.Text = "Guten Tag";
  box.Caption = "";
  RunNow(box);
  RunNow(Action(9));
  const auto& boxes = answers_.Boxes.Shown();
  // The boxes are checked by position, in the order the actions ran: kind 39 with the action's own
  // text, then kind 9 with the book's.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Guten Tag");
  EXPECT_EQ(boxes[0].caption, "");
  EXPECT_EQ(boxes[0].Icon(), static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(boxes[1].text, "(c) Verlag 2026");
  EXPECT_EQ(boxes[1].caption, ProgramTitle);
}

}  // namespace
