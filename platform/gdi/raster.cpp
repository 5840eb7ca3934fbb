#include "platform/gdi/raster.h"

namespace platform::raster {

bool Rop3Composition(BYTE code, QPainter::CompositionMode& mode) {
  switch (code) {
    case 0xCC: mode = QPainter::CompositionMode_SourceOver; return true;
    case 0x33: mode = QPainter::RasterOp_NotSource; return true;
    case 0x88: mode = QPainter::RasterOp_SourceAndDestination; return true;
    case 0xEE: mode = QPainter::RasterOp_SourceOrDestination; return true;
    case 0x66: mode = QPainter::RasterOp_SourceXorDestination; return true;
    case 0x44: mode = QPainter::RasterOp_SourceAndNotDestination; return true;
    case 0x11: mode = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case 0xBB: mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    case 0x22: mode = QPainter::RasterOp_NotSourceAndDestination; return true;
    case 0xDD: mode = QPainter::RasterOp_SourceOrNotDestination; return true;
    case 0x77: mode = QPainter::RasterOp_NotSourceOrNotDestination; return true;
    case 0x99: mode = QPainter::RasterOp_NotSourceXorDestination; return true;
    case 0x55: mode = QPainter::RasterOp_NotDestination; return true;
    case 0x00: mode = QPainter::RasterOp_ClearDestination; return true;
    case 0xFF: mode = QPainter::RasterOp_SetDestination; return true;
    // The pattern alone: the brush takes the place of the source.
    case 0xF0: mode = QPainter::CompositionMode_SourceOver; return true;
    case 0x5A: mode = QPainter::RasterOp_SourceXorDestination; return true;
    default: return false;
  }
}

QPainter::CompositionMode Rop2Composition(int rop2) {
  switch (rop2) {
    case R2_BLACK: return QPainter::RasterOp_ClearDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

Qt::PenStyle PenStyle(int style) {
  switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

const std::vector<int>& DashPattern(int style) {
  static const std::vector<int> kSolid;
  static const std::vector<int> kDash{18, 6};
  static const std::vector<int> kDot{3, 3};
  static const std::vector<int> kDashDot{9, 6, 3, 6};
  static const std::vector<int> kDashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    default: return kSolid;
  }
}

QImage HatchImage(int hatch, QRgb color, QRgb background, bool opaqueGaps) {
  QImage image(8, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (hatch) {
        case HS_HORIZONTAL: on = y == 0; break;
        case HS_VERTICAL: on = x == 0; break;
        case HS_FDIAGONAL: on = x == y; break;
        case HS_BDIAGONAL: on = x + y == 7; break;
        case HS_CROSS: on = x == 0 || y == 0; break;
        default: on = x == y || x + y == 7; break;
      }
      line[x] = on ? (color | 0xFF000000u) : (opaqueGaps ? (background | 0xFF000000u) : 0u);
    }
  }
  return image;
}

const QImage& CheckerImage() {
  static const QImage image = [] {
    QImage checks(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) checks.setPixel(x, y, ((x + y) & 1) ? 0xFF000000u : 0xFFFFFFFFu);
    return checks;
  }();
  return image;
}

}  // namespace platform::raster
