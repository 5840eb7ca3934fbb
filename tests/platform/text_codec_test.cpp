#include "platform/text_codec.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextCodec, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  all += '\0';
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TextCodec, KnownCharacters) {
  struct Case { std::string cp1252; std::string utf8; };
  const Case cases[] = {
      {"abc", "abc"},
      {"\x80", "\xE2\x82\xAC"},                 // euro sign
      {"\xE4\xF6\xFC\xDF", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},  // äöüß
      {"\x84\x93", "\xE2\x80\x9E\xE2\x80\x9C"},  // „“
      {"\x81", "\xC2\x81"},                      // undefined byte, kept as C1 control
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(TextCodec, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("\xE6\x97\xA5"), "?");   // a CJK character
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");         // cut sequence
  EXPECT_EQ(Utf8ToCp1252("\xFF" "b"), "?b");      // not a lead byte
}

TEST(TextCodec, CaseFoldingCoversAccentedLetters) {
  EXPECT_TRUE(EqualNoCase("\xC4rger.BMP", "\xE4RGER.bmp"));  // Ärger
  EXPECT_TRUE(EqualNoCase("\x8A", "\x9A"));                  // Š š
  EXPECT_FALSE(EqualNoCase("\xD7", "\xF7"));                 // × and ÷ are not a pair
  EXPECT_FALSE(EqualNoCase("abc", "abcd"));
  EXPECT_EQ(Cp1252Lower("ABC\xDC"), "abc\xFC");
}

TEST(TextCodec, ControlEscapesRoundTrip) {
  const std::string text = "a\\b\tc\r\nd";
  EXPECT_EQ(EscapeControls(text), "a\\\\b\\tc\\r\\nd");
  EXPECT_EQ(UnescapeControls(EscapeControls(text)), text);
  EXPECT_EQ(UnescapeControls("C:\\Bilder\\x"), "C:\\Bilder\\x");  // unknown escapes stay
  EXPECT_EQ(UnescapeControls("end\\"), "end\\");
}
