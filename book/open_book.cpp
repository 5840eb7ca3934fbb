#include "book/open_book.h"

namespace {
TOpenBook* g_openBook = nullptr;
}

TOpenBook* OpenBook() { return g_openBook; }

TOpenBook* SetOpenBook(TOpenBook* book) {
  TOpenBook* previous = g_openBook;
  g_openBook = book;
  return previous;
}

bool BookFileNewerThan(int major, int minor) { return g_openBook && g_openBook->IsFileNewerThan(major, minor); }
