// Our RTF engine against outside writers and readers (pandoc and enscript
// write, unrtf reads), its own round trip, the limits that cut hostile
// documents, and the rich-edit control's messages.
#include <QTextBlock>
#include <QTextEdit>
#include <QWidget>
#include <cstring>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/richedit/rich_edit.h"
#include "platform/richedit/rtf.h"
#include "platform/text_codec.h"
#include "tests/platform/gdi_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::richedit::PlainText;
using platform::richedit::ReadRtf;
using platform::richedit::WriteRtf;

std::string RunTool(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

// Words separated by single spaces, so that line breaking and tabs of the
// two readers do not count.
std::string Words(const std::string& text) {
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// What unrtf reads, without its banner.
std::string UnrtfText(const std::filesystem::path& file) {
  const std::string raw = RunTool("unrtf --text '" + file.string() + "' 2>/dev/null");
  std::istringstream in(raw);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("###", 0) != 0 && line != "-----------------") out += line + "\n";
  return out;
}

// The first fragment whose text contains the word.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& word) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().text().contains(word)) return it.fragment().charFormat();
  ADD_FAILURE() << "no fragment with " << word.toStdString();
  return QTextCharFormat();
}

struct OutsideDoc {
  const char* name;
  std::string command;  // run in the folder; writes doc.rtf
  std::string source;   // written as the input file
  const char* bold;
  const char* italic;
};

class OutsideWriters : public ::testing::TestWithParam<OutsideDoc> {};

TEST_P(OutsideWriters, TextAndFormattingMatchTheOutsideReader) {
  const OutsideDoc& d = GetParam();
  testsupport::TempDir dir;
  dir.Write("input", d.source);
  RunTool("cd '" + dir.Path().string() + "' && " + d.command + " >/dev/null 2>&1");
  const std::string rtf = testsupport::ReadFileBytes(dir.Path() / "doc.rtf");
  ASSERT_FALSE(rtf.empty()) << d.command;

  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(rtf, doc));
  const std::string ours = PlainText(doc);
  EXPECT_EQ(Words(ours), Words(UnrtfText(dir.Path() / "doc.rtf")));
  EXPECT_GE(FormatOf(doc, d.bold).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatOf(doc, d.italic).fontItalic());
  EXPECT_LT(FormatOf(doc, d.italic).fontWeight(), QFont::DemiBold);

  // Our writer keeps text and formatting, and the outside reader agrees.
  const std::string written = WriteRtf(doc);
  QTextDocument again;
  ASSERT_TRUE(ReadRtf(written, again));
  EXPECT_EQ(PlainText(again), ours);
  EXPECT_EQ(FormatOf(again, d.bold).fontWeight(), FormatOf(doc, d.bold).fontWeight());
  EXPECT_TRUE(FormatOf(again, d.italic).fontItalic());
  EXPECT_EQ(FormatOf(again, d.bold).fontPointSize(), FormatOf(doc, d.bold).fontPointSize());
  const auto ourFile = dir.Write("ours.rtf", written);
  EXPECT_EQ(Words(UnrtfText(ourFile)), Words(ours));
}

