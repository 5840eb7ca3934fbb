#include "book/open_book.h"

#include <utility>

namespace {
TOpenBook* g_openBook = nullptr;
}

TOpenBook* OpenBook() { return g_openBook; }

TOpenBook* SetOpenBook(TOpenBook* book) {
  return std::exchange(g_openBook, book);
}

bool BookFileNewerThan(int major, int minor) { return g_openBook && g_openBook->IsFileNewerThan(major, minor); }
