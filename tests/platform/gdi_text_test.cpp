// Fonts from LOGFONTs and font records, text output, DrawText layout.
#include <QFontInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "tests/platform/gdi_fixture.h"

using gditest::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

LOGFONT Face(const char* face, LONG height) {
  LOGFONT lf;
  lf.lfHeight = height;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

}  // namespace

TEST(GdiFont, FacesMapToInstalledFamilies) {
  struct Case {
    const char* face;
    BYTE pitchAndFamily;
    const char* family;
  };
  const Case cases[] = {
      {"Arial", 0, "Liberation Sans"},
      {"ARIAL", 0, "Liberation Sans"},
      {"Times New Roman", 0, "Liberation Serif"},
      {"Courier New", 0, "Liberation Mono"},
      {"MS Sans Serif", 0, "Liberation Sans"},
      {"Liberation Serif", 0, "Liberation Serif"},  // installed under its own name
      {"Frutiger", FF_ROMAN, "Liberation Serif"},
      {"Frutiger", FIXED_PITCH, "Liberation Mono"},
      {"Frutiger", 0, "Liberation Sans"},
      {"", 0, "Liberation Sans"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(platform::FontFamilyForFace(k.face, k.pitchAndFamily), k.family) << k.face;
    LOGFONT lf = Face(k.face, -12);
    lf.lfPitchAndFamily = k.pitchAndFamily;
    TFont font(lf);
    EXPECT_EQ(QFontInfo(font.GetQFont()).family().toStdString(), k.family) << k.face;
  }
}

TEST(GdiFont, HeightSignWeightAndStyleFollowTheLogFont) {
  Canvas c(4, 4);
  TEXTMETRIC tm;

  // Negative: the character height, so the cell is taller.
  TFont em(Face("Arial", -20));
  c.dc.SelectObject(em);
  ASSERT_TRUE(c.dc.GetTextMetrics(tm));
  EXPECT_EQ(em.GetQFont().pixelSize(), 20);
  EXPECT_GT(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
  EXPECT_GT(tm.tmAveCharWidth, 5);
  EXPECT_LT(tm.tmAveCharWidth, 15);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch

  // Positive: the cell height.
  TFont cell(Face("Arial", 20));
  c.dc.SelectObject(cell);
  c.dc.GetTextMetrics(tm);
  EXPECT_NEAR(tm.tmHeight, 20, 1);
  EXPECT_LE(tm.tmHeight, 20);

  // The average width weighs the letters by their frequency, as the tables
  // of the original faces do (Arial: 904 of 2048 units, 6 pixels at 13).
  TFont arial13(Face("Arial", -13));
  c.dc.SelectObject(arial13);
  c.dc.GetTextMetrics(tm);
  EXPECT_EQ(tm.tmAveCharWidth, 6);

  LOGFONT bold = Face("Times New Roman", -16);
  bold.lfWeight = FW_BOLD;
  bold.lfItalic = 1;
  bold.lfUnderline = 1;
  TFont styled(bold);
  EXPECT_EQ(styled.GetQFont().weight(), QFont::Bold);
  EXPECT_TRUE(styled.GetQFont().italic());
  EXPECT_TRUE(styled.GetQFont().underline());
  c.dc.SelectObject(styled);
  c.dc.GetTextMetrics(tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_EQ(tm.tmItalic, 1);

  TFont mono(Face("Courier New", -14));
  c.dc.SelectObject(mono);
  c.dc.GetTextMetrics(tm);
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_EQ(c.dc.GetTextExtent("iiii").cx, c.dc.GetTextExtent("WWWW").cx);

  // A width makes the font narrower or wider.
  LOGFONT narrow = Face("Arial", -20);
  narrow.lfWidth = tm.tmAveCharWidth / 2 + 2;
  TFont normal(Face("Arial", -20));
  TFont squeezed(narrow);
  c.dc.SelectObject(normal);
  const int wide = c.dc.GetTextExtent("Breite").cx;
  c.dc.SelectObject(squeezed);
  EXPECT_LT(c.dc.GetTextExtent("Breite").cx, wide);
}

TEST(GdiText, ExtentGrowsWithTheTextAndReadsWindows1252) {
  Canvas c(4, 4);
  TFont font(Face("Arial", -16));
  c.dc.SelectObject(font);
  const TSize one = c.dc.GetTextExtent("M");
  const TSize two = c.dc.GetTextExtent("MM");
  EXPECT_EQ(two.cx, 2 * one.cx);
  TEXTMETRIC tm;
  c.dc.GetTextMetrics(tm);
  EXPECT_EQ(one.cy, tm.tmHeight);
  // "ä" is one byte in Windows-1252 and as wide as the letter.
  EXPECT_EQ(c.dc.GetTextExtent("\xE4").cx, c.dc.GetTextExtent("a").cx);
  EXPECT_EQ(c.dc.GetTextExtent("").cx, 0);
  SIZE size;
  EXPECT_TRUE(GetTextExtentPoint32(&c.dc, "MMxx", 2, &size));
  EXPECT_EQ(size, two);
}

TEST(GdiText, CentredSingleLineLiesInsideItsRectangle) {
  Canvas c(240, 100);
  TFont font(Face("Arial", -20));
  c.dc.SelectObject(font);
  c.dc.SetBkMode(TRANSPARENT);
  TRect r(20, 20, 220, 80);
  const int height = c.dc.DrawText("Hallo Welt", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const QRect ink = c.InkBounds(kWhite);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_TRUE(QRect(20, 20, 200, 60).contains(ink));
  // Centred both ways, within the glyphs' side bearings and the space the
  // cell keeps above capitals and below the baseline.
  EXPECT_NEAR(ink.left() - 20, 219 - ink.right(), 3);
  EXPECT_NEAR(ink.top() - 20, 79 - ink.bottom(), 8);
  const TSize extent = c.dc.GetTextExtent("Hallo Welt");
  EXPECT_EQ(height, (60 - extent.cy) / 2 + extent.cy);
}

TEST(GdiText, AlignmentAndClippingOfDrawText) {
  TFont font(Face("Arial", -16));
  struct Case {
    UINT format;
    int minLeft, maxRight;
  };
  // Rectangle 10..190 wide; the text is much narrower.
  const Case cases[] = {
      {DT_LEFT | DT_SINGLELINE, 10, 100},
      {DT_RIGHT | DT_SINGLELINE, 100, 189},
      {DT_CENTER | DT_SINGLELINE, 60, 140},
  };
  for (const Case& k : cases) {
    Canvas c(200, 40);
    c.dc.SelectObject(font);
    TRect r(10, 5, 190, 35);
    c.dc.DrawText("Mitte", r, k.format);
    const QRect ink = c.InkBounds(kWhite);
    EXPECT_GE(ink.left(), k.minLeft) << k.format;
    EXPECT_LE(ink.right(), k.maxRight) << k.format;
  }
  // Text wider than its rectangle is clipped to it unless DT_NOCLIP.
  Canvas clipped(200, 40);
  clipped.dc.SelectObject(font);
  TRect narrow(10, 5, 40, 35);
  clipped.dc.DrawText("Eine lange Zeile", narrow, DT_SINGLELINE);
  EXPECT_LE(clipped.InkBounds(kWhite).right(), 39);
  Canvas free(200, 40);
  free.dc.SelectObject(font);
  free.dc.DrawText("Eine lange Zeile", narrow, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(free.InkBounds(kWhite).right(), 40);
}

TEST(GdiText, WordBreakAndCalcRect) {
  Canvas c(300, 200);
  TFont font(Face("Arial", -14));
  c.dc.SelectObject(font);
  TEXTMETRIC tm;
  c.dc.GetTextMetrics(tm);
  const char* text = "Dies ist ein Satz mit mehreren Worten";

  TRect oneLine(0, 0, 1000, 0);
  c.dc.DrawText(text, oneLine, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(oneLine.Height(), tm.tmHeight);
  EXPECT_EQ(oneLine.Width(), c.dc.GetTextExtent(text).cx);

  TRect wrapped(10, 10, 110, 10);
  const int h = c.dc.DrawText(text, wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(h, tm.tmHeight);
  EXPECT_EQ(h % tm.tmHeight, 0);
  EXPECT_EQ(wrapped.bottom, 10 + h);
  EXPECT_LE(wrapped.right, 110);
  // Nothing is drawn when measuring.
  EXPECT_TRUE(c.InkBounds(kWhite).isEmpty());

  // Drawn, the wrapped lines fill exactly the measured rectangle's height.
  TRect box(10, 10, 110, 200);
  c.dc.DrawText(text, box, DT_WORDBREAK);
  const QRect ink = c.InkBounds(kWhite);
  EXPECT_GE(ink.top(), 10);
  EXPECT_LE(ink.bottom(), 10 + h);
  EXPECT_GT(ink.bottom(), 10 + h - tm.tmHeight);
  EXPECT_LE(ink.right(), 110);

  // A paragraph that fits stays one line, without its trailing spaces.
  TRect fits(0, 0, 1000, 0);
  EXPECT_EQ(c.dc.DrawText("Dies ist   \nein Satz", fits, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
  EXPECT_EQ(fits.Width(), std::max(c.dc.GetTextExtent("Dies ist").cx, c.dc.GetTextExtent("ein Satz").cx));

  // Line ends break lines without DT_SINGLELINE; a word longer than the
  // line is broken inside.
  TRect lines(0, 0, 1000, 0);
  EXPECT_EQ(c.dc.DrawText("a\r\nb\nc", lines, DT_CALCRECT), 3 * tm.tmHeight);
  TRect longWord(0, 0, 30, 0);
  c.dc.DrawText("Donaudampfschifffahrt", longWord, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_LE(longWord.right, 30);
  EXPECT_GT(longWord.Height(), 2 * tm.tmHeight);
}

TEST(GdiText, PrefixTabsAndEllipsis) {
  Canvas c(300, 60);
  TFont font(Face("Arial", -14));
  c.dc.SelectObject(font);
  TEXTMETRIC tm;
  c.dc.GetTextMetrics(tm);
  auto width = [&](const char* text, UINT format) {
    TRect r(0, 0, 1000, 0);
    c.dc.DrawText(text, r, format | DT_CALCRECT | DT_SINGLELINE);
    return r.Width();
  };
  EXPECT_EQ(width("&Datei", 0), width("Datei", DT_NOPREFIX));
  EXPECT_GT(width("&Datei", DT_NOPREFIX), width("Datei", DT_NOPREFIX));
  EXPECT_EQ(width("A&&B", 0), width("A&B", DT_NOPREFIX));
  EXPECT_EQ(width("\tx", DT_EXPANDTABS), 8 * tm.tmAveCharWidth + width("x", 0));
  EXPECT_EQ(width("\tx", DT_EXPANDTABS | DT_TABSTOP | (4 << 8)), 4 * tm.tmAveCharWidth + width("x", 0));

  // The prefix underline is drawn under the letter.
  Canvas u(100, 40);
  u.dc.SelectObject(font);
  TRect r(0, 0, 100, 40);
  u.dc.DrawText("&M", r, DT_SINGLELINE);
  Canvas plain(100, 40);
  plain.dc.SelectObject(font);
  plain.dc.DrawText("M", r, DT_SINGLELINE);
  EXPECT_GT(u.InkBounds(kWhite).bottom(), plain.InkBounds(kWhite).bottom());

  TRect clipped(0, 0, 60, 0);
  c.dc.DrawText("Ein viel zu langer Text", clipped, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(clipped.right, 60);
  EXPECT_GT(clipped.right, width("...", 0));
}

TEST(GdiText, OpaqueBackgroundFillsTheTextCell) {
  Canvas c(100, 30);
  TFont font(Face("Arial", -14));
  c.dc.SelectObject(font);
  c.dc.SetBkColor(RGB(0, 0, 255));
  c.dc.SetTextColor(RGB(255, 255, 0));
  c.dc.TextOut(10, 5, "Hi");
  const TSize extent = c.dc.GetTextExtent("Hi");
  EXPECT_EQ(c.At(10, 5), RGB(0, 0, 255));
  EXPECT_EQ(c.At(10 + extent.cx - 1, 5 + extent.cy - 1), RGB(0, 0, 255));
  EXPECT_EQ(c.At(10 + extent.cx, 5), kWhite);
  EXPECT_EQ(c.At(9, 5), kWhite);

  Canvas t(100, 30);
  t.dc.SelectObject(font);
  t.dc.SetBkMode(TRANSPARENT);
  t.dc.SetTextColor(RGB(255, 0, 0));
  t.dc.TextOut(10, 5, "Hi");
  EXPECT_EQ(t.At(10, 5), kWhite);
  EXPECT_TRUE(QRect(10, 5, extent.cx, extent.cy).contains(t.InkBounds(kWhite)));
}

TEST(GdiText, TextAlignAndEscapement) {
  TFont font(Face("Arial", -16));
  Canvas right(200, 40);
  right.dc.SelectObject(font);
  right.dc.SetBkMode(TRANSPARENT);
  right.dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
  right.dc.TextOut(150, 30, "Rechts");
  const QRect ink = right.InkBounds(kWhite);
  EXPECT_LE(ink.right(), 150);
  EXPECT_LE(ink.bottom(), 30);
  EXPECT_GT(ink.bottom(), 25);

  // 90 degrees: the line runs upward from its start point.
  LOGFONT up = Face("Arial", -16);
  up.lfEscapement = 900;
  TFont rotated(up);
  Canvas c(60, 200);
  c.dc.SelectObject(rotated);
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.TextOut(10, 150, "Aufw\xE4rts");
  const QRect turned = c.InkBounds(kWhite);
  EXPECT_GT(turned.height(), 3 * turned.width());
  EXPECT_LE(turned.bottom(), 150);
  EXPECT_GE(turned.left(), 10);
}
