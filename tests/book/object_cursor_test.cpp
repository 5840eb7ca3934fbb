// A page object's own cursor from the program's resources or from a cursor
// file, loaded through the window layer without any test stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "book/object_element.h"
#include "platform/window/cursors.h"
#include "platform/window/user.h"
#include "tests/book/page_window_fixture.h"
#include "tests/support/temp_dir.h"

extern const char kHandCursor[];
extern const std::size_t kHandCursorSize;

using namespace booktest;

namespace {

TEST(ObjectCursor, ResourceAndFileCursorsComeFromTheWindowLayer) {
  TTestPageWindow page;
  ASSERT_TRUE(page.Create());
  auto object = [&] {
    return std::make_unique<TTestObject>(&page, ObjectHeader(1, 7, TRect(0, 0, 10, 10)), new TData());
  };

  auto hand = object();
  hand->Property().CursorKind = TProperty::kResourceCursor;
  hand->Property().CursorId = 100;
  ASSERT_NE(hand->GetCursor(), nullptr);
  EXPECT_EQ(hand->GetCursor(), ::LoadCursor(platform::ProgramInstance(), 100));

  auto unknown = object();
  unknown->Property().CursorKind = TProperty::kResourceCursor;
  unknown->Property().CursorId = 4711;
  EXPECT_EQ(unknown->GetCursor(), nullptr);

  testsupport::TempDir dir;
  dir.Write("finger.cur", std::string(kHandCursor, kHandCursorSize));
  auto fromFile = object();
  fromFile->Property().CursorKind = TProperty::kCursorFile;
  fromFile->Property().CursorFile = dir.Win("finger.cur");
  const HCURSOR loaded = fromFile->GetCursor();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded, LoadCursorFromFile(dir.Win("finger.cur").c_str()));

  auto missing = object();
  missing->Property().CursorKind = TProperty::kCursorFile;
  missing->Property().CursorFile = dir.Win("fehlt.cur");
  EXPECT_EQ(missing->GetCursor(), nullptr);
}

}  // namespace
