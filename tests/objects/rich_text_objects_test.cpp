// The rich-text document and transparent rich-text objects on a presented
// book: link commands jumping to pages, the document history of LOADRTF
// and NAVIGATE meeting the book's history, and drawing onto the page.
#include <gtest/gtest.h>

#include <fstream>

#include "book/path_resolver.h"
#include "objects/register_objects.h"
#include "objects/text_doc_object.h"
#include "objects/transp_text_doc_object.h"
#include "platform/gdi/dc.h"
#include "platform/message_box.h"
#include "tests/book/presentation_fixture.h"

namespace {

constexpr std::int32_t kDocId = 50;
constexpr std::int32_t kTranspId = 51;
// Indexed by page number. "ar" occurs, ignoring case, in the names of pages 1, 2 and 4, so a
// search for it shows whether the first match is taken.
const char* const kPageNames[] = {"Beginn", "Farbe", "Archiv", "Bilder und Schalter", "Parkplatz"};

// The body goes in verbatim, so callers must already have escaped literal braces and backslashes
// for RTF.
std::string Rtf(const std::string& body) { return "{\\rtf1\\ansi " + body + "}"; }

// The temporary stream is closed at the end of the statement, so the file is complete on return.
// Binary mode keeps the bytes as given.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class RichTextObjects : public presenttest::PresentedBook {
 protected:
  // The object types are registered and the four documents written before the base class sets up
  // the book, because the plan makes page 0 show eins.rtf. The other files are there for LOADRTF.
  void SetUp() override {
    RegisterStandardObjects();
    WriteFile(dir_.Path() / "eins.rtf", Rtf("Eins"));
    WriteFile(dir_.Path() / "zwei.rtf", Rtf("Zwei"));
    WriteFile(dir_.Path() / "drei.rtf", Rtf("Drei"));
    WriteFile(dir_.Path() / "vier.rtf", Rtf("Vier"));
    PresentedBook::SetUp();
  }
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    // Bare names are looked for beside the book.
    plan.options = [](TBookStructOptions& o) { o.DefaultFileMode = kFileModeNearBook; };
    // Captured by value below: fillPage can run after Plan() has returned, when a reference to
    // this local would dangle.
    const std::string first = dir_.Win("eins.rtf");
    plan.fillPage = [first](int index, TBookWriter& w) {
      w.Objects().PageInfo.SetName(kPageNames[index]);
      // The name is set before this return, so the pages after page 0 have a name to jump to but
      // none of the objects.
      if (index != 0) return;
      auto doc = std::make_unique<TTextDocData>();
      doc->Flags = TTextDocData::DocFlagWrap | TTextDocData::DocFlagLinks | TTextDocData::DocFlagSingleClick |
                   TData::kLinkedContent;
      // The first document is named by its full path, while the tests load the later ones by bare
      // name. The document history therefore holds both forms.
      doc->FileName = first;
      w.AddObject(testsupport::ObjectHeader(TTextDocData::kDocumentType, kDocId, TRect(10, 10, 300, 200)),
                  std::move(doc));
      auto transparent = std::make_unique<TTextDocData>();
      // With links its window lies behind the page and goes with the frame.
      transparent->Flags = TTextDocData::DocFlagEmbedded | TTextDocData::DocFlagEmbeddedRtf | TTextDocData::DocFlagLinks;
      transparent->Text = Rtf("Durchsichtig");
      w.AddObject(testsupport::ObjectHeader(TTextDocData::kTransparentType, kTranspId, TRect(320, 10, 600, 200)),
                  std::move(transparent));
    };
    return plan;
  }
  // Looked up anew on each call, so no pointer is kept across page changes. The result is null if
  // the object found is not a document object.
  TTextDocObject* Doc() { return dynamic_cast<TTextDocObject*>(book_->ObjectManager()->FindObject(kDocId)); }
  // A missing object or rich window gives "?", which matches none of the documents, so a
  // comparison fails with a readable value instead of following a null pointer.
  std::string Shown() {
    TTextDocObject* doc = Doc();
    return doc && doc->RichWindow ? doc->RichWindow->GetPlainText() : "?";
  }
};

