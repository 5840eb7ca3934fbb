// The presentation's input on Qt's offscreen platform: clicks and their
// event actions, quit keys, Tab, the run-time menu commands with their
// check groups and hot keys, and the manager's media and zoom services.
#include <gtest/gtest.h>

#include <algorithm>

#include "book/application.h"
#include "book/background.h"
#include "book/button_groups.h"
#include "book/context_menus.h"
#include "book/control_bars.h"
#include "book/object_element.h"
#include "book/object_window.h"
#include "book/presentation_services.h"
#include "platform/window/decorated_frame.h"
#include "platform/window/menus.h"
#include "platform/window/user.h"
#include "tests/book/presentation_fixture.h"

namespace {

using presenttest::PresentedBook;

class TRoutedObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  bool FireEvent(const TActionEvent* event, bool testOnly) override {
    if (!testOnly) Calls.push_back("event " + std::to_string(event ? event->Message : 0));
    return Reacts;
  }
  HWND GetHandle() override { return Window ? Window->GetHandle() : nullptr; }
  void MediaCommand(int command, int) override { Calls.push_back("media " + std::to_string(command)); }
  std::string MediaFile() const override { return File; }
  std::vector<std::string> Calls;
  std::string File;
  bool Reacts = false;
  TWindow* Window = nullptr;
};

class TToggle : public TObjectElement, public TGroupButton {
 public:
  using TObjectElement::TObjectElement;
  std::int16_t ButtonGroup() const override { return Group; }
  int ButtonMode() const override { return Mode; }
  bool InitiallyPressed() const override { return Initially; }
  bool IsPressed() const override { return Pressed; }
  void SetPressed(bool pressed, std::int32_t) override { Pressed = pressed; }
  std::int16_t Group = 1;
  int Mode = kToggle;
  bool Initially = false;
  bool Pressed = false;
};

class TPaletteGadget : public TGadget, public THoverGadget {
 public:
  explicit TPaletteGadget(int id) : TGadget(id) { Bounds = TRect(0, 0, 20, 20); }
  void CallGadgetMouseLeave(UINT, const TPoint& p) override { Left.push_back(p); }
  std::vector<TPoint> Left;
};

class TColouredObject : public TRoutedObject {
 public:
  using TRoutedObject::TRoutedObject;
  HBRUSH CtlColor(TDC&) override { return Brush; }
  HBRUSH Brush = reinterpret_cast<HBRUSH>(0x1234);
};

class TShownMenus : public TContextMenuPresenter {
 public:
  void Show(TZAVMenuDataManager& menu, std::int32_t firstId, bool ownerDrawn, const TPoint& screen, HWND) override {
    Shown.push_back({&menu, firstId, ownerDrawn, screen});
  }
  struct Call {
    TZAVMenuDataManager* Menu;
    std::int32_t FirstId;
    bool OwnerDrawn;
    TPoint Screen;
  };
  std::vector<Call> Shown;
};

