/*
 * Exercises helpers for fitting rectangles, fonts, list controls, message pumps, common dialogs
 * and recent-file menus, checking both return values and what is left behind. Tests that need a
 * parent window share a fixture that creates it first; dialog tests queue answers in a
 * DialogAnswers object before the call and then read the requests it recorded. Folder and
 * recent-file tests work on temp folders. Order matters within a test: later steps build on the
 * selection, current folder, queue or ini keys left by earlier ones.
 */
#include "base/window_helpers.h"

#include <QFontInfo>
#include <memory>

#include <QCoreApplication>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>

#include "base/common_dialogs.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "platform/window/application.h"
#include "platform/window/frame_window.h"
#include "platform/window/menus.h"
#include "platform/window/window_text.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_answers.h"
#include "platform/file_system.h"
#include "tests/base/scoped_state.h"
#include "tests/platform/recording_window.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FitRectKeepAspect, Cases) {
  struct Case {
    int sw, sh, tw, th;
    bool stretch;
    TRect want;
  };
  // Without stretch a source that fits keeps its size and is centred: 100x50 in 400x300 leaves
  // (400-100)/2 = 150 at the left and (300-50)/2 = 125 at the top. With stretch the smaller of the
  // factors 4 and 6 applies, giving 400x200 from 50 to 250. In the last case the height decides:
  // 30/100 is less than 400/1000, so the result is 300x30.
  const Case cases[] = {
      {100, 50, 400, 300, false, {150, 125, 250, 175}},
      {100, 50, 400, 300, true, {0, 50, 400, 250}},
      {800, 600, 400, 400, false, {0, 50, 400, 350}},
      {600, 800, 400, 400, false, {50, 0, 350, 400}},
      {1000, 100, 400, 30, false, {50, 0, 350, 30}},
  };
  for (const auto& c : cases) {
    TRect r;
    EXPECT_TRUE(FitRectKeepAspect(c.sw, c.sh, c.tw, c.th, c.stretch, r));
    EXPECT_EQ(r, c.want) << c.sw << "x" << c.sh << " in " << c.tw << "x" << c.th;
  }
  // The rectangle starts with other values to show that a source width of 0 both fails and clears
  // the result.
  TRect r(1, 2, 3, 4);
  EXPECT_FALSE(FitRectKeepAspect(0, 10, 10, 10, false, r));
  EXPECT_EQ(r, TRect());
}

TEST(FontData, InitFontDataFillsTheRecord) {
  TChooseFontDialog::TData d;
  InitFontData(d, 12, false, nullptr);
  EXPECT_EQ(d.PointSize, 120);
  EXPECT_EQ(d.LogFont.lfHeight, 12);
  EXPECT_STREQ(d.LogFont.lfFaceName, "Arial");
  EXPECT_EQ(d.Flags, 0x10103u);
  EXPECT_EQ(d.FontType, 0x6000);
  EXPECT_EQ(d.LogFont.lfOutPrecision, 11);
  EXPECT_EQ(d.LogFont.lfQuality, 6);
  InitFontData(d, 9, true, "Times New Roman");
  EXPECT_EQ(d.Flags, 0x30103u);
  EXPECT_STREQ(d.LogFont.lfFaceName, "Times New Roman");
  const int dpi = platform::ScreenLogPixelsY();
  // The height is negative and the argument is in tenths of a point, hence 720 instead of 72: at
  // 96 dpi, 90 gives -(90 * 96 / 720) = -12. InitFontDataFromPoints takes whole points, and MulDiv
  // rounds, so 10 points give -13.
  EXPECT_EQ(PointSizeToFontHeight(90), -(90 * dpi / 720));
  InitFontDataFromPoints(d, 10, false, nullptr);
  EXPECT_EQ(d.LogFont.lfHeight, -platform::MulDiv(10, dpi, 72));

  InitFontData(d, -12, true, nullptr);
  std::unique_ptr<TFont> font(CreateFontFromData(d));
  EXPECT_EQ(d.LogFont.lfOutPrecision, 11);
  EXPECT_EQ(d.LogFont.lfQuality, 4);
  EXPECT_EQ(font->GetQFont().pixelSize(), 12);
  // QFontInfo reports the font Qt really matched, not the one asked for, so this line depends on
  // the fonts and substitutions of the machine.
  EXPECT_EQ(QFontInfo(font->GetQFont()).family(), QStringLiteral("Liberation Sans"));
}

