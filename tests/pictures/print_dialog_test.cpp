// The page set-up dialog, answered without a person.

#include <gtest/gtest.h>

#include "pictures/print_dialog.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/printer.h"
#include "platform/window/user.h"
#include "platform/window/window_text.h"

namespace {

using D = TBasePrintInfoDialog;

std::string TextOf(TDialog& dialog, int id) {
  // Zeroed, so the result is an empty string if no text is delivered. Longer texts are cut to 63
  // characters.
  char buffer[64] = {};
  ::GetWindowText(dialog.GetDlgItem(id), buffer, sizeof buffer);
  return buffer;
}

TEST(PrintSetupDialog, OkTakesTheControlsAndKeepsTheAspect) {
  platform::DialogAnswers answers;
  // The 2:1 picture supplies the aspect that turns the width of 50 entered below into a height of
  // 25.
  TDib picture(200, 100, 24);
  TBasePrintOutInfo info;
  TPrinter printer;
  std::string heightShown;
  bool heightEnabled = false;
  // The steps run in the order written. The callback stands after the width is set and before OK
  // is pressed, so it sees the height that the dialog filled in itself.
  answers.Answer("IDD_BMP_PRINT")
      .Check(D::kLandscape)
      .SetText(D::kTitle, "Bild\xFC")
      .Check(D::kShowTitle)
      .Check(D::kTitleRight)
      .SetText(D::kLeft, "1x2.5")
      .SetText(D::kTop, "")
      .Check(D::kFixedSize)
      .SetText(D::kWidth, "50")
      .Do([&](TDialog& dialog) {
        // Control texts are copied out here, while the dialog is open, and compared after Execute
        // has returned.
        heightShown = TextOf(dialog, D::kHeight);
        heightEnabled = ::IsWindowEnabled(dialog.GetDlgItem(D::kHeight));
      })
      .Press(IDOK);
  D dialog(nullptr, info, &picture, &printer);
  ASSERT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(heightShown, "25.00");
  EXPECT_TRUE(heightEnabled);
  EXPECT_TRUE(info.Landscape);
  EXPECT_EQ(printer.GetOrientation(), TPrinter::kLandscape);
  EXPECT_EQ(info.Title, "Bild\xFC");
  EXPECT_TRUE(info.ShowTitle);
  EXPECT_FALSE(info.ShowPageNumber);
  EXPECT_EQ(info.TitleAlignment, 2);
  // No page number control was touched, so this is still the record's default of 1, centred
  // between 0 for left and 2 for right.
  EXPECT_EQ(info.PageNumberAlignment, 1);
  EXPECT_DOUBLE_EQ(info.LeftMargin, 12.5);  // only digits and points are taken
  EXPECT_DOUBLE_EQ(info.TopMargin, 0);
  // The answers chose the fixed size alone; keeping the aspect comes from the record's default
  // options.
  EXPECT_EQ(info.Options, TBasePrintOutInfo::kFixedSize | TBasePrintOutInfo::kKeepAspect);
  EXPECT_DOUBLE_EQ(info.TargetWidth, 50);
  EXPECT_DOUBLE_EQ(info.TargetHeight, 25);
}

TEST(PrintSetupDialog, CancelLeavesTheRecordAndSizesHaveAFloor) {
  platform::DialogAnswers answers;
  TBasePrintOutInfo info;
  info.Title = "Alt";
  // Answers for the same dialog are used up in order: the first Execute below gets the cancel, the
  // second gets the OK.
  answers.Answer("IDD_BMP_PRINT").SetText(D::kTitle, "Neu").Press(IDCANCEL);
  // Starts as true, so the check for false also fails if the callback did not run.
  bool widthEnabled = true;
  answers.Answer("IDD_BMP_PRINT")
      .Do([&](TDialog& dialog) { widthEnabled = ::IsWindowEnabled(dialog.GetDlgItem(D::kWidth)); })
      .Check(D::kFixedSize)
      .SetText(D::kWidth, "0")
      .SetText(D::kHeight, "")
      .Press(IDOK);
  {
    D dialog(nullptr, info, nullptr, nullptr);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
  }
  // The new title was typed in before the cancel, so this shows that controls reach the record on
  // OK and not while editing.
  EXPECT_EQ(info.Title, "Alt");
  D dialog(nullptr, info, nullptr, nullptr);
  ASSERT_EQ(dialog.Execute(), IDOK);
  EXPECT_FALSE(widthEnabled);  // filling the page needs no size
  // A width of "0" and an empty height both end at the floor of 0.1, which keeps a zero size out
  // of the record.
  EXPECT_DOUBLE_EQ(info.TargetWidth, 0.1);
  EXPECT_DOUBLE_EQ(info.TargetHeight, 0.1);
}

TEST(PrintSetupDialog, HiddenPictureOptionsShrinkTheDialog) {
  // The flags start as true, so that the hidden state has to be observed and cannot come from a
  // callback that did not run.
  struct Seen {
    int height = 0, okTop = 0, groupTop = 0;
    bool groupVisible = true, widthVisible = true;
  };
  // Opens the dialog once with the given options, measures it from inside and cancels. The answers
  // object is local, so each call starts with a fresh queue.
  auto open = [](int options) {
    platform::DialogAnswers answers;
    Seen seen;
    answers.Answer("IDD_BMP_PRINT")
        .Do([&](TDialog& dialog) {
          seen.height = dialog.GetWindowRect().Height();
          TRect ok, group;
          ::GetWindowRect(dialog.GetDlgItem(IDOK), &ok);
          ::GetWindowRect(dialog.GetDlgItem(D::kPictureGroup), &group);
          seen.okTop = ok.top;
          seen.groupTop = group.top;
          seen.groupVisible = ::IsWindowVisible(dialog.GetDlgItem(D::kPictureGroup));
          seen.widthVisible = ::IsWindowVisible(dialog.GetDlgItem(D::kWidth));
        })
        .Press(IDCANCEL);
    TBasePrintOutInfo info;
    info.Options = options;
    D dialog(nullptr, info, nullptr, nullptr);
    dialog.Execute();
    return seen;
  };
  // 5 is the default: fill the page and keep the aspect.
  const Seen full = open(5);
  const Seen small = open(5 | TBasePrintOutInfo::kHidePictureOptions);
  EXPECT_TRUE(full.groupVisible);
  EXPECT_FALSE(small.groupVisible);
  EXPECT_FALSE(small.widthVisible);
  // With the group hidden, the OK button moves up to 5 units below the place where the group
  // began.
  EXPECT_EQ(small.okTop, small.groupTop + 5);
  // The dialog loses as much height as the button moved, so the space below the button stays the
  // same. The tops are screen coordinates, so dialogs opening at different heights would show here
  // as well.
  EXPECT_EQ(full.height - small.height, full.okTop - small.okTop);
  EXPECT_GT(full.height, small.height);
}

}  // namespace
