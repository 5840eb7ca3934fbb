#include "base/strings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/serializers.h"
#include "platform/profile.h"
#include "platform/window/controls.h"
#include "platform/window/window_text.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> Items(const TUSStrings& list) { return list.Items(); }

}  // namespace

TEST(StringLists, SplittingAtASeparator) {
  struct Case { const char* text; int max; bool trim; bool addEmpty; std::vector<std::string> want; };
  const Case cases[] = {
      {"", -1, true, false, {}},
      {",", -1, true, false, {""}},
      {"a,,b", -1, true, false, {"a", "", "b"}},
      {"a,b,", -1, true, false, {"a", "b"}},
      {"a,b,c,d", 2, true, false, {"a", "b", "c,d"}},
      {" a , b ", -1, false, false, {" a ", "b"}},          // untrimmed middle, the last always trimmed
      {" a , b ", -1, true, false, {"a", "b"}},
      {"\ta\t,b", -1, true, false, {"\ta\t", "b"}},          // only blanks count
      {"a,b", -1, false, true, {"a", "", "b"}},              // an empty item after each separator
      {"x,x", -1, true, false, {"x", "x"}},                  // duplicates allowed
  };
  for (const auto& c : cases)
    EXPECT_EQ(Items(TUSStrings(c.text, ',', c.max, c.trim, c.addEmpty)), c.want) << c.text << " max " << c.max;
  EXPECT_EQ(Items(TUSStrings(" a ; b ;", ';')), (std::vector<std::string>{"a", "b"}));
}

TEST(StringLists, AddAnswersTheFirstEqualStringOrRefuses) {
  TUSStrings list(true);
  EXPECT_EQ(list.Add("x"), 0);
  EXPECT_EQ(list.Add("y"), 1);
  EXPECT_EQ(list.Add("x"), 0);
  EXPECT_EQ(list.Count(), 3);

  TUSStrings unique(false);
  EXPECT_EQ(unique.Add("x"), 0);
  EXPECT_EQ(unique.Add("x"), -1);
  EXPECT_EQ(unique.Add("X"), 1);  // case-sensitive
  unique.Assign(list);            // through Add: the repeated x is dropped
  EXPECT_EQ(Items(unique), (std::vector<std::string>{"x", "y"}));
  unique.Append(std::vector<std::string>{"z", "y"});
  EXPECT_EQ(Items(unique), (std::vector<std::string>{"x", "y", "z"}));
  list.Append(list);
  EXPECT_EQ(list.Count(), 6);

  EXPECT_EQ(list.GetAt(1), "y");
  EXPECT_EQ(list.GetAt(-1), "");
  EXPECT_EQ(&list.GetAt(6), &GetStringAt({}, 0));  // the one shared empty string
}

TEST(StringSearch, CaseRulesOfTheFinders) {
  EXPECT_EQ(FindSubstring("Hallo Welt", "WELT", false, 3), 6);
  EXPECT_EQ(FindSubstring("Hallo Welt", "WELT", true, 0), -1);
  EXPECT_EQ(FindSubstring("Hallo Welt", "l", true, 4), 8);
  EXPECT_EQ(FindSubstring("\xC4rger", "\xE4r", false, 0), 0);  // umlauts fold without case
  EXPECT_EQ(FindSubstring(nullptr, "a", false, 0), -1);
  EXPECT_EQ(FindSubstring("a", nullptr, false, 0), -1);
  EXPECT_EQ(FindSubstring("abc", "c", true, 9), -1);

  struct Case { const char* text; const char* end; bool want; };
  const Case ends[] = {
      {"a.bmp.bmp", ".BMP", false},  // the first occurrence does not end the text
      {"Foto.BMP", ".bmp", true},
      {"C:\\x.tmp\\b.tmp", ".TMP", false},
      {"bmp", ".bmp", false},
      {"\xC4.TXT", "\xE4.txt", false},  // only a to z fold
  };
  for (const auto& c : ends) EXPECT_EQ(EndsWithNoCase(c.text, c.end), c.want) << c.text;
  EXPECT_TRUE(ContainsNoCase("Programm.EXE", ".exe"));
  EXPECT_FALSE(ContainsNoCase("\xC4", "\xE4"));
}

