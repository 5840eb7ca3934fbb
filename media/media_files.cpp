/*
 * Builds the filter strings for the media file dialog, sorts files into kinds by their names, and
 * runs the dialog with its preview. The flags passed to RunMediaFileOpenDialog pick both the
 * filter groups and one of two templates, the larger with a text frame. A selection in the
 * embedded file list goes through SelectionChanged to UpdatePreview, which lets the preview pane
 * load the file and then fills the info lines or the text box from the kind the pane found. Final
 * choice and cancel come through a second callback that closes the dialog. MediaPreviewOn carries
 * the preview switch from one dialog to the next.
 */
#include "media/media_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/window_helpers.h"
#include "media/animated_bitmap.h"
#include "media/flic.h"
#include "pictures/picture_loader.h"
#include "base/picture_access.h"
#include "platform/file_system.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/paths.h"
#include "platform/richedit/rich_edit.h"
#include "platform/shell.h"
#include "platform/text_codec.h"
#include "platform/window/controls.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/file_chooser_pane.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"

// Written at each click on the preview switch. As a start value it counts only for dialogs without
// a text frame, since the others open with the switch on.
bool MediaPreviewOn = true;

namespace {

constexpr COLORREF kPaneGrey = 0x00C0C0C0;
constexpr DWORD kShowHelp = 0x10;  // kShowHelp

// The entries keep their dot and have no star: Group puts the star in front for a filter, and
// Contains searches for them as they stand.
const char* const kTextExtensions[] = {".rtf", ".txt"};
const char* const kWebPictureExtensions[] = {".gif", ".jpg"};
const char* const kAnimationExtensions[] = {".gif", ".abp", ".flx"};
const char* const kFlicExtensions[] = {".fli", ".flc"};
const char* const kAudioExtensions[] = {".mid", ".mp3", ".wav", ".au",  ".snd", ".ra",
                                        ".rmi", ".wma", ".wmv", ".aif", ".aifc", ".aiff"};
const char* const kVideoExtensions[] = {".dat", ".mpg", ".mpeg", ".mp2", ".mpv", ".mpa", ".mpe", ".avi",
                                        ".mov", ".qt",  ".asx",  ".ram", ".rm",  ".rmm", ".asf"};

// N is deduced from the array, so a table can grow without a count or an end marker to keep in
// step.
template <std::size_t N>
void Fill(TUSStrings& list, const char* const (&extensions)[N]) {
  for (const char* e : extensions) list.Add(e);
}

// A substring test that ignores case, not a comparison of the last extension: ".mpe" is found in
// "clip.MPEG" too. A match may lie anywhere in the path, so the order in which kinds are tested
// decides when several fit.
bool Contains(std::string_view name, std::string_view part) {
  return platform::Cp1252Lower(name).find(platform::Cp1252Lower(part)) != std::string::npos;
}

// "label|*.a;*.b|".
std::string Group(const char* label, const TUSStrings& list) {
  // The label must bring its own closing bar. "Audio-Formate|" with .mid and .mp3 becomes
  // "Audio-Formate|*.mid;*.mp3|".
  std::string group = label;
  for (int i = 0; i < list.Count(); ++i) {
    if (i) group += ';';
    group += "*" + list.GetAt(i);
  }
  return group + "|";
}

// Runs the fillers from left to right on one shared list, so several kinds end up in a single
// filter group. A filler is anything callable with a TUSStrings reference.
template <typename... Fillers>
std::string GroupOf(const char* label, Fillers... fillers) {
  TUSStrings list(false);
  (fillers(list), ...);
  return Group(label, list);
}

// The child templates below the file list, in dialog units.
constexpr TDialogItem kSmallItems[] = {
    {TMMFileOpenDialog::kFileListId, "STATIC", "", 0, 0, 240, 175, SS_LEFT},
    {TMMFileOpenDialog::kPreviewId, "BUTTON", "", 246, 5, 100, 100, BS_OWNERDRAW | WS_DISABLED},
    {TMMFileOpenDialog::kSizeLineId, "STATIC", "", 246, 110, 100, 9, SS_LEFT},
    {TMMFileOpenDialog::kColoursLineId, "STATIC", "", 246, 120, 100, 9, SS_LEFT},
    {TMMFileOpenDialog::kFileSizeLineId, "STATIC", "", 246, 130, 100, 9, SS_LEFT},
    {TMMFileOpenDialog::kPreviewSwitchId, "BUTTON", "Vorschau", 246, 143, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {TMMFileOpenDialog::kEditId, "BUTTON", "Bearbeiten...", 246, 158, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// Shares its control ids with the small template, so SetupWindow and UpdatePreview work on either.
// Only this one has kTextFrameId. The items ending in true start hidden and stay so in a text-only
// dialog.
constexpr TDialogItem kLargeItems[] = {
    {TMMFileOpenDialog::kFileListId, "STATIC", "", 0, 0, 285, 155, SS_LEFT},
    {TMMFileOpenDialog::kPreviewId, "BUTTON", "", 289, 8, 100, 100, BS_OWNERDRAW | WS_DISABLED, 0, true},
    {TMMFileOpenDialog::kSizeLineId, "STATIC", "", 289, 112, 100, 9, SS_LEFT, 0, true},
    {TMMFileOpenDialog::kColoursLineId, "STATIC", "", 289, 122, 100, 9, SS_LEFT, 0, true},
    {TMMFileOpenDialog::kFileSizeLineId, "STATIC", "", 289, 132, 100, 9, SS_LEFT, 0, true},
    {TMMFileOpenDialog::kPreviewSwitchId, "BUTTON", "Vorschau", 289, 143, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {TMMFileOpenDialog::kEditId, "BUTTON", "Bearbeiten...", 329, 140, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {TMMFileOpenDialog::kTextFrameId, "EDIT", "", 7, 160, 385, 124, ES_MULTILINE | ES_READONLY | WS_BORDER},
};
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// The caption literal is split because a hex escape takes every hex digit that follows: written in
// one piece, the two f of "ffnen" would be read as part of the character code.
const TDialogTemplate kSmallTemplate{"1510", "\xD6" "ffnen", kDialogStyle, 0, 0, 350, 178, "MS Sans Serif", 8, kSmallItems};
const TDialogTemplate kLargeTemplate{"1520", "\xD6" "ffnen", kDialogStyle, 0, 0, 397, 290, "MS Sans Serif", 8, kLargeItems};

// Takes UTF-8 and returns Windows-1252, the code page of the window texts here. Literals with
// umlauts must pass through it; plain ASCII ones need not.
std::string Utf8(const char* text) { return platform::Utf8ToCp1252(text); }

}  // namespace

// --- file kinds -----------------------------------------------------------------

void FillTextExtensionList(TUSStrings& list) { Fill(list, kTextExtensions); }
void FillWebPictureExtensionList(TUSStrings& list) { Fill(list, kWebPictureExtensions); }
void FillAnimationExtensionList(TUSStrings& list) { Fill(list, kAnimationExtensions); }
void FillFlicExtensionList(TUSStrings& list) { Fill(list, kFlicExtensions); }
void FillAudioExtensionList(TUSStrings& list) { Fill(list, kAudioExtensions); }
void FillVideoExtensionList(TUSStrings& list) { Fill(list, kVideoExtensions); }

bool IsMediaFile(const char* name) {
  if (!name || !*name) return false;
  for (const char* e : kAudioExtensions)
    if (Contains(name, e)) return true;
  for (const char* e : kVideoExtensions)
    if (Contains(name, e)) return true;
  return false;
}

// A null or empty name counts as text here, while IsMediaFile answers false for it.
bool IsTextFile(const char* name) {
  if (!name || !*name) return true;
  return Contains(name, ".RTF") || Contains(name, ".TXT");
}

// Each set flag adds one "label|patterns|" group, in the order of the tests below and not of the
// caller's choosing. The group for all files always closes the string, so flags of 0 still give a
// usable filter.
std::string MediaFileFilter(std::uint32_t flags) {
  std::string filter;
  if (flags & kMediaFlash) filter += "Shockwave-Flash-Dateien|*.swf|";
  if (flags & kMediaPictures) filter += GroupOf("Bitmap-Dateien|", AddPictureExtensions);
  if (flags & kMediaWebPictures) filter += GroupOf("Webfreundliche-Dateien|", FillWebPictureExtensionList);
  if (flags & kMediaText) filter += GroupOf("Text- oder RTF-Dateien|", FillTextExtensionList);
  if (flags & kMediaRtf) filter += "RTF-Dateien|*.rtf|";
  if (flags & kMediaWebPages) filter += "Webseiten|*.htm;*.html;*.pdf|";
  if (flags & kMediaAudio) filter += GroupOf("Audio-Formate|", FillAudioExtensionList);
  if (flags & kMediaFlic) filter += GroupOf("AutoDesk Animationen|", FillFlicExtensionList);
  if (flags & kMediaAnimations) filter += GroupOf("Vibro Animationen|", FillAnimationExtensionList);
  if (flags & kMediaVideo) filter += GroupOf("Video-Formate|", FillVideoExtensionList);
  if (flags & kMediaAudioVideo) {
    std::string group = GroupOf(Utf8("Unterstützte Formate|").c_str(), FillAudioExtensionList, FillVideoExtensionList);
    // Goes in before the closing bar, so "...;*.asf|" becomes "...;*.asf;*.gif|". Appending it
    // would start a new filter entry instead.
    group.insert(group.size() - 1, ";*.gif");
    filter += group;
  }
  if (flags & kMediaAllSupported) {
    // Web pages have no extension table, so this lambda serves as their filler.
    auto web = [](TUSStrings& list) {
      for (const char* e : {".htm", ".html", ".pdf"}) list.Add(e);
    };
    filter += GroupOf(Utf8("Unterstützte Formate|").c_str(), FillAudioExtensionList, FillVideoExtensionList,
                      AddPictureExtensions, FillTextExtensionList, FillFlicExtensionList, FillAnimationExtensionList,
                      web);
  }
  return filter + "Alle Dateien (*.*)|*.*|";
}

// One of the three text flags is enough, even among others, but kMediaAllSupported must be the
// whole value.
bool MediaDialogHasTextFrame(std::uint32_t flags) {
  return (flags & (kMediaText | kMediaRtf | kMediaWebPages)) != 0 || flags == kMediaAllSupported;
}

// Compares the whole value: kMediaText alone is text only, while kMediaText | kMediaRtf is not and
// keeps the picture pane beside the text frame.
bool MediaDialogTextOnly(std::uint32_t flags) {
  return flags == kMediaText || flags == kMediaRtf || flags == kMediaWebPages;
}

// --- preview pane -----------------------------------------------------------------

TPreviewWindow::TPreviewWindow(TWindow* parent) : TWindow(parent) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.ExStyle = WS_EX_CLIENTEDGE;
}

TPreviewWindow::~TPreviewWindow() = default;

// Drops the old picture first, so a null path, a missing file or an unknown kind leaves an empty
// pane. The kind is set before loading and stays when the load fails, which is why users of Kind()
// must also test the picture.
void TPreviewWindow::ShowFile(const char* path) {
  picture_.reset();
  kind_ = kNone;
  const std::string name = path ? path : "";
  std::error_code error;
  // The file system calls need the converted path, while the loaders below are given the name as
  // it came. With the error code passed in, a failed lookup yields false and does not throw.
  const std::string linuxPath = name.empty() ? std::string() : platform::ToLinuxPath(name);
  if (!name.empty() && std::filesystem::is_regular_file(linuxPath, error)) {
    if (IsPictureFile(name)) {
      kind_ = kPicture;
      picture_.reset(LoadPictureWithPcdOptions(name, 1, 2));
    } else if (Contains(name, ".qt") || Contains(name, ".mov") || Contains(name, ".swf") || IsMediaFile(name.c_str())) {
      // Played by the player libraries where the program has them.
      kind_ = kPlayer;
    } else if (IsTextFile(name.c_str())) {
      kind_ = kText;
    } else if (Contains(name, ".ABP") || Contains(name, ".FLX")) {
      kind_ = kAnimation;
      TAnimatedBmpHeader header;
      TAnimatedBmpNodeInfo record;
      picture_ = LoadAbpFirstFrame(name, header, record);
    } else if (Contains(name, ".FLC") || Contains(name, ".FLI")) {
      kind_ = kFlic;
      TFLX flic(name, false);
      // The frame belongs to the TFLX object, which ends with this block, so the pane keeps a copy
      // of its own.
      if (flic.Ok && flic.Frame) picture_ = std::make_unique<TDib>(*flic.Frame);
    } else if (Contains(name, ".htm")) {
      kind_ = kWebPage;
    }
  }
  // ShowFile may come before the window is created; the first paint then shows the result.
  if (GetHandle()) Invalidate(true);
}

void TPreviewWindow::Paint(TDC& dc, bool, TRect&) {
  const TRect client = GetClientRect();
  // The grey goes down first, so every early return below leaves a clean empty pane, and so do the
  // margins around a picture of another shape.
  dc.FillRect(client, TBrush(kPaneGrey));
  if ((kind_ != kPicture && kind_ != kFlic && kind_ != kAnimation) || !picture_ || !picture_->IsOK()) return;
  TRect target;
  // A DIB stored top-down has a negative height; the fitting and the source rectangle need the
  // positive size.
  const int w = picture_->Width(), h = std::abs(static_cast<int>(picture_->Height()));
  if (!FitRectKeepAspect(w, h, client.Width(), client.Height(), false, target)) return;
  // The default GDI stretch mode combines dropped rows and columns with the kept ones, which
  // darkens a shrunken colour picture. This mode just leaves them out.
  dc.SetStretchBltMode(COLORONCOLOR);
  dc.StretchDIBits(target, TRect(0, 0, w, h), *picture_);
}

// --- the dialog ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE(TMMFileOpenDialog, TDialog,
                      EV_COMMAND(TMMFileOpenDialog::kPreviewSwitchId, PreviewSwitchClicked),
                      EV_COMMAND(TMMFileOpenDialog::kEditId, EditClicked));

// The base class needs its template before any member is initialised, so the flags are examined
// again here and textFrame_ is not used.
TMMFileOpenDialog::TMMFileOpenDialog(TWindow* parent, std::uint32_t flags, const std::string& fileName)
    : TDialog(parent, MediaDialogHasTextFrame(flags) ? kLargeTemplate : kSmallTemplate),
      flags_(flags),
      textFrame_(MediaDialogHasTextFrame(flags)),
      textOnly_(MediaDialogTextOnly(flags)),
      initial_(fileName) {}

TMMFileOpenDialog::~TMMFileOpenDialog() = default;

// The base call comes first because the steps after it look up the template's controls. Two of
// these are mere placeholders: the preview pane and the file list take over their rectangles, and
// the placeholders are hidden.
void TMMFileOpenDialog::SetupWindow() {
  TDialog::SetupWindow();
  preview_ = new TPreviewWindow(this);
  // The pane is still created in a text-only dialog, without size and hidden, because
  // UpdatePreview relies on it to find the kind of the file.
  if (textFrame_ && textOnly_) {
    preview_->Attr.Style &= ~WS_VISIBLE;
    preview_->Attr.W = preview_->Attr.H = 0;
  } else if (TWindow* place = ChildWithId(kPreviewId)) {
    TRect r = place->GetWindowRect();
    TPoint origin(r.left, r.top);
    // GetWindowRect gives screen coordinates, but a child window is placed relative to the
    // dialog's client area.
    ScreenToClient(origin);
    preview_->Attr.X = origin.x;
    preview_->Attr.Y = origin.y;
    preview_->Attr.W = r.Width();
    preview_->Attr.H = r.Height();
    place->ShowWindow(SW_HIDE);
    // The larger template keeps the pane's controls hidden until now.
    for (int id : {kSizeLineId, kColoursLineId, kFileSizeLineId})
      if (TWindow* line = ChildWithId(id)) line->ShowWindow(SW_SHOW);
  }
  preview_->Create();
  if (textFrame_ && textOnly_) preview_->ShowWindow(SW_HIDE);
  for (int id : {kSizeLineId, kColoursLineId, kFileSizeLineId}) SetItemText(id, "");
  SendDlgItemMessage(kPreviewSwitchId, BM_SETCHECK, textFrame_ || MediaPreviewOn ? BST_CHECKED : BST_UNCHECKED);

  if (TWindow* place = ChildWithId(kFileListId)) {
    TRect r = place->GetWindowRect();
    TPoint origin(r.left, r.top);
    ScreenToClient(origin);
    place->ShowWindow(SW_HIDE);
    platform::FileDialogRequest request;
    request.fileName = initial_;
    request.filters = platform::SplitFilter(MediaFileFilter(flags_));
    request.flags = OFN_FILEMUSTEXIST | OFN_EXPLORER;
    // Both callbacks capture this dialog, so the pane must not outlive it; CleanupWindow drops it.
    // The first follows the selection, the second ends the dialog.
    fileList_ = std::make_unique<platform::FileChooserPane>(
        *this, TRect(origin.x, origin.y, origin.x + r.Width(), origin.y + r.Height()), request,
        [this](const std::string& path) { SelectionChanged(path); },
        [this](bool chosen, const std::string& path) {
          // Stays empty on cancel, which RunMediaFileOpenDialog checks besides the dialog result.
          if (chosen) chosen_ = path;
          CloseWindow(chosen ? IDOK : IDCANCEL);
        });
  }
}

void TMMFileOpenDialog::CleanupWindow() {
  // The pane was built on this dialog's window and goes before the base class cleans up.
  fileList_.reset();
  TDialog::CleanupWindow();
}

void TMMFileOpenDialog::SetItemText(int id, const std::string& text) {
  if (TWindow* item = ChildWithId(id)) item->SetWindowText(text.c_str());
}

// Asks the check box and not MediaPreviewOn, since a dialog with a text frame starts checked
// whatever the global says.
bool TMMFileOpenDialog::PreviewSwitchOn() {
  return SendDlgItemMessage(kPreviewSwitchId, BM_GETCHECK) == static_cast<LRESULT>(BST_CHECKED);
}

std::string TMMFileOpenDialog::InfoLine(int id) const {
  TWindow* line = ChildWithId(id);
  return line ? line->GetWindowText() : std::string();
}

void TMMFileOpenDialog::SelectionChanged(const std::string& path) {
  // The longest path taken has 259 characters, which with its end mark fills the Windows limit of
  // 260. For a longer one the previous selection and its preview stay.
  if (path.size() >= 260) return;
  selected_ = path;
  UpdatePreview();
}

void TMMFileOpenDialog::PreviewSwitchClicked() {
  MediaPreviewOn = PreviewSwitchOn();
  UpdatePreview();
}

void TMMFileOpenDialog::EditClicked() {
  std::error_code error;
  if (!selected_.empty() && std::filesystem::exists(platform::ToLinuxPath(selected_), error))
    platform::ShellExecute("open", selected_.c_str(), nullptr, nullptr, false, SW_SHOWNORMAL);
}

// Clears the info lines and hides the text box first, because only pictures and texts fill them
// again. Everything else then shows no details left from the file before.
void TMMFileOpenDialog::UpdatePreview() {
  for (int id : {kSizeLineId, kColoursLineId, kFileSizeLineId}) SetItemText(id, "");
  if (textBox_) textBox_->ShowWindow(SW_HIDE);
  if (!preview_) return;
  if (!PreviewSwitchOn()) {
    // A null path also frees the picture, so nothing is loaded or held while the switch is off.
    preview_->ShowFile(nullptr);
    return;
  }
  preview_->ShowFile(selected_.c_str());
  const TDib* picture = preview_->Picture();
  if (preview_->Kind() == TPreviewWindow::kPicture && picture) {
    const std::string size =
        "Größe: " + std::to_string(picture->Width()) + "x" + std::to_string(std::abs(static_cast<int>(picture->Height())));
    SetItemText(kSizeLineId, Utf8(size.c_str()));
    // A count of 0 is shown as "16,7M", the 2^24 colours of a 24-bit picture.
    const std::size_t colours = picture->NumColors();
    const std::string count = "Anzahl Farben: " + (colours ? std::to_string(colours) : std::string("16,7M"));
    SetItemText(kColoursLineId, count);
    std::error_code error;
    const auto bytes = std::filesystem::file_size(platform::ToLinuxPath(selected_), error);
    // Kilobytes of 1000 bytes, rounded, and at least 1 for a readable size: 400 bytes give 1, 1500
    // give 2, 45300 give 45. If the size can't be read, 0 is shown.
    const long long kb = error ? 0 : std::max<long long>(1, std::llround(static_cast<double>(bytes) / 1000.0));
    SetItemText(kFileSizeLineId, Utf8(("Dateigrösse: " + std::to_string(kb) + "KB").c_str()));
  }
  if (preview_->Kind() == TPreviewWindow::kText && textFrame_) {
    TWindow* frame = ChildWithId(kTextFrameId);
    if (!frame) return;
    // Each text file gets a new control, so no text or formatting carries over from the last one.
    // The pointer is cleared at once, as the creation follows only later.
    delete textBox_;
    textBox_ = nullptr;
    const TRect client = frame->GetClientRect();
    textBox_ = new TRichEdit(frame, kTextFrameId, "", 0, 0, client.Width(), client.Height());
    textBox_->Attr.Style |= WS_VSCROLL | WS_HSCROLL | ES_MULTILINE;
    textBox_->Create();
    // Binary mode passes the bytes on unchanged. A file that can't be opened gives an empty string
    // and so an empty box.
    std::ifstream in(platform::ToLinuxPath(selected_), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct TCookie {
      const std::string* Bytes;
      std::size_t At = 0;
    } cookie{&bytes};
    EDITSTREAM stream;
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&cookie);
    // The control takes a plain function pointer, so the lambda captures nothing and finds its
    // data through the cookie. The locals live long enough because the control makes its calls
    // before StreamIn returns.
    stream.pfnCallback = [](DWORD_PTR c, BYTE* buffer, LONG cb, LONG* pcb) -> DWORD {
      auto* k = reinterpret_cast<TCookie*>(c);
      // Hands out what is left, up to the size asked for. With 10000 bytes and requests of 4096
      // the calls give 4096, 4096 and 1808; a count of 0 then tells the control that the text has
      // ended.
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cb), k->Bytes->size() - k->At);
      std::memcpy(buffer, k->Bytes->data() + k->At, n);
      k->At += n;
      *pcb = static_cast<LONG>(n);
      // Zero means no error; another value would break off the streaming.
      return 0;
    };
    textBox_->StreamIn(Contains(selected_, ".RTF") ? SF_RTF : SF_TEXT, stream, false);
    textBox_->SendMessage(EM_SETREADONLY, TRUE);
    textBox_->ShowWindow(SW_SHOW);
  }
}

// Changes fileName only when it returns true; after a cancel the caller's name is as before.
bool RunMediaFileOpenDialog(TWindow* parent, std::uint32_t flags, std::string& fileName) {
  // A test answers the choice as the common dialog's.
  if (platform::DialogAnswers::Current()) {
    platform::FileDialogRequest request;
    request.owner = parent ? parent->GetHandle() : nullptr;
    request.fileName = fileName;
    request.filters = platform::SplitFilter(MediaFileFilter(flags));
    request.flags = OFN_FILEMUSTEXIST | OFN_EXPLORER | kShowHelp;
    if (platform::RunFileChooser(request) != platform::ChooserResult::Ok) return false;
    fileName = request.fileName;
    return true;
  }
  TMMFileOpenDialog dialog(parent, flags, fileName);
  if (dialog.Execute() != IDOK || dialog.ChosenPath().empty()) return false;
  fileName = dialog.ChosenPath();
  return true;
}
