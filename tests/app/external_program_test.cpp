// The built program started from a file container: the book is only in
// the container, and its page shows a picture read from it.
#include <QImage>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dib.h"
#include "platform/paths.h"
#include "tests/book/presentation_fixture.h"
#include "tests/install/container_builder.h"
#include "tests/support/record_io.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace containertest;

// Packs a book and its picture into a container under Windows paths, deletes the book from the
// disk and starts the program as a process of its own. With the loose file gone, a correct
// screenshot can only come from the container's entries.
constexpr QRgb kColour = qRgb(40, 90, 210);

TEST(ProgramFromContainer, ShowsTheBookOfTheContainerWithItsPicture) {
  testsupport::TempDir dir;
  presenttest::TBookPlan plan;
  plan.pages = 1;
  plan.fillPage = [](int, TBookWriter& w) {
    TBackground& b = w.Objects().PageBackground;
    b.Kind = TBackground::kStretched;
    // The page keeps only the picture's file name, so the picture has to be looked up when the
    // page is shown.
    b.Flags = TBackground::kLinkedPicture;
    b.PictureFile = "C:\\Bilder\\seite.bmp";
  };
  ASSERT_TRUE(presenttest::WriteBookFile(dir.Win("extern_buch.zrt"), plan));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(kColour);
  TDib dib = platform::DibFromImage(image, 24);
  TMemStream stream;
  stream.Open();
  TFieldWriter(stream).Dib(&dib);
  Plan box;
  box.startup = {"C:\\Projekt\\extern_buch.zrt"};
  // The picture's entry is spelled in another case than the page's PictureFile, so the lookup must
  // ignore case.
  box.entries = {{"C:\\Projekt\\extern_buch.zrt", dir.Read("extern_buch.zrt")},
                 {"c:\\bilder\\SEITE.BMP", testsupport::Contents(stream)}};
  dir.Write("start.exe", Build(box));
  fs::remove(dir.Path() / "extern_buch.zrt");

  const std::string shot = (dir.Path() / "bild.png").string();
  // The single quotes keep the shell from reading the backslashes and question marks of the
  // argument.
  const std::string command = "ZAV_SCREENSHOT='" + shot + "' '" + ZAV_TEST_BIN_DIR + "/zavrun32' '-loadexternal_file=" +
                              dir.Win("start.exe") + "?extern_buch.zrt?0' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // The exit code below has a meaning only after a normal end.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const QImage picture(QString::fromStdString(shot));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), kColour);
}

}  // namespace
