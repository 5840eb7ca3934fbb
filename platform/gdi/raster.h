#pragma once
// Pixel helpers of the drawing layer: raster operations on 32-bit pixels,
// the Qt composition modes that give the same result, pen dashes, hatch
// and focus patterns. Internal to platform/gdi.

#include <QImage>
#include <QPainter>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace platform::raster {

inline COLORREF FromQRgb(QRgb rgb) {
  return RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb)));
}

// The truth-table byte of a ternary raster operation.
constexpr BYTE Rop3Code(DWORD rop) { return static_cast<BYTE>((rop >> 16) & 0xFF); }
constexpr bool RopUsesSource(BYTE code) { return ((code >> 2) & 0x33) != (code & 0x33); }
constexpr bool RopUsesPattern(BYTE code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// One ternary raster operation on whole 32-bit pixels; the result is opaque.
inline QRgb ApplyRop3(BYTE code, QRgb p, QRgb s, QRgb d) {
  QRgb r;
  switch (code) {
    case 0x00: r = 0; break;
    case 0xFF: r = ~0u; break;
    case 0xCC: r = s; break;
    case 0x33: r = ~s; break;
    case 0x88: r = s & d; break;
    case 0xEE: r = s | d; break;
    case 0x66: r = s ^ d; break;
    case 0x44: r = s & ~d; break;
    case 0x11: r = ~(s | d); break;
    case 0xBB: r = ~s | d; break;
    case 0x55: r = ~d; break;
    case 0xF0: r = p; break;
    case 0x5A: r = p ^ d; break;
    case 0xC0: r = p & s; break;
    case 0xFB: r = p | ~s | d; break;
    default: {
      r = 0;
      for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
  }
  return r | 0xFF000000u;
}

// The Qt composition mode of a raster operation that combines at most
// source and destination, or of a mix mode (pen as source); false when Qt
// has none.
bool Rop3Composition(BYTE code, QPainter::CompositionMode& mode);
QPainter::CompositionMode Rop2Composition(int rop2);

Qt::PenStyle PenStyle(int style);
// Pixels on, off, on, ... of a one-pixel pen style; empty for solid.
const std::vector<int>& DashPattern(int style);
// 8 x 8 hatch: lines in the colour, gaps in the background colour or clear.
QImage HatchImage(int hatch, QRgb color, QRgb background, bool opaqueGaps);
// 8 x 8 white and black checks, white where x + y is even.
const QImage& CheckerImage();

}  // namespace platform::raster
