// Print settings record, page metrics, picture placement and real print
// jobs into PDF files read back by poppler's tools.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "pictures/picture_printing.h"
#include "pictures/print_dialog.h"
#include "pictures/printout.h"
#include "platform/window/dialog_answers.h"
#include "pictures/text_printout.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/record_io.h"
#include "tests/support/temp_dir.h"

using namespace testsupport;

namespace {

// The record is compared by byte position, because settings already stored must stay readable. A
// field added, moved or resized in the record breaks one of these checks.
TEST(PrintSettingsRecord, DefaultsAreTheStored256Bytes) {
  TBasePrintOutInfo info;
  const std::string bytes = Written(info);
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes.substr(0, 6), Le16(0) + Le16(0) + Str(""));
  EXPECT_EQ(bytes.substr(6, 32), Zeros(32));
  // Both font records name Courier New at 10 points.
  for (std::size_t font : {38u, 120u}) {
    // Each font record takes 82 bytes: the first covers 38 to 119, the second 120 to 201, and the
    // remaining fields start at 202.
    const std::string record = bytes.substr(font, 82);
    EXPECT_NE(record.find("Courier New"), std::string::npos) << font;
  }
  // Three words, two doubles and 32 zero bytes make 6 + 16 + 32 = 54 bytes, which fills the record
  // from 202 to 256.
  EXPECT_EQ(bytes.substr(202), Le16(1) + Le16(1) + Le16(5) + Dbl(100.0) + Dbl(100.0) + Zeros(1) + Zeros(31));
}

TEST(PrintSettingsRecord, ShowFlagsReadAsAnyNonZero) {
  TBasePrintOutInfo written;
  written.Title = "Seite";
  std::string bytes = Written(written);
  // Overwrites the two flags at the start of the record. The page number flag comes first and the
  // title flag second, as the checks below show.
  bytes.replace(0, 4, Le16(0) + Le16(2));
  TBasePrintOutInfo back;
  Bytes in(bytes);
  ASSERT_TRUE(back.Read(in.Reader()));
  EXPECT_TRUE(back.ShowTitle);
  EXPECT_FALSE(back.ShowPageNumber);
  EXPECT_EQ(back.Title, "Seite");
  // A 2 is read as true and written back as 1, so a record is normalised by one pass of reading
  // and writing. All other bytes survive unchanged.
  EXPECT_EQ(Written(back), Written(written).replace(0, 4, Le16(0) + Le16(1)));
}

TEST(PrintPage, ScaleOffsetAndMargins) {
  TPrintDevice device;
  device.dpiX = device.dpiY = 600;
  device.offsetX = device.offsetY = 94;  // 4 mm at 600 dpi
  device.widthMm = 202;
  device.heightMm = 289;
  TBasePrintOutInfo info;
  info.LeftMargin = 20;
  info.RightMargin = 2;  // inside the offset: no margin left
  const TPrintPage page = ComputePrintPage(device, info);
  // The scale is device dots per point: 600 dots divided by 72.27 points to the inch gives 8.30.
  EXPECT_NEAR(page.scaleX, 8.30, 0.01);
  EXPECT_NEAR(page.offsetX, 11.4, 0.1);
  // Margins are given in millimetres from the paper's edge, while page.left counts from the
  // printing offset. 20 mm * 2.849 is 57.0 points, less the offset of 11.4 leaves 45.6.
  EXPECT_NEAR(page.left, 45.6, 0.1);
  // 2 mm is 5.7 points, less than the offset of 11.4. The difference would be negative and is held
  // at 0.
  EXPECT_EQ(page.right, 0.0);
  EXPECT_EQ(page.top, 0.0);
  // The device width of 202 mm is already the printable part of the paper, so only the remaining
  // margins come off it. The right one is 0 here.
  EXPECT_NEAR(page.printableWidth, 202 * 2.849 - page.left, 1e-9);

  device.dpiX = device.dpiY = 0;  // a device without a resolution
  // Dividing by a resolution of 0 dots would leave a scale of 0; the page falls back to 1 instead.
  EXPECT_EQ(ComputePrintPage(device, info).scaleY, 1.0);
}

