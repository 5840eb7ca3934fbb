// The built program presents an HTML window from a book: the web plug-in
// is loaded at start and the page of the object's file is on screen in
// the object's rectangle.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "objects/ie_object.h"
#include "objects/register_objects.h"
#include "tests/players/web_test_util.h"
#include "tests/support/book_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_colours.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr COLORREF kPageColour = 0x406080;
const TRect kHtmlRect(60, 50, 260, 170);

TEST(WebOnBooks, TheProgramShowsAnHtmlWindowsPage) {
  RegisterStandardObjects();
  testsupport::TempDir dir;
  webtest::WriteHtml(dir.Path() / "rot.html", "#ff0000");
  testsupport::BookBuilder builder;
  testsupport::PlainColourBook(builder, kPageColour);
  const std::string file = dir.Win("rot.html");
  builder.Page(1, [&file](TBookWriter& w) {
    w.Objects().PageBackground = w.Book().Options.Background;
    auto data = std::make_unique<TIEData>();
    data->Address = file;
    w.AddObject(testsupport::ObjectHeader(TIEData::kType, 1, kHtmlRect), std::move(data));
  });
  ASSERT_TRUE(builder.Write(dir.Win("web.zrt")));
  const QImage shot = testsupport::ProgramScreenshot(dir.Path() / "web.zrt", dir.Path() / "bild.png");
  ASSERT_FALSE(shot.isNull());
  const TRect page = testsupport::Bounds(shot, testsupport::Rgb(kPageColour));
  ASSERT_FALSE(page.IsEmpty());
  EXPECT_EQ(testsupport::Bounds(shot, qRgb(255, 0, 0)), kHtmlRect.OffsetBy(page.left, page.top));
}

}  // namespace
