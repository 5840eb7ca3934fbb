#pragma once
// Finding things by their colour on the program's screenshots of a book
// whose pages show one plain colour.

#include <QImage>
#include <algorithm>

#include "book/background.h"
#include "tests/support/book_builder.h"

namespace testsupport {

inline QRgb Rgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The smallest rectangle within `within` holding every pixel of the colour;
// empty when there is none.
inline TRect Bounds(const QImage& image, QRgb colour, TRect within) {
  within = TRect(std::max(within.left, 0), std::max(within.top, 0), std::min<int>(within.right, image.width()),
                 std::min<int>(within.bottom, image.height()));
  int l = within.right, t = within.bottom, r = -1, b = -1;
  for (int y = within.top; y < within.bottom; ++y)
    for (int x = within.left; x < within.right; ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  return r < 0 ? TRect() : TRect(l, t, r + 1, b + 1);
}
inline TRect Bounds(const QImage& image, QRgb colour) {
  return Bounds(image, colour, TRect(0, 0, image.width(), image.height()));
}

// A 320 x 240 window whose book background is the plain colour.
inline void PlainColourBook(BookBuilder& builder, COLORREF colour) {
  builder.Options().WindowPlacement.Rect = TRect(0, 0, 320, 240);
  builder.Options().Background.Kind = TBackground::kColour;
  builder.Options().Background.Colour1 = colour;
  builder.Options().Background.BuildBrush();
}

}  // namespace testsupport
