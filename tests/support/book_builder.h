#pragma once
// Whole books for tests in a few lines, written by the system's own writers
// (TBookWriter), and the reading side: a book opened as the program opens
// it, with its object manager, ready to load pages.
//
//   testsupport::BookBuilder book;
//   book.Page(10, [](TBookWriter& w) {
//     w.AddObject(testsupport::ObjectHeader(24, 1, TRect(0, 0, 50, 3)), nullptr);
//   });
//   ASSERT_TRUE(book.Write(dir.Win("buch.zrt")));
//   testsupport::OpenedBook opened(dir.Win("buch.zrt"));
//   ASSERT_TRUE(opened.LoadPage(0));
//
// Books of versions before 5.5 are written in the record forms of their
// version (the forms the readers' version gates expect); the builder then
// refuses records whose old form it does not know (actions in menu entries
// or in the schedulers of page options, palette buttons) and versions before
// 2.5.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_file.h"
#include "book/book_writer.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "platform/geometry.h"

namespace testsupport {

// Fills the writer's object manager with one page, or adds shared objects.
using BookFiller = std::function<void(TBookWriter& writer)>;

class BookBuilder {
 public:
  BookBuilder();

  // The version the book states; its records are written in that version's form.
  BookBuilder& Version(int major, int minor);
  // The book options (the runtime flag is set); written as they are at Write.
  TBookStructOptions& Options() { return options_; }
  // Objects shared by all pages, added before the first page is written.
  BookBuilder& Shared(BookFiller fill);
  // A page with its id, filled on an empty page (the shared objects stay).
  BookBuilder& Page(std::int32_t id, BookFiller fill = {});

  // False when a writer failed or a record has no form of the version.
  bool Write(std::string_view windowsPath) const;

 private:
  struct PagePlan {
    std::int32_t Id;
    BookFiller Fill;
  };
  int major_ = 5, minor_ = 9;
  TBookStructOptions options_;
  BookFiller shared_;
  std::vector<PagePlan> pages_;
};

// An object header: the type, id and rectangle, the layer, and the scope
// (TProperty::kPageObject, kSharedObject or kSharedWithPageData).
TObjectInfo ObjectHeader(std::int16_t type, std::int32_t id, const TRect& rect,
                         std::uint32_t scope = TProperty::kPageObject, std::int16_t layer = 6);
// A data record of a kind that is not built: the 16-byte head and the body.
std::unique_ptr<TData> KeptRecord(std::string_view body, std::uint32_t flags = TData::kDefaultFlags);

// A built book opened as the program opens one: the frame (header, options,
// page table), registered as the open book, its object manager on the file
// with the object directory and the shared lists read.
class OpenedBook : public TOpenBook {
 public:
  explicit OpenedBook(std::string_view windowsPath, TWindow* pageWindow = nullptr);
  ~OpenedBook() override;
  OpenedBook(const OpenedBook&) = delete;
  OpenedBook& operator=(const OpenedBook&) = delete;

  // Frame opened and both shared lists read.
  bool IsOpen() const { return Status == TBookOpenStatus::Opened && SharedListsRead; }
  // Leaves the current page and loads the page at that table index.
  bool LoadPage(int index, const TObjectZoom* zoom = nullptr);
  TObjectManager& Objects() { return *Manager; }

  bool IsFileNewerThan(int major, int minor) const override { return Book.IsFileNewerThan(major, minor); }
  std::int16_t DefaultPathMode() const override { return Book.Options.DefaultFileMode; }
  void ResolvePath(std::string&, int, bool) override {}
  std::int32_t NextMenuEntryId() override { return Manager ? Manager->NextMenuEntryId() : -1; }
  TObjectManager* ObjectManager() override { return Manager.get(); }

  TBookFile Book;
  TBookOpenStatus Status = TBookOpenStatus::NotABook;
  bool SharedListsRead = false;
  std::unique_ptr<TObjectManager> Manager;

 private:
  TOpenBook* previous_;
};

}  // namespace testsupport