TEST_F(RichTextObjects, BothKindsAreMadeFromTheBookWithTheirRecords) {
  TTextDocObject* doc = Doc();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsRichText());
  ASSERT_NE(doc->RichWindow, nullptr);
  EXPECT_EQ(Shown(), "Eins");
  auto* transparent = dynamic_cast<TTranspTextDocObject*>(book_->ObjectManager()->FindObject(kTranspId));
  ASSERT_NE(transparent, nullptr);
  EXPECT_EQ(transparent->GetTextDocData()->TranspMark, 1);
  ASSERT_NE(transparent->RichWindow, nullptr);
  EXPECT_EQ(transparent->RichWindow->GetPlainText(), "Durchsichtig");
  EXPECT_EQ(transparent->RichWindow->GetParent(), page_->GetParent());
}

TEST_F(RichTextObjects, PageLinksJumpToTheFirstPageWhoseNameContainsTheArgument) {
  struct Case {
    const char* command;
    int page;  // -1: no jump
    bool withRecord;
  };
  // The command is found inside other text and in any case, and its argument is matched the same
  // way: "schalter" finds page 3. An empty argument is contained in the first name, hence page 0.
  // In "P ,7" the blank must be dropped, since no name contains "P " with it; "Parkplatz" is then
  // the first name with a P. The record form needs exactly one number after the page.
  const Case cases[] = {
      {"GOTOPAGE=ar", 1, false},           // "Farbe" before "Archiv" and "Parkplatz"
      {"xx gotopage=ARCHIV", 2, false},
      {"GOTOPAGE=schalter", 3, false},
      {"GOTOPAGE=", 0, false},
      {"GOTOPAGE_GOTODBREC=P ,7", 4, true},
      {"GOTOPAGE_GOTODBREC=P", -1, true},  // no record number
      {"GOTOPAGE_GOTODBREC=P,7,8", -1, true},
      {"GOTOPAGE=nirgends", -1, false},
      {"GOTPAGE=Farbe", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The start differs from the target in every case: the jump to page 1 starts on page 2, the
    // others on page 1. Without that a command that did nothing could pass.
    ASSERT_TRUE(book_->GotoPage(c.page == 1 ? 2 : 1, true, -1, false, nullptr));
    Pass();
    const std::int32_t before = book_->CurrentPage;
    const int steps = book_->BackCursor;
    // An object of the page shown runs the command.
    std::unique_ptr<TObjectElement> probe(
        CreateTranspTextDocObject(page_, testsupport::ObjectHeader(15, 90, TRect(0, 0, 50, 50)), nullptr));
    auto* object = static_cast<TTranspTextDocObject*>(probe.get());
    object->RunLinkCommand(c.command, true);
    EXPECT_EQ(book_->CurrentPage, before) << "jumps happen in a later tick";
    Pass();
    Pass();
    EXPECT_EQ(book_->CurrentPage, c.page < 0 ? before : c.page);
    if (c.withRecord && c.page >= 0) {
      // The checks guard the reads after them: the cursor must have moved on before it is used as
      // an index, and the step must hold an action before back() is called. The jump to page and
      // record has to be the step's last action.
      ASSERT_GT(book_->BackCursor, steps);
      const THistoryStep& step = book_->BackSteps[static_cast<std::size_t>(book_->BackCursor)];
      ASSERT_FALSE(step.empty());
      EXPECT_EQ(step.back()->Kind, TUndoActionInfo::kPageAndRecord);
    }
  }
}

// The history starts as [eins] with the cursor at 0. Loading zwei and drei moves it to 2, going
// back to 1. Loading vier there inserts it at 2 and gives [eins, zwei, vier, drei]; forward then
// reaches drei at 3. At either end the cursor stays put and a message box appears.
TEST_F(RichTextObjects, LoadRtfAndNavigateWalkTheDocumentsShownWithMessagesAtTheEnds) {
  platform::MessageBoxRecorder boxes;
  TTextDocObject* doc = Doc();
  ASSERT_NE(doc, nullptr);
  doc->RunLinkCommand("NAVIGATE=BACK", true);
  ASSERT_EQ(boxes.TextsUtf8().size(), 1u);
  EXPECT_EQ(boxes.TextsUtf8()[0], "Der Anfang der Dokumentenliste wurde erreicht!");

  doc->RunLinkCommand("GOTOPAGE=Farbe LOADRTF=zwei.rtf", true);  // LOADRTF wins
  EXPECT_EQ(Shown(), "Zwei");
  doc->RunLinkCommand("LOADRTF=drei.rtf", true);
  EXPECT_EQ(Shown(), "Drei");
  // The loaded names are kept as the command wrote them, not as the full paths they resolve to.
  const std::vector<std::string> expected{dir_.Win("eins.rtf"), "zwei.rtf", "drei.rtf"};
  EXPECT_EQ(doc->History.LoadRtfHistory, expected);
  doc->RunLinkCommand("navigate=back", true);
  EXPECT_EQ(Shown(), "Zwei") << doc->GetTextDocData()->FileName;
  // A new document from the middle goes before the later one.
  doc->RunLinkCommand("LOADRTF=vier.rtf", true);
  const std::vector<std::string> inserted{dir_.Win("eins.rtf"), "zwei.rtf", "vier.rtf", "drei.rtf"};
  EXPECT_EQ(doc->History.LoadRtfHistory, inserted);
  EXPECT_EQ(doc->History.LoadRtfCursor, 2);
  doc->RunLinkCommand("NAVIGATE=FORWARD", true);
  EXPECT_EQ(Shown(), "Drei");
  // Emptied so that the count of one below belongs to the next command alone.
  boxes.Clear();
  doc->RunLinkCommand("NAVIGATE=FORWARD", true);
  ASSERT_EQ(boxes.TextsUtf8().size(), 1u);
  EXPECT_EQ(boxes.TextsUtf8()[0], "Das Ende der Dokumentenliste wurde erreicht!");
  EXPECT_EQ(Shown(), "Drei");
  // Back and forward in one command end where they began.
  doc->RunLinkCommand("NAVIGATE=BACK FORWARD", true);
  EXPECT_EQ(Shown(), "Drei");
  EXPECT_EQ(doc->History.LoadRtfCursor, 3);

  // Every click is recorded; the command history replays without recording.
  EXPECT_EQ(doc->History.CommandHistory.size(), 8u);
  doc->CommandBack();
  EXPECT_EQ(doc->History.CommandCursor, 6);
  EXPECT_EQ(doc->History.CommandHistory.size(), 8u);
}

// A document change is a step in the book's history too. Back and forward act at once here, with
// no Pass() between the call and the check.
TEST_F(RichTextObjects, TheBooksBackShowsThePreviousDocumentAgain) {
  TTextDocObject* doc = Doc();
  ASSERT_NE(doc, nullptr);
  doc->RunLinkCommand("LOADRTF=zwei.rtf", true);
  ASSERT_EQ(Shown(), "Zwei");
  book_->HistoryBack();
  EXPECT_EQ(Shown(), "Eins");
  book_->HistoryForward();
  EXPECT_EQ(Shown(), "Zwei");
}

// After "a" and "b" the cursor is 1, and CommandBack moves it to 0. "c" then goes in at index 1,
// before "b", and becomes the current entry. The letters are no known commands but are recorded
// all the same.
TEST_F(RichTextObjects, TheTransparentKindInsertsClickedCommandsAfterItsCursor) {
  std::unique_ptr<TObjectElement> made(
      CreateTranspTextDocObject(page_, testsupport::ObjectHeader(15, 91, TRect(0, 0, 50, 50)), nullptr));
  auto* object = static_cast<TTranspTextDocObject*>(made.get());
  object->RunLinkCommand("a", true);
  object->RunLinkCommand("b", true);
  object->CommandBack();
  object->RunLinkCommand("c", true);
  EXPECT_EQ(object->History.CommandHistory, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(object->History.CommandCursor, 1);
}

}  // namespace

namespace {

// A transparent object whose whole first line is a link to the page "Archiv".
std::unique_ptr<TTranspTextDocObject> LinkedTransparent(TWindow* page, std::uint32_t flags) {
  auto data = new TTextDocData;
  data->Flags = TTextDocData::DocFlagEmbedded | TTextDocData::DocFlagEmbeddedRtf | TTextDocData::DocFlagLinks | flags;
  // Two layers of escaping: the C++ literal yields \\BEGIN_ZAVPARM and \{ in the RTF source, which
  // stand for a plain backslash and brace in the text. The link text is "Archivseite", its command
  // "GOTOPAGE=archiv", and \par ends the line so that "Rest" lies outside the link.
  data->Text = Rtf("\\\\BEGIN_ZAVPARMArchivseite\\\\ZAVPARM=\\{GOTOPAGE=archiv\\}\\par Rest");
  TObjectInfo info = testsupport::ObjectHeader(TTextDocData::kTransparentType, 92, TRect(100, 250, 400, 350));
  return std::unique_ptr<TTranspTextDocObject>(
      static_cast<TTranspTextDocObject*>(CreateTranspTextDocObject(page, info, data)));
}

TEST_F(RichTextObjects, AClickOnTheTransparentKindsLinkJumpsOnlyWithSingleClicks) {
  for (const bool single : {false, true}) {
    SCOPED_TRACE(single);
    ASSERT_TRUE(book_->GotoPage(0, true, -1, false, nullptr));
    Pass();
    auto object = LinkedTransparent(page_, single ? TTextDocData::DocFlagSingleClick : 0);
    // Embedded text comes from no file, so the document history starts empty with its cursor at
    // -1.
    ASSERT_EQ(object->History.LoadRtfCursor, -1);
    ASSERT_EQ(object->RichWindow->LinkSpots.size(), 1u);
    // Points are in the page's coordinates: this one lies 30 to the right of and 6 below the
    // object's corner at (100, 250), in the first line. The later one is still inside the object
    // but below both lines. Without the single-click flag the click is not even recorded.
    object->LButtonDown(0, TPoint(130, 256));  // on the link
    Pass();
    Pass();
    EXPECT_EQ(book_->CurrentPage, single ? 2 : 0);
    EXPECT_EQ(object->History.CommandHistory.size(), single ? 1u : 0u);
    object->LButtonDown(0, TPoint(103, 340));  // below the text: no spot
    EXPECT_EQ(object->History.CommandHistory.size(), single ? 1u : 0u);
  }
}

}  // namespace

namespace {

std::unique_ptr<TTextDocObject> Document(TWindow* page, TTextDocData* data) {
  TObjectInfo info = testsupport::ObjectHeader(TTextDocData::kDocumentType, 93, TRect(10, 220, 200, 300));
  return std::unique_ptr<TTextDocObject>(static_cast<TTextDocObject*>(CreateTextDocObject(page, info, data)));
}

TEST_F(RichTextObjects, PlainTextShowsInTheEditWindowAndWrappedTextNeverScrollsSideways) {
  auto data = new TTextDocData;
  data->Flags = TTextDocData::DocFlagEmbedded | TTextDocData::DocFlagWrap | TTextDocData::DocFlagHScroll |
                TTextDocData::DocFlagVScroll;
  data->Text = "Nur Text";
  auto doc = Document(page_, data);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->IsRichText());
  EXPECT_EQ(doc->RichWindow, nullptr);
  EXPECT_EQ(doc->GetWindowText(), "Nur Text");
  // The record asks for both bars, but wrapping keeps the horizontal one off the window. The
  // property flag still reports the record's wish, so the setting is not lost.
  EXPECT_FALSE(doc->GetStyle() & WS_HSCROLL);
  EXPECT_TRUE(doc->GetStyle() & WS_VSCROLL);
  EXPECT_TRUE(doc->Property().Flags & TTextDocObject::kHScrollProperty);

  // Without wrapping the record's horizontal scroll bar shows.
  auto unwrapped = new TTextDocData;
  unwrapped->Flags = TTextDocData::DocFlagEmbedded | TTextDocData::DocFlagHScroll;
  unwrapped->Text = "Zeile";
  // The new record's flags replace the old ones on the existing window: the horizontal bar
  // appears, and the vertical one goes because this record does not ask for it.
  doc->SetData(unwrapped);
  EXPECT_TRUE(doc->GetStyle() & WS_HSCROLL);
  EXPECT_FALSE(doc->GetStyle() & WS_VSCROLL);
}

TEST_F(RichTextObjects, TurningRtfIntoPlainTextWithoutAFileOnlyEmptiesTheRichWindow) {
  auto data = new TTextDocData;
  data->Flags = TTextDocData::DocFlagEmbedded | TTextDocData::DocFlagEmbeddedRtf;
  data->Text = Rtf("Reich");
  auto doc = Document(page_, data);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->RichWindow, nullptr);
  EXPECT_EQ(doc->RichWindow->GetPlainText(), "Reich");
  auto plain = new TTextDocData;
  plain->Flags = TTextDocData::DocFlagEmbedded;
  plain->Text = "Schlicht";
  doc->SetData(plain);
  ASSERT_NE(doc->RichWindow, nullptr);
  EXPECT_EQ(doc->RichWindow->GetPlainText(), "");
  EXPECT_NE(doc->GetWindowText(), "Schlicht");
}

}  // namespace

