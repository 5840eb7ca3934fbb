// The media file kinds and the dialog that chooses a file: the filter of
// each kind bit, the names that count as media or text, and the preview of
// pictures (with their size, colours and file size), of the first frame
// of a FLIC and of an animated bitmap, and of text and RTF documents.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <string>

#include "media/animated_bitmap.h"
#include "media/media_files.h"
#include "pictures/picture_registration.h"
#include "platform/richedit/rich_edit.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/file_chooser_pane.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "tests/media/flic_fixtures.h"
#include "tests/support/bitmap_file.h"
#include "tests/support/temp_dir.h"

namespace {

// A filter is a row of pairs, name and patterns, with a bar after each part. This pair closes
// every filter, and on its own it is the answer to flags without any kind.
const std::string kAll = "Alle Dateien (*.*)|*.*|";
// The pattern lists carry no bars, because they appear both as a group of their own and joined
// with semicolons in the "supported" groups.
const std::string kAudio = "*.mid;*.mp3;*.wav;*.au;*.snd;*.ra;*.rmi;*.wma;*.wmv;*.aif;*.aifc;*.aiff";
const std::string kVideo =
    "*.dat;*.mpg;*.mpeg;*.mp2;*.mpv;*.mpa;*.mpe;*.avi;*.mov;*.qt;*.asx;*.ram;*.rm;*.rmm;*.asf";
// Written in capitals, unlike the other lists. The test of all supported kinds depends on this
// difference.
const std::string kPictures = "*.WMF;*.EMF;*.BMP;*.DIB;*.PCX;*.TGA;*.GIF;*.TIF;*.PCD;*.JPG;*.ICO;*.PNG";
const std::string kSupported = "Unterst\xFCtzte Formate|";

// Counts with regard to case and also inside longer patterns: "*.rm" would be found in "*.rmm"
// too. The search goes on one character behind each hit and ends with 0 if there was none.
int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(MediaFileFilter, EachKindBitGivesItsGroupInTheFixedOrder) {
  // The rows with one bit fix the text of each group, the last row the order of several. That
  // order does not follow the bit values: 0x800 comes first and 0x8 last. The bit 0x100 has a test
  // of its own below.
  const struct {
    std::uint32_t flags;
    std::string filter;
  } cases[] = {
      {0, kAll},
      {0x8, "AutoDesk Animationen|*.fli;*.flc|" + kAll},
      {0x1, "Bitmap-Dateien|" + kPictures + "|" + kAll},
      {0x2, "Text- oder RTF-Dateien|*.rtf;*.txt|" + kAll},
      {0x4, "Audio-Formate|" + kAudio + "|" + kAll},
      {0x10, "Vibro Animationen|*.gif;*.abp;*.flx|" + kAll},
      {0x20, "Video-Formate|" + kVideo + "|" + kAll},
      {0x40, "RTF-Dateien|*.rtf|" + kAll},
      {0x80, "Webfreundliche-Dateien|*.gif;*.jpg|" + kAll},
      {0x200, kSupported + kAudio + ";" + kVideo + ";*.gif|" + kAll},
      {0x400, "Webseiten|*.htm;*.html;*.pdf|" + kAll},
      {0x800, "Shockwave-Flash-Dateien|*.swf|" + kAll},
      // Flash first, then pictures, RTF, web pages, audio and FLIC.
      {0x800 | 0x400 | 0x40 | 0x8 | 0x4 | 0x1,
       "Shockwave-Flash-Dateien|*.swf|Bitmap-Dateien|" + kPictures + "|RTF-Dateien|*.rtf|Webseiten|*.htm;*.html;*.pdf|" +
           "Audio-Formate|" + kAudio + "|AutoDesk Animationen|*.fli;*.flc|" + kAll},
  };
  for (const auto& c : cases) EXPECT_EQ(MediaFileFilter(c.flags), c.filter) << std::hex << c.flags;
}

TEST(MediaFileFilter, AllSupportedListsEveryKindOnceComparedWithCase) {
  const std::string filter = MediaFileFilter(0x100);
  // Searching backwards from position 0 can match nowhere but at the start, so this asks whether
  // the filter begins with the given text.
  ASSERT_EQ(filter.rfind(kSupported + kAudio + ";" + kVideo + ";" + kPictures + ";*.rtf;*.txt;*.fli;*.flc;", 0), 0u)
      << filter;
  // Several groups name the GIF pattern, but doubles are dropped by comparing with case. The
  // capital form from the pictures and the small one from the animations are different texts, so
  // both stay, once each.
  EXPECT_EQ(CountOf(filter, "*.GIF"), 1);
  EXPECT_EQ(CountOf(filter, "*.gif"), 1);
  EXPECT_NE(filter.find(";*.abp;*.flx;*.htm;*.html;*.pdf|" + kAll), std::string::npos) << filter;
}

TEST(MediaFileKinds, MediaAndTextNamesAreFoundAnywhereIgnoringCase) {
  // Media and text are not opposites: a bitmap is neither. A null or empty name counts as text,
  // and an extension counts wherever it stands in the name, as "liesmich.txt.bak" shows.
  const struct {
    const char* name;
    bool media, text;
  } cases[] = {
      {nullptr, false, true},
      {"", false, true},
      {"notes.rar", true, false},  // ".ra" inside
      {"C:\\MUSIK\\Lied.Mp3", true, false},
      {"FILM.AVI", true, false},
      {"Brief.RTF", false, true},
      {"liesmich.txt.bak", false, true},
      {"bild.bmp", false, false},
  };
  for (const auto& c : cases) {
    // A std::string must not be made from a null pointer, so the first case gets a name for the
    // failure message.
    const std::string name = c.name ? c.name : "(none)";
    EXPECT_EQ(IsMediaFile(c.name), c.media) << name;
    EXPECT_EQ(IsTextFile(c.name), c.text) << name;
  }
}

TEST(MediaFileKinds, TheTextFrameAndTheTextOnlyPaneFollowTheFlags) {
  // The bits work together and cannot be judged one by one. 0x400 alone is text only, but with 0x4
  // beside it keeps just the frame. 0x100 alone has the frame, and adding 0x1 takes it away.
  const struct {
    std::uint32_t flags;
    bool frame, textOnly;
  } cases[] = {{0x2, true, true},   {0x40, true, true},  {0x400, true, true}, {0x3, true, false},
               {0x100, true, false}, {0x101, false, false}, {0x1, false, false}, {0x404, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(MediaDialogHasTextFrame(c.flags), c.frame) << std::hex << c.flags;
    EXPECT_EQ(MediaDialogTextOnly(c.flags), c.textOnly) << std::hex << c.flags;
  }
}

TEST(MediaFileDialog, AnsweredChoiceReplacesTheNameAndCancelKeepsIt) {
  platform::DialogAnswers answers;
  answers.AnswerFile("C:\\FILME\\Flug.flc");
  // The name goes in as the proposed file and comes out as the chosen one. The request recorded by
  // the answers shows the first, the changed string the second.
  std::string name = "C:\\alt.fli";
  EXPECT_TRUE(RunMediaFileOpenDialog(nullptr, 0x8, name));
  EXPECT_EQ(name, "C:\\FILME\\Flug.flc");
  ASSERT_EQ(answers.FileRequests.size(), 1u);
  EXPECT_EQ(answers.FileRequests[0].fileName, "C:\\alt.fli");
  // The filter string for 0x8 reaches the chooser split at its bars: four parts become two pairs
  // of name and patterns.
  const std::vector<std::pair<std::string, std::string>> filters = {{"AutoDesk Animationen", "*.fli;*.flc"},
                                                                    {"Alle Dateien (*.*)", "*.*"}};
  EXPECT_EQ(answers.FileRequests[0].filters, filters);
  answers.CancelCommon(platform::CommonDialogKind::File);
  EXPECT_FALSE(RunMediaFileOpenDialog(nullptr, 0x8, name));
  EXPECT_EQ(name, "C:\\FILME\\Flug.flc");
}

// --- the preview ---

// A FLIC of one 4 x 2 frame: a 64-level colour chunk (0 red, 1 green)
// and a byte-run chunk.
std::string FlicFile() {
  // Low byte first, as FLIC files store their numbers: 0xF1FA becomes FA F1. u32 builds on it and
  // writes the low half first.
  auto u16 = [](std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::string& s, std::uint32_t v) {
    u16(s, static_cast<int>(v & 0xFFFF));
    u16(s, static_cast<int>(v >> 16));
  };
  std::string colours;
  u16(colours, 1);
  // The length is given because the bytes contain zeros; without it the string would end at the
  // first one.
  colours += std::string("\x00\x02", 2);
  colours += std::string("\x3F\x00\x00\x00\x3F\x00", 6);
  std::string colourChunk;
  // A chunk's size includes its own six bytes of size and type. The colours take 2 + 2 + 6 = 10
  // bytes, so 16 is written.
  u32(colourChunk, static_cast<std::uint32_t>(6 + colours.size()));
  u16(colourChunk, 11);
  colourChunk += colours;
  // Lines: 1 1 0 1 (a run of two, then two literal bytes) and 1 1 1 1.
  std::string runs = std::string("\x02\x02\x01\xFE\x00\x01", 6) + std::string("\x01\x04\x01", 3);
  // Pads the chunk to an even length before its size is computed: the 9 bytes become 10, and the
  // chunk 16.
  if (runs.size() % 2) runs += '\0';
  std::string runChunk;
  u32(runChunk, static_cast<std::uint32_t>(6 + runs.size()));
  u16(runChunk, 15);
  runChunk += runs;
  std::string frame;
  // Both chunks must be complete by now, since the frame states its whole size: 16 for its header
  // and 16 for each chunk, 48 in all.
  u32(frame, static_cast<std::uint32_t>(16 + colourChunk.size() + runChunk.size()));
  u16(frame, 0xF1FA);
  u16(frame, 2);
  frame += std::string(8, '\0');
  frame += colourChunk + runChunk;
  std::string file;
  u32(file, static_cast<std::uint32_t>(128 + frame.size()));
  u16(file, 0xAF11);
  u16(file, 1);  // frames
  u16(file, 4);
  u16(file, 2);
  u16(file, 8);
  // The fields so far fill 14 bytes; the rest of the 128 byte header becomes zeros. This must come
  // before the frame is added, which has to start right behind the header. The file is then 128 +
  // 48 = 176 bytes long, as its first field says.
  file.resize(128, '\0');
  return file + frame;
}

// Gives neighbouring pixels different colours. The channels stay within 255 for the sizes used
// here: at 40 x 20 the largest are 195, 133 and 243.
QImage Picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 5, y * 7, (x % 16) * 16 + (y % 4)));
  return image;
}

