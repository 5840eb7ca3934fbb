/*
 * Presents a Qt tree widget as a Windows report list. The member functions pack their arguments
 * into LVM messages and send them to the window itself, and DefWindowProc carries them out on the
 * tree, so code that sends the same messages directly gets the same behaviour. In the other
 * direction, Qt signals become WM_NOTIFY messages to the parent. Rows are top-level items, and the
 * caller's value for a row sits in the user role of column 0.
 */
#include "platform/window/list_window.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

#include "platform/window/window_impl.h"

using platform::detail::FromQt;
using platform::detail::QtHandlerScope;
using platform::detail::ToQt;

namespace {

// Gives null while there is no tree widget, so its callers test the result before using it.
QTreeWidget* Tree(const TWindow* w) { return qobject_cast<QTreeWidget*>(w->Widget()); }

LPARAM DataOf(const QTreeWidgetItem* item) { return static_cast<LPARAM>(item->data(0, Qt::UserRole).toLongLong()); }

// Only the selected and focused bits are reported. The focused row is the tree's current item,
// which need not be selected.
UINT StateOf(const QTreeWidget* tree, const QTreeWidgetItem* item) {
  UINT state = 0;
  if (item->isSelected()) state |= LVIS_SELECTED;
  if (tree->currentItem() == item) state |= LVIS_FOCUSED;
  return state;
}

// Cuts the text so that the closing zero fits and returns the length without it: "Detail" into 5
// bytes stores "Deta" and returns 4. With a null buffer or a size of 0 nothing is written and the
// result is 0.
int CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = 0;
  return n;
}

}  // namespace

TListWindow::TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT;
}

TListWindow::TListWindow(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT;
}

QWidget* TListWindow::CreateControlWidget(QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setRootIsDecorated(false);
  tree->setUniformRowHeights(true);
  tree->setColumnCount(1);
  tree->setHeaderHidden(true);
  // The style bits are read once, here, so they must be set before the widget is created.
  tree->setSelectionMode((Attr.Style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
  tree->setFrameStyle((Attr.Style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  // The handlers keep the handle and look the window up on each signal, so they do nothing when it
  // no longer leads to a window.
  const HWND hwnd = GetHandle();
  QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, tree,
                   [hwnd, tree](const QItemSelection& selected, const QItemSelection& deselected) {
                     QtHandlerScope scope;
                     auto* self = dynamic_cast<TListWindow*>(platform::WindowFromHandle(hwnd));
                     if (!self) return;
                     auto tell = [&](const QItemSelection& rows, UINT newState, UINT oldState) {
                       // A selection holds an index for each column of a row; taking column 0
                       // alone gives one notification per row.
                       for (const QModelIndex& i : rows.indexes())
                         if (i.column() == 0) self->NotifyChanged(i.row(), newState, oldState);
                     };
                     // Rows that lost the selection are told first. Moving from row 2 to row 5
                     // reports row 2 with LVIS_SELECTED as its old state, then row 5 with it as
                     // its new state.
                     tell(deselected, 0, LVIS_SELECTED);
                     tell(selected, LVIS_SELECTED, 0);
                   });
  QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [hwnd](int column) {
    QtHandlerScope scope;
    TWindow* self = platform::WindowFromHandle(hwnd);
    TWindow* parent = self ? self->GetParent() : nullptr;
    if (!parent || !parent->GetHandle()) return;
    NMLISTVIEW nm;
    nm.hdr = {hwnd, static_cast<UINT_PTR>(self->GetId()), LVN_COLUMNCLICK};
    nm.iSubItem = column;
    ::SendMessage(parent->GetHandle(), WM_NOTIFY, static_cast<WPARAM>(self->GetId()), reinterpret_cast<LPARAM>(&nm));
  });
  return tree;
}

void TListWindow::NotifyChanged(int index, UINT newState, UINT oldState) {
  TWindow* parent = GetParent();
  QTreeWidget* tree = Tree(this);
  if (!parent || !parent->GetHandle() || !tree) return;
  NMLISTVIEW nm;
  nm.hdr = {GetHandle(), static_cast<UINT_PTR>(GetId()), LVN_ITEMCHANGED};
  nm.iItem = index;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = LVIF_STATE;
  // The row's own value goes along, so the parent can tell which entry it is without asking. The
  // structure lives on this stack, so the parent may use it only while it handles the message.
  if (QTreeWidgetItem* item = tree->topLevelItem(index)) nm.lParam = DataOf(item);
  ::SendMessage(parent->GetHandle(), WM_NOTIFY, static_cast<WPARAM>(GetId()), reinterpret_cast<LPARAM>(&nm));
}

int TListWindow::InsertColumn(int index, const char* text, int width) {
  LVCOLUMN c;
  c.mask = LVCF_TEXT | LVCF_WIDTH;
  c.pszText = text;
  c.cx = width;
  // The result is the place the column really took, which can differ from the index asked for
  // because that is clamped.
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c)));
}