TEST(PrintPicturePlace, SizesByOptions) {
  struct Case {
    const char* name;
    int options;
    double targetW, targetH, W, H;
    long picW, picH;
    TPicturePlace want;
  };
  // Filling with aspect starts from the full width: a 1000 x 500 picture on 500 x 700 becomes 500
  // x 250 and is centred at y = (700 - 250) / 2 = 225. In the second row the full width of 700
  // would need a height of 350, more than the 300 available, so the height decides: 600 x 300 at x
  // = 50. Fixed sizes are millimetres: 50 * 2.849 = 142.45, drawn as 142. The position is rounded
  // after centring, as (500 - 142.45) / 2 = 178.8 becomes 179.
  const Case cases[] = {
      {"fill with aspect, wide", 5, 100, 100, 500, 700, 1000, 500, {0, 225, 500, 250}},
      {"fill with aspect, wide shrinks to height", 5, 100, 100, 700, 300, 200, 100, {50, 0, 600, 300}},
      {"fill with aspect, tall", 5, 100, 100, 500, 700, 100, 200, {75, 0, 350, 700}},
      {"fill with aspect, tall shrinks to width", 5, 100, 100, 300, 700, 100, 120, {0, 170, 300, 360}},
      {"fill without aspect", 1, 100, 100, 500, 700, 1000, 500, {0, 0, 500, 700}},
      {"fixed, too wide", 2, 300, 150, 500, 700, 10, 10, {0, 225, 500, 250}},
      {"fixed, too tall", 2, 100, 400, 500, 700, 10, 10, {163, 0, 175, 700}},
      {"fixed, fits", 6, 50, 50, 500, 700, 10, 10, {179, 279, 142, 142}},
  };
  for (const Case& c : cases) {
    TBasePrintOutInfo info;
    info.Options = c.options;
    info.TargetWidth = c.targetW;
    info.TargetHeight = c.targetH;
    const TPicturePlace got = PlacePrintPicture(info, c.W, c.H, c.picW, c.picH);
    EXPECT_EQ(got.x, c.want.x) << c.name;
    EXPECT_EQ(got.y, c.want.y) << c.name;
    EXPECT_EQ(got.width, c.want.width) << c.name;
    EXPECT_EQ(got.height, c.want.height) << c.name;
  }
}

// ---- print jobs into PDF files ----

using Ppm = testsupport::PdfPage;

// A word found in a PDF, with its box in units of 1/72 inch from the top left of the page. Pages
// count from 1.
struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;
  int page;
};

std::vector<Word> PageWords(const std::filesystem::path& pdf) {
  // Written beside the PDF, so it disappears together with the test's temporary directory.
  const std::filesystem::path html = pdf.parent_path() / "words.html";
  const std::string command = "pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'";
  std::vector<Word> words;
  // A failed run of the tool gives an empty list, the same result as a document without words.
  if (std::system(command.c_str()) != 0) return words;
  const std::string text = ReadFileBytes(html);
  // One expression matches both page starts and words, so a single pass meets them in document
  // order. A page start leaves the groups unmatched, and the loop tells the two apart by that.
  const std::regex item(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  int page = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it) {
    if (!(*it)[1].matched) {
      ++page;
      continue;
    }
    // The text is group 5 in the expression but the first member of Word, so it is taken out of
    // order.
    words.push_back(
        {(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), page});
  }
  return words;
}

TDib RedPicture(int width, int height) {
  TDib dib(width, height, 24);
  BYTE* bits = dib.Bits();
  // DIB rows are padded to a multiple of four bytes. A width of 1 needs 3 bytes and takes 4; the
  // widths 200 and 40 used here need no padding.
  const std::size_t row = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = bits + y * row + x * 3;
      // The bytes of a pixel are blue, green, red. All pixels are alike, so the bottom-up order of
      // the rows makes no difference.
      p[0] = 0;
      p[1] = 0;
      p[2] = 255;
    }
  return dib;
}

