#pragma once
// The dialog "Hintergrund" in which the author chooses a background (none,
// a colour, a pattern, a gradient or a picture, fitted or tiled) with a
// preview square that paints the background being edited. It works on a
// copy; only OK copies it back to the caller's background.

#include <memory>

#include "book/background.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"

class THelpButton;

// The preview square: paints the background it is given.
class TPeepHole : public TButton {
 public:
  TPeepHole(TWindow* parent, int resourceId, TBackground* background);
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  TBackground* Background;  // not owned

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override { return TWindow::CreateControlWidget(parent); }
  void SetControlText(const std::string&) override {}
};

class TBkGndDlg : public TDialog {
 public:
  static constexpr int kResourceId = 9100;
  static constexpr int kPictureButtonId = 9101;
  static constexpr int kPatternListId = 9102;
  static constexpr int kColourButtonId = 9103;
  static constexpr int kPreviewId = 9104;
  static constexpr int kKindListId = 9105;
  static constexpr int kReferenceId = 9106;
  static constexpr int kEndColourButtonId = 9107;
  static constexpr int kHelpId = 998;
  static constexpr int kHelpContext = 480;

  // The background kind of each entry of the kind list, in order.
  static constexpr std::int16_t kKindOfEntry[] = {TBackground::kNone,       TBackground::kColour,
                                                 TBackground::kGradientDown, TBackground::kGradientUp,
                                                 TBackground::kStretched,  TBackground::kTiled,
                                                 TBackground::kPattern};
  // The entry that stands for the kind, -1 for none.
  static int EntryOfKind(std::int16_t kind);

  TBkGndDlg(TWindow* parent, TBackground& background);
  ~TBkGndDlg() override;

  void SetupWindow() override;
  void CmOk() override;
  void UpdateControls();
  void KindChanged() { UpdateControls(); }
  void PatternChanged() { UpdateControls(); }
  void ColourClicked();
  void EndColourClicked();
  void PictureClicked();

  const TBackground& WorkingCopy() const { return *copy_; }

  DECLARE_RESPONSE_TABLE(TBkGndDlg);

 private:
  TBackground& background_;
  std::unique_ptr<TBackground> copy_;
  TPeepHole* preview_;
  TComboBox* kinds_;
  TComboBox* patterns_;
  TButton* colour_;
  TButton* picture_;
  TCheckBox* reference_;
  TButton* endColour_;
  THelpButton* help_;
};
