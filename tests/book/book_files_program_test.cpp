// The program on built books whose files are found the way a user would
// expect: a picture named with the book's folder placeholder and in other
// letters than on disk, and the fonts of the book's companion file, there
// for this program while the book is open and gone afterwards.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "pictures/picture_registration.h"
#include "book/application.h"
#include "book/book_struct.h"
#include "book/font_manager.h"
#include "book/object_window.h"
#include "book/password_sessions.h"
#include "book/startup.h"
#include "platform/dib.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/frame_window.h"
#include "tests/book/book_fixture.h"
#include "tests/book/presentation_fixture.h"
#include "tests/support/record_io.h"

namespace {

namespace fs = std::filesystem;

constexpr QRgb kPictureColour = qRgb(200, 30, 120);
// A free font of the system's, renamed so that the system lacks its face.
constexpr const char* kFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFace = "Zav Schrift Mono";

class BookFilesProgramTest : public ::testing::Test {
 protected:
  BookFilesProgramTest() : savedProgram_(platform::ProgramFile()), savedCwd_(fs::current_path()) {
    platform::SetProgramFileForTests(program_.Path() / "zavrun32");
    PassWordSessions.Empty();
    // The program is started from a folder that is not the book's.
    fs::current_path(elsewhere_.Path());
  }
  ~BookFilesProgramTest() override {
    fs::current_path(savedCwd_);
    platform::SetCommandLineForTests(std::nullopt);
    platform::SetProgramFileForTests(savedProgram_);
    CurrentBookPath.clear();
  }

  // Runs the program on the book; `probe` runs once while its page shows.
  void Run(const std::string& book, const std::function<void(TObjectWindow&)>& probe) {
    platform::SetCommandLineForTests("\"" + platform::ToWindowsPath((program_.Path() / "zavrun32").string()) +
                                     "\" \"" + book + "\"");
    QTimer timer;
    timer.setInterval(20);
    int polls = 0;
    bool probed = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      TApplication* app = TApplication::Current();
      TFrameWindow* frame = app ? app->GetMainWindow() : nullptr;
      if (!frame || !frame->GetHandle() || !frame->IsWindowVisible()) return;
      if (++polls < 10 && polls != 250) return;
      if (auto* page = dynamic_cast<TObjectWindow*>(frame->GetClientWindow()); page && !probed) {
        probed = true;
        probe(*page);
      }
      frame->PostMessage(WM_CLOSE);
    });
    timer.start();
    OwlMain(0, nullptr);
    EXPECT_TRUE(probed) << "the page was never shown";
  }

  testsupport::TempDir program_, books_, elsewhere_;
  platform::DialogAnswers answers_;
  fs::path savedProgram_, savedCwd_;
};

TEST_F(BookFilesProgramTest, APictureNamedWithTheBooksFolderIsFoundInAnyCase) {
  RegisterPictureReaders();
  books_.Write("Kurs/bild.bmp", booktest::BitmapFileBytes(6, 4, kPictureColour));
  presenttest::TBookPlan plan;
  plan.pages = 1;
  plan.fillPage = [](int, TBookWriter& w) {
    TBackground& b = w.Objects().PageBackground;
    b.Kind = TBackground::kStretched;
    b.Flags = TBackground::kLinkedPicture;
    b.PictureFile = "<CURRENTPROJECTDIR>BILD.BMP";
  };
  const std::string book = books_.Win("Kurs/buch.zrt");
  ASSERT_TRUE(presenttest::WriteBookFile(book, plan));
  QRgb centre = 0;
  Run(book, [&](TObjectWindow& page) {
    const QImage shot = page.Widget()->grab().toImage();
    centre = shot.pixel(shot.width() / 2, shot.height() / 2);
  });
  EXPECT_EQ(centre, kPictureColour);
}

// The file's bytes with every spelling of one name replaced by another of
// the same length (the name table holds it in single and in two-byte form).
std::string Renamed(std::string bytes, const std::string& from, const std::string& to) {
  auto wide = [](const std::string& s) {
    std::string w;
    for (char c : s) w += std::string{'\0', c};
    return w;
  };
  for (auto [a, b] : {std::pair{from, to}, std::pair{wide(from), wide(to)}})
    for (std::size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at + b.size()))
      bytes.replace(at, a.size(), b);
  return bytes;
}

std::string FontFile(const std::vector<std::tuple<std::string, std::string, std::string>>& fonts) {
  using namespace testsupport;
  std::string out = Le32(kFontFileMagic) + Le32(static_cast<std::uint32_t>(fonts.size()));
  for (const auto& [name, face, data] : fonts)
    out +=
        Str(name) + Str("C:\\WINDOWS\\FONTS\\x.ttf") + Str(face) + Le32(static_cast<std::uint32_t>(data.size())) + data;
  return out;
}

bool HasFamily(const char* face) { return QFontDatabase::families().contains(QString::fromLatin1(face)); }