INSTANTIATE_TEST_SUITE_P(
    Debian, OutsideWriters,
    ::testing::Values(
        OutsideDoc{"pandoc", "pandoc -s -f markdown -t rtf input -o doc.rtf",
                   "# Titel\n\nEin **fetter** und *kursiver* Text.\n\nZweiter Absatz mit mehr Worten.\n", "fetter",
                   "kursiver"},
        OutsideDoc{"enscript", "enscript -q --language=rtf -Ec -o doc.rtf input",
                   "/* Kommentar */\nint main(void) {\n\treturn 0;\n}\n", "main", "Kommentar"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows of ink, grouped into bands separated by blank rows.
struct Band {
  int top, height, dark;
};
std::vector<Band> InkBands(const gditest::Canvas& canvas) {
  std::vector<Band> bands;
  bool in = false;
  for (int y = 0; y < canvas.bitmap.Height(); ++y) {
    int dark = 0;
    for (int x = 0; x < canvas.bitmap.Width(); ++x)
      if (GetRValue(canvas.At(x, y)) < 128) ++dark;
    if (dark > 0 && !in) bands.push_back({y, 0, 0});
    if (dark > 0) {
      bands.back().height = y - bands.back().top + 1;
      bands.back().dark += dark;
    }
    in = dark > 0;
  }
  return bands;
}

TEST(RtfPixels, BoldIsHeavierAndAHeadingTallerThanBodyText) {
  testsupport::TempDir dir;
  dir.Write("input", "**MMMMMMMM**\n\nMMMMMMMM\n\n# MMMMMMMM\n");
  RunTool("cd '" + dir.Path().string() + "' && pandoc -s -f markdown -t rtf input -o doc.rtf");
  const std::string rtf = testsupport::ReadFileBytes(dir.Path() / "doc.rtf");
  ASSERT_FALSE(rtf.empty());

  TWindow parent(nullptr, "RTF");
  parent.Attr.Style = WS_OVERLAPPEDWINDOW;
  parent.Attr.W = 400;
  parent.Attr.H = 300;
  auto* edit = new TRichEdit(&parent, 100, "", 0, 0, 380, 280);
  ASSERT_TRUE(parent.Create());
  edit->SetWindowText(rtf.c_str());

  gditest::Canvas canvas(400, 300);
  FORMATRANGE range;
  range.hdc = range.hdcTarget = &canvas.dc;
  range.rc = TRect(0, 0, 380 * 15, 280 * 15);
  range.rcPage = range.rc;
  range.chrg = {0, -1};
  EXPECT_EQ(edit->SendMessage(EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), edit->TextLength());
  const auto bands = InkBands(canvas);
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_GT(bands[0].dark, bands[1].dark * 11 / 10);  // bold
  EXPECT_GT(bands[2].height, bands[1].height * 13 / 10);  // 18 points against 12

  // A range that fits only the first paragraph says where the next begins.
  range.rc = TRect(0, 0, 380 * 15, (bands[0].top + bands[0].height + 4) * 15);
  gditest::Canvas small(400, 300);
  range.hdc = &small.dc;
  const int next = static_cast<int>(edit->SendMessage(EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range)));
  EXPECT_EQ(next, edit->Document()->begin().next().position());
  EXPECT_EQ(InkBands(small).size(), 1u);
}

// ---- the reader's features on small documents ----

struct ReaderCase {
  const char* name;
  const char* rtf;
  const char* plain;  // Windows-1252
};

class RtfReaderText : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RtfReaderText, GivesThePlainText) {
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(GetParam().rtf, doc));
  EXPECT_EQ(PlainText(doc), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfReaderText,
    ::testing::Values(
        ReaderCase{"Hex", R"({\rtf1\ansi Gr\'fc\'dfe})", "Gr\xFC\xDF" "e"},
        ReaderCase{"UnicodeSkipsItsFallback", R"({\rtf1\ansi\uc1 \u8364?\u-4064 x\u228\'e4 y})", "\x80?\xE4 y"},
        ReaderCase{"Escapes", R"({\rtf1 a\\b\{c\}\~d\tab e})", "a\\b{c}\xA0" "d\te"},
        ReaderCase{"LastParagraphMarkMakesNoEmptyParagraph", R"({\rtf1 eins\par zwei\par\par drei\par})",
                   "eins\r\nzwei\r\n\r\ndrei"},
        ReaderCase{"SkippedDestinations",
                   R"({\rtf1{\info{\title T}}{\*\generator G;}{\stylesheet{\s0 Normal;}}{\fonttbl{\f0 Arial;}}A{\*\unknown z}B{\field{\*\fldinst HYPERLINK "x"}{\fldrslt Link}}})",
                   "ABLink"},
        ReaderCase{"Table", R"({\rtf1 vor\par\trowd\cellx1000\cellx2000\intbl a\cell b\cell\row\trowd\cellx1000\cellx2000\intbl c\cell d\cell\row\pard nach})",
                   "vor\r\na\tb\t\r\nc\td\t\r\nnach"},
        ReaderCase{"LineBreak", R"({\rtf1 a\line b})", "a\r\nb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfReader, CharacterAndParagraphFormats) {
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}})"
                      R"({\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
                      R"(\pard\qc\li720\sa240\tx1440 {\f1\fs40\cf1 gross}\tab {\ul unter}{\cf2\b blau}\par)"
                      R"(\pard\qr rechts\b0 x\plain\fs20 klein})",
                      doc));
  const QTextCharFormat big = FormatOf(doc, "gross");
  EXPECT_EQ(big.fontFamilies().toStringList().value(0), "Times New Roman");
  EXPECT_EQ(big.fontPointSize(), 20.0);
  EXPECT_EQ(big.foreground().color(), QColor(255, 0, 0));
  EXPECT_TRUE(FormatOf(doc, "unter").fontUnderline());
  EXPECT_EQ(FormatOf(doc, "blau").foreground().color(), QColor(0, 0, 128));
  EXPECT_EQ(FormatOf(doc, "blau").fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatOf(doc, "unter").fontFamilies().toStringList().value(0), "Arial");
  EXPECT_EQ(FormatOf(doc, "klein").fontPointSize(), 10.0);
  const QTextBlockFormat first = doc.begin().blockFormat();
  EXPECT_EQ(first.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(first.leftMargin(), 48.0);
  EXPECT_EQ(first.bottomMargin(), 16.0);
  ASSERT_EQ(first.tabPositions().size(), 1);
  EXPECT_EQ(first.tabPositions()[0].position, 96.0);
  EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

  // The round trip keeps all of it.
  QTextDocument again;
  ASSERT_TRUE(ReadRtf(WriteRtf(doc), again));
  EXPECT_EQ(PlainText(again), PlainText(doc));
  EXPECT_EQ(FormatOf(again, "gross").foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatOf(again, "gross").fontPointSize(), 20.0);
  EXPECT_EQ(FormatOf(again, "gross").fontFamilies().toStringList().value(0), "Times New Roman");
  EXPECT_TRUE(FormatOf(again, "unter").fontUnderline());
  EXPECT_EQ(again.begin().blockFormat().leftMargin(), 48.0);
  EXPECT_EQ(again.begin().blockFormat().tabPositions().size(), 1);
  EXPECT_EQ(again.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(RtfReader, PicturesAndTablesSurviveTheRoundTrip) {
  // A 2 x 1 DIB: one red and one blue pixel, 24 bits.
  const char* dib =
      "28000000020000000100000001001800000000000800000000000000000000000000000000000000"
      "0000ffff00000000";
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(std::string(R"({\rtf1 Bild:{\pict\dibitmap0\picwgoal600\pichgoal300 )") + dib +
                          R"(}\par\trowd\cellx1000\intbl x\cell\row\pard Ende})",
                      doc));
  QTextImageFormat image;
  for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
    if (it.fragment().charFormat().isImageFormat()) image = it.fragment().charFormat().toImageFormat();
  ASSERT_TRUE(image.isValid());
  EXPECT_EQ(image.width(), 40.0);
  EXPECT_EQ(image.height(), 20.0);
  const QImage pixels = doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
  ASSERT_EQ(pixels.size(), QSize(2, 1));
  EXPECT_EQ(pixels.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels.pixel(1, 0) & 0xFFFFFF, 0x0000FFu);

  QTextDocument again;
  ASSERT_TRUE(ReadRtf(WriteRtf(doc), again));
  EXPECT_EQ(PlainText(again), PlainText(doc));
  QTextImageFormat back;
  for (auto it = again.begin().begin(); !it.atEnd(); ++it)
    if (it.fragment().charFormat().isImageFormat()) back = it.fragment().charFormat().toImageFormat();
  ASSERT_TRUE(back.isValid());
  EXPECT_EQ(back.width(), 40.0);
  EXPECT_EQ(again.resource(QTextDocument::ImageResource, QUrl(back.name())).value<QImage>().pixel(1, 0),
            pixels.pixel(1, 0));
}

TEST(RtfReader, DeepAndHugeDocumentsAreCut) {
  // Nesting far beyond the limit: the text outside the cut groups stays.
  std::string deep = "{\\rtf1 vorn";
  deep += std::string(200000, '{') + "tief" + std::string(200000, '}') + "hinten}";
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(deep, doc));
  EXPECT_EQ(PlainText(doc), "vornhinten");

  // Far too many rows, and far too many cells.
  struct Huge {
    int rows, columns;
  };
  for (const Huge h : {Huge{platform::richedit::kMaxTableRows + 500, 1}, Huge{400, 200}}) {
    std::string huge = "{\\rtf1 ";
    for (int r = 0; r < h.rows; ++r) {
      huge += "\\trowd";
      for (int c = 0; c < h.columns; ++c) huge += "\\cellx" + std::to_string(100 * (c + 1));
      huge += "\\intbl a\\cell\\row";
    }
    huge += "\\pard nach}";
    QTextDocument table;
    ASSERT_TRUE(ReadRtf(huge, table));
    QTextTable* t = nullptr;
    for (auto it = table.rootFrame()->begin(); !it.atEnd(); ++it)
      if (auto* f = qobject_cast<QTextTable*>(it.currentFrame())) t = f;
    ASSERT_NE(t, nullptr);
    EXPECT_LE(t->rows(), platform::richedit::kMaxTableRows);
    EXPECT_LE(t->columns(), platform::richedit::kMaxTableColumns);
    EXPECT_LE(t->rows() * t->columns(), platform::richedit::kMaxTableCells);
    EXPECT_EQ(t->rows(), std::min(platform::richedit::kMaxTableRows, platform::richedit::kMaxTableCells / t->columns()));
    EXPECT_TRUE(QString::fromStdString(PlainText(table)).endsWith("nach"));
  }

  // Soups of tokens in random order end without a crash.
  const std::vector<std::string> tokens = {"{", "}", "\\par ", "\\cell ", "\\row ", "\\trowd", "\\cellx500",
                                           "\\intbl ", "\\pard", "{\\pict\\pngblip 89504e47", "\\bin3 ", "\\'",
                                           "\\u-3 ", "\\uc5 ", "x", "{\\*\\q ", "{\\fonttbl{\\f", "\\f99999999999 ",
                                           "{\\colortbl;\\red300;", "\\cf7 ", "\\fs-4 ", "\\tx99 ", "\\line ",
                                           "\\li99999999999 ", "{\\fonttbl{\\f99999999999 A;}}",
                                           "\\picwgoal-99999999999 "};
  std::uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string soup = "{\\rtf1 ";
    for (int i = 0; i < 60; ++i) {
      seed = seed * 1664525u + 1013904223u;
      soup += tokens[(seed >> 8) % tokens.size()];
    }
    QTextDocument any;
    EXPECT_TRUE(ReadRtf(soup, any));
    QTextDocument back;
    EXPECT_TRUE(ReadRtf(WriteRtf(any), back));
  }

  // Not RTF at all, and a cut-off document.
  EXPECT_FALSE(ReadRtf("plain text", doc));
  EXPECT_TRUE(ReadRtf("{\\rtf1 halb{\\b fe", doc));
  EXPECT_EQ(PlainText(doc), "halbfe");
}

