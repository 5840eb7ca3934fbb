// Block transfers with raster operations, stretching and DIB output.
#include <QPixmap>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"

using namespace platform::raster;

namespace {

constexpr std::int64_t kMaxBlitPixels = std::int64_t{1} << 26;

bool IsPixelFormat(const QImage& image) {
  const auto f = image.format();
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

QImage AsRgb32(const QImage& image) {
  return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

int Mod(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

bool TDC::SourcePixels(const QImage*& image, QPoint& offset, QImage& scratch) const {
  if (!painter_ || pixelBase_.type() > QTransform::TxTranslate) return false;
  offset = QPoint(state_.viewportOrg.x - state_.windowOrg.x + static_cast<int>(pixelBase_.dx()),
                  state_.viewportOrg.y - state_.windowOrg.y + static_cast<int>(pixelBase_.dy()));
  if (target_) {
    image = target_;
    return true;
  }
  QPaintDevice* device = painter_->device();
  if (device && device->devType() == QInternal::Pixmap) {
    scratch = static_cast<QPixmap*>(device)->toImage();
    image = &scratch;
    return !scratch.isNull();
  }
  return false;
}

bool TDC::BlitLogical(int x, int y, const QImage& source, DWORD rop) {
  const BYTE code = Rop3Code(rop);
  QPoint offset;
  if (PixelOffset(offset) && IsPixelFormat(*target_)) {
    const QRect dest(x + offset.x(), y + offset.y(), source.width(), source.height());
    const QRegion region = PixelDrawableRegion() & dest;
    if (region.isEmpty()) return true;
    const bool usesPattern = RopUsesPattern(code);
    const QImage pattern = usesPattern ? AsRgb32(BrushPatternImage(state_.brush, true)) : QImage();
    if (usesPattern && pattern.isNull()) return false;
    const int px = state_.brushOrg.x + static_cast<int>(pixelBase_.dx());
    const int py = state_.brushOrg.y + static_cast<int>(pixelBase_.dy());
    for (const QRect& part : region) {
      for (int row = part.top(); row <= part.bottom(); ++row) {
        auto* d = reinterpret_cast<QRgb*>(target_->scanLine(row));
        const auto* s = reinterpret_cast<const QRgb*>(source.constScanLine(row - dest.top()));
        const QRgb* p = usesPattern ? reinterpret_cast<const QRgb*>(pattern.constScanLine(Mod(row - py, pattern.height()))) : nullptr;
        for (int col = part.left(); col <= part.right(); ++col) {
          const QRgb pv = p ? p[Mod(col - px, pattern.width())] : 0;
          d[col] = ApplyRop3(code, pv, s[col - dest.left()], d[col]);
        }
      }
    }
    return true;
  }
  if (!RopUsesSource(code)) return PatLogical(QRect(x, y, source.width(), source.height()), rop);
  QPainter::CompositionMode mode;
  if (RopUsesPattern(code) || !Rop3Composition(code, mode)) return false;
  ApplyGeometry();
  painter_->setCompositionMode(mode);
  painter_->drawImage(QPoint(x, y), source);
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return true;
}

bool TDC::PatLogical(const QRect& rect, DWORD rop) {
  const BYTE code = Rop3Code(rop);
  if (RopUsesSource(code)) return false;
  if (rect.isEmpty()) return true;
  QPoint offset;
  if (PixelOffset(offset) && IsPixelFormat(*target_)) {
    QImage none(rect.size(), QImage::Format_RGB32);
    none.fill(0xFF000000u);
    return BlitLogical(rect.left(), rect.top(), none, rop);
  }
  QPainter::CompositionMode mode;
  if (!Rop3Composition(code, mode)) return false;
  ApplyGeometry();
  QBrush brush(Qt::black);
  if (RopUsesPattern(code) && !MakeQBrush(state_.brush, brush)) return true;
  painter_->setCompositionMode(mode);
  painter_->fillRect(rect, brush);
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return true;
}

bool TDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
  return PatLogical(QRect(x, y, width, height), rop);
}

bool TDC::DrawImage(int x, int y, const QImage& image, DWORD rop) {
  if (image.isNull()) return false;
  return BlitLogical(x, y, AsRgb32(image), rop);
}

bool TDC::BitBlt(int x, int y, int width, int height, const TDC& source, int sourceX, int sourceY, DWORD rop) {
  if (!RopUsesSource(Rop3Code(rop))) return PatBlt(x, y, width, height, rop);
  if (width <= 0 || height <= 0) return false;
  const QImage* image = nullptr;
  QPoint offset;
  QImage scratch;
  if (!source.SourcePixels(image, offset, scratch)) return false;
  const QRect wanted(sourceX + offset.x(), sourceY + offset.y(), width, height);
  const QRect inside = wanted & image->rect();
  if (inside.isEmpty()) return true;
  return BlitLogical(x + inside.left() - wanted.left(), y + inside.top() - wanted.top(), AsRgb32(image->copy(inside)), rop);
}

bool TDC::StretchBlt(int x, int y, int width, int height, const TDC& source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, DWORD rop) {
  if (!RopUsesSource(Rop3Code(rop))) return PatBlt(x, y, width, height, rop);
  const QImage* image = nullptr;
  QPoint offset;
  QImage scratch;
  if (!source.SourcePixels(image, offset, scratch)) return false;
  return StretchFrom(x, y, width, height, *image, sourceX + offset.x(), sourceY + offset.y(), sourceWidth,
                     sourceHeight, rop);
}

bool TDC::StretchFrom(int x, int y, int width, int height, const QImage& sourceImage, int sx, int sy, int sw, int sh,
                      DWORD rop) {
  if (width == 0 || height == 0 || sw == 0 || sh == 0 || sourceImage.isNull()) return false;
  // A negative size runs from the given point backward, the point included.
  const int dx = width < 0 ? x + width + 1 : x, dy = height < 0 ? y + height + 1 : y;
  const int dw = std::abs(width), dh = std::abs(height);
  const int sx0 = sw < 0 ? sx + sw + 1 : sx, sy0 = sh < 0 ? sy + sh + 1 : sy;
  const int asw = std::abs(sw), ash = std::abs(sh);
  const bool mirrorX = (width < 0) != (sw < 0), mirrorY = (height < 0) != (sh < 0);
  if (static_cast<std::int64_t>(dw) * dh > kMaxBlitPixels) return false;

  if (dw == asw && dh == ash && !mirrorX && !mirrorY) {
    const QRect wanted(sx0, sy0, asw, ash);
    const QRect inside = wanted & sourceImage.rect();
    if (inside.isEmpty()) return true;
    return BlitLogical(dx + inside.left() - wanted.left(), dy + inside.top() - wanted.top(),
                       AsRgb32(sourceImage.copy(inside)), rop);
  }

  const QImage src = AsRgb32(sourceImage);
  const int maxX = src.width() - 1, maxY = src.height() - 1;
  QImage out;
  if (state_.stretchMode == HALFTONE) {
    QImage part(asw, ash, QImage::Format_RGB32);
    for (int r = 0; r < ash; ++r) {
      const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(std::clamp(sy0 + r, 0, maxY)));
      auto* d = reinterpret_cast<QRgb*>(part.scanLine(r));
      for (int c = 0; c < asw; ++c) d[c] = s[std::clamp(sx0 + c, 0, maxX)];
    }
    out = part.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_RGB32)
              .mirrored(mirrorX, mirrorY);
  } else {
    // Nearest pixel; when shrinking under BLACKONWHITE or WHITEONBLACK the
    // dropped pixels are ANDed or ORed in, as those modes keep black or white.
    const bool combine = (state_.stretchMode == BLACKONWHITE || state_.stretchMode == WHITEONBLACK) &&
                         (asw > dw || ash > dh);
    const bool andScans = state_.stretchMode == BLACKONWHITE;
    auto column = [&](std::int64_t k) {
      return std::clamp(static_cast<int>(mirrorX ? sx0 + asw - 1 - k : sx0 + k), 0, maxX);
    };
    auto row = [&](std::int64_t k) {
      return std::clamp(static_cast<int>(mirrorY ? sy0 + ash - 1 - k : sy0 + k), 0, maxY);
    };
    out = QImage(dw, dh, QImage::Format_RGB32);
    if (out.isNull()) return false;
    for (int j = 0; j < dh; ++j) {
      const std::int64_t r0 = static_cast<std::int64_t>(j) * ash / dh;
      const std::int64_t r1 = combine ? std::max(r0 + 1, static_cast<std::int64_t>(j + 1) * ash / dh) : r0 + 1;
      auto* d = reinterpret_cast<QRgb*>(out.scanLine(j));
      for (int i = 0; i < dw; ++i) {
        const std::int64_t c0 = static_cast<std::int64_t>(i) * asw / dw;
        if (!combine) {
          d[i] = reinterpret_cast<const QRgb*>(src.constScanLine(row(r0)))[column(c0)];
          continue;
        }
        const std::int64_t c1 = std::max(c0 + 1, static_cast<std::int64_t>(i + 1) * asw / dw);
        QRgb v = andScans ? 0xFFFFFFFFu : 0xFF000000u;
        for (std::int64_t r = r0; r < r1; ++r) {
          const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(row(r)));
          for (std::int64_t c = c0; c < c1; ++c) v = andScans ? (v & s[column(c)]) : (v | s[column(c)]);
        }
        d[i] = v | 0xFF000000u;
      }
    }
  }
  return BlitLogical(dx, dy, out, rop);
}

