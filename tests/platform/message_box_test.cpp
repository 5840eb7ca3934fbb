#include "platform/message_box.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBoxService, RecorderAnswersFromItsScriptThenWithTheDefault) {
  MessageBoxRecorder boxes;
  boxes.Answer(IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Frage?", "ZAV V5.93", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Weiter?", "ZAV V5.93", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].caption, "ZAV V5.93");
  EXPECT_EQ(boxes.Shown()[0].Icon(), MB_ICONQUESTION);
  EXPECT_EQ(boxes.TextsUtf8(), (std::vector<std::string>{"Frage?", "Weiter?"}));
}

TEST(MessageBoxService, DefaultButtons) {
  struct Case { UINT type; int want; };
  const Case cases[] = {
      {MB_OK, IDOK}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_RETRYCANCEL, IDRETRY}, {MB_OK | MB_DEFBUTTON3, IDOK},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageBoxDefaultButton(c.type), c.want) << c.type;
}

TEST(MessageBoxService, RecordersNest) {
  MessageBoxRecorder outer;
  {
    MessageBoxRecorder inner;
    MessageBox(nullptr, "innen", "t", MB_OK);
    EXPECT_EQ(inner.Shown().size(), 1u);
  }
  MessageBox(nullptr, "au\xDF" "en", "t", MB_OK);
  ASSERT_EQ(outer.Shown().size(), 1u);
  EXPECT_EQ(outer.TextsUtf8()[0], "au\xC3\x9F" "en");
}