class InputRoutingTest : public PresentedBook {
 protected:
  void SetUp() override {
    PresentedBook::SetUp();
    manager_ = book_->ObjectManager();
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    KeyFocusObject = PressedObject = nullptr;
    SetKey(VK_CONTROL, false);
    SetKey(VK_SHIFT, false);
    PresentedBook::TearDown();
  }
  TRoutedObject* Add(std::int32_t id, const TRect& rect, std::int16_t type = 1, bool visible = true) {
    TObjectInfo info;
    info.Set(type, id, -1, "Feld");
    info.Placement.Rect = rect;
    auto* object = new TRoutedObject(page_, info, nullptr);
    object->StoredRect = rect;
    manager_->InsertObject(object, false);
    object->SetVisible(visible);
    return object;
  }
  void Mouse(UINT msg, int x, int y) { page_->SendMessage(msg, MK_LBUTTON, MAKEPOINTLPARAM(x, y)); }
  // Modifier keys as the message queue records them.
  void SetKey(UINT key, bool down) {
    if (!page_) return;
    ::PostMessage(page_->GetHandle(), down ? WM_KEYDOWN : WM_KEYUP, key, 1);
    MSG m;
    while (::PeekMessage(&m, page_->GetHandle(), 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
  }
  TObjectManager* manager_ = nullptr;
};

TEST_F(InputRoutingTest, AClickFiresOnTheTopmostObjectAndOnlyAReleaseOverItClicks) {
  TRoutedObject* below = Add(1, TRect(10, 10, 100, 100));
  TRoutedObject* above = Add(2, TRect(50, 50, 150, 150));  // inserted first: topmost
  TObjectElement* hit = nullptr;
  ASSERT_TRUE(manager_->ObjectFromPoint(TPoint(60, 60), hit, false));
  EXPECT_EQ(hit, manager_->Objects.back().get());
  TRoutedObject* top = static_cast<TRoutedObject*>(hit);
  TRoutedObject* other = top == above ? below : above;

  Mouse(WM_LBUTTONDOWN, 60, 60);
  Mouse(WM_LBUTTONUP, 61, 61);
  EXPECT_EQ(top->Calls, (std::vector<std::string>{"event 513", "event 514"}));
  EXPECT_TRUE(other->Calls.empty());

  top->Calls.clear();
  Mouse(WM_LBUTTONDOWN, 60, 60);
  Mouse(WM_LBUTTONUP, 300, 300);  // released elsewhere: no click
  EXPECT_EQ(top->Calls, (std::vector<std::string>{"event 513"}));
  EXPECT_FALSE(manager_->ObjectFromPoint(TPoint(300, 300), hit, false));
  EXPECT_EQ(hit, nullptr);
}

TEST_F(InputRoutingTest, WithDragByPageAPressOffTheButtonsMovesTheMainWindow) {
  book_->Options.Flags1 |= kOptDragByPage;
  TRoutedObject* picture = Add(1, TRect(0, 0, 40, 40), 1);
  TRoutedObject* button = Add(2, TRect(100, 0, 140, 40), TObjectElement::kButtonType);
  struct Case {
    TPoint press;
    bool drags;
  } cases[] = {{TPoint(200, 100), true}, {TPoint(10, 10), true}, {TPoint(110, 10), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.press.x << "," << c.press.y);
    const TPoint before = frame_->GetWindowRect().TopLeft();
    Mouse(WM_LBUTTONDOWN, c.press.x, c.press.y);
    EXPECT_EQ(WindowDrag.Active, c.drags);
    Mouse(WM_MOUSEMOVE, c.press.x + 30, c.press.y + 20);
    Mouse(WM_LBUTTONUP, c.press.x + 30, c.press.y + 20);
    EXPECT_FALSE(WindowDrag.Active);
    const TPoint after = frame_->GetWindowRect().TopLeft();
    EXPECT_EQ(after, c.drags ? TPoint(before.x + 30, before.y + 20) : before);
  }
  // A dragging press is no press on the object.
  EXPECT_TRUE(picture->Calls.empty());
  EXPECT_EQ(button->Calls, (std::vector<std::string>{"event 513"}));
}

TEST_F(InputRoutingTest, CtrlCQuitsOnlyWithCtrlHeldAndWhenTheBookAsksForIt) {
  struct Case {
    std::int32_t quitKeys;
    UINT key;
    bool ctrl;
    bool quits;
  } cases[] = {
      {kQuitCtrlC, 'C', false, false}, {kQuitCtrlC, 'C', true, true},  {kQuitCtrlC, 'c', true, true},
      {kQuitCtrlX, 'C', true, false},  {kQuitCtrlX, 'X', true, true},  {kQuitReturn, VK_RETURN, false, true},
      {0, VK_RETURN, false, false},    {kQuitEscape, VK_ESCAPE, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quitKeys << " " << c.key << " " << c.ctrl);
    book_->Options.QuitKeys = c.quitKeys;
    SetKey(VK_CONTROL, c.ctrl);
    EXPECT_EQ(manager_->IsQuitKey(c.key), c.quits);
    SetKey(VK_CONTROL, false);
  }
  DropQuit();
}

TEST_F(InputRoutingTest, TabMovesThroughVisibleObjectsAndShiftTabWraps) {
  Add(1, TRect(0, 0, 10, 10));
  Add(2, TRect(20, 0, 30, 10), 1, false);  // hidden: passed over
  Add(3, TRect(40, 0, 50, 10));
  for (std::int32_t id : {1, 2, 99, 3}) manager_->TabOrder.Add(id);  // 99 has no object
  KeyFocusObject = manager_->FindObject(1);
  page_->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  ASSERT_NE(KeyFocusObject, nullptr);
  EXPECT_EQ(KeyFocusObject->Info.Id, 3);
  page_->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(KeyFocusObject->Info.Id, 1);

  SetKey(VK_SHIFT, true);
  KeyFocusObject = manager_->FindObject(1);
  page_->SendMessage(WM_KEYDOWN, VK_TAB, 1);  // from the first back to the last
  EXPECT_EQ(KeyFocusObject->Info.Id, 3);
  SetKey(VK_SHIFT, false);

  // Nothing visible in the order: no object.
  manager_->FindObject(1)->SetVisible(false);
  manager_->FindObject(3)->SetVisible(false);
  EXPECT_EQ(manager_->NextTabObject(), nullptr);
}

TEST_F(InputRoutingTest, AnExclusiveEntryKeepsOneEntryOfItsGroupChecked) {
  const HMENU bar = ::CreateMenu();
  const HMENU popup = ::CreatePopupMenu();
  struct Entry {
    std::int32_t id;
    const char* position;
    std::int16_t group;
  } entries[] = {{100, "0;1;0;0;", 1}, {101, "1;1;0;0;", 1}, {102, "2;1;0;0;", 1}, {103, "3;1;0;0;", 2},
                 {104, "0;1;1;0;", 1}};
  for (const Entry& e : entries) {
    ::AppendMenu(popup, MF_STRING, static_cast<UINT_PTR>(e.id), "Eintrag");
    auto data = std::make_unique<TZAVMenuData>();
    data->CommandId = e.id;
    data->TreePosition = e.position;
    data->Group = e.group;
    data->Flags = TZAVMenuData::kExclusive;
    manager_->PageMenu.Entries.push_back(std::move(data));
  }
  ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Menü");
  ASSERT_TRUE(::SetMenu(frame_->GetHandle(), bar));
  manager_->NextCommandId = 200;
  ::CheckMenuItem(bar, 103, MF_BYCOMMAND | MF_CHECKED);
  ::CheckMenuItem(bar, 104, MF_BYCOMMAND | MF_CHECKED);

  auto checked = [&] {
    std::vector<std::int32_t> ids;
    for (const Entry& e : entries)
      if (::GetMenuState(bar, static_cast<UINT>(e.id), MF_BYCOMMAND) & MF_CHECKED) ids.push_back(e.id);
    return ids;
  };
  page_->SendMessage(WM_COMMAND, 101, 0);
  EXPECT_EQ(checked(), (std::vector<std::int32_t>{101, 103, 104}));  // other groups keep their marks
  page_->SendMessage(WM_COMMAND, 100, 0);
  EXPECT_EQ(checked(), (std::vector<std::int32_t>{100, 103, 104}));
}

TEST_F(InputRoutingTest, ThePumpRunsAHotKeyOnceAndEndsOnAQuitKeyBeforeTheWindowSeesIt) {
  TRoutedObject* object = Add(5, TRect(0, 0, 10, 10));
  auto entry = std::make_unique<TZAVMenuData>();
  entry->CommandId = 100;
  entry->ObjectId = 5;
  entry->Flags = TZAVMenuData::kFiresObjectEvent;
  manager_->PageMenu.Entries.push_back(std::move(entry));
  manager_->NextCommandId = 101;
  TApplication* app = TApplication::Current();
  std::unique_ptr<TApplication> own;
  if (!app) {
    own = std::make_unique<TApplication>();
    app = own.get();
  }
  ::PostMessage(page_->GetHandle(), WM_HOTKEY, 100, 0);
  EXPECT_TRUE(PumpPresentationMessages(*app));
  EXPECT_EQ(object->Calls, (std::vector<std::string>{"event 0"}));
  EXPECT_FALSE(PumpPresentationMessages(*app));  // queue empty

  // In design mode neither addition applies.
  DesignMode = 1;
  ::PostMessage(page_->GetHandle(), WM_HOTKEY, 100, 0);
  PumpPresentationMessages(*app);
  DesignMode = 0;
  EXPECT_EQ(object->Calls.size(), 1u);

  book_->Options.QuitKeys = kQuitEscape;
  KeyFocusObject = object;
  ::PostMessage(frame_->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 1);
  PumpPresentationMessages(*app);
  EXPECT_TRUE(app->BreakMessageLoop);  // the quit came through
  app->BreakMessageLoop = false;
  EXPECT_EQ(manager_->FindObject(5), nullptr);
  DropQuit();
}

TEST_F(InputRoutingTest, SoundsGoOnOverAPageChangeAndASharedSoundIsNotRestarted) {
  TRoutedObject* sound = Add(1, TRect(0, 0, 10, 10), 4);
  TRoutedObject* video = Add(2, TRect(0, 0, 10, 10), 17);
  video->File = "C:\\FILME\\Reise.avi";
  TRoutedObject* music = Add(3, TRect(0, 0, 10, 10), 17);
  music->File = "C:\\TON\\Lied.MP3";
  manager_->StopMedia(false, true);
  EXPECT_TRUE(sound->Calls.empty());
  EXPECT_TRUE(music->Calls.empty());
  EXPECT_EQ(video->Calls, (std::vector<std::string>{"media 2"}));
  manager_->StopSounds();
  EXPECT_EQ(sound->Calls, (std::vector<std::string>{"media 1"}));
  EXPECT_EQ(music->Calls, (std::vector<std::string>{"media 1"}));

  for (TRoutedObject* o : {sound, video}) {
    o->Calls.clear();
    o->Property().Flags |= TProperty::kMediaStartInView;
    o->Property().Flags = (o->Property().Flags & ~TProperty::kPageObject) | TProperty::kSharedObject;
    manager_->StartMedia(o);  // first appearance
    manager_->StartMedia(o);  // appears again on the next page
  }
  EXPECT_EQ(sound->Calls, (std::vector<std::string>{"media 0"}));
  EXPECT_EQ(video->Calls, (std::vector<std::string>{"media 0", "media 6"}));
  music->Calls.clear();
  manager_->StartMedia(music);  // does not ask to start
  EXPECT_TRUE(music->Calls.empty());
}

TEST_F(InputRoutingTest, ZoomScalesNeverShrinkObjects) {
  TRoutedObject* object = Add(1, TRect(10, 20, 110, 70));
  TRoutedObject* fixed = Add(2, TRect(10, 20, 110, 70));
  fixed->Property().ZoomMode = 0;
  TRoutedObject* moving = Add(3, TRect(10, 20, 110, 70));
  moving->Property().ZoomMode = 1;
  TObjectZoom zoom;
  zoom.ScaleX = zoom.ScaleY = 0.8;
  manager_->ApplyZoom(zoom, nullptr);
  EXPECT_EQ(object->Rect(), TRect(10, 20, 110, 70));
  zoom.ScaleX = 1.5;
  zoom.ScaleY = 0.5;
  std::vector<TObjectElement*> changed;
  manager_->ApplyZoom(zoom, &changed);
  EXPECT_EQ(object->Rect(), TRect(15, 20, 165, 70));
  EXPECT_EQ(fixed->Rect(), TRect(10, 20, 110, 70));
  EXPECT_EQ(moving->Rect(), TRect(15, 20, 115, 70));
  EXPECT_EQ(changed.size(), 2u);
}

TEST_F(InputRoutingTest, AToggleGroupOfThreeKeepsOneButtonDown) {
  std::vector<TToggle*> buttons;
  for (std::int32_t id = 1; id <= 4; ++id) {
    TObjectInfo info;
    info.Set(TObjectElement::kButtonType, id, -1, "Knopf");
    info.Placement.Rect = TRect(id * 20, 0, id * 20 + 15, 15);
    auto* button = new TToggle(page_, info, nullptr);
    manager_->InsertObject(button, false);
    buttons.push_back(button);
  }
  buttons[3]->Group = 2;  // another group
  buttons[3]->Pressed = true;
  buttons[1]->Initially = buttons[2]->Initially = true;
  auto down = [&] {
    std::vector<bool> states;
    for (TToggle* b : buttons) states.push_back(b->Pressed);
    return states;
  };
  manager_->InitButtonGroups();  // one initially pressed button per group wins
  const std::vector<bool> afterInit = down();
  EXPECT_EQ(std::count(afterInit.begin(), afterInit.begin() + 3, true), 1);
  EXPECT_TRUE(afterInit[3]);

  buttons[0]->Pressed = true;  // clicked
  manager_->SyncButtonGroup(buttons[0]);
  EXPECT_EQ(down(), (std::vector<bool>{true, false, false, true}));

  // Outside a toggle mode the button belongs to no group.
  buttons[2]->Mode = 0;
  buttons[1]->Pressed = true;
  manager_->SyncButtonGroup(buttons[1]);
  EXPECT_EQ(down(), (std::vector<bool>{false, true, false, true}));
}

TEST_F(InputRoutingTest, APaletteTellsEveryButtonWhenTheMouseLeftIt) {
  TDockableControlBar2 bar(page_);
  bar.Attr.W = 100;
  bar.Attr.H = 24;
  auto* first = new TPaletteGadget(1);
  auto* second = new TPaletteGadget(2);
  bar.Insert(first);
  bar.Insert(new TSeparatorGadget2(6));
  bar.Insert(second);
  ASSERT_TRUE(bar.Create());
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKEPOINTLPARAM(5, 5));  // over the first only
  EXPECT_EQ(bar.Hover.HoverTracking, 1);
  bar.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(bar.Hover.HoverTracking, 0);
  EXPECT_EQ(first->Left, (std::vector<TPoint>{first->Bounds.TopLeft()}));
  EXPECT_EQ(second->Left, (std::vector<TPoint>{second->Bounds.TopLeft()}));
  EXPECT_GT(second->Bounds.left, first->Bounds.left);
  ::KillTimer(bar.GetHandle(), 1);

  // A page object shown on the palette with its own control keeps its colours.
  TWindow control(&bar, "Eingabe");
  control.Attr.Style = WS_CHILD;
  ASSERT_TRUE(control.Create());
  TObjectInfo info;
  info.Set(1, 9, -1, "Feld");
  auto* object = new TColouredObject(page_, info, nullptr);
  object->Window = &control;
  manager_->InsertObject(object, false);
  TMemoryDC dc;
  EXPECT_EQ(bar.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(control.GetHandle())),
            reinterpret_cast<LRESULT>(object->Brush));
  object->Window = nullptr;
}

