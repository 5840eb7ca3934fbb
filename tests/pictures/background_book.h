#pragma once
// A runtime book of one page whose background is a picture file, for the
// tests that run the program on a picture.

#include <string>

#include "book/background.h"
#include "book/book_options.h"
#include "tests/support/book_builder.h"

namespace picturetest {

// The book (a Windows path) with one 200 x 150 page and the picture file
// (a Windows path) stretched over it; false when it could not be written.
inline bool WriteBackgroundBook(const std::string& bookFile, const std::string& picture) {
  testsupport::BookBuilder book;
  TBookStructOptions& o = book.Options();
  o.WindowPlacement.Rect = TRect(0, 0, 200, 150);
  o.Flags1 |= kOptRuntimeBook;
  book.Page(1, [picture](TBookWriter& w) {
    TBackground b;
    b.Kind = TBackground::kStretched;
    b.Flags |= TBackground::kLinkedPicture;
    b.PictureFile = picture;
    w.Objects().PageBackground = b;
  });
  return book.Write(bookFile);
}

}  // namespace picturetest
