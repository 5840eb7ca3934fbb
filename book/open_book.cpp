#include "book/open_book.h"

#include <utility>

#include "book/path_resolver.h"

namespace {
TOpenBook* g_openBook = nullptr;
}

TOpenBook* OpenBook() { return g_openBook; }

TOpenBook* SetOpenBook(TOpenBook* book) {
  return std::exchange(g_openBook, book);
}

bool BookFileNewerThan(int major, int minor) { return g_openBook && g_openBook->IsFileNewerThan(major, minor); }

void TOpenBook::ResolveFile(TContainerActionInfo* info, std::string& path, const std::int16_t* mode,
                            const std::string*) {
  ResolvePath(path, mode ? *mode : -1, info && info->Register);
}
