// The list-view control: items with values and sub-items, item states, and
// the notifications its parent gets.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/list_window.h"
#include "tests/platform/recording_window.h"

namespace {

struct Change {
  int item;
  UINT newState, oldState;
  LPARAM data;
};

class ListParent : public TWindow {
 public:
  ListParent() : TWindow(nullptr, "Tabelle") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.W = 300;
    Attr.H = 200;
  }
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_NOTIFY) {
      const auto* nm = reinterpret_cast<const NMLISTVIEW*>(l);
      EXPECT_EQ(nm->hdr.idFrom, w);
      if (nm->hdr.code == LVN_ITEMCHANGED) changes.push_back({nm->iItem, nm->uNewState, nm->uOldState, nm->lParam});
      if (nm->hdr.code == LVN_COLUMNCLICK) columnsClicked.push_back(nm->iSubItem);
      return 0;
    }
    return TWindow::WindowProc(msg, w, l);
  }
  std::vector<Change> changes;
  std::vector<int> columnsClicked;
};

TEST(ListWindow, ItemsKeepTheirTextsAndValues) {
  ListParent parent;
  auto* list = new TListWindow(&parent, 31970, 0, 0, 280, 180);
  ASSERT_TRUE(parent.Create());
  EXPECT_EQ(list->InsertColumn(0, "Name", 100), 0);
  EXPECT_EQ(list->InsertColumn(1, "Ort", 80), 1);
  EXPECT_EQ(list->InsertColumn(1, "Stra\xDF" "e", 80), 1);
  EXPECT_EQ(list->InsertItem("M\xFCller", -1, 301), 0);
  EXPECT_EQ(list->InsertItem("Schmidt", -1, 302), 1);
  EXPECT_EQ(list->InsertItem("Albers", 0, 303), 0);  // before the first
  ASSERT_TRUE(list->SetItemText(1, 2, "K\xF6ln"));
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItemText(1, 0), "M\xFCller");
  EXPECT_EQ(list->GetItemText(1, 2), "K\xF6ln");
  EXPECT_EQ(list->GetItemData(0), 303);
  EXPECT_EQ(list->GetItemData(2), 302);
  EXPECT_EQ(list->GetItemData(7), 0);
  EXPECT_EQ(list->FindItemByData(302), 2);
  EXPECT_EQ(list->FindItemByData(302, 2), -1);
  EXPECT_EQ(list->FindItemByData(999), -1);
  auto* tree = qobject_cast<QTreeWidget*>(list->Widget());
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->headerItem()->text(1), QString::fromUtf8("Straße"));
  EXPECT_EQ(tree->headerItem()->text(2), "Ort");
  ASSERT_TRUE(list->SetItemData(0, 404));
  EXPECT_EQ(list->GetItemData(0), 404);
  ASSERT_TRUE(list->DeleteAnItem(0));
  EXPECT_FALSE(list->DeleteAnItem(5));
  EXPECT_EQ(list->GetItemData(0), 301);
  ASSERT_TRUE(list->DeleteAllItems());
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST(ListWindow, SelectionChangesReachTheParentFromCodeAndFromTheMouse) {
  ListParent parent;
  auto* list = new TListWindow(&parent, 31971, 0, 0, 280, 180);
  list->Attr.Style |= LVS_SINGLESEL;
  ASSERT_TRUE(parent.Create());
  list->InsertColumn(0, "Name", 200);
  for (LPARAM v : {11, 22, 33}) list->InsertItem("Eintrag", -1, v);
  EXPECT_EQ(list->GetSelIndex(), -1);
  ASSERT_TRUE(list->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(list->GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list->GetSelIndex(), 1);
  ASSERT_EQ(parent.changes.size(), 1u);
  EXPECT_EQ(parent.changes[0].item, 1);
  EXPECT_EQ(parent.changes[0].newState, LVIS_SELECTED);
  EXPECT_EQ(parent.changes[0].data, 22);
  // One selection at a time: the next one takes it from the first.
  parent.changes.clear();
  ASSERT_TRUE(list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(list->GetItemState(1, LVIS_SELECTED), 0u);
  ASSERT_EQ(parent.changes.size(), 2u);
  EXPECT_EQ(parent.changes[0].item, 1);
  EXPECT_EQ(parent.changes[0].oldState, LVIS_SELECTED);
  EXPECT_EQ(parent.changes[1].item, 2);

  parent.changes.clear();
  auto* tree = qobject_cast<QTreeWidget*>(list->Widget());
  const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
  QWidget* viewport = tree->viewport();
  QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  QCoreApplication::sendEvent(viewport, &release);
  platform::ProcessPendingMessages();
  EXPECT_EQ(list->GetSelIndex(), 0);
  ASSERT_FALSE(parent.changes.empty());
  EXPECT_EQ(parent.changes.back().item, 0);
  EXPECT_EQ(parent.changes.back().newState, LVIS_SELECTED);
  EXPECT_EQ(parent.changes.back().data, 11);
  EXPECT_FALSE(list->SetItemState(9, LVIS_SELECTED, LVIS_SELECTED));
}

}  // namespace
