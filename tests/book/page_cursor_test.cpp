// The cursor of the page object under the mouse shows on the page window:
// the program's hand resource and a cursor file, through the window layer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "book/object_element.h"
#include "book/object_window.h"
#include "platform/window/cursors.h"
#include "tests/book/presentation_fixture.h"

extern const char kHandCursor[];
extern const std::size_t kHandCursorSize;

namespace {

class PageCursorTest : public presenttest::PresentedBook {
 protected:
  TObjectElement* AddObject(std::int32_t id, const TRect& rect) {
    TObjectInfo info;
    info.Set(1, id, -1, "Feld");
    info.Placement.Rect = rect;
    auto* object = new TObjectElement(page_, info, nullptr);
    book_->ObjectManager()->InsertObject(object, false);
    object->SetVisible(true);
    return object;
  }
  // The mouse moves over the page as Qt tells it, and the messages run.
  QCursor MoveTo(int x, int y) {
    QWidget* client = page_->ClientWidget();
    const QPointF at(x, y);
    QMouseEvent move(QEvent::MouseMove, at, client->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &move);
    platform::ProcessPendingMessages();
    return client->cursor();
  }
};

TEST_F(PageCursorTest, TheObjectUnderTheMouseShowsItsOwnCursor) {
  TObjectElement* hand = AddObject(71, TRect(10, 10, 110, 60));
  hand->Property().CursorKind = TProperty::kResourceCursor;
  hand->Property().CursorId = 100;
  dir_.Write("finger.cur", std::string(kHandCursor, kHandCursorSize));
  TObjectElement* file = AddObject(72, TRect(200, 10, 300, 60));
  file->Property().CursorKind = TProperty::kCursorFile;
  file->Property().CursorFile = dir_.Win("finger.cur");

  MoveTo(50, 30);
  QCursor shown = MoveTo(51, 31);
  EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
  EXPECT_EQ(shown.hotSpot(), QPoint(6, 0));
  EXPECT_EQ(page_->PageCursor, ::LoadCursor(platform::ProgramInstance(), 100));

  MoveTo(250, 30);
  shown = MoveTo(251, 31);
  EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
  EXPECT_EQ(page_->PageCursor, LoadCursorFromFile(dir_.Win("finger.cur").c_str()));

  // Off the objects the arrow comes back.
  MoveTo(400, 200);
  EXPECT_EQ(MoveTo(401, 201).shape(), Qt::ArrowCursor);
  EXPECT_EQ(page_->PageCursor, nullptr);
}

}  // namespace
