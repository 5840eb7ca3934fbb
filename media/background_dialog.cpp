/*
 * Edits a background through controls whose state follows the chosen kind. SetupWindow fills the
 * two lists and selects the current values, then calls UpdateControls. Choosing a kind, a pattern,
 * a colour or a picture ends there too: it enables the controls the kind uses, stores the kind in
 * the copy, prepares the copy and repaints the preview. The reference box takes no part in this
 * and is read only in CmOk, just before the copy is assigned back.
 */
#include "media/background_dialog.h"

#include "base/common_dialogs.h"
#include "base/system_info.h"
#include "media/media_files.h"
#include "platform/resource_strings.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"

namespace {

constexpr int kColoursString = 9110;
constexpr int kStartColourString = 9111;
constexpr int kFirstPatternString = 9200;
// Strings 9300 to 9306 stand in the order of kKindOfEntry, and kKindCount must equal its number of
// entries. A new kind needs a change in all three places.
constexpr int kFirstKindString = 9300;
constexpr int kKindCount = 7;

// There is no CBS_SORT, so entries keep the order in which they are added. The pattern list
// depends on this because its index is the pattern number itself.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr TDialogItem kItems[] = {
    {IDOK, "BUTTON", "OK", 6, 110, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Abbruch", 64, 110, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {TBkGndDlg::kHelpId, "BUTTON", "&Hilfe", 122, 110, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {0, "BUTTON", "", 5, -2, 251, 105, BS_GROUPBOX},
    {0, "STATIC", "", 12, 10, 124, 88, SS_LEFT | WS_BORDER},
    {TBkGndDlg::kPreviewId, "BUTTON", "", 14, 12, 120, 84, BS_OWNERDRAW},
    {0, "STATIC", "Hintergrundtyp:", 140, 9, 100, 8, SS_LEFT},
    {TBkGndDlg::kKindListId, "COMBOBOX", "", 140, 19, 106, 80, kList},
    {0, "STATIC", "Muster:", 140, 36, 100, 8, SS_LEFT},
    // Disabled until a kind that uses them is chosen.
    {TBkGndDlg::kPatternListId, "COMBOBOX", "", 140, 47, 106, 100, kList | WS_DISABLED},
    {TBkGndDlg::kPictureButtonId, "BUTTON", "Bitmaps...", 140, 65, 52, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {TBkGndDlg::kReferenceId, "BUTTON", "Referenz", 199, 68, 47, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED},
    {TBkGndDlg::kColourButtonId, "BUTTON", "Farben ...", 140, 83, 52, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {TBkGndDlg::kEndColourButtonId, "BUTTON", "Endfarbe...", 194, 83, 52, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
};
const TDialogTemplate kTemplate{"9100", "Hintergrund", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                259, 128, "MS Sans Serif", 8, kItems};

}  // namespace

TPeepHole::TPeepHole(TWindow* parent, int resourceId, TBackground* background)
    : TButton(parent, resourceId), Background(background) {}

// Fills the whole client area, not just the part to be repainted. Without a background nothing is
// drawn.
void TPeepHole::Paint(TDC& dc, bool, TRect&) {
  if (Background) Background->Paint(dc, GetClientRect(), TPoint(0, 0));
}

DEFINE_RESPONSE_TABLE(TBkGndDlg, TDialog,
                      EV_CHILD_NOTIFY(TBkGndDlg::kKindListId, CBN_SELCHANGE, KindChanged),
                      EV_CHILD_NOTIFY(TBkGndDlg::kPatternListId, CBN_SELCHANGE, PatternChanged),
                      EV_COMMAND(TBkGndDlg::kColourButtonId, ColourClicked),
                      EV_COMMAND(TBkGndDlg::kEndColourButtonId, EndColourClicked),
                      EV_COMMAND(TBkGndDlg::kPictureButtonId, PictureClicked));

// A kind missing from the table gives -1. SetupWindow then selects no entry, and UpdateControls
// returns before it touches the copy's kind.
int TBkGndDlg::EntryOfKind(std::int16_t kind) {
  for (int i = 0; i < kKindCount; ++i)
    if (kKindOfEntry[i] == kind) return i;
  return -1;
}

// copy_ is declared before preview_ and so already exists when its address goes to the peep hole.
// That pointer stays the same for the dialog's life, since changes are made inside the copy.
TBkGndDlg::TBkGndDlg(TWindow* parent, TBackground& background)
    : TDialog(parent, kTemplate),
      background_(background),
      copy_(std::make_unique<TBackground>(background)),
      preview_(new TPeepHole(this, kPreviewId, copy_.get())),
      kinds_(new TComboBox(this, kKindListId)),
      patterns_(new TComboBox(this, kPatternListId)),
      colour_(new TButton(this, kColourButtonId)),
      picture_(new TButton(this, kPictureButtonId)),
      reference_(new TCheckBox(this, kReferenceId)),
      endColour_(new TButton(this, kEndColourButtonId)),
      help_(new THelpButton(this, kHelpId, kHelpContext, std::string())) {}

TBkGndDlg::~TBkGndDlg() = default;

void TBkGndDlg::SetupWindow() {
  TDialog::SetupWindow();
  reference_->SetCheck((background_.Flags & TBackground::kLinkedPicture) ? BF_CHECKED : BF_UNCHECKED);
  for (int i = 0; i < kKindCount; ++i) {
    const int at = kinds_->AddString(platform::LoadResString(kFirstKindString + i).c_str());
    // The kind travels with the entry as item data, so UpdateControls reads it back without
    // consulting the table.
    kinds_->SetItemData(at, kKindOfEntry[i]);
  }
  for (int i = 0; i < TBackground::kPatternCount; ++i)
    patterns_->AddString(platform::LoadResString(kFirstPatternString + i).c_str());
  // The pattern must be selected before UpdateControls runs, because for the pattern kind that
  // method copies the list's index into the copy.
  patterns_->SetSelIndex(copy_->Pattern);
  kinds_->SetSelIndex(EntryOfKind(background_.Kind));
  UpdateControls();
}

void TBkGndDlg::UpdateControls() {
  const int entry = kinds_->GetSelIndex();
  if (entry < 0) return;
  auto kind = static_cast<std::int16_t>(kinds_->GetItemData(entry));
  // Noted before the controls are disabled, since a disabled window cannot keep the focus. It is
  // given back below, so a user stepping through the patterns by keyboard can go on.
  const bool patternFocused = ::GetFocus() && ::GetFocus() == patterns_->GetHandle();
  // Everything is switched off first, so each case names only the controls it needs.
  for (TWindow* control : std::initializer_list<TWindow*>{patterns_, colour_, picture_, reference_, endColour_})
    control->EnableWindow(false);
  colour_->SetWindowText(platform::LoadResString(kColoursString).c_str());
  switch (kind) {
    case TBackground::kPattern:
      patterns_->EnableWindow(true);
      if (const int pattern = patterns_->GetSelIndex(); pattern >= 0) copy_->Pattern = static_cast<std::int16_t>(pattern);
      if (patternFocused) patterns_->SetFocus();
      break;
    case TBackground::kColour:
      colour_->EnableWindow(true);
      break;
    case TBackground::kStretched:
    case TBackground::kTiled:
      picture_->EnableWindow(true);
      reference_->EnableWindow(true);
      break;
    case TBackground::kGradientDown:
    case TBackground::kGradientUp:
      colour_->EnableWindow(true);
      // Gradients use the same button for their first colour. The reset of the caption above
      // restores the plain text for the other kinds.
      colour_->SetWindowText(platform::LoadResString(kStartColourString).c_str());
      endColour_->EnableWindow(true);
      break;
    default:
      kind = TBackground::kNone;
      break;
  }
  copy_->Kind = kind;
  // Comes after kind, pattern, colours and file name are set and before the repaint, so the
  // preview paints from matching resources.
  copy_->PrepareResources();
  preview_->Invalidate(true);
}

void TBkGndDlg::ColourClicked() {
  auto colour = static_cast<COLORREF>(copy_->Colour1);
  // The dialog works on a local value; when it is cancelled the copy keeps its colour and nothing
  // is repainted.
  if (!RunColorDialog(this, colour)) return;
  copy_->Colour1 = static_cast<std::int32_t>(colour);
  UpdateControls();
}

void TBkGndDlg::EndColourClicked() {
  auto colour = static_cast<COLORREF>(copy_->Colour2);
  if (!RunColorDialog(this, colour)) return;
  copy_->Colour2 = static_cast<std::int32_t>(colour);
  UpdateControls();
}

void TBkGndDlg::PictureClicked() {
  if (!RunMediaFileOpenDialog(this, kMediaPictures, copy_->PictureFile)) return;
  UpdateControls();
}

void TBkGndDlg::CmOk() {
  // Any state other than checked or unchecked leaves the flag as it was.
  const UINT state = reference_->GetCheck();
  if (state == BF_CHECKED) copy_->Flags |= TBackground::kLinkedPicture;
  if (state == BF_UNCHECKED) copy_->Flags &= ~TBackground::kLinkedPicture;
  background_.Assign(*copy_);
  TDialog::CmOk();
}