TEST(StringEdits, CharactersAndTexts) {
  std::string out;
  RemoveChar("\"C:\\a b\\x.exe\" \"%1\"", out, '"');
  EXPECT_EQ(out, "C:\\a b\\x.exe %1");
  ReplaceChar("3,14,1", out, ',', '.');
  EXPECT_EQ(out, "3.14.1");
  EXPECT_EQ(CountChar("a;b;;c", ';'), 3);
  EXPECT_EQ(CountCarriageReturns("a\r\nb\r"), 2);
  CutAtCarriageReturn("first\r\nsecond", out);
  EXPECT_EQ(out, "first");

  struct Case { const char* source; const char* search; const char* with; bool cs; bool all; const char* want; };
  const Case cases[] = {
      {"$FIRMA, $PLZ $ORT", "$PLZ", "12345", true, false, "$FIRMA, 12345 $ORT"},
      {"a-a-a", "a", "b", true, false, "b-a-a"},
      {"a-a-a", "a", "b", true, true, "b-b-b"},
      {"A-a", "a", "b", false, true, "b-b"},
      {"A-a", "a", "b", true, true, "A-b"},
      {"x", "x", "xx", true, true, "xx"},      // the replacement holds the search text: it ends
      {"ab", "ab", "aab", false, true, "aab"},
      {"aab", "ab", "b", true, true, "ab"},    // the search goes on after the inserted text
      {"abc", "", "z", true, true, "abc"},
  };
  for (const auto& c : cases) {
    ReplaceText(c.source, out, c.search, c.with, c.cs, c.all);
    EXPECT_EQ(out, c.want) << c.source << " / " << c.search;
  }
}