// Points from the paper's edge to PDF units of 1/72 inch.
double PdfUnits(double points) { return points * 72.0 / 72.27; }

TEST(PicturePrinting, PdfShowsThePictureInItsPlace) {
  TempDir dir;
  const std::filesystem::path pdf = dir.Path() / "bild.pdf";
  TPrinter printer;
  printer.SetOutputFileName(pdf.string());
  printer.SetResolution(300);
  const TDib picture = RedPicture(200, 100);
  TBmpPrintOut printout("Bild", &picture);
  TBasePrintOutInfo info;
  info.LeftMargin = info.TopMargin = info.RightMargin = info.BottomMargin = 25;
  printout.SetInfo(info);
  // The last argument suppresses the print dialog, so the job goes straight to the output file
  // named above.
  ASSERT_TRUE(printer.Print(nullptr, printout, false));
  EXPECT_FALSE(printout.HasPage(2));

  // The page metrics are worked out during printing, so they are read after Print and not before.
  const TPrintPage& page = printout.GetPage();
  // The expected place comes from the same function that the placement test checks against fixed
  // numbers. What is tested here is that the drawing really lands there.
  const TPicturePlace place = PlacePrintPicture(info, page.printableWidth, page.printableHeight, 200, 100);
  ASSERT_EQ(place.x, 0);  // the wide picture spans the printable width
  // The placement counts from the margins. Adding the margin and the printing offset gives a
  // distance from the paper's edge, which is what the rendered page shows.
  const double left = page.offsetX + page.left + place.x;
  const double top = page.offsetY + page.top + place.y;
  const double right = left + place.width;
  const double bottom = top + place.height;

  // At 50 dpi a pixel is about 1.4 points wide, and the 25 mm margins are about 49 pixels.
  const int dpi = 50;
  const Ppm ppm = testsupport::RenderFirstPage(pdf, dpi);
  ASSERT_GT(ppm.width, 0);
  auto px = [&](double points) { return static_cast<int>(PointsToInch(points) * dpi); };
  // Samples keep 3 pixels, about 1.5 mm, away from the edges, so that rounding and blended edge
  // pixels do not decide the result. The outer samples still lie well within the margins.
  const int inset = 3;
  EXPECT_TRUE(ppm.IsColour(px(left) + inset, px(top) + inset, 255, 0, 0));
  EXPECT_TRUE(ppm.IsColour(px(right) - inset, px(bottom) - inset, 255, 0, 0));
  EXPECT_TRUE(ppm.IsColour((px(left) + px(right)) / 2, (px(top) + px(bottom)) / 2, 255, 0, 0));
  // The four white samples sit just outside the left, top, right and bottom edges in turn.
  // Together with the red ones they catch a picture that is shifted or too large.
  EXPECT_TRUE(ppm.IsColour(px(left) - inset, px(top) + inset, 255, 255, 255));
  EXPECT_TRUE(ppm.IsColour(px(left) + inset, px(top) - inset, 255, 255, 255));
  EXPECT_TRUE(ppm.IsColour(px(right) + inset, px(bottom) - inset, 255, 255, 255));
  EXPECT_TRUE(ppm.IsColour(px(right) - inset, px(bottom) + inset, 255, 255, 255));
}

