// The password entry dialog "IDD_INPUTDIA2" and the prompt of the options
// reader.
#include "book/password_dialog.h"

#include <string>
#include <gtest/gtest.h>

#include "book/program_title.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/window_text.h"

namespace {

TEST(PasswordDialog, ShowsThePromptAndHandsBackTheEntry) {
  platform::DialogAnswers answers;
  char buffer[32] = "start";
  TInputDialogPWD dialog(nullptr, "Titel", "Ihr Pa\xDFwort:", buffer, sizeof buffer);
  std::string editAtStart;
  answers.Answer("IDD_INPUTDIA2")
      .Do([&](TDialog& d) {
        char text[32];
        ::GetWindowText(d.GetDlgItem(kPasswordEditId), text, sizeof text);
        editAtStart = text;
      })
      .SetText(kPasswordEditId, "geheim")
      .Press(IDOK);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(editAtStart, "start");
  EXPECT_STREQ(buffer, "geheim");
  ASSERT_EQ(answers.Shown().size(), 1u);
  EXPECT_EQ(answers.Shown()[0].caption, "Titel");
  EXPECT_EQ(answers.Shown()[0].texts.at(kPasswordPromptId), "Ihr Pa\xDFwort:");
  EXPECT_EQ(dialog.Prompt(), "Ihr Pa\xDFwort:");
  EXPECT_EQ(dialog.BufferSize(), 32);
}

TEST(PasswordDialog, OkOnAnEmptyEditGivesAnEmptyText) {
  platform::DialogAnswers answers;
  char buffer[16] = "alt";
  TInputDialogPWD dialog(nullptr, "", "", buffer, sizeof buffer);
  answers.Answer().SetText(kPasswordEditId, "").Press(IDOK);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_STREQ(buffer, "");
}

TEST(PasswordDialog, CancelKeepsTheBuffer) {
  platform::DialogAnswers answers;
  char buffer[16] = "alt";
  TInputDialogPWD dialog(nullptr, "", "", buffer, sizeof buffer);
  answers.Answer().SetText(kPasswordEditId, "neu").Press(IDCANCEL);
  EXPECT_NE(dialog.Execute(), IDOK);
  EXPECT_STREQ(buffer, "alt");
}

TEST(PasswordDialog, TheEntryIsLimitedToTheBuffer) {
  platform::DialogAnswers answers;
  char buffer[1024] = "";
  TInputDialogPWD dialog(nullptr, "", "", buffer, sizeof buffer);
  LRESULT limit = 0;
  answers.Answer()
      .Do([&](TDialog& d) { limit = d.SendDlgItemMessage(kPasswordEditId, EM_GETLIMITTEXT); })
      .SetText(kPasswordEditId, std::string(1500, 'p'))
      .Press(IDOK);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(limit, 1023);
  EXPECT_EQ(std::string(buffer), std::string(1023, 'p'));
}

TEST(PasswordDialog, AskPasswordUsesTheProgramTitleAndThePrompt) {
  platform::DialogAnswers answers;
  const std::string savedTitle = ProgramTitle;
  ProgramTitle = "Mein Katalog";
  answers.Answer("IDD_INPUTDIA2").SetText(kPasswordEditId, std::string(1100, 'x')).Press(IDOK);
  answers.Answer("IDD_INPUTDIA2").Press(IDCANCEL);
  std::string password = "vorher";
  EXPECT_TRUE(AskPassword(password));
  EXPECT_EQ(password, std::string(1023, 'x'));
  EXPECT_FALSE(AskPassword(password));
  EXPECT_EQ(password, std::string(1023, 'x'));
  ProgramTitle = savedTitle;
  ASSERT_EQ(answers.Shown().size(), 2u);
  EXPECT_EQ(answers.Shown()[0].caption, "Mein Katalog");
  EXPECT_EQ(answers.Shown()[0].texts.at(kPasswordPromptId), "Bitte geben Sie das Pa\xDFwort ein:");
}

}  // namespace