// ---- the control ----

class RichEditControl : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    parent.Attr.W = 300;
    parent.Attr.H = 200;
    edit = new TRichEdit(&parent, 100, "", 0, 0, 200, 60);
    edit->Attr.Style |= WS_VSCROLL;
    ASSERT_TRUE(parent.Create());
  }
  static DWORD FromString(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb) {
    auto* s = reinterpret_cast<std::pair<std::string, std::size_t>*>(cookie);
    const std::size_t n = std::min<std::size_t>(cb, s->first.size() - s->second);
    std::memcpy(buffer, s->first.data() + s->second, n);
    s->second += n;
    *pcb = static_cast<LONG>(n);
    return 0;
  }
  static DWORD ToString(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb) {
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buffer), cb);
    *pcb = cb;
    return 0;
  }
  void StreamIn(const std::string& rtf) {
    std::pair<std::string, std::size_t> source{rtf, 0};
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    es.pfnCallback = FromString;
    edit->SendMessage(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
  }
  TWindow parent{nullptr, "Fenster"};
  TRichEdit* edit = nullptr;
};

TEST_F(RichEditControl, FindSelectClearAndTextRanges) {
  StreamIn(R"({\rtf1 Erste Zeile\par zweite {\b ZEILE} hier})");
  EXPECT_EQ(edit->GetPlainText(), "Erste Zeile\r\nzweite ZEILE hier");
  FINDTEXT find;
  find.chrg = {0, -1};
  find.lpstrText = "zeile";
  EXPECT_EQ(edit->SendMessage(EM_FINDTEXT, 0, reinterpret_cast<LPARAM>(&find)), 6);
  find.chrg = {7, -1};
  EXPECT_EQ(edit->SendMessage(EM_FINDTEXT, 0, reinterpret_cast<LPARAM>(&find)), 19);
  EXPECT_EQ(edit->SendMessage(EM_FINDTEXT, FR_MATCHCASE, reinterpret_cast<LPARAM>(&find)), -1);
  find.chrg = {7, 20};
  EXPECT_EQ(edit->SendMessage(EM_FINDTEXT, 0, reinterpret_cast<LPARAM>(&find)), -1);

  char buffer[64];
  TEXTRANGE range{{10, 14}, buffer};
  EXPECT_EQ(edit->SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)), 4);
  EXPECT_STREQ(buffer, "e\rzw");

  // A read-only control keeps its text; a writable one deletes the selection.
  edit->SendMessage(EM_SETREADONLY, TRUE);
  CHARRANGE sel{0, 6};
  edit->SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  edit->SendMessage(WM_CLEAR);
  EXPECT_EQ(edit->GetPlainText(), "Erste Zeile\r\nzweite ZEILE hier");
  EXPECT_FALSE(edit->SendMessage(EM_GETMODIFY));
  edit->SendMessage(EM_SETREADONLY, FALSE);
  edit->SendMessage(WM_CLEAR);
  EXPECT_EQ(edit->GetPlainText(), "Zeile\r\nzweite ZEILE hier");
  EXPECT_TRUE(edit->SendMessage(EM_GETMODIFY));
  edit->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  EXPECT_EQ(sel.cpMin, 0);
  EXPECT_EQ(sel.cpMax, 0);
  // The formatting of what stays is kept.
  EXPECT_EQ(FormatOf(*edit->Document(), "ZEILE").fontWeight(), QFont::Bold);

  std::string out;
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
  es.pfnCallback = ToString;
  edit->SendMessage(EM_STREAMOUT, SF_TEXT, reinterpret_cast<LPARAM>(&es));
  EXPECT_EQ(out, "Zeile\r\nzweite ZEILE hier");
  out.clear();
  edit->SendMessage(EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&es));
  QTextDocument back;
  ASSERT_TRUE(ReadRtf(out, back));
  EXPECT_EQ(PlainText(back), "Zeile\r\nzweite ZEILE hier");
}