// Gives a test a created 300x200 window as parent for its controls. A failed Create in SetUp makes
// gtest skip the test body, so the tests can use the window without checking it.
struct Frame : ::testing::Test {
  TWindow window{nullptr, "Hilfen"};
  void SetUp() override {
    window.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    window.Attr.W = 300;
    window.Attr.H = 200;
    ASSERT_TRUE(window.Create());
  }
};

using Helpers = Frame;

TEST_F(Helpers, EllipsizeKeepsTheLongestEndingThatFits) {
  auto* label = new TStatic(&window, 10, "", 0, 0, 120, 20);
  ASSERT_TRUE(label->Create());
  EXPECT_STREQ(EllipsizeTextToWidth(label, "kurz"), "kurz");
  const std::string path = "C:\\PROGRAMME\\ZAV\\BILDER\\SOMMER\\Strand.bmp";
  const std::string shown = EllipsizeTextToWidth(label, path.c_str());
  ASSERT_EQ(shown.substr(0, 3), "...");
  const std::string ending = shown.substr(3);
  EXPECT_EQ(path.substr(path.size() - ending.size()), ending);
  EXPECT_LE(GetTextWidth(label, shown.c_str()), 120);
  // One more character of the path must exceed the 120 pixels, otherwise a shorter ending than
  // possible would pass.
  const std::string longer = "..." + path.substr(path.size() - ending.size() - 1);
  EXPECT_GT(GetTextWidth(label, longer.c_str()), 120);
  EXPECT_EQ(EllipsizeTextToWidth(label, ""), nullptr);
  EXPECT_EQ(EllipsizeTextToWidth(nullptr, "x"), nullptr);
}

TEST_F(Helpers, ListsAndCombosTakeItemsWithData) {
  auto* list = new TListBox(&window, 11, 0, 0, 100, 100);
  auto* combo = new TComboBox(&window, 12, 0, 0, 100, 100, CBS_DROPDOWNLIST);
  ASSERT_TRUE(list->Create() && combo->Create());
  for (TListBox* box : {list, static_cast<TListBox*>(combo)}) {
    std::string text = "alt";
    EXPECT_FALSE(GetSelectedItemText(box, text));
    EXPECT_EQ(text, "");
    AddListItemWithData(box, "Eins", 101);
    AddListItemWithData(box, "Zwei", 202);
    EXPECT_TRUE(SelectItemByData(box, 202));
    EXPECT_TRUE(GetSelectedItemText(box, text));
    EXPECT_EQ(text, "Zwei");
    EXPECT_FALSE(SelectItemByData(box, 303));
  }
  int current = 0, other = 0;
  list->SetSelIndex(1);
  // The selected item changes places with its upper neighbour and takes its data along: 202 goes
  // to index 0 and 101 to index 1. The selection follows the item, which is why the second call
  // finds it at the top and fails.
  ASSERT_TRUE(MoveListItemUp(list, current, other));
  EXPECT_EQ(list->GetString(0), "Zwei");
  EXPECT_EQ(list->GetItemData(1), 101);
  EXPECT_FALSE(MoveListItemUp(list, current, other));
  ASSERT_TRUE(ReplaceListItemText(list, "Drei", 0));
  EXPECT_EQ(list->GetString(0), "Drei");
  EXPECT_EQ(list->GetItemData(0), 202);
  std::string moved;
  ASSERT_TRUE(MoveListItemToList(list, combo, 0, 7, moved));
  EXPECT_EQ(moved, "Drei");
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(combo->GetString(2), "Drei");  // after the combo's selected item
  EXPECT_EQ(combo->GetItemData(2), 7);
  UpdateHorizontalExtent(list, 4);
  EXPECT_EQ(list->GetHorizontalExtent(), GetTextWidth(list, "Eins") + 4);
}