TEST_F(InputRoutingTest, TheStatusLinesMessageFieldFitsItsText) {
  TStatusBar2 bar(page_);
  bar.Attr.W = 300;
  bar.Attr.H = 22;
  ASSERT_TRUE(bar.Create());
  TTextGadget* message = bar.MessageGadget();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->GetText(), "");
  EXPECT_FALSE(message->WideAsPossible);
  EXPECT_TRUE(message->ShrinkWrapWidth);
  EXPECT_EQ(message->BorderStyle, TGadget::None);
  const int empty = message->Bounds.Width();
  message->SetText("Zur Startseite");
  EXPECT_GT(message->Bounds.Width(), empty);

  // The object under the mouse puts its status text there; the bare page
  // takes it away again.
  PaletteBars.StatusBar = &bar;
  TRoutedObject* object = Add(1, TRect(0, 0, 50, 50));
  object->Property().Text5 = "Zum Inhalt";
  Mouse(WM_MOUSEMOVE, 10, 10);
  EXPECT_EQ(message->GetText(), "Zum Inhalt");
  EXPECT_EQ(StatusTextShown, 1);
  Mouse(WM_MOUSEMOVE, 200, 200);
  EXPECT_EQ(message->GetText(), "");
  EXPECT_EQ(StatusTextShown, 0);
  ResetPaletteBarTable();

  // Without its message field the bar sets up all the same.
  TStatusBar2 bare(page_);
  delete bare.Remove(bare.MessageGadget());
  EXPECT_TRUE(bare.Create());
}