int TListWindow::InsertItem(const char* text, int index, LPARAM data) {
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_PARAM;
  // A negative index appends: with 3 rows, -1 becomes 3.
  item.iItem = index < 0 ? GetItemCount() : index;
  item.pszText = const_cast<char*>(text ? text : "");
  item.lParam = data;
  return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

bool TListWindow::SetItemText(int index, int subItem, const char* text) {
  LVITEM item;
  item.iSubItem = subItem;
  item.pszText = const_cast<char*>(text ? text : "");
  return SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
}

std::string TListWindow::GetItemText(int index, int subItem) const {
  // Text longer than 1023 bytes is cut to fit. An index without a row gives an empty string.
  char buffer[1024] = {};
  LVITEM item;
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  // SendMessage is not const, hence the cast; this message only reads from the list.
  const_cast<TListWindow*>(this)->SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index),
                                               reinterpret_cast<LPARAM>(&item));
  return buffer;
}

int TListWindow::GetItemCount() const {
  return static_cast<int>(const_cast<TListWindow*>(this)->SendMessage(LVM_GETITEMCOUNT));
}

bool TListWindow::DeleteAnItem(int index) { return SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)) != 0; }
bool TListWindow::DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != 0; }

LPARAM TListWindow::GetItemData(int index) const {
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // A missing row gives 0, which the caller cannot tell from a stored 0.
  if (!const_cast<TListWindow*>(this)->SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return item.lParam;
}

bool TListWindow::SetItemData(int index, LPARAM data) {
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = data;
  return SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

// The mask names the bits to change and state holds their new values; bits outside the mask are
// left alone.
bool TListWindow::SetItemState(int index, UINT state, UINT mask) {
  LVITEM item;
  item.state = state;
  item.stateMask = mask;
  return SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
}

UINT TListWindow::GetItemState(int index, UINT mask) const {
  return static_cast<UINT>(const_cast<TListWindow*>(this)->SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
}

// The search begins after start, so -1 begins at the first row. With rows 1 and 4 selected,
// LVNI_SELECTED gives 1 from -1, then 4 from 1, then -1 from 4.
int TListWindow::GetNextItem(int start, UINT flags) const {
  return static_cast<int>(
      const_cast<TListWindow*>(this)->SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}

// Returns the first row after start that holds this value, or -1. Passing the result back as start
// finds the next row with the same value.
int TListWindow::FindItemByData(LPARAM data, int start) const {
  LVFINDINFO find;
  find.flags = LVFI_PARAM;
  find.lParam = data;
  return static_cast<int>(
      const_cast<TListWindow*>(this)->SendMessage(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(&find)));
}

LRESULT TListWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  QTreeWidget* tree = Tree(this);
  // Without a tree, or for a message outside the list's range, the base class answers.
  if (!tree || msg < LVM_FIRST || msg > LVM_SETITEMTEXT) return TControl::DefWindowProc(msg, wParam, lParam);
  // The count is taken on entry and not refreshed after an insertion. SetItemState, used below,
  // sends a message of its own that counts again and so finds a new row.
  const int count = tree->topLevelItemCount();
  // The signed type brings back a -1 that was sent as an unsigned WPARAM.
  const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  auto at = [&](int i) { return i >= 0 && i < count ? tree->topLevelItem(i) : nullptr; };
  switch (msg) {
    case LVM_GETITEMCOUNT: return count;
    case LVM_INSERTCOLUMN: {
      const auto* c = reinterpret_cast<const LVCOLUMN*>(lParam);
      if (!c) return -1;
      // The tree's first column exists from the start; the first insert names it.
      const int where = std::clamp(index, 0, columns_);
      QTreeWidgetItem* header = tree->headerItem();
      if (columns_ > 0) {
        // The tree can already be wider than columns_, because setting a cell's text may add
        // columns; the maximum keeps those.
        tree->setColumnCount(std::max(tree->columnCount(), columns_ + 1));
        // Captions move right starting from the last, so none is overwritten before it is copied.
        // With A and B in place and X inserted at 1, B goes to 2 and X takes 1.
        for (int k = columns_; k > where; --k) header->setText(k, header->text(k - 1));
      }
      ++columns_;
      header->setText(where, ToQt((c->mask & LVCF_TEXT) && c->pszText ? c->pszText : ""));
      if (c->mask & LVCF_WIDTH) tree->setColumnWidth(where, c->cx);
      tree->setHeaderHidden(false);
      return where;
    }
    case LVM_INSERTITEM: {
      const auto* it = reinterpret_cast<const LVITEM*>(lParam);
      if (!it || it->iSubItem != 0) return -1;
      // A place beyond either end is pulled in: 99 in a list of 3 rows becomes 3, which appends.
      const int where = std::clamp(it->iItem, 0, count);
      auto* item = new QTreeWidgetItem;
      item->setText(0, ToQt((it->mask & LVIF_TEXT) && it->pszText ? it->pszText : ""));
      item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>((it->mask & LVIF_PARAM) ? it->lParam : 0));
      // From here on the tree owns the item.
      tree->insertTopLevelItem(where, item);
      // The state comes after the insertion, since selection and focus belong to the tree and need
      // the item to be in it.
      if ((it->mask & LVIF_STATE) && it->stateMask) SetItemState(where, it->state, it->stateMask);
      return where;
    }
    case LVM_GETITEM:
    case LVM_SETITEM: {
      auto* it = reinterpret_cast<LVITEM*>(lParam);
      QTreeWidgetItem* item = it ? at(it->iItem) : nullptr;
      if (!item || it->iSubItem < 0) return FALSE;
      if (msg == LVM_GETITEM) {
        if (it->mask & LVIF_TEXT) CopyText(FromQt(item->text(it->iSubItem)), it->pszText, it->cchTextMax);
        if (it->mask & LVIF_PARAM) it->lParam = DataOf(item);
        if (it->mask & LVIF_STATE) it->state = StateOf(tree, item) & it->stateMask;
        return TRUE;
      }
      if (it->mask & LVIF_TEXT) {
        // A column that is not there yet is added, so the text has a place to go.
        if (it->iSubItem >= tree->columnCount()) tree->setColumnCount(it->iSubItem + 1);
        item->setText(it->iSubItem, ToQt(it->pszText ? it->pszText : ""));
      }
      // There is one value per row, kept with column 0, so a value sent for another column is
      // ignored.
      if (it->mask & LVIF_PARAM && it->iSubItem == 0)
        item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(it->lParam));
      if (it->mask & LVIF_STATE) SetItemState(it->iItem, it->state, it->stateMask);
      return TRUE;
    }
    case LVM_DELETEITEM:
      if (!at(index)) return FALSE;
      // takeTopLevelItem hands the item over without freeing it, so the delete is needed.
      delete tree->takeTopLevelItem(index);
      return TRUE;
    case LVM_DELETEALLITEMS: tree->clear(); return TRUE;
    case LVM_SETITEMSTATE: {
      const auto* it = reinterpret_cast<const LVITEM*>(lParam);
      if (!it) return FALSE;
      // Item -1 stands for every item.
      const int first = index == -1 ? 0 : index, last = index == -1 ? count - 1 : index;
      if (index != -1 && !at(index)) return FALSE;
      // For -1 on an empty list, first is 0 and last is -1: the loop does not run and the call
      // still succeeds.
      for (int i = first; i <= last; ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (it->stateMask & LVIS_SELECTED) {
          const bool select = it->state & LVIS_SELECTED;
          // setSelected adds to the selection even in single-selection mode, so the old row has to
          // be cleared first.
          if (select && tree->selectionMode() == QAbstractItemView::SingleSelection) tree->clearSelection();
          item->setSelected(select);
        }
        // NoUpdate moves the current item without touching the selection, which the mask handles
        // separately.
        if ((it->stateMask & LVIS_FOCUSED) && (it->state & LVIS_FOCUSED))
          tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
      }
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      QTreeWidgetItem* item = at(index);
      return item ? static_cast<LRESULT>(StateOf(tree, item) & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETITEMTEXT: {
      auto* it = reinterpret_cast<LVITEM*>(lParam);
      QTreeWidgetItem* item = at(index);
      if (!it) return 0;
      // A missing row is copied as an empty string, so the caller's buffer does not keep its old
      // text.
      return CopyText(item ? FromQt(item->text(it->iSubItem)) : std::string(), it->pszText, it->cchTextMax);
    }
    case LVM_SETITEMTEXT: {
      const auto* it = reinterpret_cast<const LVITEM*>(lParam);
      QTreeWidgetItem* item = at(index);
      if (!it || !item || it->iSubItem < 0) return FALSE;
      if (it->iSubItem >= tree->columnCount()) tree->setColumnCount(it->iSubItem + 1);
      item->setText(it->iSubItem, ToQt(it->pszText ? it->pszText : ""));
      return TRUE;
    }
    case LVM_GETNEXTITEM: {
      const UINT flags = LOWORD(lParam);
      // The lower bound of 0 makes a start below -1 behave like -1.
      for (int i = std::max(index + 1, 0); i < count; ++i)
        if (!(flags & LVNI_SELECTED) || tree->topLevelItem(i)->isSelected()) return i;
      return -1;
    }
    case LVM_FINDITEM: {
      const auto* find = reinterpret_cast<const LVFINDINFO*>(lParam);
      // Only the search by stored value is served; a request without LVFI_PARAM finds nothing.
      if (!find || !(find->flags & LVFI_PARAM)) return -1;
      for (int i = std::max(index + 1, 0); i < count; ++i)
        if (DataOf(tree->topLevelItem(i)) == find->lParam) return i;
      return -1;
    }
    default: return TControl::DefWindowProc(msg, wParam, lParam);
  }
}
