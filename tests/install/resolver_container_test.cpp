// The book's path resolver and the picture front door with an active file
// container: names it holds keep their stored form or come out as copies,
// names stored with their placeholder are found so, luggage is rebased, and
// whole folders copy out.
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "base/files.h"
#include "base/picture_access.h"
#include "book/book_options.h"
#include "book/path_resolver.h"
#include "book/startup.h"
#include "install/file_container.h"
#include "pictures/picture_registration.h"
#include "platform/dib.h"
#include "platform/paths.h"
#include "tests/base/scoped_state.h"
#include "tests/install/container_builder.h"
#include "tests/support/record_io.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace containertest;

class ResolverContainerTest : public ::testing::Test {
 protected:
  ResolverContainerTest()
      : book_('E', bookDrive_.Path()), savedBook_(CurrentBookPath), savedActive_(ActiveFileContainer) {
    Plan plan;
    plan.entries = {{"C:\\Bilder\\a.bmp", "a"},
                    {"<CURRENTPROJECTDIR>bild.bmp", "b"},
                    {"C:\\Medien\\x.wav", "x"},
                    {"C:\\Medien\\y.wav", "y"}};
    plan.files = {{"kunden.dbd", "D:\\Projekt\\kunden.dbd"}};
    dir_.Write("box.dat", Build(plan));
    EXPECT_TRUE(container_.Open(false, dir_.Win("box.dat"), 0));
    ActiveFileContainer = &container_;
    CurrentBookPath = "E:\\Kurs\\buch.zrt";
  }
  ~ResolverContainerTest() override {
    ActiveFileContainer = savedActive_;
    CurrentBookPath = savedBook_;
  }
  std::string Resolve(std::string name, TContainerActionInfo* info) {
    ResolveProjectFilePath(info, options_, name, nullptr, nullptr);
    return name;
  }

  testsupport::TempDir dir_, bookDrive_;
  testsupport::ScopedDrive book_;
  TFileContainer container_{false};
  TBookStructOptions options_;  // default file mode 1: the book's drive
  std::string savedBook_;
  TFileContainerBase* savedActive_;
};

TEST_F(ResolverContainerTest, NamesTheContainerHoldsStayOrComeOutAsCopies) {
  TContainerActionInfo look;
  // Held: the file mode leaves it alone, for reading in place.
  EXPECT_EQ(Resolve("c:\\bilder\\A.BMP", &look), "c:\\bilder\\A.BMP");
  EXPECT_EQ(Resolve("C:\\Bilder\\fehlt.bmp", &look), "E:\\Bilder\\fehlt.bmp");

  TContainerActionInfo extract;
  extract.Extract = 1;
  const std::string copy = Resolve("c:\\bilder\\A.BMP", &extract);
  EXPECT_EQ(copy, container_.ExtractionFolder() + "C_\\Bilder\\a.bmp");
  EXPECT_EQ(extract.Extracted, 1);
  EXPECT_EQ(testsupport::ReadFileBytes(platform::ToLinuxPath(copy)), "a");

  // Stored with its placeholder, found with it, and copied to the
  // placeholder's folder.
  TContainerActionInfo placeholder;
  placeholder.Extract = 1;
  const std::string bild = Resolve("<CURRENTPROJECTDIR>BILD.BMP", &placeholder);
  EXPECT_EQ(bild, "E:\\Kurs\\bild.bmp");
  EXPECT_EQ(testsupport::ReadFileBytes(bookDrive_.Path() / "Kurs" / "bild.bmp"), "b");

  // Luggage lies beside the container.
  EXPECT_EQ(Resolve("D:\\Daten\\kunden.dbd", &look), container_.BaseFolder() + "Projekt\\kunden.dbd");

  // A folder request copies every entry of the folder.
  TContainerActionInfo folder;
  folder.Extract = 1;
  folder.ListMode = 1;
  folder.ListKind = kListExact;
  const std::string medien = Resolve("C:\\Medien\\", &folder);
  EXPECT_EQ(medien, container_.ExtractionFolder() + "C_\\Medien\\");
  EXPECT_TRUE(fs::exists(platform::ToLinuxPath(medien + "x.wav")));
  EXPECT_TRUE(fs::exists(platform::ToLinuxPath(medien + "y.wav")));

  // The container's folder is "<CURRENTDIR>".
  std::string current = "<CURRENTDIR>a.txt";
  ASSERT_TRUE(ExpandPathPlaceholders(current));
  EXPECT_EQ(current, container_.BaseFolder() + "a.txt");
}

TEST(PictureFromContainer, ACopyForALoaderIsMadeUnderTheNameAskedFor) {
  RegisterPictureReaders();
  // A bitmap whose name marks it for a loader that needs a file of its own,
  // stored with a target of another name.
  testsupport::TempDir dir;
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  TDib dib = platform::DibFromImage(image, 24);
  TMemStream stream;
  stream.Open();
  TFieldWriter(stream).Dib(&dib);
  Plan plan;
  plan.entries = {{"C:\\Bilder\\foto.JPG.bmp", testsupport::Contents(stream), "C:\\Ziel\\foto.JPG.bmp"}};
  dir.Write("box.dat", Build(plan));
  TFileContainer container(false);
  ASSERT_TRUE(container.Open(false, dir.Win("box.dat"), 0));
  TFileContainerBase* saved = std::exchange(ActiveFileContainer, &container);
  std::unique_ptr<TDib> loaded(LoadPicture("c:\\bilder\\FOTO.jpg.BMP"));
  ActiveFileContainer = saved;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 3);
  // The loader's copy is gone again.
  EXPECT_FALSE(fs::exists(platform::ToLinuxPath(container.ExtractionFolder() + "C_\\Ziel\\foto.JPG.bmp")));
}

}  // namespace