TEST_F(RichEditControl, PositionsLinesAndScrolling) {
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < 30; ++i) rtf += "Zeile " + std::to_string(i) + "\\par ";
  rtf += "Ende}";
  StreamIn(rtf);
  EXPECT_EQ(edit->SendMessage(EM_GETLINECOUNT), 31);
  const int line5 = static_cast<int>(edit->SendMessage(EM_LINEINDEX, 5));
  EXPECT_EQ(edit->GetTextRange(line5, line5 + 7), "Zeile 5");
  EXPECT_EQ(edit->SendMessage(EM_LINEFROMCHAR, line5 + 3), 5);

  // The point of a character maps back to it.
  TPoint p;
  edit->SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 8);
  TPoint probe(p.x + 2, p.y + 4);
  EXPECT_EQ(edit->SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&probe)), 8);

  EXPECT_EQ(edit->SendMessage(EM_GETFIRSTVISIBLELINE), 0);
  edit->SendMessage(EM_LINESCROLL, 0, 10);
  EXPECT_EQ(edit->SendMessage(EM_GETFIRSTVISIBLELINE), 10);
  // After scrolling, the top-left point is in line 10.
  TPoint top(3, 3);
  const int at = static_cast<int>(edit->SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&top)));
  EXPECT_EQ(edit->SendMessage(EM_LINEFROMCHAR, at), 10);
  edit->SendMessage(EM_LINESCROLL, 0, -4);
  EXPECT_EQ(edit->SendMessage(EM_GETFIRSTVISIBLELINE), 6);
}