TEST(PicturePrinting, TitleAndPageNumberFollowTheirAlignment) {
  TempDir dir;
  const std::filesystem::path pdf = dir.Path() / "rahmen.pdf";
  TPrinter printer;
  printer.SetOutputFileName(pdf.string());
  TBmpPrintOut printout("Rahmen", nullptr);
  TBasePrintOutInfo info;
  // Title and page number are printed inside the margins, so those have to be high enough for a
  // line of text.
  info.LeftMargin = info.TopMargin = info.RightMargin = info.BottomMargin = 20;
  info.ShowTitle = info.ShowPageNumber = true;
  info.Title = "Kopfzeile";
  info.TitleAlignment = 0;
  info.PageNumberAlignment = 2;
  printout.SetInfo(info);
  ASSERT_TRUE(printer.Print(nullptr, printout, false));

  const TPrintPage& page = printout.GetPage();
  const std::vector<Word> words = PageWords(pdf);
  ASSERT_EQ(words.size(), 2u);
  // The order in which the tool reports the two words is not relied on, so each is found by its
  // text.
  const Word& title = words[0].text == "Kopfzeile" ? words[0] : words[1];
  const Word& number = words[0].text == "Kopfzeile" ? words[1] : words[0];
  EXPECT_EQ(title.text, "Kopfzeile");
  EXPECT_EQ(number.text, "-1-");
  // Alignment 0 puts the title's left edge on the left margin, and alignment 2 puts the number's
  // right edge on the right end of the printable width. Both allow 2 units for the space around
  // the glyphs.
  EXPECT_NEAR(title.xMin, PdfUnits(page.offsetX + page.left), 2);
  EXPECT_LT(title.yMax, PdfUnits(page.offsetY + page.top));
  EXPECT_NEAR(number.xMax, PdfUnits(page.offsetX + page.left + page.printableWidth), 2);
  // The number has to start below the body, that is, within the bottom margin.
  EXPECT_GT(number.yMin, PdfUnits(page.offsetY + page.pageHeight - page.bottom));
}

TEST(PicturePrinting, TextsThatDoNotFitTheirMarginAreLeftOut) {
  TempDir dir;
  const std::filesystem::path pdf = dir.Path() / "eng.pdf";
  TPrinter printer;
  printer.SetOutputFileName(pdf.string());
  TBmpPrintOut printout("Eng", nullptr);
  TBasePrintOutInfo info;
  info.ShowTitle = info.ShowPageNumber = true;
  info.Title = "Kopfzeile";
  // The top margin keeps its default of 0, which leaves the title no room, while 30 mm at the
  // bottom is enough for the number. Both texts are switched on, so the missing title comes from
  // the lack of space.
  info.BottomMargin = 30;
  info.PageNumberAlignment = 0;
  printout.SetInfo(info);
  ASSERT_TRUE(printer.Print(nullptr, printout, false));
  const std::vector<Word> words = PageWords(pdf);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "-1-");
}

TEST(PicturePrinting, SetUpThenPrintOnlyOnOk) {
  TempDir dir;
  const std::filesystem::path pdf = dir.Path() / "aktion.pdf";
  TPrinter printer;
  printer.SetOutputFileName(pdf.string());
  TDib picture = RedPicture(40, 40);
  TBasePrintOutInfo settings;
  platform::DialogAnswers answers;
  // The two answers are used in order, the cancel by the first call below and the OK by the
  // second.
  answers.Answer("IDD_BMP_PRINT").Press(IDCANCEL);
  answers.Answer("IDD_BMP_PRINT")
      .SetText(TBasePrintInfoDialog::kTitle, "Aktion")
      .Check(TBasePrintInfoDialog::kShowTitle)
      .SetText(TBasePrintInfoDialog::kTop, "30")
      .Press(IDOK);
  EXPECT_FALSE(PrintPictureWithSetup(nullptr, settings, picture.Handle(), "Bild", false, &printer));
  // A cancelled set-up must not even begin the job, since that would create the output file.
  EXPECT_FALSE(std::filesystem::exists(pdf));
  ASSERT_TRUE(PrintPictureWithSetup(nullptr, settings, picture.Handle(), "Bild", false, &printer));
  EXPECT_EQ(settings.Title, "Aktion");
  const std::vector<Word> words = PageWords(pdf);
  // The page number is off by default, so the title is the single word expected.
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "Aktion");
  const Ppm ppm = testsupport::RenderFirstPage(pdf, 30);
  // The square picture fills the printable width's centre.
  EXPECT_TRUE(ppm.IsColour(ppm.width / 2, ppm.height / 2, 255, 0, 0));
}

