/*
 * Loads enhanced and Windows metafiles and draws them by way of SVG. Open reads the whole file,
 * picks a loader by the signature, and derives the pixel size from the frame and the reference
 * device. Play converts the kept bytes to SVG on first use, through emf2svg or libwmf, and lets Qt
 * render the result. LoadMetafilePicture puts these together: it plays onto a white
 * screen-compatible bitmap and takes a DIB from it, converting 16-bit and 32-bit pixels to 24.
 */
#include "pictures/metafile.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pictures/bitmap_base.h"
#include "pictures/bmp.h"
#include "pictures/dib_utils.h"
#include "platform/file.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"

extern "C" {
#include <emf2svg.h>
}
#include <libwmf/api.h>
#include <libwmf/svg.h>

// What a loaded metafile keeps between Open and Play. Both loaders fill the same fields, so the
// size arithmetic is shared and only the SVG conversion looks at the enhanced flag.
struct TEnhMetaFile {
  bool enhanced = false;
  std::string bytes;  // the enhanced metafile, or the Windows metafile to convert
  TRect frame;        // 0.01 mm
  TSize devicePixels;
  TSize deviceMillimetres;
  std::vector<PALETTEENTRY> palette;
  QByteArray svg;  // the drawing, made once when first played
};

namespace {

constexpr std::uint32_t kEmrEof = 14;

// Reads past the end give 0 rather than failing, so callers can test a field of a short file and
// simply see no match.
std::uint32_t LeU32(const std::string& s, std::size_t at) {
  if (at + 4 > s.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::int32_t LeI32(const std::string& s, std::size_t at) { return static_cast<std::int32_t>(LeU32(s, at)); }
std::uint16_t LeU16(const std::string& s, std::size_t at) {
  if (at + 2 > s.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::int16_t LeI16(const std::string& s, std::size_t at) { return static_cast<std::int16_t>(LeU16(s, at)); }

// Rounds halves away from zero by adding half the divisor with the quotient's sign: 7 / 2 gives 4
// and -7 / 2 gives -4. A zero divisor or a quotient outside int gives -1, which callers cannot
// tell from a true -1.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
  if (c == 0) return -1;
  std::int64_t n = a * b;
  n += ((n < 0) != (c < 0)) ? -c / 2 : c / 2;
  const std::int64_t q = n / c;
  if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(q);
}

bool ReadWholeFile(const char* path, std::string& bytes) {
  const int file = platform::FileOpen(path, platform::kOpenRead | platform::kOpenBinary, platform::kShareDenyWrite);
  if (file < 0) return false;
  const std::int64_t length = platform::FileLength(file);
  // Empty files and those of 1 GiB or more are refused before memory is taken for them.
  bool ok = length > 0 && length < (std::int64_t{1} << 30);
  if (ok) {
    bytes.resize(static_cast<std::size_t>(length));
    ok = platform::FileRead(file, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
  }
  platform::FileClose(file);
  return ok;
}

// The screen as the reference device of a converted Windows metafile.
void ScreenDevice(TSize& pixels, TSize& millimetres) {
  TScreenDC screen;
  pixels = TSize(screen.GetDeviceCaps(HORZRES), screen.GetDeviceCaps(VERTRES));
  millimetres = TSize(screen.GetDeviceCaps(HORZSIZE), screen.GetDeviceCaps(VERTSIZE));
}

// A Windows metafile header: type 1 or 2, header size 9 words, version
// 0x100 or 0x300, and the file size in words within the data.
bool IsWindowsMetafile(const std::string& s, std::size_t at) {
  const std::uint16_t type = LeU16(s, at), words = LeU16(s, at + 2), version = LeU16(s, at + 4);
  // The size test may stand beside the others because the reads above give 0 beyond the end.
  return s.size() >= at + 18 && (type == 1 || type == 2) && words == 9 && (version == 0x100 || version == 0x300);
}

std::unique_ptr<TEnhMetaFile> LoadEnhanced(std::string bytes) {
  // EMR_HEADER: type 1, bounds, frame, signature, ..., device and millimetres.
  if (bytes.size() < 88 || LeU32(bytes, 0) != 1) return nullptr;
  auto emf = std::make_unique<TEnhMetaFile>();
  emf->enhanced = true;
  emf->frame = TRect(LeI32(bytes, 24), LeI32(bytes, 28), LeI32(bytes, 32), LeI32(bytes, 36));
  const std::uint32_t palEntries = LeU32(bytes, 68);
  emf->devicePixels = TSize(LeI32(bytes, 72), LeI32(bytes, 76));
  emf->deviceMillimetres = TSize(LeI32(bytes, 80), LeI32(bytes, 84));
  // Open divides by the millimetres and scales by the pixels, so a device without positive sizes
  // is refused.
  if (emf->devicePixels.cx <= 0 || emf->devicePixels.cy <= 0 || emf->deviceMillimetres.cx <= 0 ||
      emf->deviceMillimetres.cy <= 0)
    return nullptr;
  // The palette stands in the EMR_EOF record at the end.
  if (palEntries > 0 && palEntries <= 256) {
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
      const std::uint32_t type = LeU32(bytes, at), size = LeU32(bytes, at + 4);
      // A size below 8 would stall the walk or land it inside the same record. Stopping here only
      // leaves the palette empty; the metafile still loads.
      if (size < 8 || size % 4 || at + size > bytes.size()) break;
      if (type == kEmrEof) {
        const std::uint32_t count = LeU32(bytes, at + 8), offset = LeU32(bytes, at + 12);
        // The entries must lie behind the record's 16 fixed bytes and within it: 256 entries at
        // offset 16 need a record of at least 1040 bytes.
        if (count <= 256 && offset >= 16 && offset + 4 * std::size_t{count} <= size)
          for (std::uint32_t i = 0; i < count; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at + offset + 4 * i);
            emf->palette.push_back(PALETTEENTRY{p[0], p[1], p[2], p[3]});
          }
        break;
      }
      at += size;
    }
  }
  emf->bytes = std::move(bytes);
  return emf;
}

std::unique_ptr<TEnhMetaFile> LoadWindows(std::string bytes) {
  auto emf = std::make_unique<TEnhMetaFile>();
  ScreenDevice(emf->devicePixels, emf->deviceMillimetres);
  if (LeU32(bytes, 0) == kPlaceableKey) {
    // The extents of the placeable header; its checksum is not verified.
    const int left = LeI16(bytes, 6), top = LeI16(bytes, 8), right = LeI16(bytes, 10), bottom = LeI16(bytes, 12);
    const int inch = LeU16(bytes, 14);
    if (inch == 0 || !IsWindowsMetafile(bytes, kPlaceableHeaderBytes)) return nullptr;
    // The header counts 16-bit words; the 64-bit factor keeps the doubling from wrapping.
    const std::uint64_t size = 2ull * LeU32(bytes, kPlaceableHeaderBytes + 6);
    // The subtraction cannot go below zero, since IsWindowsMetafile has found 18 bytes after the
    // placeable header.
    if (size < 18 || size > bytes.size() - kPlaceableHeaderBytes) return nullptr;
    // 2540 is the number of 0.01 mm in an inch: an extent of 720 at 1440 units per inch gives
    // 1270. Reversed extents give a negative frame, which LoadMetafilePicture later turns down by
    // its size test.
    emf->frame = TRect(0, 0, MulDivRound(right - left, 2540, inch), MulDivRound(bottom - top, 2540, inch));
    // The library reads the placeable header itself, for the extents.
    bytes.resize(kPlaceableHeaderBytes + static_cast<std::size_t>(size));
  } else {
    if (!IsWindowsMetafile(bytes, 0)) return nullptr;
    // Without a picture size the reference device's whole page is the frame.
    emf->frame = TRect(0, 0, emf->deviceMillimetres.cx * 100, emf->deviceMillimetres.cy * 100);
  }
  emf->bytes = std::move(bytes);
  return emf;
}

// An empty array means the conversion failed. The library's buffer is copied into the array, so it
// is freed here whatever the result.
QByteArray EnhancedToSvg(TEnhMetaFile& emf, int width, int height) {
  generatorOptions options{};
  char nameSpace[] = "";
  options.nameSpace = nameSpace;
  options.svgDelimiter = true;
  options.emfplus = true;
  options.imgWidth = width;
  options.imgHeight = height;
  char* out = nullptr;
  std::size_t outLength = 0;
  QByteArray svg;
  if (emf2svg(emf.bytes.data(), emf.bytes.size(), &out, &outLength, &options) && out)
    svg = QByteArray(out, static_cast<qsizetype>(outLength));
  std::free(out);
  return svg;
}

// libwmf needs its steps in this order: open the memory, scan for the bounding box, set up the SVG
// device with that box, then play. An empty array means that no drawing came out.
QByteArray WindowsToSvg(TEnhMetaFile& emf, int width, int height) {
  wmfAPI* api = nullptr;
  wmfAPI_Options options;
  std::memset(&options, 0, sizeof options);
  options.function = wmf_svg_function;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  QByteArray svg;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    return svg;
  }
  wmfD_Rect bbox;
  if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(emf.bytes.data()), static_cast<long>(emf.bytes.size())) ==
          wmf_E_None &&
      wmf_scan(api, 0, &bbox) == wmf_E_None) {
    wmf_svg_t* device = WMF_SVG_GetData(api);
    // Without a stream of its own to write to, libwmf collects the output in memory.
    device->out = wmf_stream_create(api, nullptr);
    device->bbox = bbox;
    device->width = static_cast<unsigned>(width);
    device->height = static_cast<unsigned>(height);
    const bool played = device->out && wmf_play(api, 0, &bbox) == wmf_E_None;
    char* out = nullptr;
    unsigned long outLength = 0;
    // Closing the stream is what hands over the collected text, so it is done even after a failed
    // play. The buffer belongs to the API object and has to be freed before that is destroyed.
    if (device->out) wmf_stream_destroy(api, device->out, &out, &outLength);
    if (played && out) svg = QByteArray(out, static_cast<qsizetype>(outLength));
    if (out) wmf_free(api, out);
    wmf_mem_close(api);
  }
  wmf_api_destroy(api);
  return svg;
}

}  // namespace

