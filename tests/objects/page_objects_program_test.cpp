// Pictures, buttons and bitmap containers on built books: the demo book
// carries them, and the built program presents them from a book on screen.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "book/background.h"
#include "objects/bitmap_container.h"
#include "objects/button_object.h"
#include "objects/picture_object.h"
#include "objects/register_objects.h"
#include "pictures/picture_registration.h"
#include "platform/paths.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_colours.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bounds;
using testsupport::Rgb;

namespace fs = std::filesystem;

const std::string kBinDir = ZAV_TEST_BIN_DIR;

// The test finds things by colour, so this has to differ from the picture's blue and the button's
// grey. As a COLORREF it is red 0xA0, green 0xC0, blue 0x70.
constexpr COLORREF kPageColour = 0x70C0A0;
const TRect kPictureRect(20, 20, 120, 120);
const TRect kButtonRect(160, 40, 280, 70);

}  // namespace

TEST(PageObjectsOnBooks, TheProgramPresentsAPictureAButtonAndABitmapContainer) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  testsupport::BookBuilder builder;
  testsupport::PlainColourBook(builder, kPageColour);
  builder.Page(1, [](TBookWriter& w) {
    w.Objects().PageBackground = w.Book().Options.Background;
    // A 200 x 100 blue picture fitted into 100 x 100: 100 x 50, centred.
    TObjectInfo picture = testsupport::ObjectHeader(TPictureData::kType, 1, kPictureRect);
    picture.Property.Flags |= TPicObject::kKeepAspect;
    auto data = std::make_unique<TPictureData>();
    // A new picture record is marked as linked. Clearing the flags makes it embedded, so the
    // pixels travel in the book and no file is needed.
    data->Flags = 0;
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 200));
    data->Picture = std::make_unique<TDib>(platform::DibFromImage(image, 24));
    w.AddObject(picture, std::move(data));
    // Neither the button nor the container gets a record here, so the checks below hold for
    // objects without settings from the test.
    w.AddObject(testsupport::ObjectHeader(TButtonData::kType, 2, kButtonRect), nullptr);
    w.AddObject(testsupport::ObjectHeader(TBmpContData::kType, 3, TRect(20, 160, 300, 230)), nullptr);
  });
  ASSERT_TRUE(builder.Write(dir.Win("objekte.zrt")));
  const QImage shot = testsupport::ProgramScreenshot((dir.Path() / "objekte.zrt").string(), dir.Path() / "bild.png");
  ASSERT_FALSE(shot.isNull());

  // The page is found by its colour, and later positions are offset by its corner, so the test
  // does not depend on where the window lies. This needs the objects to stay clear of the page's
  // borders.
  const TRect page = Bounds(shot, Rgb(kPageColour));
  ASSERT_FALSE(page.IsEmpty());
  // Half the scale gives 100 x 50, which leaves (100 - 50) / 2 = 25 rows above: 20 + 25 = 45.
  EXPECT_EQ(Bounds(shot, qRgb(0, 0, 200)), TRect(20, 45, 120, 95).OffsetBy(page.left, page.top));
  // The button's grey face, less its one-pixel frame.
  const TRect button = kButtonRect.OffsetBy(page.left, page.top);
  // Searched only around the button, so that other grey on the screen does not count. The four
  // extra pixels would still reveal a face that is too large.
  const TRect face = Bounds(shot, qRgb(192, 192, 192), button.InflatedBy(4, 4));
  EXPECT_EQ(face, kButtonRect.InflatedBy(-1, -1).OffsetBy(page.left, page.top));
  // Its caption: dark pixels inside the face.
  int caption = 0;
  for (int y = face.top; y < face.bottom; ++y)
    for (int x = face.left; x < face.right; ++x) caption += qRed(shot.pixel(x, y)) < 60;
  EXPECT_GT(caption, 40);
  // The container's 32 x 32 symbol at its corner, on the page colour around it.
  int symbol = 0;
  // Counts what differs from the page colour among 32 x 32 = 1024 pixels. The limit of 900 leaves
  // room for some that match it.
  for (int y = 160; y < 192; ++y)
    for (int x = 20; x < 52; ++x) symbol += (shot.pixel(page.left + x, page.top + y) & 0xFFFFFF) != (Rgb(kPageColour) & 0xFFFFFF);
  EXPECT_GT(symbol, 900);
  // This point is inside the container's rectangle but outside its symbol, so the page must show
  // there.
  EXPECT_EQ(shot.pixel(page.left + 60, page.top + 200) & 0xFFFFFF, Rgb(kPageColour) & 0xFFFFFF);
}

TEST(PageObjectsOnBooks, TheDemoBookHasPicturesJumpButtonsAndABitmapContainer) {
  RegisterStandardObjects();
  // Needed besides the object kinds, and before the pages are loaded, since each picture object
  // must come with its picture.
  RegisterPictureReaders();
  const fs::path demo = fs::path(kBinDir) / "demo" / "demo.zrt";
  testsupport::OpenedBook book(platform::ToWindowsPath(demo.string()));
  ASSERT_TRUE(book.IsOpen());
  int pictures = 0, containers = 0;
  for (int page = 0; page < static_cast<int>(book.Book.PageTable.size()); ++page) {
    ASSERT_TRUE(book.LoadPage(page)) << page;
    // Counted anew for each page, as every page needs two enabled jumps; pictures and containers
    // are counted over the whole book.
    int jumps = 0;
    for (const auto& object : book.Objects().Objects) {
      if (auto* picture = dynamic_cast<TPicObject*>(object.get())) {
        ++pictures;
        EXPECT_NE(picture->GetPictureData()->Picture, nullptr);
      }
      if (auto* button = dynamic_cast<TButtonItem*>(object.get()))
        for (const auto& action : button->Property().Actions) jumps += action->Kind == 11 && action->IsEnabled();
      if (auto* container = dynamic_cast<TBmpContObject*>(object.get())) {
        ++containers;
        EXPECT_EQ(container->ReadContainer()->Items.size(), 2u);
      }
    }
    EXPECT_GE(jumps, 2) << page;
  }
  EXPECT_GE(pictures, 2);
  EXPECT_EQ(containers, 1);
}