TEST_F(Helpers, ListViewsAreSelectedByTheirItemValues) {
  auto* view = new TListWindow(&window, 13, 0, 0, 200, 100);
  ASSERT_TRUE(view->Create());
  view->InsertColumn(0, "Name", 150);
  view->InsertItem("Eins", -1, 101);
  view->InsertItem("Zwei", -1, 202);
  view->InsertItem("Auch zwei", -1, 202);
  EXPECT_EQ(GetListViewItemData(view, 1), 202);
  EXPECT_EQ(GetListViewItemData(nullptr, 1), 0);
  ASSERT_TRUE(SelectItemByData(view, 202));
  EXPECT_EQ(view->GetItemState(1, LVIS_SELECTED), LVIS_SELECTED);  // the first item with the value
  EXPECT_EQ(view->GetItemState(2, LVIS_SELECTED), 0u);
  EXPECT_FALSE(SelectItemByData(view, 303));
  EXPECT_FALSE(SelectItemByData(&window, 101));  // neither list nor list view
}

TEST_F(Helpers, EscapeStopsThePumpAndIsStillDispatched) {
  bool stop = false;
  EXPECT_TRUE(PumpMessageStopOnEscape(&stop));  // nothing waits
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  QCoreApplication::sendEvent(window.ClientWidget(), &esc);
  EXPECT_FALSE(PumpMessageStopOnEscape(&stop));
  EXPECT_TRUE(stop);
  // Clears out what the Escape key left in the queue, such as its character, before the quit is
  // posted.
  PumpAllMessages();
  // A quit taken during a long operation is passed on.
  PostQuitMessage(4);
  PumpAllMessages();
  MSG m;
  // PM_REMOVE also takes the quit off the queue, so that no later test in the process ends a
  // message loop with it.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 4u);
}

// What each stop-on-key pump does with the one message it takes: the
// Escape pump dispatches everything, the paint pump only paint messages.
TEST(StopOnKeyPumps, DispatchOrDropWhatTheyTake) {
  struct Case {
    const char* what;
    bool paintPump;
    UINT msg;
    WPARAM key;
    bool result;
    bool stops;
    bool dispatched;
  };
  // In these cases result and stop are opposites: false goes with a stop. Escape and Return both
  // stop the paint pump and are dropped, while the Escape pump dispatches Return and goes on. The
  // paint pump takes and drops a key such as 'A' without stopping, so that input is lost.
  const Case cases[] = {
      {"Escape, Escape pump", false, WM_KEYDOWN, VK_ESCAPE, false, true, true},
      {"Return, Escape pump", false, WM_KEYDOWN, VK_RETURN, true, false, true},
      {"other message, Escape pump", false, 1025, 0, true, false, true},
      {"Escape, paint pump", true, WM_KEYDOWN, VK_ESCAPE, false, true, false},
      {"Return, paint pump", true, WM_KEYDOWN, VK_RETURN, false, true, false},
      {"other key, paint pump", true, WM_KEYDOWN, 'A', true, false, false},
      {"paint, paint pump", true, WM_PAINT, 0, true, false, true},
  };
  for (const auto& c : cases) {
    windowtest::RecordingWindow w;
    ASSERT_TRUE(w.Create());
    // Creating the window brings messages of its own; they are pumped and forgotten so that the
    // one posted below is the next to be taken.
    PumpAllMessages();
    w.seen.clear();
    ASSERT_TRUE(PostMessage(w, c.msg, c.key, 0));
    bool stop = false;
    const bool result = c.paintPump ? PumpPaintStopOnKey(&stop) : PumpMessageStopOnEscape(&stop);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(stop, c.stops) << c.what;
    EXPECT_EQ(!w.Of({c.msg}).empty(), c.dispatched) << c.what;
    // Taken either way: nothing of it is left for the next pump.
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, w.GetHandle(), c.msg, c.msg, PM_NOREMOVE)) << c.what;
  }
}

TEST(StopOnKeyPumps, EscapeFromTheKeyboardReachesTheWindowWithItsCharacter) {
  windowtest::RecordingWindow w;
  ASSERT_TRUE(w.Create());
  PumpAllMessages();
  w.seen.clear();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  QCoreApplication::sendEvent(w.ClientWidget(), &esc);
  bool stop = false;
  EXPECT_FALSE(PumpMessageStopOnEscape(&stop));
  EXPECT_TRUE(stop);
  ASSERT_NE(w.First(WM_KEYDOWN), nullptr);
  EXPECT_EQ(w.First(WM_KEYDOWN)->w, static_cast<WPARAM>(VK_ESCAPE));
  // Translated as well: the character follows with the next pump.
  EXPECT_TRUE(PumpMessageStopOnEscape(nullptr));
  ASSERT_NE(w.First(WM_CHAR), nullptr);
  EXPECT_EQ(w.First(WM_CHAR)->w, 27u);
}

