#include "book/picture_loading.h"

namespace {
TPictureFileLoader g_loader = nullptr;
}

std::unique_ptr<TDib> LoadPictureFile(const std::string& path) {
  if (!g_loader || path.empty()) return nullptr;
  auto dib = g_loader(path);
  return dib && dib->IsOK() ? std::move(dib) : nullptr;
}

TPictureFileLoader SetPictureFileLoader(TPictureFileLoader loader) {
  TPictureFileLoader previous = g_loader;
  g_loader = loader;
  return previous;
}
