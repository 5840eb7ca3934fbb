// Rich text on built books: the built program draws the transparent kind
// onto the page, and the demo book's rich-text page links to its pages.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <tuple>

#include "base/strings.h"
#include "book/background.h"
#include "objects/register_objects.h"
#include "objects/text_doc_object.h"
#include "objects/transp_text_doc_object.h"
#include "platform/paths.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Set by the build: the directory in which the tests look for the program zavrun32 and the demo
// book.
const std::string kBinDir = ZAV_TEST_BIN_DIR;
// A COLORREF has red in its lowest byte, so this is red 160, green 192, blue 112. The high green
// keeps it from counting as red ink.
constexpr COLORREF kPageColour = 0x70C0A0;
// The rectangles are relative to the page's corner and must be shifted before they are used on a
// screenshot.
const TRect kCutRect(20, 20, 300, 120);      // margin 0
const TRect kMarginRect(320, 20, 600, 120);  // margin 10
const TRect kDocumentRect(20, 140, 300, 230);

// Runs the built program without a display and has it save a picture, whose path goes in through
// the environment. system() waits for the program to end, so the file can be read directly after.
// A failed run is reported but still returns an image, perhaps a null one, so callers check
// isNull().
QImage Screenshot(const std::string& book, const fs::path& picture) {
  const std::string command = "QT_QPA_PLATFORM=offscreen ZAV_SCREENSHOT='" + picture.string() + "' '" + kBinDir +
                              "/zavrun32' '" + book + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
}

// Turns the COLORREF's blue-green-red order into Qt's: 0x70C0A0 becomes 0xA0C070 plus full alpha.
QRgb Rgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The bounds of the pixels inside `area` that are red enough to be ink.
TRect InkBounds(const QImage& image, const TRect& area) {
  // The bounds start inside out, so the first red pixel sets all four. If r is still -1 there was
  // none, and the rectangle is empty. Otherwise right and bottom are exclusive: a single pixel at
  // (5, 7) gives (5, 7, 6, 8).
  int l = area.right, t = area.bottom, r = -1, b = -1;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90)
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    }
  return r < 0 ? TRect() : TRect(l, t, r + 1, b + 1);
}

// Compares without the alpha byte. The area must lie within the image.
int Count(const QImage& image, const TRect& area, QRgb colour) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

// Finds where the page lies in the screenshot: the smallest x and y at which its colour occurs.
// Only the corner has meaning, and the size of 1 by 1 is a filler. Without any pixel of that
// colour the corner is the image's width and height.
TRect PageBounds(const QImage& image) {
  int l = image.width(), t = image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (Rgb(kPageColour) & 0xFFFFFF)) l = std::min(l, x), t = std::min(t, y);
  return TRect(l, t, l + 1, t + 1);
}

std::unique_ptr<TTextDocData> Transparent(std::uint16_t margin) {
  auto data = std::make_unique<TTextDocData>();
  data->Flags = TTextDocData::DocFlagWrap | TTextDocData::DocFlagVScroll | TTextDocData::DocFlagEmbedded |
                TTextDocData::DocFlagEmbeddedRtf;
  // \cf1 picks red from the colour table, which InkBounds looks for, and \fs48 is 24 points. The
  // words are too many for the rectangles, so the text wraps and overflows.
  data->Text = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\fs48 MMMM MMMM MMMM MMMM MMMM MMMM MMMM "
               "MMMM MMMM MMMM MMMM MMMM MMMM MMMM}";
  data->Margin = margin;
  data->LoadResources();
  return data;
}

}  // namespace

TEST(RichTextOnBooks, TheProgramDrawsTransparentTextOverThePageCutAtTheEdgeWithoutAMargin) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  builder.Options().WindowPlacement.Rect = TRect(0, 0, 640, 240);
  builder.Options().Background.Kind = TBackground::kColour;
  builder.Options().Background.Colour1 = kPageColour;
  builder.Options().Background.BuildBrush();
  builder.Page(1, [](TBookWriter& w) {
    // The page gets the book's plain background, whose colour PageBounds needs to find the page's
    // corner.
    w.Objects().PageBackground = w.Book().Options.Background;
    // Without the scroll bar, which would show for the text that overflows.
    for (auto [id, rect, margin] : {std::tuple{1, kCutRect, 0}, std::tuple{2, kMarginRect, 10}}) {
      auto data = Transparent(static_cast<std::uint16_t>(margin));
      data->Flags &= ~TTextDocData::DocFlagVScroll;
      w.AddObject(testsupport::ObjectHeader(TTextDocData::kTransparentType, id, rect), std::move(data));
    }
    auto document = Transparent(4);
    document->BackColor = RGB(255, 255, 255);
    // Transparent() has already loaded the resources for the old colour, so they are loaded again
    // for the new one.
    document->LoadResources();
    w.AddObject(testsupport::ObjectHeader(TTextDocData::kDocumentType, 3, kDocumentRect), std::move(document));
  });
  ASSERT_TRUE(builder.Write(dir.Win("rtf.zrt")));
  const QImage shot = Screenshot((dir.Path() / "rtf.zrt").string(), dir.Path() / "bild.png");
  ASSERT_FALSE(shot.isNull());
  const TRect page = PageBounds(shot);
  const TRect cut = kCutRect.OffsetBy(page.left, page.top);
  const TRect framed = kMarginRect.OffsetBy(page.left, page.top);

  // The page shows between the letters; the record's background colour does not.
  EXPECT_GT(Count(shot, cut, Rgb(kPageColour)), cut.Width() * cut.Height() / 3);
  EXPECT_EQ(Count(shot, cut, qRgb(192, 192, 192)), 0);
  // The search goes 15 pixels below the object, so letters drawn past its edge would be noticed.
  // On the page that reaches from 120 to 135, short of the document object, which starts at 140
  // with red text of its own.
  const TRect ink = InkBounds(shot, TRect(cut.left, cut.top, cut.right, cut.bottom + 15));
  ASSERT_FALSE(ink.IsEmpty());
  // Without a margin the last line is drawn and cut at the object's edge.
  EXPECT_EQ(ink.bottom, cut.bottom);
  // With one the line that does not fit is left out, and the text starts inside.
  const TRect inset = InkBounds(shot, TRect(framed.left, framed.top, framed.right, framed.bottom + 15));
  ASSERT_FALSE(inset.IsEmpty());
  EXPECT_LE(inset.bottom, framed.bottom - 10);
  EXPECT_GE(inset.left, framed.left + 10);
  EXPECT_GE(inset.top, framed.top + 10);

  // The document kind shows its text in its own window, on its background.
  const TRect window = kDocumentRect.OffsetBy(page.left, page.top);
  const TRect words = InkBounds(shot, window);
  ASSERT_FALSE(words.IsEmpty());
  EXPECT_GT(words.Width(), window.Width() / 2);
  EXPECT_GT(Count(shot, window, qRgb(255, 255, 255)), window.Width() * window.Height() / 3);
}

