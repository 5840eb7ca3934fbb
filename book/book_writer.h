#pragma once
// Writes a whole book file through the system's own record writers:
//
//   Create    the file header and the book options at their places
//   NewPage   an empty page on the object manager (the shared objects stay)
//   ...       fill Objects() with the page's records and objects
//   WritePage the page record at the end of the file, entered in the page table
//   Finish    the page table, both shared lists and the object directory at
//             the end, then the file header once more
//
// Objects of kinds that are not built are written from their kept records
// (AddObject keeps them), so every kind can be stored.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "book/book_file.h"
#include "book/object_manager.h"
#include "platform/file.h"

class TBookWriter {
 public:
  TBookWriter();
  ~TBookWriter();
  TBookWriter(const TBookWriter&) = delete;
  TBookWriter& operator=(const TBookWriter&) = delete;

  // Creates (or empties) the file and writes the header and Book().Options,
  // which are final from here on. False when the file cannot be created.
  bool Create(std::string_view path);
  // Drops the page objects and returns every page record to its defaults.
  void NewPage();
  // An object from a header and its record (none: the kind's defaults), on
  // the page or shared as its scope says; a kind that is not built is kept
  // as a record. The header's id is kept; the last id given out follows it.
  void AddObject(const TObjectInfo& info, std::unique_ptr<TData> data);
  // The current page's record for a shared object with page data (by id);
  // false when there is no such object.
  bool SetPageData(std::int32_t id, std::unique_ptr<TData> data);
  // Writes the manager's page as page `pageId` (its page header record gets
  // that id) and adds it to the page table.
  bool WritePage(std::int32_t pageId);
  // Enters a page record written by other means.
  void AddPageEntry(std::int32_t offset, std::int32_t pageId);
  bool Finish();

  TBookFile& Book() { return book_; }
  TObjectManager& Objects() { return manager_; }
  TFile& File() { return file_; }

 private:
  TFile file_;
  TBookFile book_;
  TObjectManager manager_;
};
