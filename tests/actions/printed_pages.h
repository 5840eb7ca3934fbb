#pragma once
// The first page of a PDF file as pixels, rendered by pdftoppm, and a
// picture file of one colour for the print kinds.

#include <QImage>
#include <string>

#include "tests/support/bitmap_file.h"
#include "tests/support/pdf_pages.h"

namespace printtest {

using Page = testsupport::PdfPage;
using testsupport::RenderFirstPage;

// The bytes of a 24-bit bitmap file of one colour.
inline std::string PlainBitmap(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return testsupport::BitmapFile(image, 24);
}

}  // namespace printtest