TEST(RichTextOnBooks, TheProgramShowsTheBarOfATransparentTextThatOverflows) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  builder.Options().WindowPlacement.Rect = TRect(0, 0, 640, 240);
  builder.Options().Background.Kind = TBackground::kColour;
  builder.Options().Background.Colour1 = kPageColour;
  builder.Options().Background.BuildBrush();
  const COLORREF barColour = RGB(10, 200, 30);
  builder.Page(1, [barColour](TBookWriter& w) {
    w.Objects().PageBackground = w.Book().Options.Background;
    // Here the vertical scroll flag from Transparent() stays set, and the bar gets a colour that
    // occurs nowhere else on the page.
    auto data = Transparent(0);
    data->ScrollBar.BkColor = barColour;
    w.AddObject(testsupport::ObjectHeader(TTextDocData::kTransparentType, 1, kCutRect), std::move(data));
  });
  ASSERT_TRUE(builder.Write(dir.Win("balken.zrt")));
  const QImage shot = Screenshot((dir.Path() / "balken.zrt").string(), dir.Path() / "bild.png");
  ASSERT_FALSE(shot.isNull());
  const TRect cut = kCutRect.OffsetBy(PageBounds(shot).left, PageBounds(shot).top);
  // The bar is looked for in a strip 30 pixels wide at the right edge. Its colour must not occur
  // in the rest of the object.
  const int bar = Count(shot, TRect(cut.right - 30, cut.top, cut.right, cut.bottom), Rgb(barColour));
  EXPECT_GT(bar, 200);
  EXPECT_EQ(Count(shot, TRect(cut.left, cut.top, cut.right - 30, cut.bottom), Rgb(barColour)), 0);
}

TEST(RichTextOnBooks, TheDemoBookHasARichTextPageWhoseLinksNamePages) {
  RegisterStandardObjects();
  const fs::path demo = fs::path(kBinDir) / "demo" / "demo.zrt";
  testsupport::OpenedBook book(platform::ToWindowsPath(demo.string()));
  ASSERT_TRUE(book.IsOpen());
  std::vector<std::string> names;
  // The names are gathered in a loop of their own, because a link may lead to a page further back
  // in the book.
  for (int page = 0; page < static_cast<int>(book.Book.PageTable.size()); ++page) {
    ASSERT_TRUE(book.LoadPage(page)) << page;
    names.push_back(book.Objects().PageInfo.GetName());
  }
  int documents = 0, transparent = 0, links = 0;
  // Matches the RTF source, where the closing brace is written \}. From \{GOTOPAGE=archiv\} the
  // group takes "archiv".
  const std::regex jump("GOTOPAGE=([^\\\\}]*)\\\\\\}");
  for (int page = 0; page < static_cast<int>(names.size()); ++page) {
    ASSERT_TRUE(book.LoadPage(page)) << page;
    for (const auto& object : book.Objects().Objects) {
      TTextDocData* data = nullptr;
      // Whichever cast fits supplies the record. For objects of other kinds data stays null and
      // they are skipped.
      if (auto* doc = dynamic_cast<TTextDocObject*>(object.get())) ++documents, data = doc->GetTextDocData();
      if (auto* t = dynamic_cast<TTranspTextDocObject*>(object.get())) ++transparent, data = t->GetTextDocData();
      if (!data) continue;
      EXPECT_TRUE(data->Flags & TTextDocData::DocFlagLinks);
      for (std::sregex_iterator m(data->Text.begin(), data->Text.end(), jump), end; m != end; ++m) {
        ++links;
        const std::string target = (*m)[1];
        // The same rule as for a jump in the program: a link is good if some page name contains
        // its argument, ignoring case.
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return ContainsNoCase(n, target); }))
            << target;
      }
    }
  }
  EXPECT_GE(documents, 1);
  EXPECT_GE(transparent, 1);
  EXPECT_GE(links, 4);
}
