#pragma once
// The page set-up dialog of picture printing: orientation, page title and
// page number with their fonts and alignment, margins and the picture's
// size. Edits a working copy; the caller's record changes only on OK.

#include "book/print_settings.h"
#include "platform/dib.h"
#include "platform/window/dialog.h"

class TPrinter;

extern const TDialogTemplate kBmpPrintTemplate;

class TBasePrintInfoDialog : public TDialog {
 public:
  enum {
    kPortrait = 1038, kLandscape = 1039, kTitle = 1000, kShowTitle = 1006, kTitleFont = 1008,
    kTitleLeft = 1020, kTitleCentre = 1021, kTitleRight = 1022, kShowNumber = 1007, kNumberFont = 1009,
    kNumberLeft = 1010, kNumberCentre = 1011, kNumberRight = 1012, kLeft = 1002, kTop = 1003, kRight = 1005,
    kBottom = 1004, kFillPage = 1031, kFixedSize = 1033, kWidth = 1034, kHeight = 1035, kKeepAspect = 1032,
    kPictureGroup = 1036, kTargetLabel = 1037, kWidthLabel = 1040, kHeightLabel = 1041
  };

  TBasePrintInfoDialog(TWindow* parent, TBasePrintOutInfo& info, const TDib* picture, TPrinter* printer);

  void SetupWindow() override;
  void CmOk() override;
  const TBasePrintOutInfo& WorkingCopy() const { return work_; }

 private:
  void EnableSizes();
  void CheckFixedOrFill();
  void AspectClicked();
  void WidthChanged();
  void HeightChanged();
  void MarginChanged(int id);
  void LeftChanged() { MarginChanged(kLeft); }
  void TopChanged() { MarginChanged(kTop); }
  void RightChanged() { MarginChanged(kRight); }
  void BottomChanged() { MarginChanged(kBottom); }
  void TitleFont();
  void NumberFont();
  // Keeps digits and points only; true when the text was already clean.
  bool FilterNumber(int id);
  bool Checked(int id) const;
  void SetCheck(int id, bool on);
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);

  TBasePrintOutInfo& info_;
  TBasePrintOutInfo work_;
  double ratio_ = 0;
  TPrinter* printer_;

  DECLARE_RESPONSE_TABLE(TBasePrintInfoDialog);
};
