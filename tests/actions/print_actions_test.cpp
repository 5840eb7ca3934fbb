// The print kinds on a presented book: the picture kinds keep the set-up
// dialog's settings per sender, and what they print reaches a PDF file,
// read back by pdftoppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "actions/print_actions.h"
#include "base/base_statics.h"
#include "book/background.h"
#include "objects/picture_object.h"
#include "objects/register_objects.h"
#include "objects/text_doc_data.h"
#include "platform/paths.h"
#include "pictures/picture_registration.h"
#include "pictures/print_dialog.h"
#include "platform/window/printer.h"
#include "tests/actions/actions_fixture.h"
#include "tests/actions/printed_pages.h"
#include "tests/support/book_builder.h"

namespace {

namespace fs = std::filesystem;
using D = TBasePrintInfoDialog;

constexpr COLORREF kPageBlue = 0xFF0000;  // 0x00BBGGRR
constexpr std::int32_t kPicture = 1;
constexpr std::int32_t kRichDoc = 2;
constexpr std::int32_t kPlainDoc = 3;

class PrintActionsTest : public actionstest::ActionsBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 1;
    plan.fillPage = [](int, TBookWriter& w) {
      w.Objects().PageBackground.Kind = TBackground::kColour;
      w.Objects().PageBackground.Colour1 = kPageBlue;
      // A green picture object at the top left.
      TObjectInfo info = testsupport::ObjectHeader(TPictureData::kType, kPicture, TRect(0, 0, 40, 80));
      auto data = std::make_unique<TPictureData>();
      data->Flags = 0;
      QImage image(40, 80, QImage::Format_RGB32);
      image.fill(qRgb(0, 160, 0));
      data->Picture = std::make_unique<TDib>(platform::DibFromImage(image, 24));
      w.AddObject(info, std::move(data));
      // Two documents whose files do not exist: their text is embedded.
      auto rich = std::make_unique<TTextDocData>();
      rich->Flags = TTextDocData::DocFlagEmbedded | TTextDocData::DocFlagEmbeddedRtf;
      rich->FileName = "C:\\fehlt\\brief.rtf";
      rich->Text = "{\\rtf1\\ansi Hallo}";
      w.AddObject(testsupport::ObjectHeader(TTextDocData::kDocumentType, kRichDoc, TRect(50, 0, 200, 80)),
                  std::move(rich));
      auto plain = std::make_unique<TTextDocData>();
      plain->Flags = TTextDocData::DocFlagEmbedded;
      plain->FileName = "C:\\fehlt\\notiz";
      plain->Text = "Hallo Welt";
      w.AddObject(testsupport::ObjectHeader(TTextDocData::kDocumentType, kPlainDoc, TRect(50, 90, 200, 170)),
                  std::move(plain));
    };
    return plan;
  }
  void SetUp() override {
    RegisterStandardObjects();
    ActionsBook::SetUp();
    RegisterPictureReaders();
    ResetPrintSlots();
    pdf_ = dir_.Path() / "druck.pdf";
    GetPrinter()->SetOutputFileName(pdf_.string());
    dir_.Write("rot.bmp", printtest::PlainBitmap(40, 30, qRgb(255, 0, 0)));
  }
  void TearDown() override {
    GetPrinter()->SetOutputFileName({});

    ResetPrintSlots();
    ActionsBook::TearDown();
  }
  void RunKind(TActionStruct action) {
    TActionInterpreter interpreter([](const std::string&) {});
    action.Book = book_;
    interpreter.Run(*book_, action, -1);
  }
  TActionStruct PictureFile(std::int32_t sender) {
    TActionStruct a = actionstest::Action(28);
    a.File1 = dir_.Win("rot.bmp");
    a.SenderId = sender;
    return a;
  }
  // The left margin the last set-up dialog opened with.
  std::string ShownLeftMargin() const {
    return answers_.Shown().empty() ? std::string() : answers_.Shown().back().texts.at(D::kLeft);
  }

  fs::path pdf_;
};

TEST_F(PrintActionsTest, ASenderFindsItsLastSettingsAndAnotherBringsItsOwn) {
  const TActionStruct first = PictureFile(5);
  answers_.Answer("IDD_BMP_PRINT").SetText(D::kLeft, "12").Press(IDOK);
  RunKind(first);
  EXPECT_EQ(ShownLeftMargin(), "0.00");
  ASSERT_TRUE(fs::exists(pdf_));
  EXPECT_EQ(PrintSlot(TPrintSlot::PictureFile).Sender, 5);
  EXPECT_DOUBLE_EQ(PrintSlot(TPrintSlot::PictureFile).Settings.LeftMargin, 12.0);
  // The book's action keeps its own settings.
  EXPECT_EQ(first.PrintInfo, nullptr);

  // The same sender again: the dialog opens with the changed margin.
  answers_.Answer("IDD_BMP_PRINT").Press(IDOK);
  RunKind(first);
  EXPECT_EQ(ShownLeftMargin(), "12.00");

  // Another sender with settings of its own; Cancel prints nothing.
  TActionStruct other = PictureFile(7);
  other.GetPrintInfo().LeftMargin = 3;
  fs::remove(pdf_);
  answers_.Answer("IDD_BMP_PRINT").Press(IDCANCEL);
  RunKind(other);
  EXPECT_EQ(ShownLeftMargin(), "3.00");
  EXPECT_FALSE(fs::exists(pdf_));
  EXPECT_EQ(PrintSlot(TPrintSlot::PictureFile).Sender, 7);

  // The first sender starts from its stored settings again.
  answers_.Answer("IDD_BMP_PRINT").Press(IDCANCEL);
  RunKind(first);
  EXPECT_EQ(ShownLeftMargin(), "0.00");

  // Each kind has its slot: the page print is not the file print's.
  TActionStruct page = actionstest::Action(30);
  page.SenderId = 5;
  answers_.Answer("IDD_BMP_PRINT").Press(IDCANCEL);
  RunKind(page);
  EXPECT_EQ(ShownLeftMargin(), "0.00");
  EXPECT_EQ(PrintSlot(TPrintSlot::Page).Sender, 5);
  EXPECT_EQ(PrintSlot(TPrintSlot::PictureFile).Sender, 5);
}

