// DIBs to and from QImage.
#include <QImage>
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/dib.h"

namespace platform {

namespace {

// Larger pictures than this are refused rather than allocated.
constexpr std::size_t kMaxPixels = std::size_t{1} << 26;

QRgb FromQuad(const RGBQUAD& q) { return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  DWORD mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(DWORD m) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      bits = std::popcount(m >> shift);
    }
  }
  int Get(DWORD pixel) const {
    if (!mask) return 0;
    const DWORD v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<int>(v >> (bits - 8));
    const DWORD max = (DWORD{1} << bits) - 1;
    return static_cast<int>((v * 255 + max / 2) / max);
  }
};

QVector<QRgb> Table(const RGBQUAD* colours, std::size_t count, int bitCount) {
  const std::size_t full = std::size_t{1} << bitCount;
  QVector<QRgb> table;
  for (std::size_t i = 0; colours && i < std::min(count, full); ++i) table.push_back(FromQuad(colours[i]));
  // Pixels may name entries the table lacks; they show black.
  while (static_cast<std::size_t>(table.size()) < full) table.push_back(qRgb(0, 0, 0));
  return table;
}

// Run-length encoded 8- or 4-bit pixels into an indexed image.
QImage DecodeRle(const BITMAPINFOHEADER& h, int width, int height, const BYTE* p, std::size_t size) {
  QImage image(width, height, QImage::Format_Indexed8);
  if (image.isNull()) return {};
  image.fill(0);
  const bool four = h.biCompression == BI_RLE4;
  const BYTE* end = p + size;
  int x = 0, y = 0;  // y counts scan lines from the bottom
  auto put = [&](int value) {
    if (x < width && y < height) image.scanLine(height - 1 - y)[x] = static_cast<uchar>(value);
    ++x;
  };
  while (end - p >= 2 && y < height) {
    const int n = p[0], v = p[1];
    p += 2;
    if (n > 0) {
      for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? (v & 0x0F) : (v >> 4)) : v);
    } else if (v == 0) {
      x = 0;
      ++y;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      if (end - p < 2) break;
      x += p[0];
      y += p[1];
      p += 2;
    } else {
      const std::size_t bytes = four ? (static_cast<std::size_t>(v) + 1) / 2 : static_cast<std::size_t>(v);
      if (static_cast<std::size_t>(end - p) < bytes) break;
      for (int i = 0; i < v; ++i) put(four ? ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : p[i]);
      p += bytes + (bytes & 1);
    }
  }
  return image;
}

}  // namespace

