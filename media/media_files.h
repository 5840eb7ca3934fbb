#pragma once
// The kinds of media files the page objects take, and the dialog that
// chooses one: the open-file dialog with a filter made of the kinds asked
// for and a preview of the selected file (pictures, the first frame of an
// animation, text and RTF documents) with its size, colours and file size.

#include <cstdint>
#include <memory>
#include <string>

#include "base/strings.h"
#include "platform/dib.h"
#include "platform/window/dialog.h"

class TCheckBox;
class TRichEdit;
class TStatic;
namespace platform {
class FileChooserPane;
}

// The kinds a caller accepts.
constexpr std::uint32_t kMediaPictures = 0x1;
constexpr std::uint32_t kMediaText = 0x2;
constexpr std::uint32_t kMediaAudio = 0x4;
constexpr std::uint32_t kMediaFlic = 0x8;
constexpr std::uint32_t kMediaAnimations = 0x10;
constexpr std::uint32_t kMediaVideo = 0x20;
constexpr std::uint32_t kMediaRtf = 0x40;
constexpr std::uint32_t kMediaWebPictures = 0x80;
constexpr std::uint32_t kMediaAllSupported = 0x100;
constexpr std::uint32_t kMediaAudioVideo = 0x200;
constexpr std::uint32_t kMediaWebPages = 0x400;
constexpr std::uint32_t kMediaFlash = 0x800;

// Append their extensions (".rtf") in order; a list that refuses
// duplicates keeps one of each.
void FillTextExtensionList(TUSStrings& list);
void FillWebPictureExtensionList(TUSStrings& list);
void FillAnimationExtensionList(TUSStrings& list);
void FillFlicExtensionList(TUSStrings& list);
void FillAudioExtensionList(TUSStrings& list);
void FillVideoExtensionList(TUSStrings& list);

// Whether the name holds an audio or video extension anywhere, ignoring
// case; false for no name.
bool IsMediaFile(const char* name);
// Whether the name holds ".RTF" or ".TXT", ignoring case; true for no name.
bool IsTextFile(const char* name);

// The filter of the dialog ("label|patterns|...|Alle Dateien (*.*)|*.*|").
std::string MediaFileFilter(std::uint32_t flags);
// The larger dialog with the text frame; the picture pane hidden.
bool MediaDialogHasTextFrame(std::uint32_t flags);
bool MediaDialogTextOnly(std::uint32_t flags);

// Lets the user choose a file of the kinds; on OK the chosen path replaces
// the name (which, when not empty, is where the dialog starts).
bool RunMediaFileOpenDialog(TWindow* parent, std::uint32_t flags, std::string& fileName);

// The preview pane: the picture or first frame of the file, fitted and
// centred on light grey; nothing for other files.
class TPreviewWindow : public TWindow {
 public:
  enum TKind { kNone = 0, kPicture = 1, kPlayer = 2, kText = 3, kFlic = 4, kAnimation = 5, kWebPage = 6 };

  explicit TPreviewWindow(TWindow* parent);
  ~TPreviewWindow() override;

  // None or an empty path empties the pane.
  void ShowFile(const char* path);
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  TKind Kind() const { return kind_; }
  const TDib* Picture() const { return picture_.get(); }

 private:
  TKind kind_ = kNone;
  std::unique_ptr<TDib> picture_;
};

class TMMFileOpenDialog : public TDialog {
 public:
  static constexpr int kFileListId = 1119;
  static constexpr int kPreviewId = 100;
  static constexpr int kSizeLineId = 1097;
  static constexpr int kColoursLineId = 1098;
  static constexpr int kFileSizeLineId = 1099;
  static constexpr int kPreviewSwitchId = 2000;
  static constexpr int kTextFrameId = 2001;
  static constexpr int kEditId = 1038;

  TMMFileOpenDialog(TWindow* parent, std::uint32_t flags, const std::string& fileName);
  ~TMMFileOpenDialog() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  // The selected file changed (a Windows path, empty for none).
  void SelectionChanged(const std::string& path);
  void UpdatePreview();
  void PreviewSwitchClicked();
  // Opens the selected file with its program.
  void EditClicked();

  const std::string& ChosenPath() const { return chosen_; }
  const std::string& SelectedPath() const { return selected_; }
  TPreviewWindow* Preview() const { return preview_; }
  TRichEdit* TextBox() const { return textBox_; }
  platform::FileChooserPane* FileList() const { return fileList_.get(); }
  std::string InfoLine(int id) const;

  DECLARE_RESPONSE_TABLE(TMMFileOpenDialog);

 private:
  void SetItemText(int id, const std::string& text);
  bool PreviewSwitchOn();

  std::uint32_t flags_;
  bool textFrame_;
  bool textOnly_;
  std::string initial_;
  std::string selected_;
  std::string chosen_;
  TPreviewWindow* preview_ = nullptr;  // a child
  TRichEdit* textBox_ = nullptr;       // a child of the text frame, made anew for each text
  std::unique_ptr<platform::FileChooserPane> fileList_;
};

// The preview switch every dialog starts with (the last one's).
extern bool MediaPreviewOn;
