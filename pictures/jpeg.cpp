/*
 * Connects the C decoder and encoder to DIBs and paths. For reading, the decoder calls MakeDib
 * once it knows the picture's size; MakeDib allocates the block, records it in the destination
 * structure and tells the decoder where rows go, so pixels land in the DIB without an intermediate
 * copy. ReadJpegFile then unlocks the block and either returns it or frees it, depending on the
 * decoder's result.
 */
#include "pictures/jpeg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "pictures/bitmap_base.h"
#include "pictures/jpeg_core.h"
#include "pictures/large_block.h"
#include "platform/dib.h"
#include "platform/file_system.h"

namespace {

// The JPEG reader's destination: the DIB as it is being filled.
struct cjpeg_dest_struct {
  // Stays null until MakeDib has allocated, which is how ReadJpegFile knows whether there is a
  // block to unlock or free.
  HGLOBAL DibHandle = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t RowLength = 0;
  BITMAPINFOHEADER* Header = nullptr;
  BYTE* Bits = nullptr;
};

unsigned char* MakeDib(void* context, unsigned width, unsigned height, int grey, std::ptrdiff_t* stride) {
  auto& dest = *static_cast<cjpeg_dest_struct*>(context);
  if (width == 0 || height == 0 || width > kPictureMaxSide || height > kPictureMaxSide) return nullptr;
  const WORD bits = grey ? 8 : 24;
  const std::size_t row = DibRowBytes(static_cast<LONG>(width), bits);
  const std::size_t colours = grey ? 256 : 0;
  const std::size_t size = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + row * height;
  dest.DibHandle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
  if (!dest.DibHandle) return nullptr;
  auto* block = static_cast<BYTE*>(GlobalLock(dest.DibHandle));
  // Asked for before the header, table and rows are filled in; blocks under 8 MiB are left as they
  // are.
  PreferHugePages(block, size);
  dest.Header = reinterpret_cast<BITMAPINFOHEADER*>(block);
  dest.Width = static_cast<std::int32_t>(width);
  dest.Height = static_cast<std::int32_t>(height);
  dest.RowLength = static_cast<std::int32_t>(row);
  BITMAPINFOHEADER& h = *dest.Header;
  h = BITMAPINFOHEADER{};
  h.biWidth = dest.Width;
  h.biHeight = dest.Height;
  h.biBitCount = bits;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(row * height);
  h.biXPelsPerMeter = h.biYPelsPerMeter = platform::kDibPixelsPerMeter;
  h.biClrUsed = static_cast<DWORD>(colours);
  auto* table = reinterpret_cast<RGBQUAD*>(block + sizeof(BITMAPINFOHEADER));
  for (std::size_t i = 0; i < colours; ++i) {
    const BYTE v = static_cast<BYTE>(i);
    table[i] = RGBQUAD{v, v, v, 0};
  }
  dest.Bits = block + sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
  // Scanline 0 is the top row, the DIB's last.
  *stride = -static_cast<std::ptrdiff_t>(row);
  // With 3 rows of 12 bytes, scanline 0 goes to offset 24 and the stride of -12 brings scanline 2
  // to offset 0.
  return dest.Bits + row * (height - 1);
}

FILE* OpenFile(std::string_view path, const char* mode) {
  const std::string local = platform::LocalPath(path);
  FILE* file = local.empty() ? nullptr : std::fopen(local.c_str(), mode);
  if (!file) std::fprintf(stderr, "can't open %.*s\n", static_cast<int>(path.size()), path.data());
  return file;
}

}  // namespace

HGLOBAL ReadJpegFile(std::string_view path) {
  FILE* file = OpenFile(path, "rb");
  if (!file) return nullptr;
  cjpeg_dest_struct dest;
  const int result = zav_jpeg_decode(file, MakeDib, &dest);
  std::fclose(file);
  if (dest.DibHandle) GlobalUnlock(dest.DibHandle);
  // A decoder error can come after the block was allocated and partly filled, so the incomplete
  // picture is freed here.
  if (result != 0 && dest.DibHandle) {
    GlobalFree(dest.DibHandle);
    return nullptr;
  }
  return dest.DibHandle;
}

bool WriteJpegFromRgb(std::string_view path, std::int32_t width, std::int32_t height, const BYTE* rgb,
                      int quality) {
  if (width <= 0 || height <= 0 || !rgb) return false;
  FILE* file = OpenFile(path, "wb");
  if (!file) return false;
  const int result =
      zav_jpeg_encode_rgb(file, static_cast<unsigned>(width), static_cast<unsigned>(height), rgb, quality);
  // Closing comes first in the expression so that it happens even after a failed encode, and
  // because the last buffered bytes may only fail to be written then. A failed write leaves the
  // partial file in place.
  return std::fclose(file) == 0 && result == 0;
}