class MediaPreview : public ::testing::Test {
 protected:
  // The readers are registered once for all tests of the fixture; the picture previews depend on
  // them.
  static void SetUpTestSuite() { RegisterPictureReaders(); }
  // The switch is a global that a dialog changes and the next one reads. Setting it before and
  // after each test keeps one test's choice out of the others.
  void SetUp() override { MediaPreviewOn = true; }
  void TearDown() override { MediaPreviewOn = true; }

  // Creates the dialog without running it, so that the test can call it step by step. It has to be
  // shown, because IsWindowVisible is true just when the parent is visible as well. A function
  // with a return value cannot use ASSERT, hence the EXPECT.
  std::unique_ptr<TMMFileOpenDialog> Open(std::uint32_t flags) {
    auto dialog = std::make_unique<TMMFileOpenDialog>(nullptr, flags, std::string());
    EXPECT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    return dialog;
  }
  bool SwitchTicked(TMMFileOpenDialog& d) {
    return d.SendDlgItemMessage(TMMFileOpenDialog::kPreviewSwitchId, BM_GETCHECK) == 1;
  }
  // Always three texts in the order size, colours, file size. An empty info area therefore equals
  // a vector of three empty strings, not an empty vector.
  std::vector<std::string> Lines(TMMFileOpenDialog& d) {
    return {d.InfoLine(TMMFileOpenDialog::kSizeLineId), d.InfoLine(TMMFileOpenDialog::kColoursLineId),
            d.InfoLine(TMMFileOpenDialog::kFileSizeLineId)};
  }

