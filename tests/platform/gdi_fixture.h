#pragma once
// A memory DC on a bitmap of known pixels, for the drawing tests.

#include <QImage>
#include <QRect>
#include <memory>

#include "platform/gdi/gdi.h"

namespace gditest {

struct Canvas {
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : bitmap(width, height), dc(bitmap) {
    TBrush brush(fill);
    dc.FillRect(TRect(0, 0, width, height), brush);
  }
  // The bitmap's pixel, in device units whatever the DC's origin and clip.
  COLORREF At(int x, int y) const {
    if (!bitmap.Image().rect().contains(x, y)) return CLR_INVALID;
    const QRgb v = bitmap.Image().pixel(x, y);
    return RGB(static_cast<BYTE>(qRed(v)), static_cast<BYTE>(qGreen(v)), static_cast<BYTE>(qBlue(v)));
  }
  // Bounds of the pixels that differ from the colour (empty when none do).
  QRect InkBounds(COLORREF background) const {
    QRect r;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        if (At(x, y) != background) r |= QRect(x, y, 1, 1);
    return r;
  }
  TBitmap bitmap;
  TMemoryDC dc;
};

}  // namespace gditest