TEST_F(Helpers, DialogItemRectanglesAndCentring) {
  auto* placeholder = new TStatic(&window, 20, "", 30, 40, 50, 60);
  ASSERT_TRUE(placeholder->Create());
  TRect r;
  ASSERT_TRUE(GetDlgItemClientRect(&window, 20, r, false));
  EXPECT_EQ(r, TRect(30, 40, 80, 100));
  EXPECT_FALSE(GetDlgItemClientRect(&window, 99, r, false));
  // This variant treats the static control as a placeholder: it reads the rectangle and destroys
  // the control's window, so the control cannot be measured this way twice.
  ASSERT_TRUE(GetStaticItemClientRect(&window, 20, r));
  EXPECT_FALSE(IsWindow(placeholder->GetHandle()));
  auto* child = new TWindow(&window);
  child->Attr.W = 100;
  child->Attr.H = 50;
  ASSERT_TRUE(child->Create());
  // (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75, measured from the parent's corner since the
  // child is positioned inside it.
  CenterWindow(child, &window);
  EXPECT_EQ(child->Widget()->pos(), QPoint(100, 75));
}

TEST(CommonDialogs, FileDialogDefaultsAndTheSecondAttempt) {
  platform::DialogAnswers answers;
  char path[MAX_PATH] = "C:\\BUCH\\Alt.zrt";
  answers.AnswerFile("C:\\BUCH\\Neu.zrt");
  ASSERT_TRUE(RunFileDialog(nullptr, path, true, "ZRT-Dateien (*.zrt)|*.zrt|", nullptr, OFN_FILEMUSTEXIST, nullptr,
                            "C:\\BUCH"));
  EXPECT_STREQ(path, "C:\\BUCH\\Neu.zrt");
  ASSERT_EQ(answers.FileRequests.size(), 1u);
  const auto& q = answers.FileRequests[0];
  // The null extension becomes *, and two flags are added to the one passed in. The filter text
  // splits at the bars into pairs of name and pattern; the closing bar adds no empty pair.
  EXPECT_EQ(q.defaultExt, "*");
  EXPECT_EQ(q.fileName, "C:\\BUCH\\Alt.zrt");
  EXPECT_EQ(q.flags, OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_NOCHANGEDIR);
  ASSERT_EQ(q.filters.size(), 1u);
  EXPECT_EQ(q.filters[0].second, "*.zrt");

  // A name of 260 characters or more is not offered; a refusal gets one retry.
  std::string longName(300, 'a');
  char big[400];
  std::strcpy(big, longName.c_str());
  // The queue holds a refusal and then a name, so one call makes two requests: with the one from
  // before, three in all.
  answers.FailCommon(platform::CommonDialogKind::File);
  answers.AnswerFile("C:\\x.txt");
  ASSERT_TRUE(RunFileDialog(nullptr, big, false, "", "txt", 0, nullptr, nullptr));
  ASSERT_EQ(answers.FileRequests.size(), 3u);
  EXPECT_EQ(answers.FileRequests[1].fileName, "");
  EXPECT_EQ(answers.FileRequests[1].defaultExt, "txt");
  EXPECT_FALSE(answers.FileRequests[1].open);
  answers.CancelCommon(platform::CommonDialogKind::File);
  EXPECT_FALSE(RunFileDialog(nullptr, path, true, "", nullptr, 0, nullptr, nullptr));
  EXPECT_STREQ(path, "C:\\BUCH\\Neu.zrt");
}

TEST(CommonDialogs, CustomColoursStartAsAGreyRampAndSurvive) {
  platform::DialogAnswers answers;
  COLORREF color = RGB(1, 2, 3);
  answers.AnswerColor(RGB(255, 0, 0), {{3, RGB(9, 8, 7)}});
  ASSERT_TRUE(RunColorDialog(nullptr, color));
  EXPECT_EQ(color, RGB(255, 0, 0));
  ASSERT_EQ(answers.ColorRequests.size(), 1u);
  const auto& first = answers.ColorRequests[0];
  EXPECT_EQ(first.color, RGB(1, 2, 3));
  // The slots checked here rise in steps of 0x10 per channel, 1 * 0x10 and 15 * 0x10, but slot 0
  // holds 0x01 instead of 0. The checks need a ramp that no earlier colour dialog has changed.
  EXPECT_EQ(first.custom[0], 0x010101u);
  EXPECT_EQ(first.custom[1], 0x101010u);
  EXPECT_EQ(first.custom[15], 0xF0F0F0u);
  answers.CancelCommon(platform::CommonDialogKind::Color);
  EXPECT_FALSE(RunColorDialog(nullptr, color));
  EXPECT_EQ(color, RGB(255, 0, 0));
  // The caller passes in no custom colours, so the edited slot 3 must have been kept from the
  // first call.
  EXPECT_EQ(answers.ColorRequests[1].custom[3], RGB(9, 8, 7));
}