namespace {

std::unique_ptr<TTranspTextDocObject> ScrolledTransparent(TWindow* page, const std::string& rtf, const TRect& rect) {
  auto data = new TTextDocData;
  data->Flags = TTextDocData::DocFlagEmbedded | TTextDocData::DocFlagEmbeddedRtf | TTextDocData::DocFlagVScroll;
  data->Text = rtf;
  // Values unlike the defaults show which settings reach the live bar. The reserved byte is set to
  // prove that it does not: the test below expects 0 there.
  data->ScrollBar.ThumbStyle = 4;
  data->ScrollBar.BkColor = RGB(10, 200, 30);
  data->ScrollBar.Reserved[0] = 5;
  TObjectInfo info = testsupport::ObjectHeader(TTextDocData::kTransparentType, 94, rect);
  return std::unique_ptr<TTranspTextDocObject>(
      static_cast<TTranspTextDocObject*>(CreateTranspTextDocObject(page, info, data)));
}

}  // namespace

TEST_F(RichTextObjects, ALongTransparentTextShowsTheRecordsBarWhichScrollsItByLines) {
  ASSERT_TRUE(book_->GotoPage(0, true, -1, false, nullptr));
  Pass();
  std::string lines;
  // Forty paragraphs are far more than the 100 pixels of height can show. The last \par may open
  // one more line, so the line count is checked as at least 40.
  for (int i = 1; i <= 40; ++i) lines += "Zeile " + std::to_string(i) + "\\par ";
  const TRect rect(100, 220, 300, 320);
  auto object = ScrolledTransparent(page_, Rtf(lines), rect);
  TNLT_Scroller& bar = object->ScrollBar;
  ASSERT_TRUE(bar.Visible);
  EXPECT_EQ(bar.ThumbStyle, 4);
  EXPECT_EQ(bar.BkColor, RGB(10, 200, 30));
  EXPECT_EQ(bar.Reserved[0], 0);
  EXPECT_TRUE(bar.Vertical);
  EXPECT_EQ(bar.Owner, static_cast<TScrollAble*>(object.get()));
  EXPECT_GE(object->LineCount, 40);
  // The position is the index of the first visible line, counted from 0, so its highest value is
  // one less than the number of lines.
  EXPECT_EQ(bar.Range, object->LineCount - 1);
  const int width = bar.GetBounds().Width();
  ASSERT_GT(width, 0);

  // The lower arrow steps one line, whatever the bar's own step.
  const TPoint arrow(rect.right - width / 2, rect.bottom - 2);
  object->LButtonDown(MK_LBUTTON, arrow);
  object->LButtonUp(0, arrow);
  EXPECT_EQ(object->FirstVisibleLine, 1);
  EXPECT_EQ(bar.Position, 1);
  object->KeyDown(VK_NEXT, 1, 0);
  EXPECT_GT(object->FirstVisibleLine, 2);
  EXPECT_EQ(bar.Position, object->FirstVisibleLine);

  // Painted over the page: the bar in its colour at the right edge only.
  TBitmap target(400, 400);
  TMemoryDC dc(target);
  // The ground is painted white first, so that no leftover pixel can count as bar colour.
  dc.FillRect(TRect(0, 0, 400, 400), TBrush(RGB(255, 255, 255)));
  PaintInfo info;
  info.PaintDC = &dc;
  info.PaintRect = rect;
  object->Paint(info);
  int inBar = 0, left = 0;
  // 0x0AC81E is red 10, green 200 and blue 30 in the image's order, with red highest, unlike a
  // COLORREF. The mask drops the alpha byte. The conditional picks the counter to raise: inBar for
  // the rightmost `width` columns, left for the others.
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if ((target.Image().pixel(x, y) & 0xFFFFFF) == 0x0AC81E) ++(x >= rect.right - width ? inBar : left);
  EXPECT_GT(inBar, 50);
  EXPECT_EQ(left, 0);

  // A text that fits shows no bar.
  auto shortOne = ScrolledTransparent(page_, Rtf("Kurz"), rect);
  EXPECT_FALSE(shortOne->ScrollBar.Visible);
}
