// The session list of passwords entered during the run.
#include "book/password_sessions.h"

#include <string>
#include <gtest/gtest.h>

namespace {

TEST(PasswordSessions, OneEntryPerIdReplacedInPlace) {
  TPassWordSessionManager sessions;
  std::string text = "unchanged";
  EXPECT_EQ(sessions.Lookup(kBookSessionId, text), -1);
  EXPECT_EQ(text, "unchanged");

  sessions.Store(kBookSessionId, "buch");
  sessions.Store(12, "seite");
  sessions.Store(kBookSessionId, "neu");
  EXPECT_EQ(sessions.Count(), 2);
  EXPECT_EQ(sessions.Lookup(kBookSessionId, text), 0);
  EXPECT_EQ(text, "neu");
  EXPECT_EQ(sessions.Lookup(12, text), 1);
  EXPECT_EQ(text, "seite");
  EXPECT_EQ(sessions.Lookup(13, text), -1);

  sessions.Empty();
  EXPECT_EQ(sessions.Count(), 0);
  EXPECT_EQ(sessions.Lookup(12, text), -1);
}

TEST(PasswordSessions, TextsHoldAtMost1023Characters) {
  TPassWordSessionManager sessions;
  sessions.Store(1, std::string(2000, 'x'));
  std::string text;
  sessions.Lookup(1, text);
  EXPECT_EQ(text, std::string(kMaxPasswordLength, 'x'));
}

TEST(PasswordSessions, ReplacingWipesTheLongerOldText) {
  TPassWordSessionEntry entry;
  entry.SetText("ein langes altes Passwort");
  entry.SetText("kurz");
  EXPECT_STREQ(entry.Text, "kurz");
  for (std::size_t i = 4; i < sizeof entry.Text; ++i) ASSERT_EQ(entry.Text[i], '\0') << i;
}

}  // namespace