TEST(CommonDialogs, FoldersAndFonts) {
  platform::DialogAnswers answers;
  char folder[MAX_PATH] = "  C:\\DATEN\\\\ ";
  answers.AnswerFolder("C:\\ZIEL");
  ASSERT_TRUE(BrowseForFolder(nullptr, folder, nullptr));
  EXPECT_STREQ(folder, "C:\\ZIEL");
  EXPECT_EQ(answers.FolderRequests[0].folder, "C:\\DATEN");
  EXPECT_EQ(answers.FolderRequests[0].title, "W\xE4hlen Sie ein Verzeichnis aus:");
  // A drive root keeps its one backslash and does not gain a second.
  char target[MAX_PATH] = "C:\\";
  answers.Answer("IDDLG_TARGET_PATH").Press(IDOK);
  ASSERT_TRUE(RunTargetFolderDialog(nullptr, target));
  EXPECT_STREQ(target, "C:\\");
  char empty[MAX_PATH] = "";
  EXPECT_FALSE(RunTargetFolderDialog(nullptr, empty));
  answers.CancelCommon(platform::CommonDialogKind::Folder);
  EXPECT_FALSE(BrowseForFolder(nullptr, folder, "Titel"));
  EXPECT_STREQ(folder, "C:\\ZIEL");

  TChooseFontDialog::TData font;
  InitFontData(font, 12, true, "Arial");
  LOGFONT chosen;
  chosen.lfHeight = -16;
  std::strcpy(chosen.lfFaceName, "Courier New");
  answers.AnswerFont(chosen, 120, RGB(0, 0, 255));
  ASSERT_TRUE(RunFontDialog(nullptr, font));
  EXPECT_STREQ(font.LogFont.lfFaceName, "Courier New");
  EXPECT_EQ(font.PointSize, 120);
  EXPECT_EQ(font.Color, RGB(0, 0, 255));
  // InitFontData does not set this flag: its 0x30103 lacks the bit 0x40. It is added on the way to
  // the dialog, which without it would not start from the font passed in.
  EXPECT_NE(answers.FontRequests[0].flags & CF_INITTOLOGFONTSTRUCT, 0u);
  EXPECT_STREQ(answers.FontRequests[0].font.lfFaceName, "Arial");
}

TEST(CommonDialogs, TheFontDialogGivesBackTheWholeRecord) {
  platform::DialogAnswers answers;
  TChooseFontDialog::TData font;
  InitFontData(font, 12, false, nullptr);
  font.Flags |= CF_LIMITSIZE;
  font.SizeMin = 8;
  font.SizeMax = 24;
  LOGFONT chosen;
  chosen.lfHeight = -20;
  chosen.lfWeight = FW_BOLD;
  chosen.lfItalic = 1;
  std::strcpy(chosen.lfFaceName, "Times New Roman");
  answers.AnswerFont(chosen, 150, RGB(0, 128, 0));
  ASSERT_TRUE(RunFontDialog(nullptr, font));
  ASSERT_EQ(answers.FontRequests.size(), 1u);
  EXPECT_EQ(answers.FontRequests[0].sizeMin, 8);  // the dialog was given the limits
  EXPECT_EQ(answers.FontRequests[0].sizeMax, 24);
  EXPECT_EQ(font.FontType, SCREEN_FONTTYPE | PRINTER_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE);
  EXPECT_EQ(font.SizeMin, 8);
  EXPECT_EQ(font.SizeMax, 24);
  EXPECT_EQ(font.LogFont.lfWeight, FW_BOLD);
  EXPECT_EQ(font.PointSize, 150);

  // The same record goes in again with bold and italic still set in FontType, so those bits must
  // be replaced by REGULAR_FONTTYPE, not added to.
  chosen.lfWeight = 400;
  chosen.lfItalic = 0;
  answers.AnswerFont(chosen, 100, 0);
  ASSERT_TRUE(RunFontDialog(nullptr, font));
  EXPECT_EQ(font.FontType, SCREEN_FONTTYPE | PRINTER_FONTTYPE | REGULAR_FONTTYPE);
  answers.CancelCommon(platform::CommonDialogKind::Font);
  EXPECT_FALSE(RunFontDialog(nullptr, font));
  EXPECT_EQ(font.PointSize, 100);
}