QImage TDC::DibSourceImage(const BITMAPINFO* info, const void* bits, std::size_t bitsSize, UINT usage,
                           LONG heightOverride) const {
  if (!info || !bits) return {};
  const BITMAPINFOHEADER& original = info->bmiHeader;
  if (original.biSize < sizeof(BITMAPINFOHEADER)) return {};
  // The header with its bit-field masks behind it, as the conversion reads them.
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } head{};
  std::memcpy(&head.header, &original, sizeof(BITMAPINFOHEADER));
  if (original.biCompression == BI_BITFIELDS)
    std::memcpy(head.masks, reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER), sizeof head.masks);
  if (heightOverride) head.header.biHeight = heightOverride;

  const BYTE* table = reinterpret_cast<const BYTE*>(info) + original.biSize +
                      ((original.biCompression == BI_BITFIELDS && original.biSize == sizeof(BITMAPINFOHEADER)) ? 12 : 0);
  const std::size_t count = original.biBitCount <= 8 ? std::min<std::size_t>(DibColorCount(original), 256) : 0;
  std::vector<RGBQUAD> resolved;
  const RGBQUAD* colours = reinterpret_cast<const RGBQUAD*>(table);
  if (usage == DIB_PAL_COLORS && count) {
    // The colour table holds indexes into the selected palette.
    const auto* indexes = reinterpret_cast<const WORD*>(table);
    const auto& palette = state_.palette;
    for (std::size_t i = 0; i < count; ++i) {
      RGBQUAD q;
      if (indexes[i] < palette.size()) {
        const PALETTEENTRY& e = palette[indexes[i]];
        q = {e.peBlue, e.peGreen, e.peRed, 0};
      }
      resolved.push_back(q);
    }
    colours = resolved.data();
  }
  const QImage image = platform::DibToImage(head.header, colours, count, static_cast<const BYTE*>(bits), bitsSize);
  return image.isNull() ? image : AsRgb32(image);
}