QImage DibToImage(const BITMAPINFOHEADER& h, const RGBQUAD* colours, std::size_t colourCount, const BYTE* bits,
                  std::size_t bitsSize) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || !bits) return {};
  if (h.biHeight == INT32_MIN) return {};
  const int width = h.biWidth;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const bool topDown = h.biHeight < 0;
  if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxPixels) return {};
  const int bpp = h.biBitCount;

  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    if (topDown || bpp != (h.biCompression == BI_RLE8 ? 8 : 4)) return {};
    QImage image = DecodeRle(h, width, height, bits, bitsSize);
    if (!image.isNull()) image.setColorTable(Table(colours, colourCount, bpp));
    return image;
  }
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return {};

  const std::size_t rowBytes = DibRowBytes(width, static_cast<WORD>(bpp));
  if (rowBytes == 0 || bitsSize / rowBytes < static_cast<std::size_t>(height)) return {};
  auto row = [&](int y) { return bits + rowBytes * static_cast<std::size_t>(topDown ? y : height - 1 - y); };

  // Bit-field masks follow the 40-byte header, as in a packed DIB.
  DWORD masks[3] = {0, 0, 0};
  if (h.biCompression == BI_BITFIELDS) std::memcpy(masks, reinterpret_cast<const BYTE*>(&h) + 40, sizeof masks);
  else if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  else masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;

  QImage image;
  switch (bpp) {
    case 1:
    case 4:
    case 8: {
      image = QImage(width, height, bpp == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
      if (image.isNull()) return {};
      image.setColorTable(Table(colours, colourCount, bpp));
      for (int y = 0; y < height; ++y) {
        const BYTE* s = row(y);
        uchar* d = image.scanLine(y);
        if (bpp == 1) std::memcpy(d, s, (static_cast<std::size_t>(width) + 7) / 8);
        else if (bpp == 8) std::memcpy(d, s, static_cast<std::size_t>(width));
        else
          for (int x = 0; x < width; ++x) d[x] = (x & 1) ? (s[x / 2] & 0x0F) : (s[x / 2] >> 4);
      }
      return image;
    }
    case 16:
    case 32: {
      const bool is555 = masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
      const bool is565 = masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
      const bool is888 = masks[0] == 0xFF0000 && masks[1] == 0x00FF00 && masks[2] == 0x0000FF;
      if (bpp == 16 && (is555 || is565)) {
        image = QImage(width, height, is555 ? QImage::Format_RGB555 : QImage::Format_RGB16);
        if (image.isNull()) return {};
        for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), row(y), static_cast<std::size_t>(width) * 2);
        return image;
      }
      image = QImage(width, height, QImage::Format_RGB32);
      if (image.isNull()) return {};
      if (bpp == 32 && is888) {
        for (int y = 0; y < height; ++y) {
          auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
          std::memcpy(d, row(y), static_cast<std::size_t>(width) * 4);
          for (int x = 0; x < width; ++x) d[x] |= 0xFF000000u;
        }
        return image;
      }
      const Channel r(masks[0]), g(masks[1]), b(masks[2]);
      for (int y = 0; y < height; ++y) {
        const BYTE* s = row(y);
        auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
          DWORD p = 0;
          if (bpp == 16) p = static_cast<DWORD>(s[2 * x] | (s[2 * x + 1] << 8));
          else std::memcpy(&p, s + 4 * x, 4);
          d[x] = qRgb(r.Get(p), g.Get(p), b.Get(p));
        }
      }
      return image;
    }
    case 24: {
      image = QImage(width, height, QImage::Format_BGR888);
      if (image.isNull()) return {};
      for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), row(y), static_cast<std::size_t>(width) * 3);
      return image;
    }
    default:
      return {};
  }
}

QImage DibToImage(const TDib& dib) {
  if (!dib.IsOK()) return {};
  const BYTE* start = reinterpret_cast<const BYTE*>(dib.Info());
  const BYTE* bits = dib.Bits();
  const std::size_t offset = static_cast<std::size_t>(bits - start);
  if (offset > dib.SizeDib()) return {};
  return DibToImage(*dib.Info(), dib.Colors(), dib.NumColors(), bits, dib.SizeDib() - offset);
}

namespace {

WORD NaturalDepth(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8: return image.colorCount() <= 16 && image.colorCount() > 2 ? 4 : 8;
    case QImage::Format_Grayscale8: return 8;
    case QImage::Format_RGB555:
    case QImage::Format_RGB16: return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return 24;
    default: return 32;
  }
}

QVector<QRgb> StandardColours16() {
  static const BYTE kColours[16][3] = {
      {0, 0, 0},     {0, 0, 128},   {0, 128, 0},     {0, 128, 128}, {128, 0, 0}, {128, 0, 128},
      {128, 128, 0}, {128, 128, 128}, {192, 192, 192}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255},
      {255, 0, 0},   {255, 0, 255}, {255, 255, 0},   {255, 255, 255}};
  QVector<QRgb> table;
  for (const auto& c : kColours) table.push_back(qRgb(c[0], c[1], c[2]));
  return table;
}