TEST_F(PrintActionsTest, APictureFileAndThePageArePrintedIntoAPdfFile) {
  answers_.Answer("IDD_BMP_PRINT").Press(IDOK);
  RunKind(PictureFile(5));
  ASSERT_TRUE(fs::exists(pdf_));
  // Across the page's width, keeping its aspect, in the middle of the page.
  const printtest::Page picture = printtest::RenderFirstPage(pdf_);
  ASSERT_GT(picture.width, 0);
  EXPECT_LT(picture.width, picture.height);
  EXPECT_TRUE(picture.IsColourAt(0.5, 0.5, 255, 0, 0));
  EXPECT_TRUE(picture.IsColourAt(0.1, 0.3, 255, 0, 0));
  EXPECT_TRUE(picture.IsColourAt(0.5, 0.1, 255, 255, 255));

  // The page as the screen shows it: its blue background.
  fs::remove(pdf_);
  answers_.Answer("IDD_BMP_PRINT").Press(IDOK);
  RunKind(actionstest::Action(30));
  ASSERT_TRUE(fs::exists(pdf_));
  const printtest::Page page = printtest::RenderFirstPage(pdf_);
  EXPECT_TRUE(page.IsColourAt(0.5, 0.5, 0, 0, 255));
  EXPECT_TRUE(page.IsColourAt(0.5, 0.1, 255, 255, 255));

  // The picture object's picture, in a slot of its own.
  fs::remove(pdf_);
  TActionStruct object = actionstest::Action(27);
  object.TargetId = kPicture;
  object.SenderId = kPicture;
  answers_.Answer("IDD_BMP_PRINT").Press(IDOK);
  RunKind(object);
  ASSERT_TRUE(fs::exists(pdf_));
  EXPECT_TRUE(printtest::RenderFirstPage(pdf_).IsColourAt(0.5, 0.5, 0, 160, 0));
  EXPECT_EQ(PrintSlot(TPrintSlot::ObjectPicture).Sender, kPicture);
  EXPECT_EQ(PrintSlot(TPrintSlot::SlidePicture).Sender, std::nullopt);

  // A picture that cannot be loaded prints nothing and asks nothing.
  fs::remove(pdf_);
  TActionStruct missing = PictureFile(5);
  missing.File1 = dir_.Win("fehlt.bmp");
  const std::size_t shown = answers_.Shown().size();
  RunKind(missing);
  EXPECT_EQ(answers_.Shown().size(), shown);
  EXPECT_FALSE(fs::exists(pdf_));
}

TEST_F(PrintActionsTest, AnEmbeddedDocumentIsHandedOnInATemporaryFileOfItsType) {
  DeletePrintTempFiles();
  // No print job may reach a printer of the machine.
  const std::string server = (dir_.Path() / "kein-drucker.sock").string();
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  TActionStruct rich = actionstest::Action(23);
  rich.TargetId = kRichDoc;
  RunKind(rich);
  TActionStruct plain = actionstest::Action(23);
  plain.TargetId = kPlainDoc;
  RunKind(plain);
  ::unsetenv("CUPS_SERVER");
  const std::vector<std::string> files = PrintTempFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(fs::path(files[0]).extension(), ".rtf");
  EXPECT_EQ(testsupport::ReadFileBytes(platform::ToLinuxPath(files[0])), "{\\rtf1\\ansi Hallo}");
  EXPECT_EQ(fs::path(files[1]).extension(), ".txt");
  EXPECT_EQ(testsupport::ReadFileBytes(platform::ToLinuxPath(files[1])), "Hallo Welt");
  // The shell has no print handler for RTF files here and says so; the
  // text file has no printer.
  EXPECT_EQ(answers_.Boxes.Shown().size(), 2u);
  DeletePrintTempFiles();
  for (const std::string& file : files) EXPECT_FALSE(fs::exists(platform::ToLinuxPath(file)));

  // Another object, or none, prints nothing.
  TActionStruct other = actionstest::Action(23);
  other.TargetId = 99;
  RunKind(other);
  EXPECT_TRUE(PrintTempFiles().empty());
}

}  // namespace