int TDC::StretchDIBitsSized(int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                            std::size_t bitsSize, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (!RopUsesSource(Rop3Code(rop))) return PatBlt(x, y, width, height, rop) ? std::abs(sh) : 0;
  const QImage image = DibSourceImage(info, bits, bitsSize, usage);
  if (image.isNull()) return 0;
  // Bottom-up DIBs count source rows upward from the picture's bottom.
  const int imageY = info->bmiHeader.biHeight > 0 ? image.height() - sy - sh : sy;
  if (!StretchFrom(x, y, width, height, image, sx, imageY, sw, sh, rop)) return 0;
  return std::abs(sh);
}

int TDC::StretchDIBits(int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                       const BITMAPINFO* info, UINT usage, DWORD rop) {
  return StretchDIBitsSized(x, y, width, height, sx, sy, sw, sh, bits, std::numeric_limits<std::size_t>::max(), info,
                            usage, rop);
}

int TDC::StretchDIBits(const TRect& dest, const TRect& src, const TDib& dib, UINT usage, DWORD rop) {
  if (!dib.IsOK()) return 0;
  const std::size_t offset = static_cast<std::size_t>(dib.Bits() - reinterpret_cast<const BYTE*>(dib.Info()));
  if (offset > dib.SizeDib()) return 0;
  return StretchDIBitsSized(dest.left, dest.top, dest.Width(), dest.Height(), src.left, src.top, src.Width(),
                            src.Height(), dib.Bits(), dib.SizeDib() - offset,
                            reinterpret_cast<const BITMAPINFO*>(dib.Info()), usage, rop);
}

