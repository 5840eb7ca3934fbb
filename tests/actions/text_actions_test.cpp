// The text, clipboard and tooltip kinds on a built book: a text object's,
// a rich-text object's stored or linked text on the clipboard, a file on
// it for the file managers, tooltips switched for the run across page
// changes, the rich-text object's document list and the video message.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "actions/text_actions.h"
#include "book/book_writer.h"
#include "book/program_title.h"
#include "objects/register_objects.h"
#include "objects/text_doc_data.h"
#include "objects/text_object.h"
#include "platform/clipboard.h"
#include "platform/resource_strings.h"
#include "tests/actions/actions_fixture.h"

namespace {

using actionstest::Action;

// Runs single actions on a small book and reads their effect from the Qt clipboard, the tooltip
// state or the recorded message boxes. Plan lays the objects on the first page under the ids
// below, On aims an action at one of them, and RunNow hands it straight to RunAction. The
// clipboard and TooltipsEnabled outlast a test, so the clipboard tests first put a known text
// there and TearDown switches the tooltips on again.
constexpr std::int32_t kText = 1;
constexpr std::int32_t kEmptyText = 2;
constexpr std::int32_t kEmbedded = 3;
constexpr std::int32_t kLinked = 4;
constexpr std::int32_t kPlain = 5;
constexpr std::int16_t kTextDocType = 8;
const char* const kEmbeddedRtf = "{\\rtf1\\ansi Eingebettet}";

class TextActionsTest : public actionstest::ActionsBook {
 protected:
  static void SetUpTestSuite() { RegisterStandardObjects(); }
  presenttest::TBookPlan Plan() const override {
    // Written first, so that the file exists before the book that names it.
    dir_.Write("verweis.txt", "Aus der Datei");
    presenttest::TBookPlan plan;
    plan.pages = 2;
    const std::string linkedFile = dir_.Win("verweis.txt");
    // Captures the path by value, because the function is called after Plan has returned and its
    // local string is gone.
    plan.fillPage = [linkedFile](int index, TBookWriter& w) {
      // The second page stays empty; it is there for the page changes.
      if (index != 0) return;
      auto text = [&](std::int32_t id, const char* content) {
        auto data = std::make_unique<TTextData>();
        data->Text = content;
        // The id also sets the place, so the texts do not overlap: id 1 covers 20 to 38, id 2
        // covers 40 to 58.
        w.AddObject(testsupport::ObjectHeader(TTextData::kType, id, TRect(0, 20 * id, 100, 20 * id + 18)),
                    std::move(data));
      };
      text(kText, "Hallo Welt");
      text(kEmptyText, "");
      auto embedded = std::make_unique<TTextDocData>();
      embedded->Text = kEmbeddedRtf;
      // Clears the link and marks the text as embedded, so it comes from Text. The linked object
      // below has the link set and only a file name, so its text must come from the file.
      embedded->Flags = (embedded->Flags & ~TData::kLinkedContent) | TTextDocData::DocFlagEmbedded;
      w.AddObject(testsupport::ObjectHeader(kTextDocType, kEmbedded, TRect(120, 0, 220, 60)), std::move(embedded));
      auto linked = std::make_unique<TTextDocData>();
      linked->Flags |= TData::kLinkedContent;
      linked->FileName = linkedFile;
      w.AddObject(testsupport::ObjectHeader(kTextDocType, kLinked, TRect(120, 80, 220, 140)), std::move(linked));
      w.AddObject(testsupport::ObjectHeader(actionstest::kClickableType, kPlain, TRect(10, 200, 50, 240)), nullptr);
    };
    return plan;
  }
  void TearDown() override {
    ActionsBook::TearDown();
    TooltipsEnabled = 1;
  }
  void RunNow(const TActionStruct& action) {
    // RunAction takes a pointer it may write through; the copy leaves the caller's action as it
    // was.
    TActionStruct copy = action;
    RunAction(book_, &copy, -1);
  }
  static TActionStruct On(std::int16_t kind, std::int32_t target) {
    TActionStruct a = Action(kind);
    a.TargetId = target;
    return a;
  }
};

TEST_F(TextActionsTest, TheTargetsTextGoesOnTheClipboardAndAnEmptyOneEmptiesIt) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const struct {
    const char* name;
    std::int32_t target;
    // False where the action must leave the clipboard alone. An empty text counts as a change,
    // because it takes away what was there.
    bool changes;
    std::string text;  // what the clipboard then holds
  } cases[] = {
      {"a text object", kText, true, "Hallo Welt"},
      {"an empty text", kEmptyText, true, ""},
      {"a rich text stored in the book, as stored", kEmbedded, true, kEmbeddedRtf},
      {"a rich text linked to a file, its text", kLinked, true, "Aus der Datei"},
      {"an object of another kind", kPlain, false, ""},
      {"no object", 99, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A known content before each case tells an untouched clipboard from an emptied one.
    clipboard->setText("vorher");
    RunNow(On(72, c.target));
    const QMimeData* mime = clipboard->mimeData();
    ASSERT_NE(mime, nullptr);
    if (!c.changes) {
      EXPECT_EQ(mime->text().toStdString(), "vorher");
      continue;
    }
    // After an empty text the clipboard must offer no text at all, not a text of length zero.
    EXPECT_EQ(mime->hasText(), !c.text.empty());
    EXPECT_EQ(mime->text().toStdString(), c.text);
    // Read back as the system's text.
    const bool available = IsClipboardFormatAvailable(CF_TEXT);
    EXPECT_EQ(available, !c.text.empty());
  }
}

TEST_F(TextActionsTest, AFileGoesOnTheClipboardAsTheFileManagersCopy) {
  const auto file = dir_.Write("Bericht.pdf", "%PDF-1.4");
  QGuiApplication::clipboard()->setText("vorher");
  TActionStruct missing = Action(77);
  missing.File1 = dir_.Win("fehlt.pdf");
  RunNow(missing);
  // A file that does not exist leaves the earlier content in place.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "vorher");

  TActionStruct copy = Action(77);
  copy.File1 = dir_.Win("Bericht.pdf");
  RunNow(copy);
  bool copied = false;
  EXPECT_EQ(platform::ClipboardFileList(&copied), std::filesystem::absolute(file).lexically_normal().string());
  EXPECT_TRUE(copied);
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_EQ(mime->urls().size(), 1);
  EXPECT_EQ(mime->urls()[0], QUrl::fromLocalFile(QString::fromStdString(file.string())));
  // The format starts with a line naming the operation, copy and not cut, followed by the file's
  // URL in encoded form.
  EXPECT_EQ(mime->data("x-special/gnome-copied-files"),
            QByteArray("copy\n") + QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded());
  EXPECT_FALSE(ShellClipboardCopyFile(""));
}

TEST_F(TextActionsTest, TooltipsStaySwitchedAcrossAPageChange) {
  ASSERT_NE(page_->ToolTips, nullptr);
  ASSERT_TRUE(page_->ToolTips->IsActive());
  RunNow(Action(79));
  EXPECT_EQ(TooltipsEnabled, 0);
  EXPECT_FALSE(page_->ToolTips->IsActive());
  ASSERT_TRUE(book_->GotoPage(1, false, -1, true, nullptr));
  // The switch belongs to the run and not to the page, so the page reached must have its tooltips
  // off as well; the way back checks the same for on.
  EXPECT_FALSE(page_->ToolTips->IsActive());
  RunNow(Action(78));
  EXPECT_EQ(TooltipsEnabled, 1);
  EXPECT_TRUE(page_->ToolTips->IsActive());
  ASSERT_TRUE(book_->GotoPage(0, false, -1, true, nullptr));
  EXPECT_TRUE(page_->ToolTips->IsActive());
}

TEST_F(TextActionsTest, TheDocumentListAndTheVideoMessage) {
  // A rich-text object that has shown one document is at the list's start.
  RunNow(On(54, kEmbedded));
  RunNow(On(55, kEmbedded));
  RunNow(On(54, kPlain));
  RunNow(Action(71));
  const auto& boxes = answers_.Boxes.Shown();
  // Four actions but three boxes: 54 and 55 on the rich text and 71 show one each, 54 on the plain
  // object shows none.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, platform::LoadResString(2163));
  EXPECT_EQ(boxes[1].text, platform::LoadResString(2164));
  EXPECT_EQ(boxes[2].text, "Diese Funktion ist noch nicht implementiert!");
  EXPECT_EQ(boxes[2].caption, ProgramTitle);
}

TEST(TempFileKiller, DeletesItsFilesOnceAndIgnoresMissingOnes) {
  testsupport::TempDir dir;
  const auto file = dir.Write("kopie.tmp", "x");
  TTempFileKiller killer;
  killer.Add(dir.Win("kopie.tmp"));
  killer.Add(dir.Win("kopie.tmp"));
  killer.Add(dir.Win("fehlt.tmp"));
  // Three calls leave two names: the repeated one counts once, and the missing file is accepted
  // like the other.
  EXPECT_EQ(killer.Files().size(), 2u);
  killer.KillAll();
  EXPECT_FALSE(std::filesystem::exists(file));
  // The missing file's name is dropped too, although there was nothing to delete.
  EXPECT_TRUE(killer.Files().empty());
}

}  // namespace