// The folder dialogs change folders as the system's own calls do: each
// drive keeps its current folder, and the target dialog goes back.
TEST(CommonDialogs, FolderDialogsKeepTheCurrentFolderOfEachDrive) {
  // Destructors run in reverse order: the folder guard goes first, then the drives, and the temp
  // folders they stand on last. Keep this order of declarations.
  testsupport::TempDir c, d;
  std::filesystem::create_directories(c.Path() / "Start");
  std::filesystem::create_directories(d.Path() / "Ziel" / "Unter");
  testsupport::ScopedDrive driveC('C', c.Path());
  testsupport::ScopedDrive driveD('D', d.Path());
  testsupport::ScopedCurrentFolder back;
  auto current = [] {
    char buffer[MAX_PATH] = {};
    GetCurrentDirectory(MAX_PATH, buffer);
    return std::string(buffer);
  };
  ASSERT_TRUE(SetCurrentDirectory("C:\\Start"));
  platform::DialogAnswers answers;

  // The browser at a folder makes it current, spelled as it is on disk.
  char folder[MAX_PATH] = " d:\\ziel\\ ";
  answers.CancelCommon(platform::CommonDialogKind::Folder);
  // The folder change outlasts a cancelled dialog: the text is trimmed, matched to the name on
  // disk and stays current as D:\Ziel.
  EXPECT_FALSE(BrowseForFolderAt(nullptr, folder, nullptr));
  EXPECT_EQ(current(), "D:\\Ziel");
  // A drive letter without a backslash goes to that drive's own current folder, not to its root.
  ASSERT_TRUE(SetCurrentDirectory("C:"));
  EXPECT_EQ(current(), "C:\\Start");
  ASSERT_TRUE(SetCurrentDirectory("D:"));
  EXPECT_EQ(current(), "D:\\Ziel");

  // The target dialog works in its folder and returns to where it started.
  ASSERT_TRUE(SetCurrentDirectory("C:\\Start"));
  char target[MAX_PATH] = "D:\\ZIEL\\UNTER";
  std::string during;
  answers.Answer("IDDLG_TARGET_PATH").Do([&](TDialog&) { during = current(); }).Press(IDOK);
  ASSERT_TRUE(RunTargetFolderDialog(nullptr, target));
  EXPECT_EQ(during, "D:\\Ziel\\Unter");
  EXPECT_STREQ(target, "D:\\Ziel\\Unter\\");
  EXPECT_EQ(current(), "C:\\Start");
  // Drive C is current again, yet drive D still remembers the folder the dialog worked in.
  ASSERT_TRUE(SetCurrentDirectory("D:"));
  EXPECT_EQ(current(), "D:\\Ziel\\Unter");
}