TEST_F(InputRoutingTest, ThePalettesDockOnceIntoTheirHarborsAndTheStatusLineAtTheBottom) {
  auto* frame = dynamic_cast<TDecoratedFrame*>(frame_.get());
  ASSERT_NE(frame, nullptr);
  frame->ShowWindow(SW_SHOW);
  auto bar = [&](int thickness) {
    auto b = std::make_unique<TDockableControlBar2>(frame);
    b->Attr.W = b->Attr.H = thickness;
    b->Insert(new TPaletteGadget(1));
    b->Insert(new TSeparatorGadget2(6));
    EXPECT_TRUE(b->Create());
    return b;
  };
  // Palette 1 in the first harbor at the top, 6 in the second at the left.
  auto top = bar(24), left = bar(30);
  TStatusBar2 status(frame);
  status.Attr.H = 20;
  status.Insert(new TPaletteGadget(2));
  ASSERT_TRUE(status.Create());
  PaletteBars.Harbors = {&frame->Harbor(0), &frame->Harbor(1), &frame->Harbor(2)};
  PaletteBars.Bars[0] = top.get();
  PaletteBars.Bars[5] = left.get();
  PaletteBars.StatusBar = &status;

  DesignMode = 1;
  manager_->DockToolPalettes();
  DesignMode = 0;
  EXPECT_FALSE(frame->Harbor(0).Holds(*top));
  EXPECT_EQ(top->GadgetCount(), 2u);

  manager_->DockToolPalettes();
  EXPECT_EQ(top->GadgetCount(), 0u);
  EXPECT_EQ(left->GadgetCount(), 0u);
  // The status line keeps its message field only.
  ASSERT_EQ(status.GadgetCount(), 1u);
  EXPECT_EQ(status.GadgetAt(0), status.MessageGadget());
  EXPECT_TRUE(frame->Harbor(0).Holds(*top));
  EXPECT_TRUE(frame->Harbor(1).Holds(*left));
  EXPECT_FALSE(frame->Harbor(0).Holds(*left));

  // Shown, the bars take their room off the page window.
  for (TWindow* b : {static_cast<TWindow*>(top.get()), static_cast<TWindow*>(left.get()),
                     static_cast<TWindow*>(&status)})
    b->ShowWindow(SW_SHOW);
  frame->LayoutClient();
  const TRect client = frame->GetClientRect();
  auto inFrame = [&](TWindow& w) {
    TRect r = w.GetWindowRect();
    TPoint corner(r.left, r.top);
    ::ScreenToClient(frame->GetHandle(), &corner);
    return TRect(corner.x, corner.y, corner.x + r.Width(), corner.y + r.Height());
  };
  EXPECT_EQ(inFrame(status), TRect(0, client.bottom - 20, client.right, client.bottom));
  EXPECT_EQ(inFrame(*top), TRect(0, 0, client.right, 24));
  EXPECT_EQ(inFrame(*left), TRect(0, 24, 30, client.bottom - 20));
  EXPECT_EQ(inFrame(*page_), TRect(30, 24, client.right, client.bottom - 20));

  // Docked once: a bar hidden for a page stays where it is.
  top->ShowWindow(SW_HIDE);
  manager_->DockToolPalettes();
  EXPECT_TRUE(frame->Harbor(0).Holds(*top));
  EXPECT_EQ(inFrame(*page_).top, 0);
  ResetPaletteBarTable();
  EXPECT_EQ(PaletteBars.Harbors[0], nullptr);
  EXPECT_EQ(PaletteBars.Value, 0x7FFFFFFE);
}