int TDC::SetDIBitsSized(int x, int y, int w, int h, int sx, int sy, UINT startScan, UINT lines, const void* bits,
                        std::size_t bitsSize, const BITMAPINFO* info, UINT usage) {
  if (!info || !bits || w <= 0 || h <= 0 || lines == 0) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biHeight == 0 || header.biHeight == std::numeric_limits<LONG>::min()) return 0;
  const bool bottomUp = header.biHeight > 0;
  const int fullHeight = bottomUp ? header.biHeight : -header.biHeight;
  const bool rle = header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
  if (rle && startScan != 0) return 0;
  const int start = static_cast<int>(std::min<UINT>(startScan, 0x7FFFFFFF));
  const int bandLines = rle ? fullHeight : static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(fullHeight)));
  const QImage band = DibSourceImage(info, bits, bitsSize, usage, rle ? 0 : (bottomUp ? bandLines : -bandLines));
  if (band.isNull()) return 0;
  const int bandRows = band.height();

  int jFirst, jLast, rFirst;
  if (bottomUp) {
    // Destination row j shows scan line sy + h - 1 - j.
    jFirst = std::max({0, sy + h - start - bandRows, sy + h - fullHeight});
    jLast = std::min({h - 1, sy + h - 1 - start, sy + h - 1});
    rFirst = start + bandRows - sy - h + jFirst;
  } else {
    jFirst = std::max(0, start - sy);
    jLast = std::min({h - 1, start + bandRows - 1 - sy, fullHeight - 1 - sy});
    rFirst = sy + jFirst - start;
  }
  const int iFirst = std::max(0, -sx);
  const int iLast = std::min(w - 1, band.width() - 1 - sx);
  if (jFirst > jLast || iFirst > iLast) return static_cast<int>(lines);
  const QImage part = band.copy(sx + iFirst, rFirst, iLast - iFirst + 1, jLast - jFirst + 1);
  BlitLogical(x + iFirst, y + jFirst, part, SRCCOPY);
  return static_cast<int>(lines);
}

int TDC::SetDIBitsToDevice(int x, int y, int width, int height, int sx, int sy, UINT startScan, UINT lines,
                           const void* bits, const BITMAPINFO* info, UINT usage) {
  return SetDIBitsSized(x, y, width, height, sx, sy, startScan, lines, bits, std::numeric_limits<std::size_t>::max(),
                        info, usage);
}

int TDC::SetDIBitsToDevice(const TRect& dest, const TPoint& src, const TDib& dib, UINT usage) {
  if (!dib.IsOK()) return 0;
  const std::size_t offset = static_cast<std::size_t>(dib.Bits() - reinterpret_cast<const BYTE*>(dib.Info()));
  if (offset > dib.SizeDib()) return 0;
  const LONG height = dib.Height();
  const UINT lines = static_cast<UINT>(height < 0 ? -static_cast<std::int64_t>(height) : height);
  return SetDIBitsSized(dest.left, dest.top, dest.Width(), dest.Height(), src.x, src.y, 0, lines, dib.Bits(),
                        dib.SizeDib() - offset, reinterpret_cast<const BITMAPINFO*>(dib.Info()), usage);
}