TEST(StringNumbers, FormattedWithTheWinIniSeparator) {
  // Set before the first use: the separator is read once.
  ASSERT_TRUE(WriteProfileString("intl", "sDecimal", ","));
  char buffer[128];
  struct Case { long double value; int decimals; bool locale; const char* want; };
  const Case cases[] = {
      {2.5L, 2, true, "2,50"}, {2.5L, 2, false, "2.50"}, {2.675L, 2, false, "2.67"},
      {-1.25L, 1, true, "-1,2"}, {1234567.0L, 0, true, "1234567"}, {0.0001L, 3, false, "0.000"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(FormatNumber(buffer, sizeof buffer, c.value, c.decimals, c.locale), c.want) << c.want;
  // The separator stays what it was when first read.
  ASSERT_TRUE(WriteProfileString("intl", "sDecimal", "."));
  EXPECT_STREQ(FormatNumber(buffer, sizeof buffer, 1.5L, 1, true), "1,5");
  char small[4];
  EXPECT_STREQ(FormatNumber(small, sizeof small, 1234.5L, 1, false), "123");
}

TEST(StringPatterns, WildcardMatchesGiveTheirPlace) {
  struct Case { const char* pattern; const char* text; bool cs; bool anchored; bool want; int start; int length; };
  const Case cases[] = {
      {"ab*yz", "xxabqqyz", true, false, true, 2, 6},
      {"ab*yz", "xxabqqyz", true, true, false, 0, 0},   // the first piece does not start the text
      {"ab*yz", "abqqyz", true, true, true, 0, 6},
      {"ab*yz", "abqqyzz", true, true, false, 0, 0},    // the last piece must end the text
      {"*yz", "xxyz", true, true, true, 2, 2},          // after a star no start is needed
      {"ab*", "xxabqq", true, false, true, 2, 4},       // a trailing star runs to the end
      {"AB*YZ", "xxabqqyz", false, false, true, 2, 6},
      {"AB*YZ", "xxabqqyz", true, false, false, 0, 0},
      {"*", "abc", true, false, false, 0, 0},           // stars alone match nothing
      {"a", "", true, false, false, 0, 0},
      {"q*q", "aqbqc", true, false, true, 1, 3},
  };
  for (const auto& c : cases) {
    int start = -7, length = -7;
    EXPECT_EQ(MatchWildcardPattern(c.pattern, c.text, c.cs, c.anchored, start, length), c.want)
        << c.pattern << " in " << c.text;
    if (c.want) {
      EXPECT_EQ(start, c.start) << c.pattern << " in " << c.text;
      EXPECT_EQ(length, c.length) << c.pattern << " in " << c.text;
    }
  }
}

TEST(StringTable, LookupsByNumber) {
  EXPECT_EQ(LoadStringFromModule(999999, nullptr, false), "");
  EXPECT_THROW(LoadStringFromModule(999999, nullptr, true), TEasyThrow);
  EXPECT_EQ(LoadResString(999999), "");
  EXPECT_TRUE(IsFlagSet(0x14, 0x04));
  EXPECT_FALSE(IsFlagSet(0x14, 0x08));
}

TEST(StringNumbers, WindowNumbersReadCommasAsPoints) {
  TWindow parent(nullptr, "Eltern");
  TEdit editControl(&parent, 101, "", 0, 0, 100, 20);
  ASSERT_TRUE(parent.Create());
  const HWND edit = editControl.GetHandle();
  struct Case { const char* text; int decimals; long double want; };
  const Case cases[] = {
      {"3,14159", 2, 3.14L}, {"  2.5 Euro", 1, 2.5L}, {"abc", 2, 0.0L}, {"-1,005", 0, -1.0L}, {"7,125", 2, 7.12L},
  };
  for (const auto& c : cases) {
    SetWindowText(edit, c.text);
    EXPECT_EQ(GetWindowNumber(c.decimals, edit), c.want) << c.text;
  }
  SetWindowNumber(2.5L, 2, edit);  // with the win.ini separator
  char shown[32] = {};
  GetWindowText(edit, shown, sizeof shown);
  char expected[32];
  EXPECT_STREQ(shown, FormatNumber(expected, sizeof expected, 2.5L, 2, true));
}

TEST(LineFiles, LinesAreTrimmedAndFoundByPattern) {
  testsupport::TempDir dir;
  dir.Write("list.txt", "  [Bilder]\r\nFoto=C:\\a.bmp  \r\n\r\nfoto=C:\\b.bmp\nEnde");
  TLineFile file(dir.Win("list.txt"));
  EXPECT_EQ(file.Lines().Items(),
            (std::vector<std::string>{"[Bilder]", "Foto=C:\\a.bmp", "", "foto=C:\\b.bmp", "Ende"}));
  int start = -1, length = -1;
  EXPECT_EQ(file.FindLine("FOTO=*b", start, length), 1);  // no case, not anchored
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 11);
  EXPECT_EQ(file.FindLine("b.bmp", start, length), 3);
  EXPECT_EQ(start, 8);
  EXPECT_EQ(file.FindLine("", start, length), -1);
  EXPECT_EQ(file.FindLine(nullptr, start, length), -1);
  EXPECT_EQ(file.FindLine("nirgends", start, length), -1);

  file.Lines().Add("Neu");
  ASSERT_TRUE(file.Save());
  EXPECT_EQ(dir.Read("list.txt"), "[Bilder]\r\nFoto=C:\\a.bmp\r\n\r\nfoto=C:\\b.bmp\r\nEnde\r\nNeu");
  TLineFile missing(dir.Win("none.txt"));
  EXPECT_TRUE(missing.Lines().IsEmpty());
  EXPECT_FALSE(missing.Load());
  TLineFile noFolder(dir.Win("no\\such\\x.txt"));
  EXPECT_FALSE(noFolder.Save());
}

TEST(StringTransfer, StringsOverABaseFile) {
  testsupport::TempDir dir;
  TFileEx file;
  ASSERT_TRUE(file.Open(dir.Win("s.bin"), TFile::ReadWrite | TFile::Create));
  EXPECT_TRUE(WriteString(file, "Hallo"));
  EXPECT_TRUE(WriteString(file, ""));
  EXPECT_TRUE(WriteLongString(file, "lang"));
  file.SeekToBegin();
  std::string a = "x", b = "x", c = "x";
  EXPECT_TRUE(ReadString(file, a));
  EXPECT_TRUE(ReadString(file, b));
  EXPECT_TRUE(ReadLongString(file, c));
  EXPECT_EQ(a, "Hallo");
  EXPECT_EQ(b, "");
  EXPECT_EQ(c, "lang");
  EXPECT_FALSE(ReadString(file, a));  // at the end: nothing to read, the text stays
  EXPECT_EQ(a, "Hallo");
  file.Close();
  EXPECT_EQ(dir.Read("s.bin"), std::string("\x05\x00Hallo\x00\x00\x04\x00\x00\x00lang", 17));
}