// The folder chooser of the old save dialog: only folders, drives and the
// buttons show; a double click opens a folder, OK gives it back.
TEST(CommonDialogs, TheTargetFolderDialogWalksTheFolderList) {
  testsupport::TempDir d;
  // Made out of order and in mixed case, so that the list must sort without regard to case: Alpha,
  // beta, Gamma. A byte-wise sort would put beta last.
  for (const char* sub : {"Ziel/beta", "Ziel/Alpha", "Ziel/Gamma"}) std::filesystem::create_directories(d.Path() / sub);
  d.Write("Ziel/datei.txt", "x");
  testsupport::ScopedDrive driveD('D', d.Path());
  testsupport::ScopedCurrentFolder back;
  platform::DialogAnswers answers;
  std::vector<std::string> items, visible;
  std::string fileName, folderName;
  auto listed = [](TDialog& dialog) {
    std::vector<std::string> out;
    auto* list = dynamic_cast<TListBox*>(platform::WindowFromHandle(dialog.GetDlgItem(kFolderListId)));
    for (int i = 0; list && i < list->GetCount(); ++i) out.push_back(list->GetString(i));
    return out;
  };
  answers.Answer("IDDLG_TARGET_PATH")
      .Do([&](TDialog& dialog) {
        items = listed(dialog);
        const TRect client = dialog.GetClientRect();
        for (int id : {kFolderListId, kDriveComboId, IDOK, IDCANCEL, kFileHelpButtonId, kFileNameEditId, kFileListId,
                       kFileTypeComboId, kReadOnlyCheckId}) {
          TRect r;
          // All nine controls must exist, including those the user does not see. A failed ASSERT
          // leaves just this lambda, not the test.
          ASSERT_TRUE(GetDlgItemClientRect(&dialog, id, r, false)) << id;
          // Hidden controls lie right of or below the client area, so a top-left corner short of
          // both edges counts as visible.
          if (r.left < client.right && r.top < client.bottom) visible.push_back(std::to_string(id));
        }
        char text[MAX_PATH] = {};
        ::GetWindowText(dialog.GetDlgItem(kFileNameEditId), text, MAX_PATH);
        fileName = text;
        ::GetWindowText(dialog.GetDlgItem(IDCANCEL), text, MAX_PATH);
        fileName += std::string("|") + text;
        ::GetWindowText(dialog.GetDlgItem(kFileHelpButtonId), text, MAX_PATH);
        fileName += std::string("|") + text;
      })
      .Select(kFolderListId, 4)  // Gamma
      .Do([](TDialog& dialog) {
        const HWND list = dialog.GetDlgItem(kFolderListId);
        // Sends by hand the notification a list box gives its parent on a double click: the id in
        // the low word, LBN_DBLCLK in the high word, and the list's handle as the last argument.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kFolderListId, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
      })
      .Do([&](TDialog& dialog) {
        char text[MAX_PATH] = {};
        ::GetWindowText(dialog.GetDlgItem(kFolderNameId), text, MAX_PATH);
        folderName = text;
      })
      .Press(IDOK);
  char target[MAX_PATH] = "d:\\ziel";
  ASSERT_TRUE(RunTargetFolderDialog(nullptr, target));
  EXPECT_STREQ(target, "D:\\Ziel\\Gamma\\");
  ASSERT_EQ(answers.Shown().size(), 1u);
  EXPECT_EQ(answers.Shown()[0].caption, "Verzeichnis");
  // The root and the folders on the way to the current one come first, then its subfolders;
  // datei.txt is left out. Gamma therefore has index 4, the one selected above.
  EXPECT_EQ(items, (std::vector<std::string>{"D:\\", "Ziel", "Alpha", "beta", "Gamma"}));
  EXPECT_EQ(visible, (std::vector<std::string>{std::to_string(kFolderListId), std::to_string(kDriveComboId), "1", "2",
                                               std::to_string(kFileHelpButtonId)}));
  EXPECT_EQ(fileName, "~|Abbruch|&Hilfe");
  EXPECT_EQ(folderName, "D:\\Ziel\\Gamma");

  answers.Answer("IDDLG_TARGET_PATH").Press(IDCANCEL);
  EXPECT_FALSE(RunTargetFolderDialog(nullptr, target));
  EXPECT_STREQ(target, "D:\\Ziel\\Gamma\\");
}

// The recent-file list of an ini section and the menu entries made of it.
class RecentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Eins.zrt", "Zwei.zrt", "Drei.zrt"}) dir.Write(name, "x");
    ini = dir.Win("ZAV.INI");
  }
  // The default - tells a key that is missing from one written as empty.
  std::string Key(int i) const {
    return platform::ReadProfileString(ini, "Zuletzt", "FILE" + std::to_string(i), "-");
  }
  // Updating the list stores names in lower case by code page 1252, so the expectations are folded
  // the same way.
  std::string Lower(const char* name) const { return platform::Cp1252Lower(dir.Win(name)); }

  testsupport::TempDir dir;
  std::string ini;
};

