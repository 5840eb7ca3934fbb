// The background dialog: its kind list stands for the background kinds in
// its own order, each kind enables the controls it uses, and only OK takes
// the edited copy back to the caller's background.
#include <gtest/gtest.h>

#include "media/background_dialog.h"
#include "platform/window/dialog_answers.h"

namespace {

using platform::DialogAnswers;

// Entry by entry, the kind it stands for.
constexpr std::int16_t kKindOfEntry[] = {0, 2, 4, 5, 3, 6, 1};

TBackground Background(std::int16_t kind) {
  TBackground b;
  b.Kind = kind;
  b.Colour1 = 0x112233;
  b.Colour2 = 0x445566;
  b.Pattern = 3;
  return b;
}

bool Enabled(TDialog& d, int id) { return d.ChildWithId(id) && d.ChildWithId(id)->IsWindowEnabled(); }
int Selected(TDialog& d, int id) { return static_cast<int>(d.SendDlgItemMessage(id, CB_GETCURSEL)); }

struct TOpened {
  explicit TOpened(TBackground& b) : dialog(nullptr, b) { EXPECT_TRUE(dialog.Create()); }
  void Choose(int entry) {
    dialog.SendDlgItemMessage(TBkGndDlg::kKindListId, CB_SETCURSEL, static_cast<WPARAM>(entry));
    dialog.KindChanged();
  }
  TBkGndDlg dialog;
};

TEST(BackgroundDialog, TheKindListMapsToTheBackgroundKindsAndBack) {
  for (int entry = 0; entry < 7; ++entry) {
    const std::int16_t kind = kKindOfEntry[entry];
    EXPECT_EQ(TBkGndDlg::EntryOfKind(kind), entry);
    TBackground b = Background(kind);
    TOpened opened(b);
    EXPECT_EQ(Selected(opened.dialog, TBkGndDlg::kKindListId), entry) << kind;
    EXPECT_EQ(opened.dialog.WorkingCopy().Kind, kind);
    // Choosing the entry in a dialog opened on another kind.
    TBackground other = Background(kind == 0 ? 2 : 0);
    TOpened changed(other);
    changed.Choose(entry);
    EXPECT_EQ(changed.dialog.WorkingCopy().Kind, kind) << entry;
  }
}

TEST(BackgroundDialog, EachKindEnablesTheControlsItUses) {
  const int ids[] = {TBkGndDlg::kPatternListId, TBkGndDlg::kColourButtonId, TBkGndDlg::kPictureButtonId,
                     TBkGndDlg::kReferenceId, TBkGndDlg::kEndColourButtonId};
  const struct {
    std::int16_t kind;
    bool enabled[5];  // pattern, colour, picture, reference, end colour
    const char* colourCaption;
  } cases[] = {
      {0, {false, false, false, false, false}, "Farben..."},
      {1, {true, false, false, false, false}, "Farben..."},
      {2, {false, true, false, false, false}, "Farben..."},
      {3, {false, false, true, true, false}, "Farben..."},
      {6, {false, false, true, true, false}, "Farben..."},
      {4, {false, true, false, false, true}, "Anfangsfarbe..."},
      {5, {false, true, false, false, true}, "Anfangsfarbe..."},
      // No entry stands for it: nothing selected, nothing enabled.
      {9, {false, false, false, false, false}, "Farben ..."},
  };
  for (const auto& c : cases) {
    TBackground b = Background(c.kind);
    TOpened opened(b);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Enabled(opened.dialog, ids[i]), c.enabled[i]) << c.kind << " " << ids[i];
    EXPECT_EQ(opened.dialog.ChildWithId(TBkGndDlg::kColourButtonId)->GetWindowText(), c.colourCaption) << c.kind;
  }
  // Back from a gradient to the colour.
  TBackground gradient = Background(4);
  TOpened opened(gradient);
  opened.Choose(1);
  EXPECT_EQ(opened.dialog.ChildWithId(TBkGndDlg::kColourButtonId)->GetWindowText(), "Farben...");
  EXPECT_FALSE(Enabled(opened.dialog, TBkGndDlg::kEndColourButtonId));
  EXPECT_EQ(Selected(opened.dialog, TBkGndDlg::kKindListId), 1);
}

TEST(BackgroundDialog, APatternChosenUnderMusterGoesIntoTheCopyAtOnce) {
  TBackground b = Background(1);
  TOpened opened(b);
  EXPECT_EQ(Selected(opened.dialog, TBkGndDlg::kPatternListId), 3);
  EXPECT_EQ(opened.dialog.SendDlgItemMessage(TBkGndDlg::kPatternListId, CB_GETCOUNT), 12);
  opened.dialog.SendDlgItemMessage(TBkGndDlg::kPatternListId, CB_SETCURSEL, 7);
  opened.dialog.PatternChanged();
  EXPECT_EQ(opened.dialog.WorkingCopy().Pattern, 7);
  EXPECT_EQ(b.Pattern, 3);
}

TEST(BackgroundDialog, OkTakesTheEditedCopyAndCancelLeavesTheBackground) {
  DialogAnswers answers;
  // A picture by name, reference off, then a gradient with a new start
  // colour: OK.
  TBackground b = Background(2);
  answers.AnswerFile("C:\\BILDER\\Wolken.bmp");
  answers.AnswerColor(0x0000FF);
  answers.Answer("9100")
      .Select(TBkGndDlg::kKindListId, 4)
      .Press(TBkGndDlg::kPictureButtonId)
      .Check(TBkGndDlg::kReferenceId, 0)
      .Select(TBkGndDlg::kKindListId, 2)
      .Press(TBkGndDlg::kColourButtonId)
      .Press(IDOK);
  {
    TBkGndDlg dialog(nullptr, b);
    EXPECT_EQ(dialog.Execute(), IDOK);
  }
  EXPECT_EQ(b.Kind, TBackground::kGradientDown);
  EXPECT_EQ(b.Colour1, 0x0000FF);
  EXPECT_EQ(b.Colour2, 0x445566);
  EXPECT_EQ(b.PictureFile, "C:\\BILDER\\Wolken.bmp");
  EXPECT_EQ(b.Flags & TBackground::kLinkedPicture, 0u);
  ASSERT_EQ(answers.FileRequests.size(), 1u);
  EXPECT_EQ(answers.FileRequests[0].filters.front().first, "Bitmap-Dateien");

  // The same changes, cancelled.
  const TBackground before = Background(2);
  TBackground kept = before;
  answers.AnswerColor(0x00FF00);
  answers.Answer("9100").Select(TBkGndDlg::kKindListId, 1).Press(TBkGndDlg::kColourButtonId).Press(IDCANCEL);
  {
    TBkGndDlg dialog(nullptr, kept);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
  }
  EXPECT_TRUE(kept == before);
}

}  // namespace