TEST_F(InputRoutingTest, ThePagesFileReferencesComeFromTheEffectiveOptions) {
  std::string file = "alt";
  book_->Options.Background.Kind = TBackground::kColour;
  EXPECT_EQ(manager_->GetOptionsBackgroundFileRef(file), 0u);
  EXPECT_EQ(manager_->GetOutlineFileRef(file), 0u);
  EXPECT_EQ(file, "alt");

  book_->Options.Background.Kind = TBackground::kTiled;
  book_->Options.Background.PictureFile = "C:\\BILDER\\Buch.bmp";
  book_->Options.Flags1 |= kOptOutlineRegion;
  book_->Options.OutlineFile = "C:\\KONTUR.DAT";
  manager_->PageBackground.Kind = TBackground::kStretched;
  manager_->PageBackground.Flags &= ~TBackground::kLinkedPicture;  // embedded: no file
  manager_->PageBackground.PictureFile = "Seite.bmp";
  EXPECT_EQ(manager_->GetOptionsBackgroundFileRef(file), 18u);
  EXPECT_EQ(file, "C:\\BILDER\\Buch.bmp");
  EXPECT_EQ(manager_->GetPageBackgroundFileRef(file), 0u);
  EXPECT_EQ(manager_->GetOutlineFileRef(file), 13u);
  EXPECT_EQ(file, "C:\\KONTUR.DAT");

  // A page with its own options answers for itself.
  manager_->PageOptions = book_->Options;
  manager_->PageOptions.Flags1 &= ~kOptOutlineRegion;
  manager_->HasOwnOptions = 1;
  EXPECT_EQ(manager_->GetOutlineFileRef(file), 0u);
  manager_->HasOwnOptions = 0;
}