TEST_F(RecentFiles, ANewFileGoesToTheFrontOfTheNamesThatStillExist) {
  platform::WriteProfileValue(ini, "Zuletzt", "FILE0", dir.Win("Zwei.zrt"));
  platform::WriteProfileValue(ini, "Zuletzt", "FILE1", dir.Win("fehlt.zrt"));
  platform::WriteProfileValue(ini, "Zuletzt", "FILE4", dir.Win("Eins.zrt"));
  // A null frame updates the ini list without a menu. The gap at FILE2 and FILE3 and the missing
  // fehlt.zrt close up: Drei, Zwei and Eins fill keys 0 to 2, and keys 3 to 9 are written as
  // empty.
  UpdateRecentFileMenu(nullptr, 500, 109, ini.c_str(), "Zuletzt", dir.Win("DREI.zrt").c_str());
  EXPECT_EQ(Key(0), Lower("Drei.zrt"));
  EXPECT_EQ(Key(1), Lower("Zwei.zrt"));
  EXPECT_EQ(Key(2), Lower("Eins.zrt"));
  for (int i = 3; i < 10; ++i) EXPECT_EQ(Key(i), "") << i;
  // A name already in the list moves to the front.
  UpdateRecentFileMenu(nullptr, 500, 109, ini.c_str(), "Zuletzt", dir.Win("Eins.zrt").c_str());
  EXPECT_EQ(Key(0), Lower("Eins.zrt"));
  EXPECT_EQ(Key(1), Lower("Drei.zrt"));
  EXPECT_EQ(Key(2), Lower("Zwei.zrt"));

  // Ten names at most: the oldest goes.
  for (int i = 0; i < 10; ++i) {
    const std::string name = "Buch" + std::to_string(i) + ".zrt";
    dir.Write(name, "x");
    platform::WriteProfileValue(ini, "Zuletzt", "FILE" + std::to_string(i), dir.Win(name));
  }
  // Zwei.zrt takes key 0 and the Buch files move down one: Buch0 to key 1, Buch8 to key 9, and
  // Buch9 drops out.
  UpdateRecentFileMenu(nullptr, 500, 109, ini.c_str(), "Zuletzt", dir.Win("Zwei.zrt").c_str());
  EXPECT_EQ(Key(0), Lower("Zwei.zrt"));
  EXPECT_EQ(Key(1), Lower("Buch0.zrt"));
  EXPECT_EQ(Key(9), Lower("Buch8.zrt"));
}

TEST_F(RecentFiles, TheListBecomesMenuEntriesBeforeTheCommand) {
  platform::WriteProfileValue(ini, "Zuletzt", "FILE0", dir.Win("Zwei.zrt"));
  platform::WriteProfileValue(ini, "Zuletzt", "FILE1", dir.Win("fehlt.zrt"));
  platform::WriteProfileValue(ini, "Zuletzt", "FILE2", dir.Win("Eins.zrt"));
  TApplication app("Test");
  auto* frame = new TFrameWindow(nullptr, "Rahmen");
  app.SetMainWindow(frame);
  ASSERT_TRUE(frame->Create());
  const HMENU bar = CreateMenu();
  const HMENU file = CreatePopupMenu();
  // The literal is split because a hex escape would run on through the following f characters.
  AppendMenu(file, MF_STRING, 101, "\xD6" "ffnen");
  AppendMenu(file, MF_STRING, 109, "Beenden");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Datei");
  ASSERT_TRUE(SetMenu(frame->GetHandle(), bar));

  // 500 is the id of the first entry and 109 the command to insert before. The five items are the
  // open command, a separator, two files and Beenden.
  UpdateRecentFileMenu(frame, 500, 109, ini.c_str(), "Zuletzt", nullptr);
  ASSERT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
  char text[MAX_PATH] = {};
  // fehlt.zrt takes up neither a number nor an id: Eins.zrt, third in the ini, becomes entry 2
  // with id 501. The menu shows lower case although the ini keeps its spelling.
  GetMenuString(file, 500, text, MAX_PATH, MF_BYCOMMAND);
  EXPECT_EQ(text, "&1 " + Lower("Zwei.zrt"));
  GetMenuString(file, 501, text, MAX_PATH, MF_BYCOMMAND);
  EXPECT_EQ(text, "&2 " + Lower("Eins.zrt"));
  EXPECT_EQ(GetMenuItemID(file, 4), 109u);
  EXPECT_EQ(Key(0), dir.Win("Zwei.zrt"));  // the list is only read
  // The bar shows the new entries.
  auto* menuBar = frame->Widget()->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  ASSERT_EQ(menuBar->actions().size(), 1);
  EXPECT_EQ(menuBar->actions()[0]->menu()->actions().size(), 5);
}

}  // namespace
