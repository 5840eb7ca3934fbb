#pragma once
// A small sample picture and the bytes of a bitmap file made from it, for
// the tests that read bitmap files through the loaders.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dib.h"

namespace testsupport {

inline void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 3 x 2 picture with a different colour in every pixel.
inline QImage SamplePicture() {
  QImage image(3, 2, QImage::Format_RGB32);
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(0, 0, 255),
                          qRgb(9, 99, 199), qRgb(200, 100, 50), qRgb(1, 2, 3)};
  for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, colours[i]);
  return image;
}

// The bytes of a bitmap file of the image at a depth; `gap` bytes between
// the colour table and the pixels (the file header points past them).
inline std::string BitmapFile(const QImage& image, WORD bits, std::size_t gap = 0, bool topDown = false) {
  TDib dib = platform::DibFromImage(image, bits, topDown);
  const auto* block = static_cast<const char*>(GlobalLock(dib.Handle()));
  const std::size_t size = dib.SizeDib();
  const std::size_t table = 40 + dib.NumColors() * 4;
  std::string file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<std::uint32_t>(14 + size + gap));
  Put32(file, 10, static_cast<std::uint32_t>(14 + table + gap));
  file.append(block, table);
  file.append(gap, '\x55');
  file.append(block + table, size - table);
  GlobalUnlock(dib.Handle());
  return file;
}

}  // namespace testsupport