  testsupport::TempDir dir_;
};

TEST_F(MediaPreview, PicturesShowTheirSizeColoursAndFileSize) {
  // 40 x 20 at 24 bits: 54 + 2400 bytes; at 4 bits a table of 16 colours.
  dir_.Write("voll.bmp", testsupport::BitmapFile(Picture(40, 20), 24));
  const std::string small = testsupport::BitmapFile(Picture(7, 3), 4);
  // By the count above this file has 54 + 64 + 12 = 130 bytes. Below half a kilobyte, plain
  // rounding would give 0KB, but the line has to say 1KB.
  ASSERT_LT(small.size(), 500u);
  dir_.Write("klein.bmp", small);
  auto dialog = Open(0x1);
  ASSERT_NE(dialog->Preview(), nullptr);
  EXPECT_TRUE(dialog->Preview()->IsWindowVisible());
  EXPECT_TRUE(SwitchTicked(*dialog));

  dialog->SelectionChanged(dir_.Win("voll.bmp"));
  EXPECT_EQ(dialog->Preview()->Kind(), TPreviewWindow::kPicture);
  // The literal is split before the "e", because that letter is a hex digit and would be read as
  // part of \xDF. The file's 2454 bytes are about 2.4 kilobytes and show as 2KB.
  const std::vector<std::string> full = {"Gr\xF6\xDF" "e: 40x20", "Anzahl Farben: 16,7M", "Dateigr\xF6sse: 2KB"};
  EXPECT_EQ(Lines(*dialog), full);

  // Chosen in the file list itself.
  ASSERT_NE(dialog->FileList(), nullptr);
  // Here SelectionChanged is not called by the test: choosing the file in the list has to lead to
  // the same update.
  dialog->FileList()->SelectFile(dir_.Win("klein.bmp"));
  EXPECT_EQ(dialog->SelectedPath(), dir_.Win("klein.bmp"));
  const std::vector<std::string> few = {"Gr\xF6\xDF" "e: 7x3", "Anzahl Farben: 16", "Dateigr\xF6sse: 1KB"};
  EXPECT_EQ(Lines(*dialog), few);

  // A folder, a missing file: nothing.
  dialog->SelectionChanged(dir_.Win());
  EXPECT_EQ(dialog->Preview()->Kind(), TPreviewWindow::kNone);
  EXPECT_EQ(dialog->Preview()->Picture(), nullptr);
  EXPECT_EQ(Lines(*dialog), std::vector<std::string>(3));
  dialog->SelectionChanged(dir_.Win("fehlt.bmp"));
  EXPECT_EQ(dialog->Preview()->Kind(), TPreviewWindow::kNone);
}