TEST_F(BookFilesProgramTest, EmbeddedFontsDrawWhileTheBookIsOpenAndGoWithIt) {
  ASSERT_TRUE(fs::exists(kFontSource));
  std::string font = testsupport::ReadFileBytes(kFontSource);
  font = Renamed(Renamed(font, "DejaVu Sans Mono", kFace), "DejaVuSansMono", "ZavSchriftMono");
  ASSERT_FALSE(HasFamily(kFace));
  presenttest::TBookPlan plan;
  plan.pages = 1;
  const std::string book = books_.Win("schrift.zrt");
  ASSERT_TRUE(presenttest::WriteBookFile(book, plan));
  // One font the system lacks, one it has (in other letters), one without data.
  books_.Write("schrift.fdt", FontFile({{"Mono", kFace, font},
                                        {"Liberation", "LIBERATION SANS", "keine echte Schrift"},
                                        {"Leer", "Zav Ohne Daten", ""}}));

  int installed = 0, entries = 0;
  std::string folder;
  TSize narrow, wide, fallbackNarrow, fallbackWide;
  bool inked = false;
  Run(book, [&](TObjectWindow&) {
    ASSERT_NE(CurrentBook, nullptr);
    const TFontManager& fonts = CurrentBook->FontManager;
    entries = static_cast<int>(fonts.Entries().size());
    for (const auto& e : fonts.Entries()) installed += e->Path.empty() ? 0 : 1;
    folder = fonts.FontFolder();
    EXPECT_TRUE(HasFamily(kFace));
    EXPECT_EQ(QFontInfo(QFont(kFace)).family(), kFace);
    // Text drawn in the face is the monospaced one of the font file.
    TBitmap bitmap(300, 60);
    TMemoryDC dc(bitmap);
    dc.FillRect(TRect(0, 0, 300, 60), TBrush(RGB(255, 255, 255)));
    TFont face(kFace, -24);
    dc.SelectObject(face);
    narrow = dc.GetTextExtent("iiiiii");
    wide = dc.GetTextExtent("WWWWWW");
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(4, 4, "iiiiii");
    const QImage image = bitmap.Image();
    for (int x = 0; x < image.width() && !inked; ++x)
      for (int y = 0; y < image.height() && !inked; ++y) inked = qGray(image.pixel(x, y)) < 128;
    TFont missing("Zav Nirgends", -24);
    dc.SelectObject(missing);
    fallbackNarrow = dc.GetTextExtent("iiiiii");
    fallbackWide = dc.GetTextExtent("WWWWWW");
  });
  EXPECT_EQ(entries, 3);
  EXPECT_EQ(installed, 1);
  EXPECT_EQ(narrow.cx, wide.cx);
  EXPECT_NE(fallbackNarrow.cx, fallbackWide.cx);
  EXPECT_TRUE(inked);
  // Closed with the book: the face and its file are gone.
  EXPECT_FALSE(HasFamily(kFace));
  ASSERT_FALSE(folder.empty());
  EXPECT_FALSE(fs::exists(platform::ToLinuxPath(folder)));
}

TEST(FontManager, ReadingAgainRemovesWhatTheLastReadingInstalled) {
  testsupport::TempDir dir;
  const std::string font =
      Renamed(Renamed(testsupport::ReadFileBytes(kFontSource), "DejaVu Sans Mono", kFace), "DejaVuSansMono",
              "ZavSchriftMono");
  dir.Write("a.fdt", FontFile({{"Mono", kFace, font}}));
  dir.Write("b.fdt", FontFile({{"Mono", kFace, font}}));
  dir.Write("falsch.fdt", testsupport::Le32(0x02D5C7C8) + FontFile({{"Mono", kFace, font}}).substr(4));
  // A font cut short is not installed.
  dir.Write("kurz.fdt", FontFile({{"Mono", kFace, font}}).substr(0, 200));
  TFontManager fonts;
  fonts.ReadFonts(dir.Win("a.fdt"), true);
  ASSERT_EQ(fonts.Entries().size(), 1u);
  const std::string first = fonts.Entries()[0]->Path;
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(HasFamily(kFace));
  fonts.ReadFonts(dir.Win("b.fdt"), true);
  ASSERT_EQ(fonts.Entries().size(), 1u);
  // One font file: the first one went before the second was written.
  const fs::path folder = platform::ToLinuxPath(fonts.FontFolder());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_TRUE(HasFamily(kFace));
  for (const char* name : {"falsch.fdt", "kurz.fdt", "fehlt.fdt"}) {
    SCOPED_TRACE(name);
    fonts.ReadFonts(dir.Win(name), true);
    EXPECT_TRUE(fonts.Entries().empty());
    EXPECT_FALSE(HasFamily(kFace));
  }
  // Read without installing: listed, nothing installed.
  fonts.ReadFonts(dir.Win("a.fdt"), false);
  ASSERT_EQ(fonts.Entries().size(), 1u);
  EXPECT_TRUE(fonts.Entries()[0]->Path.empty());
  EXPECT_EQ(fonts.Entries()[0]->FaceName, kFace);
  EXPECT_EQ(fonts.RemoveFonts(), 1);
}

}  // namespace