TWMF::TWMF() = default;

TWMF::TWMF(const char* path) { Open(path); }

TWMF::~TWMF() { Close(); }

void TWMF::Close() {
  delete Metafile;
  Metafile = nullptr;
  if (Palette) DeleteObject(Palette);
  Palette = nullptr;
  Loaded = 0;
}

// Drops the previous metafile first, so after a failure the object is unloaded rather than still
// holding the old picture.
bool TWMF::Open(const char* path) {
  Close();
  if (!path) return false;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  std::unique_ptr<TEnhMetaFile> emf =
      LeU32(bytes, 40) == kEnhMetafileSignature ? LoadEnhanced(std::move(bytes)) : LoadWindows(std::move(bytes));
  if (!emf) return false;
  const TRect& f = emf->frame;
  // The frame is in 0.01 mm, hence the factor 100: a frame 21000 wide on a device of 1920 pixels
  // and 480 mm gives 21000 * 1920 / 48000 = 840.
  Width = MulDivRound(f.right - f.left, emf->devicePixels.cx, emf->deviceMillimetres.cx * std::int64_t{100});
  Height = MulDivRound(f.bottom - f.top, emf->devicePixels.cy, emf->deviceMillimetres.cy * std::int64_t{100});
  if (!emf->palette.empty()) {
    std::vector<unsigned char> block(sizeof(LOGPALETTE) + emf->palette.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(emf->palette.size());
    std::memcpy(lp->palPalEntry, emf->palette.data(), emf->palette.size() * sizeof(PALETTEENTRY));
    Palette = CreatePalette(lp);
  }
  // Ownership passes to the raw pointer here; Close deletes it.
  Metafile = emf.release();
  Loaded = 1;
  return true;
}

// The caller's rectangle is not used: the drawing goes to the metafile's own frame, converted to
// device pixels. Edges are rounded separately, so the drawn width can differ by a pixel from
// Width. True is also returned when the conversion gave nothing to draw.
bool TWMF::Play(HDC dc, const TRect&) {
  if (!Loaded || !Metafile || !dc) return false;
  const TEnhMetaFile& m = *Metafile;
  const std::int64_t mmX = m.deviceMillimetres.cx * std::int64_t{100};
  const std::int64_t mmY = m.deviceMillimetres.cy * std::int64_t{100};
  const TRect target(MulDivRound(m.frame.left, m.devicePixels.cx, mmX), MulDivRound(m.frame.top, m.devicePixels.cy, mmY),
                     MulDivRound(m.frame.right, m.devicePixels.cx, mmX),
                     MulDivRound(m.frame.bottom, m.devicePixels.cy, mmY));
  if (Palette) {
    SelectPalette(dc, Palette, FALSE);
    RealizePalette(dc);
  }
  // The size depends only on the frame and device, so the SVG stays valid for later calls. A
  // failed conversion leaves it empty and is tried again next time.
  if (Metafile->svg.isEmpty())
    Metafile->svg = m.enhanced ? EnhancedToSvg(*Metafile, target.Width(), target.Height())
                               : WindowsToSvg(*Metafile, target.Width(), target.Height());
  if (Metafile->svg.isEmpty()) return true;  // nothing the libraries can draw
  QSvgRenderer renderer(Metafile->svg);
  if (!renderer.isValid()) return true;
  renderer.render(&dc->Painter(), QRectF(target.left, target.top, target.Width(), target.Height()));
  return true;
}

// Size limits are checked before the bitmap is created. The result of Play is not looked at, so a
// metafile the libraries cannot draw yields a white picture.
HGLOBAL LoadMetafilePicture(const char* path) {
  TWMF metafile;
  if (!metafile.Open(path) || metafile.Width <= 0 || metafile.Height <= 0 || metafile.Width > kPictureMaxSide ||
      metafile.Height > kPictureMaxSide)
    return nullptr;
  TScreenDC screen;
  HBITMAP bitmap = CreateCompatibleBitmap(&screen, metafile.Width, metafile.Height);
  if (!bitmap) return nullptr;
  {
    TMemoryDC dc(*bitmap);
    dc.PatBlt(0, 0, metafile.Width, metafile.Height, WHITENESS);
    metafile.Play(&dc, TRect(0, 0, metafile.Width, metafile.Height));
    // The bitmap has to be out of the device context before its pixels are taken and it is deleted
    // below.
    dc.RestoreBitmap();
  }
  _TDIB taken(bitmap, metafile.GetPalette());
  DeleteObject(bitmap);
  if (!taken.DibHandle) return nullptr;
  // Other depths are returned as they were taken; only these two are rewritten, row by row, into a
  // 24-bit DIB.
  if (taken.BitsPerPixel != 16 && taken.BitsPerPixel != 32) return taken.TakeDib();
  _TDIB result(taken.Width, taken.Height, 24);
  if (!result.DibHandle) return nullptr;
  // The two depths have different row lengths, so each row's start is computed separately; using
  // the same y on both sides keeps the row order.
  const std::size_t from = DibRowLength(taken), to = DibRowLength(result);
  for (std::int32_t y = 0; y < taken.Height; ++y) {
    const BYTE* source = taken.BitsPtr + from * static_cast<std::size_t>(y);
    BYTE* dest = result.BitsPtr + to * static_cast<std::size_t>(y);
    if (taken.BitsPerPixel == 16) Rgb555ToRgb24(dest, source, static_cast<std::size_t>(taken.Width));
    else Rgb32ToRgb24(dest, source, static_cast<std::size_t>(taken.Width));
  }
  return result.TakeDib();
}