TEST_F(MediaPreview, TheSwitchOffEmptiesThePreviewAndTheNextDialogStartsOff) {
  dir_.Write("bild.bmp", testsupport::BitmapFile(Picture(8, 8), 24));
  {
    auto dialog = Open(0x1);
    dialog->SelectionChanged(dir_.Win("bild.bmp"));
    ASSERT_EQ(dialog->Preview()->Kind(), TPreviewWindow::kPicture);
    // Setting the check mark by message does not report a click, so the handler is called by hand
    // afterwards. It reads the switch, which is why the mark must be set first.
    dialog->SendDlgItemMessage(TMMFileOpenDialog::kPreviewSwitchId, BM_SETCHECK, 0);
    dialog->PreviewSwitchClicked();
    EXPECT_EQ(dialog->Preview()->Kind(), TPreviewWindow::kNone);
    EXPECT_EQ(Lines(*dialog), std::vector<std::string>(3));
    EXPECT_FALSE(MediaPreviewOn);
  }
  // The first dialog is gone by now, so the state can have come just from the global switch.
  auto next = Open(0x1);
  EXPECT_FALSE(SwitchTicked(*next));
  next->SelectionChanged(dir_.Win("bild.bmp"));
  EXPECT_EQ(next->Preview()->Kind(), TPreviewWindow::kNone);
  // The text dialog starts ticked whatever the switch.
  auto text = Open(0x2);
  EXPECT_TRUE(SwitchTicked(*text));
}

