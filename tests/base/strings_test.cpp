// Strings, the system language, error texts, text files and control texts.
#include "base/strings.h"

#include <gtest/gtest.h>

#include "base/control_text.h"
#include "base/serializers.h"
#include "base/shell.h"
#include "base/system_info.h"
#include "platform/last_error.h"
#include "platform/window/controls.h"
#include "platform/window/styles.h"
#include "tests/base/scoped_state.h"
#include "tests/support/temp_dir.h"

using testsupport::ScopedEnv;

TEST(Strings, ContainsNoCaseFoldsOnlyAtoZ) {
  struct Case {
    const char* text;
    const char* part;
    bool found;
  };
  const Case cases[] = {
      {"Hallo Welt", "WELT", true},
      {"C:\\X\\SETUP.EXE", ".exe", true},
      {"abc", "", true},
      {"", "a", false},
      {"\xE4rger", "\xC4RGER", false},  // ärger / ÄRGER: umlauts are not folded
      {"Stra\xDF" "e", "STRASSE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ContainsNoCase(c.text, c.part), c.found) << c.text << " / " << c.part;
}

TEST(SystemLanguage, GermanSystemsByTheirLocale) {
  struct Case {
    const char* locale;
    bool german;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", true}, {"de_CH.UTF-8", true}, {"de_AT", true}, {"de_LU.UTF-8", true}, {"de_LI", true},
      {"en_US.UTF-8", false}, {"C", false}, {"fr_CH.UTF-8", false}, {"de_BE.UTF-8", true},
  };
  for (const auto& c : cases) {
    ScopedEnv lang("LC_ALL", c.locale);
    EXPECT_EQ(IsGermanSystem(), c.german) << c.locale;
  }
}

TEST(SystemErrorText, CancelledActionsAndSystemMessages) {
  std::string text = "old";
  {
    ScopedEnv lang("LC_ALL", "de_DE.UTF-8");
    EXPECT_TRUE(GetSystemErrorText(1000000, text));
    EXPECT_EQ(text, "Die Aktion wurde abgebrochen!");
    EXPECT_TRUE(GetSystemErrorText(ERROR_PATH_NOT_FOUND, text));
    EXPECT_EQ(text, "Das System kann den angegebenen Pfad nicht finden.");
  }
  ScopedEnv lang("LC_ALL", "en_US.UTF-8");
  EXPECT_TRUE(GetSystemErrorText(1000000, text));
  EXPECT_EQ(text, "The action was cancelled!");
  EXPECT_TRUE(GetSystemErrorText(ERROR_FILE_NOT_FOUND, text));
  EXPECT_EQ(text, "The system cannot find the file specified.");
  EXPECT_FALSE(GetSystemErrorText(99999, text));
  EXPECT_EQ(text, "");
}

TEST(TextFile, WholeFileUpToItsFirstZero) {
  testsupport::TempDir dir;
  dir.Write("t.txt", std::string("Zeile 1\r\nZeile 2\0Rest", 22));
  dir.Write("leer.txt", "");
  std::string text = "keep";
  EXPECT_TRUE(ReadTextFile(dir.Win("T.TXT"), text));
  EXPECT_EQ(text, "Zeile 1\r\nZeile 2");
  EXPECT_TRUE(ReadTextFile(dir.Win("leer.txt"), text));
  EXPECT_EQ(text, "");
  text = "keep";
  EXPECT_FALSE(ReadTextFile(dir.Win("fehlt.txt"), text));
  EXPECT_FALSE(ReadTextFile(dir.Win(), text));  // a folder does not open as a file
  EXPECT_EQ(text, "keep");
}

TEST(ControlText, EditAndComboTextsRoundTripInFull) {
  TWindow parent(nullptr, "Eltern");
  TEdit editControl(&parent, 101, "", 0, 0, 100, 20);
  TComboBox comboControl(&parent, 102, 0, 30, 100, 80, CBS_DROPDOWN);
  ASSERT_TRUE(parent.Create());
  HWND edit = editControl.GetHandle(), combo = comboControl.GetHandle();
  const std::string longText(5000, 'x');
  SetEditText(longText, edit);
  SetComboText("Auswahl \xE4", combo);
  std::string a, b;
  GetEditText(a, edit);
  GetComboText(b, combo);
  EXPECT_EQ(a, longText);
  EXPECT_EQ(b, "Auswahl \xE4");
  SetEditText("", edit);
  GetEditText(a, edit);
  EXPECT_EQ(a, "");
}