TEST_F(InputRoutingTest, AKindsFileReferenceResolvesAsThatKindDoes) {
  // A placeholder shows whether the book's resolver saw the name.
  const std::string stored = "<TEMPDIR>bild.bmp";
  std::string resolved = stored;
  book_->ResolvePath(resolved, -1, false);
  ASSERT_NE(resolved, stored);
  const std::string page = "C:\\<TEMPDIR>seite.htm";
  std::string pageResolved = page;
  book_->ResolvePath(pageResolved, -1, false);
  ASSERT_NE(pageResolved, page);

  const TLinkedPlainTextReader previous = SetLinkedPlainTextReader(nullptr);
  struct Case {
    std::int16_t type;
    std::string path;
    bool result;
    std::string after;
  };
  const Case cases[] = {
      {0, stored, true, stored},          {5, stored, true, stored},           {16, stored, true, stored},
      {1, stored, true, resolved},        {4, stored, true, resolved},         {10, stored, true, resolved},
      {17, stored, true, resolved},       {18, "http://h/<TEMPDIR>", true, "http://h/<TEMPDIR>"},
      {21, stored, true, stored},         {18, page, true, pageResolved},      {21, page, true, pageResolved},
      {19, stored, false, stored},        {20, stored, false, stored},         {22, stored, false, stored},
      {8, stored, false, stored},  // no document reader installed
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    std::int32_t a = 7, b = 7;
    EXPECT_EQ(ResolveFileRefForType(c.type, path, a, b), c.result) << c.type << " " << c.path;
    EXPECT_EQ(path, c.after) << c.type << " " << c.path;
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
  }

  // The document kinds go to the installed reader.
  static std::string seen;
  SetLinkedPlainTextReader([](std::string& path, std::int32_t&, std::int32_t&) {
    seen = path;
    path = "Klartext";
    return true;
  });
  for (std::int16_t type : {8, 15}) {
    std::string path = stored;
    std::int32_t a = 0, b = 0;
    EXPECT_TRUE(ResolveFileRefForType(type, path, a, b));
    EXPECT_EQ(seen, stored);
    EXPECT_EQ(path, "Klartext");
  }
  SetLinkedPlainTextReader(previous);
}