TEST_F(MediaPreview, AFlicShowsItsFirstFrame) {
  dir_.Write("flug.fli", FlicFile());
  auto dialog = Open(0x8);
  dialog->SelectionChanged(dir_.Win("flug.fli"));
  ASSERT_EQ(dialog->Preview()->Kind(), TPreviewWindow::kFlic);
  ASSERT_NE(dialog->Preview()->Picture(), nullptr);
  // The preview holds a bitmap with a palette. Converted to RGB, its pixels can be compared as
  // colours, whatever their palette index.
  const QImage frame = platform::DibToImage(*dialog->Preview()->Picture()).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(frame.size(), QSize(4, 2));
  // The file gives 63 as the highest of 64 levels, and the reader multiplies by 4: 63 * 4 = 252,
  // not 255.
  const QRgb red = qRgb(252, 0, 0), green = qRgb(0, 252, 0);
  const QRgb expected[2][4] = {{green, green, red, green}, {green, green, green, green}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(frame.pixel(x, y) & 0xFFFFFF, expected[y][x] & 0xFFFFFF) << x << "," << y;
  // Only pictures tell their size.
  EXPECT_EQ(Lines(*dialog), std::vector<std::string>(3));
}

TEST_F(MediaPreview, AnAnimatedBitmapShowsItsFirstFrame) {
  // Each pixel gets a value of its own, from 0 to 24, so a mirrored or shifted picture would be
  // noticed. The second frame is all 7 and cannot be taken for the first.
  const TDib first = flictest::Picture(5, 3, [](int x, int y) { return static_cast<std::uint8_t>(x + 10 * y); });
  const TDib second = flictest::Picture(5, 3, [](int, int) { return std::uint8_t{7}; });
  {
    TFile file;
    // The inner block ends the file object before the dialog opens the same file for reading.
    ASSERT_TRUE(file.Open(dir_.Win("lauf.abp"), TFile::ReadWrite | TFile::Create | TFile::Truncate));
    TAnimatedBmpHeader header;
    std::memcpy(header.Magic.data(), "ABP", 3);
    header.FrameCount = 2;
    header.Width = 5;
    header.Height = 3;
    std::uint8_t bytes[kAnimatedBmpHeaderSize];
    header.Encode(bytes);
    ASSERT_EQ(file.Write(bytes, sizeof bytes), static_cast<long>(sizeof bytes));
    // The layout behind the header: for each frame its record and then its bitmap, in playing
    // order. The number of rounds must agree with FrameCount.
    for (const TDib* frame : {&first, &second}) {
      TAnimatedBmpNodeInfo record;
      record.Width = 5;
      record.Height = 3;
      ASSERT_TRUE(WriteFrameRecord(record, file));
      ASSERT_TRUE(WriteDibBlock(file, frame));
    }
  }
  // The three letters are all there is, so the file breaks off within its header. The kind can
  // still be told from the name.
  dir_.Write("kaputt.flx", "FLX");
  auto dialog = Open(0x10);
  dialog->SelectionChanged(dir_.Win("lauf.abp"));
  ASSERT_EQ(dialog->Preview()->Kind(), TPreviewWindow::kAnimation);
  ASSERT_NE(dialog->Preview()->Picture(), nullptr);
  // Compares the palette indices and not the colours, so the pixels have to come through
  // unchanged.
  EXPECT_EQ(flictest::Indices(*dialog->Preview()->Picture()), flictest::Indices(first));
  EXPECT_EQ(Lines(*dialog), std::vector<std::string>(3));
  // A damaged file keeps its kind but shows nothing.
  dialog->SelectionChanged(dir_.Win("kaputt.flx"));
  EXPECT_EQ(dialog->Preview()->Kind(), TPreviewWindow::kAnimation);
  EXPECT_EQ(dialog->Preview()->Picture(), nullptr);
}

TEST_F(MediaPreview, TextAndRtfDocumentsShowInTheTextFrame) {
  dir_.Write("liesmich.txt", "Hallo Welt");
  // The blank behind a control word ends it and is not text, while the blanks outside the inner
  // braces are. This leaves "Sehr geehrte Damen" with single blanks.
  dir_.Write("brief.rtf", "{\\rtf1\\ansi Sehr {\\b geehrte} Damen}");
  auto dialog = Open(0x2);
  // Text only: no picture pane.
  EXPECT_FALSE(dialog->Preview()->IsWindowVisible());
  dialog->SelectionChanged(dir_.Win("liesmich.txt"));
  EXPECT_EQ(dialog->Preview()->Kind(), TPreviewWindow::kText);
  ASSERT_NE(dialog->TextBox(), nullptr);
  EXPECT_EQ(dialog->TextBox()->GetPlainText(), "Hallo Welt");
  EXPECT_TRUE(dialog->TextBox()->IsWindowVisible());
  dialog->SelectionChanged(dir_.Win("brief.rtf"));
  // The box is fetched anew after the second selection, so the test does not rely on it being the
  // same object as before.
  ASSERT_NE(dialog->TextBox(), nullptr);
  EXPECT_EQ(dialog->TextBox()->GetPlainText(), "Sehr geehrte Damen");
  // With pictures too the pane shows beside the frame.
  auto both = Open(0x3);
  EXPECT_TRUE(both->Preview()->IsWindowVisible());
}

}  // namespace
