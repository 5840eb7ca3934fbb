// The book's calls into its object manager: the page objects, the page
// records and the balloon help.
#include "book/book_struct.h"
#include "book/object_element.h"

#include "book/object_manager_pending.h"

void TBookStruct::CreateObjectManager() { objectManager_ = std::make_unique<TObjectManager>(); }
void TBookStruct::HandFileToObjectManager() {}
bool TBookStruct::ReadBookWideRecords() { return true; }
void TBookStruct::LoadCurrentPage(std::int32_t) {}
void TBookStruct::CloseBalloonHelp() {}
void TBookStruct::SetPageShown(bool) {}
TBookStructOptions* TBookStruct::PageOptions() { return nullptr; }
void TBookStruct::ClearBookModified() {}

void TBookStruct::AddNewPage(bool) {
  ++Header.PageIdCounter;
  const TPagePointer page{-1, Header.PageIdCounter};
  if (PageTable.empty()) {
    PageTable.push_back(page);
    CurrentPage = 0;
  } else {
    PageTable.insert(PageTable.begin() + CurrentPage + 1, page);
    ++CurrentPage;
  }
}

std::int32_t TBookStruct::NextMenuEntryId() { return -1; }
TPageObjectServices* TBookStruct::PageObjects() { return nullptr; }

void TBookStruct::OnTickBalloon() {}
void TBookStruct::ObjectTransition(const TSysTimeManagerMsg&) {}
void TBookStruct::ObjectAppeared(std::int32_t) {}
void TBookStruct::ObjectDisappeared(std::int32_t) {}
void TBookStruct::ShowObject(std::int32_t) {}