TEST_F(InputRoutingTest, ContextMenusOpenAtTheClickOnAScrolledPage) {
  TShownMenus menus;
  TContextMenuPresenter* previous = SetContextMenuPresenter(&menus);
  book_->Options.WindowPlacement.Rect = TRect(0, 0, 2000, 300);
  book_->Options.Flags1 |= kOptHScroll;
  page_->UpdateScrollBars();
  page_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 200), 0);
  std::int32_t sx = 0, sy = 0;
  manager_->GetScrollOffset(sx, sy);
  ASSERT_GT(sx, 0);
  Add(1, TRect(sx, 0, sx + 50, 50));
  TRoutedObject* own = Add(2, TRect(sx + 100, 0, sx + 150, 50));
  own->Property().Flags2 |= TProperty::kOwnContextMenu;
  manager_->NextCommandId = 150;
  manager_->PageContextMenu.Active = 1;
  manager_->PageContextMenu.Style = TZAVMenuDataManager::kXPStyle;

  TPoint corner;
  page_->ClientToScreen(corner);
  page_->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKEPOINTLPARAM(110, 10));  // on the object with its menu
  page_->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKEPOINTLPARAM(10, 10));   // on one without: nothing
  page_->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKEPOINTLPARAM(300, 80));  // on the page: its menu
  ASSERT_EQ(menus.Shown.size(), 2u);
  EXPECT_EQ(menus.Shown[0].Menu, &own->Property().Menu);
  EXPECT_EQ(menus.Shown[0].Screen, TPoint(corner.x + 110, corner.y + 10));
  EXPECT_EQ(menus.Shown[0].FirstId, 150);
  EXPECT_EQ(menus.Shown[1].Menu, &manager_->PageContextMenu);
  EXPECT_TRUE(menus.Shown[1].OwnerDrawn);
  EXPECT_EQ(menus.Shown[1].Screen, TPoint(corner.x + 300, corner.y + 80));
  EXPECT_EQ(PopupMenuEntries, &manager_->PageContextMenu.Entries);
  PopupMenuEntries = nullptr;
  SetContextMenuPresenter(previous);
}