TEST(PicturePrinting, NoPrinterAndNoFileWithoutDialogPrintsNothing) {
  // With a printer installed, the job would have somewhere to go and Print could succeed.
  if (TPrinter::HasSystemPrinter()) GTEST_SKIP() << "a printer is installed";
  TPrinter printer;
  TBmpPrintOut printout("Nichts", nullptr);
  EXPECT_FALSE(printer.Print(nullptr, printout, false));
}

// Wraps texts in a monospaced font while its page prints.
class WrappingPrintOut : public TBmpPrintOut {
 public:
  WrappingPrintOut() : TBmpPrintOut("Umbruch", nullptr) {}
  // Measuring and wrapping need the device context of a running job and the font selected into it,
  // so they are done from inside the page callback. The base class then prints the page as usual.
  void PrintPage(int page, TRect& rect, unsigned flags) override {
    TFont font("Liberation Mono", 60);
    GetDC()->SelectObject(font);
    // In a monospaced font one letter gives the width of all. The limit of 10.5 * w below lets 10
    // characters fit and leaves half a character for rounding.
    const double w = TextWidth("x");
    EXPECT_NEAR(TextWidth("xxxx"), 4 * w, 1);
    EXPECT_GT(TextHeight(false), 0);
    for (const auto& [text, want] : cases) got.push_back(WrapText(text, 10.5 * w));
    // Puts the former font back before the local font object is destroyed and before the base
    // class draws.
    GetDC()->RestoreFont();
    TBmpPrintOut::PrintPage(page, rect, flags);
  }
  // Filled in before printing. The results are appended to got in the same order, so equal indices
  // belong together.
  std::vector<std::pair<std::string, std::vector<std::string>>> cases;
  std::vector<std::vector<std::string>> got;
};

TEST(PrintText, WrapsAtTheLastSpaceThatFits) {
  TempDir dir;
  TPrinter printer;
  printer.SetOutputFileName((dir.Path() / "umbruch.pdf").string());
  WrappingPrintOut printout;
  // "Ein langes" has exactly 10 characters, so the break falls on the space after it. In "Dies ist
  // ein Satz" the tenth character is inside "ein", so the line ends at the space before it. In the
  // long word the first space comes after 16 characters, beyond the limit, and the text stays
  // whole. The fourth text keeps its trailing blanks and the empty line, loses the leading blanks
  // and gets a space for the tab.
  printout.cases = {
      {"Ein langes Wort hier", {"Ein langes", "Wort hier"}},  // the break falls on the space
      {"Dies ist ein Satz", {"Dies ist", "ein Satz"}},
      {"Donaudampfschiff faehrt", {"Donaudampfschiff faehrt"}},  // no space to break at
      {"a  \r\n\r\n   b\tc", {"a  ", "", "b c"}},
      {"kurz", {"kurz"}},
  };
  ASSERT_TRUE(printer.Print(nullptr, printout, false));
  // Makes the indexing below valid, and shows that the page callback ran exactly once, since a
  // second run would append the results again.
  ASSERT_EQ(printout.got.size(), printout.cases.size());
  for (std::size_t i = 0; i < printout.cases.size(); ++i)
    EXPECT_EQ(printout.got[i], printout.cases[i].second) << printout.cases[i].first;
}

// ---- text file printouts ----

std::vector<Word> PrintText(const TempDir& dir, TZAVPrintOut& printout) {
  const std::filesystem::path pdf = dir.Path() / "text.pdf";
  TPrinter printer;
  printer.SetOutputFileName(pdf.string());
  // EXPECT is used because the ASSERT macros of GoogleTest return without a value and do not
  // compile in a function that returns one.
  EXPECT_TRUE(printer.Print(nullptr, printout, false));
  // Holds for the long file too, although its PDF has at least two pages: the text printout does
  // not announce its further pages through HasPage.
  EXPECT_FALSE(printout.HasPage(2));
  return PageWords(pdf);
}