TEST_F(RichEditControl, BackgroundColourAndReadOnly) {
  StreamIn(R"({\rtf1 x})");
  edit->SendMessage(EM_SETBKGNDCOLOR, 0, RGB(0, 128, 0));
  const QImage shot = edit->Widget()->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 5, shot.height() - 5)), QColor(0, 128, 0));
  edit->SendMessage(EM_SETREADONLY, TRUE);
  EXPECT_TRUE(edit->GetStyle() & ES_READONLY);
  EXPECT_TRUE(static_cast<QTextEdit*>(edit->Widget())->isReadOnly());
  edit->SendMessage(EM_SETREADONLY, FALSE);
  EXPECT_FALSE(static_cast<QTextEdit*>(edit->Widget())->isReadOnly());
}

TEST_F(RichEditControl, MouseSelectsOnlyThroughTheDefaultHandling) {
  StreamIn(R"({\rtf1 Ein langer Satz zum Markieren})");
  TPoint from, to;
  edit->SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&from), 0);
  edit->SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&to), 9);
  edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(from.x + 1, from.y + 4));
  edit->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKEPOINTLPARAM(to.x, to.y + 4));
  edit->SendMessage(WM_LBUTTONUP, 0, MAKEPOINTLPARAM(to.x, to.y + 4));
  CHARRANGE sel;
  edit->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  EXPECT_EQ(sel.cpMin, 0);
  EXPECT_EQ(sel.cpMax, 9);
}

}  // namespace
