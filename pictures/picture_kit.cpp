/*
 * Turns PNG and TIFF files, or PNG bytes in memory, into 24-bit DIBs, leaving the decoding to
 * libpng and libtiff. A decoder opens its source, learns the width and height, has Dib24 allocate
 * a block to match and fills it in BGR order from the bottom row up. Dib24 owns the block until
 * Done hands it over, so an early return after a failed decode frees it.
 */
#include "pictures/picture_kit.h"

#include <png.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "pictures/bitmap_base.h"
#include "pictures/jpeg.h"
#include "pictures/large_block.h"
#include "platform/dib.h"
#include "platform/file_system.h"

namespace {

// A blank 24-bit DIB of that size, locked; null when too large.
struct Dib24 {
  HGLOBAL handle = nullptr;
  BYTE* bits = nullptr;
  std::size_t row = 0;

  // Call once per object, before bits or row are used. The sides are tested before they are cast
  // or multiplied, and the size test keeps header plus pixels within a signed 32-bit count. When
  // it returns false no block is held.
  bool Make(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kPictureMaxSide || height > kPictureMaxSide) return false;
    row = DibRowBytes(static_cast<LONG>(width), 24);
    const std::size_t image = row * height;
    if (image > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 40) return false;
    handle = GlobalAlloc(GHND, 40 + image);
    if (!handle) return false;
    auto* block = static_cast<BYTE*>(GlobalLock(handle));
    PreferHugePages(block, 40 + image);
    BITMAPINFOHEADER h;
    h.biWidth = static_cast<LONG>(width);
    h.biHeight = static_cast<LONG>(height);
    h.biBitCount = 24;
    h.biSizeImage = static_cast<DWORD>(image);
    h.biXPelsPerMeter = h.biYPelsPerMeter = platform::kDibPixelsPerMeter;
    std::memcpy(block, &h, sizeof h);
    bits = block + sizeof h;
    return true;
  }
  // The handle becomes null here, so the destructor leaves the block alone. bits must not be used
  // afterwards, as the block is unlocked.
  HGLOBAL Done() {
    GlobalUnlock(handle);
    return std::exchange(handle, nullptr);
  }
  ~Dib24() {
    if (handle) {
      GlobalUnlock(handle);
      GlobalFree(handle);
    }
  }
};

// Decodes the image begun by png_image_begin_read_*: BGR, bottom row first,
// alpha composited onto black.
HGLOBAL FinishPng(png_image& image, const BYTE* rgb = nullptr) {
  image.format = PNG_FORMAT_BGR;
  Dib24 dib;
  if (!dib.Make(image.width, image.height) || dib.row > static_cast<std::size_t>(INT32_MAX)) {
    png_image_free(&image);
    return nullptr;
  }
  png_color background{};
  if (rgb) background = png_color{rgb[0], rgb[1], rgb[2]};
  // The negative stride tells libpng that the first row in the buffer is the bottom one. Without a
  // background colour it composites onto what the buffer already holds, so the black comes from
  // the zero fill of GHND.
  if (!png_image_finish_read(&image, rgb ? &background : nullptr, dib.bits, -static_cast<png_int_32>(dib.row), nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  return dib.Done();
}

std::string Local(const char* path) { return path && *path ? platform::LocalPath(path) : std::string(); }

}  // namespace

HGLOBAL KitDecodePng(const char* path) {
  const std::string local = Local(path);
  if (local.empty()) return nullptr;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, local.c_str())) return nullptr;
  return FinishPng(image);
}

HGLOBAL KitDecodePngBytes(const BYTE* data, std::size_t size, const BYTE* rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!data || !png_image_begin_read_from_memory(&image, data, size)) return nullptr;
  return FinishPng(image, rgb);
}

HGLOBAL KitDecodeTiff(const char* path) {
  const std::string local = Local(path);
  if (local.empty()) return nullptr;
  TIFF* tiff = TIFFOpen(local.c_str(), "r");
  if (!tiff) return nullptr;
  // These stay zero when the file lacks the tag, and Make then refuses the size.
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  Dib24 dib;
  std::vector<std::uint32_t> raster;
  bool ok = dib.Make(width, height);
  if (ok) {
    raster.resize(static_cast<std::size_t>(width) * height);
    // Bottom row first, as the DIB holds them.
    ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_BOTLEFT, 0) != 0;
  }
  TIFFClose(tiff);
  if (!ok) return nullptr;
  // Raster rows are packed but DIB rows are padded to four bytes: at width 5 a row takes 16 bytes,
  // not 15. A raster pixel 0xFF332211 is stored as the bytes 33 22 11, its alpha dropped.
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint32_t* in = &raster[static_cast<std::size_t>(y) * width];
    BYTE* out = dib.bits + dib.row * y;
    for (std::uint32_t x = 0; x < width; ++x) {
      out[3 * x] = static_cast<BYTE>(TIFFGetB(in[x]));
      out[3 * x + 1] = static_cast<BYTE>(TIFFGetG(in[x]));
      out[3 * x + 2] = static_cast<BYTE>(TIFFGetR(in[x]));
    }
  }
  return dib.Done();
}

HGLOBAL KitDecodeAny(const char* path) {
  if (HGLOBAL dib = KitDecodePng(path)) return dib;
  const std::string local = Local(path);
  FILE* file = local.empty() ? nullptr : std::fopen(local.c_str(), "rb");
  if (!file) return nullptr;
  unsigned char magic[4] = {};
  const std::size_t got = std::fread(magic, 1, sizeof magic, file);
  std::fclose(file);
  if (got < 4) return nullptr;
  // The 42 is a 16-bit number in the file's own byte order, so it shows in the third byte after II
  // and in the fourth after MM.
  if ((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42) || (magic[0] == 'M' && magic[1] == 'M' && magic[3] == 42))
    return KitDecodeTiff(path);
  if (magic[0] == 0xFF && magic[1] == 0xD8) return ReadJpegFile(path);
  return nullptr;
}