TEST(TextPrinting, EmptyFileWithFooterPrintsPageOne) {
  TempDir dir;
  const auto file = dir.Write("leer.txt", "");
  TZAVPrintOut printout("Leer", 0, 0, dir.Win("leer.txt").c_str());
  printout.ShowFooter(true);
  const std::vector<Word> words = PrintText(dir, printout);
  // An empty file still makes a page with its number, unlike the missing file in the next test.
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "-1-");
  EXPECT_EQ(words[0].page, 1);
}

TEST(TextPrinting, MissingFileOrNoBodyPrintsNoLines) {
  TempDir dir;
  dir.Write("da.txt", "Zeile\n");
  // The second value is passed on as the third constructor argument, which turns the body off even
  // though the file exists and has a line.
  for (const auto& [name, noBody] : {std::pair{"fehlt.txt", 0}, std::pair{"da.txt", 1}}) {
    TZAVPrintOut printout("Nichts", 0, noBody, dir.Win(name).c_str());
    // The footer is switched on so that the empty result also shows that no page number is printed
    // in these two cases.
    printout.ShowFooter(true);
    EXPECT_TRUE(PrintText(dir, printout).empty()) << name;
  }
}

TEST(TextPrinting, LongFileRunsOverPagesWithHeaderAndNumbers) {
  TempDir dir;
  std::string text;
  // The lines are numbered, so a line lost, doubled or swapped at a page break can be told from
  // its text.
  for (int i = 1; i <= 120; ++i) text += "Zeile" + std::to_string(i) + "\r\n";
  dir.Write("lang.txt", text);
  TZAVPrintOut printout("Lang", 0, 0, dir.Win("lang.txt").c_str());
  printout.ShowHeader(true);
  printout.ShowFooter(true);
  printout.SetHeaderText("Kopf");
  printout.SetHeaderAlignment(0);
  const std::vector<Word> words = PrintText(dir, printout);

  // The body rectangle is read after printing and counts in points from the paper's edge, so it
  // converts to PDF units without adding the offset.
  const TRect body = printout.GetBody();
  int lines = 0, lastPage = 0, lastLine = 0;
  std::vector<std::string> footers;
  for (const Word& w : words) {
    if (w.text.rfind("Zeile", 0) == 0) {
      const int n = std::stoi(w.text.substr(5));
      // lastLine starts at 0, so the first line found has to be number 1, and each later one has
      // to follow its predecessor across page breaks.
      EXPECT_EQ(n, lastLine + 1);  // in order, none lost at a page break
      lastLine = n;
      ++lines;
      EXPECT_NEAR(w.xMin, PdfUnits(body.left), 2) << w.text;
      EXPECT_LT(w.yMax, PdfUnits(body.bottom) + 1) << w.text;
    } else if (w.text == "Kopf") {
      // Left-aligned at the margin of the printable area, which starts at
      // the printing offset; body lines count their x from the paper.
      EXPECT_GE(w.xMin, PdfUnits(body.left) - 1);
      EXPECT_LT(w.xMin, PdfUnits(body.left) + 20);
    } else {
      // Whatever is neither a body line nor the header is taken for a page number. An unexpected
      // word therefore spoils the count or the texts compared below.
      footers.push_back(w.text);
    }
    lastPage = std::max(lastPage, w.page);
  }
  EXPECT_EQ(lines, 120);
  // With a single page the checks on page breaks would prove nothing, so at least two are
  // required.
  ASSERT_GE(lastPage, 2);
  // One footer for each page. This also keeps the index in the loop below within range.
  ASSERT_EQ(footers.size(), static_cast<std::size_t>(lastPage));
  for (int p = 1; p <= lastPage; ++p) EXPECT_EQ(footers[p - 1], "-" + std::to_string(p) + "-");
}

}  // namespace