// The image as indexes of at most 2^bits colours.
QImage Indexed(const QImage& image, int bits) {
  const int full = 1 << bits;
  const auto f = image.format();
  if ((f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB) &&
      image.colorCount() <= full)
    return image.convertToFormat(QImage::Format_Indexed8);
  const Qt::ImageConversionFlags exact = Qt::AvoidDither | Qt::ThresholdDither;
  if (bits == 1) return image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither)
                     .convertToFormat(QImage::Format_Indexed8);
  QImage indexed = image.convertToFormat(QImage::Format_Indexed8, exact);
  if (indexed.colorCount() <= full) return indexed;
  return image.convertToFormat(QImage::Format_Indexed8, StandardColours16(), Qt::ThresholdDither);
}

}  // namespace

TDib DibFromImage(const QImage& image, WORD bitCount, bool topDown) {
  if (image.isNull()) return TDib();
  const WORD bpp = bitCount ? bitCount : NaturalDepth(image);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return TDib();
  const int width = image.width(), height = image.height();

  QImage source;
  QVector<QRgb> table;
  bool bitFields = false;
  switch (bpp) {
    case 1:
    case 4:
    case 8:
      source = Indexed(image, bpp);
      table = source.colorTable();
      if (table.isEmpty() || table.size() > (1 << bpp)) table.resize(1 << bpp, qRgb(0, 0, 0));
      break;
    case 16:
      bitFields = image.format() == QImage::Format_RGB16;
      source = bitFields ? image : image.convertToFormat(QImage::Format_RGB555);
      break;
    case 24: source = image.convertToFormat(QImage::Format_BGR888); break;
    default: source = image.convertToFormat(QImage::Format_RGB32); break;
  }
  if (source.isNull()) return TDib();

  const std::size_t rowBytes = DibRowBytes(width, bpp);
  const std::size_t colours = table.size();
  const std::size_t header = sizeof(BITMAPINFOHEADER) + (bitFields ? 12 : 0) + colours * sizeof(RGBQUAD);
  HGLOBAL block = GlobalAlloc(GHND, header + rowBytes * static_cast<std::size_t>(height));
  if (!block) return TDib();
  TDib dib(block);
  BITMAPINFOHEADER* h = dib.Info();
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = topDown ? -height : height;
  h->biPlanes = 1;
  h->biBitCount = bpp;
  h->biCompression = bitFields ? BI_BITFIELDS : BI_RGB;
  h->biSizeImage = static_cast<DWORD>(rowBytes * static_cast<std::size_t>(height));
  h->biXPelsPerMeter = kDibPixelsPerMeter;
  h->biYPelsPerMeter = kDibPixelsPerMeter;
  h->biClrUsed = (colours == 0 || colours == (std::size_t{1} << bpp)) ? 0 : static_cast<DWORD>(colours);
  if (bitFields) {
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(reinterpret_cast<BYTE*>(h) + sizeof(BITMAPINFOHEADER), masks, sizeof masks);
  }
  RGBQUAD* quads = dib.Colors();
  for (std::size_t i = 0; i < colours; ++i)
    quads[i] = {static_cast<BYTE>(qBlue(table[i])), static_cast<BYTE>(qGreen(table[i])),
                static_cast<BYTE>(qRed(table[i])), 0};

  BYTE* bits = dib.Bits();
  for (int y = 0; y < height; ++y) {
    BYTE* d = bits + rowBytes * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    const uchar* s = source.constScanLine(y);
    switch (bpp) {
      case 1:
        for (int x = 0; x < width; ++x)
          if (s[x] & 1) d[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        break;
      case 4:
        for (int x = 0; x < width; ++x) d[x / 2] |= static_cast<BYTE>((x & 1) ? (s[x] & 0x0F) : (s[x] << 4));
        break;
      case 8: std::memcpy(d, s, static_cast<std::size_t>(width)); break;
      case 16: std::memcpy(d, s, static_cast<std::size_t>(width) * 2); break;
      case 24: std::memcpy(d, s, static_cast<std::size_t>(width) * 3); break;
      default:
        std::memcpy(d, s, static_cast<std::size_t>(width) * 4);
        for (int x = 0; x < width; ++x) d[4 * x + 3] = 0;
        break;
    }
  }
  return dib;
}

}  // namespace platform