TEST_F(InputRoutingTest, ClicksInsideAnEmbeddedWindowBecomeItsObjectsEvents) {
  TWindow host(page_, "Netz");
  host.Attr.Style = WS_CHILD | WS_VISIBLE;
  host.Attr.X = 20;
  host.Attr.Y = 20;
  host.Attr.W = host.Attr.H = 100;
  ASSERT_TRUE(host.Create());
  TWindow inner(&host, "Inhalt");
  inner.Attr.Style = WS_CHILD | WS_VISIBLE;
  inner.Attr.W = inner.Attr.H = 100;
  ASSERT_TRUE(inner.Create());
  TRoutedObject* html = Add(1, TRect(20, 20, 120, 120), TObjectElement::kHtmlType);
  html->Window = &host;
  TPoint inside(50, 50);
  page_->ClientToScreen(inside);
  auto message = [&](HWND window, UINT msg) {
    MSG m;
    m.hwnd = window;
    m.message = msg;
    m.pt = inside;
    return m;
  };
  // The object's own window handles its clicks itself.
  EXPECT_TRUE(manager_->RouteEmbeddedMouse(message(host.GetHandle(), WM_LBUTTONDOWN)));
  EXPECT_TRUE(html->Calls.empty());
  // A child window's click: consumed only when actions were posted.
  EXPECT_TRUE(manager_->RouteEmbeddedMouse(message(inner.GetHandle(), WM_LBUTTONDOWN)));
  html->Reacts = true;
  EXPECT_FALSE(manager_->RouteEmbeddedMouse(message(inner.GetHandle(), WM_LBUTTONUP)));
  EXPECT_TRUE(manager_->RouteEmbeddedMouse(message(inner.GetHandle(), WM_MOUSEMOVE)));
  EXPECT_EQ(html->Calls, (std::vector<std::string>{"event 513", "event 514"}));
  html->Window = nullptr;
}

}  // namespace
