/*
 * Loads a Photo CD picture into a packed DIB through a table of library entry points. TKPCD::Load
 * opens the file, picks a resolution, passes on rotation, format and palette, and then asks for
 * the picture. The second half is a decoder that fills the same kind of table: Open keeps the
 * file's bytes under a handle, the setters record choices there, and LoadImage does the
 * conversion. BuiltInPhotoCd binds that decoder, and CurrentPhotoCd picks it when PhotoCdLibrary
 * has no module.
 */
#include "pictures/photo_cd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dib.h"
#include "platform/file.h"
#include "platform/gdi/gdi.h"

// --- the reader --------------------------------------------------------------

namespace {

// The table holds untyped pointers, so nothing checks that Fn matches the function behind one;
// each use must name the right type.
template <typename Fn>
Fn Entry(void* entry) {
  return reinterpret_cast<Fn>(entry);
}

}  // namespace

TKPCD::TKPCD(const TPhotoCdBinding& binding) : binding_(binding) {}

// The result of Load is dropped here.
TKPCD::TKPCD(std::string_view path, const TPhotoCdBinding& binding) : binding_(binding) { Load(path); }

TKPCD::~TKPCD() {
  // The block goes back through the library that allocated it. After TakeDib the handle is null
  // and the caller owns the block.
  if (DibHandle && Ready() && binding_.Library->PCDfreeBitmap)
    Entry<PCDfreeBitmapProc>(binding_.Library->PCDfreeBitmap)(DibHandle);
  DibHandle = nullptr;
  Close();
}

bool TKPCD::Ready() const { return binding_.Library && binding_.Library->Module; }

void TKPCD::Close() {
  if (ImageHandle && Ready() && binding_.Library->PCDclose) Entry<PCDcloseProc>(binding_.Library->PCDclose)(ImageHandle);
  ImageHandle = 0;
}

HGLOBAL TKPCD::TakeDib() { return std::exchange(DibHandle, nullptr); }

// Returns false at the first step that fails; the entries report success as 0. An image opened
// before a later failure stays open until the next Load, Close or the destructor.
bool TKPCD::Load(std::string_view path) {
  if (!Ready()) return false;
  const TPhotoCdLibrary& l = *binding_.Library;
  // A library that lacks an entry cannot load.
  for (void* e : {l.PCDopen, l.PCDclose, l.PCDgetCount, l.PCDgetRotation, l.PCDsetTransform, l.PCDsetResolution,
                  l.PCDsetFormat, l.PCDsetPalette, l.PCDloadImage, l.PCDfreeBitmap})
    if (!e) return false;
  // Closed first, because opening overwrites ImageHandle and the earlier image could no longer be
  // released.
  Close();
  const std::string name(path);
  if (Entry<PCDopenProc>(l.PCDopen)(name.c_str(), &ImageHandle) != 0) {
    ImageHandle = 0;
    return false;
  }
  DWORD available = 0, unused = 0;
  if (Entry<PCDgetCountProc>(l.PCDgetCount)(ImageHandle, &available, &unused) != 0) return false;
  // Bit r of the mask stands for resolution r; the range test keeps the shift valid.
  const auto has = [available](std::int32_t r) { return r >= 0 && r < 32 && (available >> r) & 1; };
  std::int32_t found = -1;
  // The wanted resolution wins if present. With 0 to 2 available and 4 wanted, kSearchDown ends at
  // 2, while kSearchUp tries 4 and 5 and the load fails.
  if (has(Resolution)) {
    found = Resolution;
  } else if (ResolutionFallback == kSearchUp) {
    for (std::int32_t r = std::max(Resolution, 0); r <= 5 && found < 0; ++r)
      if (has(r)) found = r;
  } else if (ResolutionFallback == kSearchDown) {
    for (std::int32_t r = std::min(Resolution, 5); r >= 0 && found < 0; --r)
      if (has(r)) found = r;
  }
  if (found < 0) return false;
  // The resolution found replaces the wanted one, so a later Load starts its search from here.
  Resolution = found;

  std::int32_t rotation = 0;
  if (Entry<PCDgetRotationProc>(l.PCDgetRotation)(ImageHandle, &rotation) != 0 ||
      Entry<PCDsetTransformProc>(l.PCDsetTransform)(ImageHandle, rotation) != 0 ||
      Entry<PCDsetResolutionProc>(l.PCDsetResolution)(ImageHandle, Resolution) != 0)
    return false;
  // The old picture is kept until the new file has passed the steps above. A failure after this
  // point leaves DibHandle null.
  if (DibHandle) {
    if (Entry<PCDfreeBitmapProc>(l.PCDfreeBitmap)(DibHandle) != 0) return false;
    DibHandle = nullptr;
  }
  std::int32_t format;
  // Palette is set only for the two indexed formats and keeps its former value for the others.
  switch (ColourFormat) {
    case 0: format = kPcdFormatPalette, Palette = binding_.Palette16; break;
    case 1: format = kPcdFormatPalette, Palette = binding_.Palette256; break;
    case 2: format = kPcdFormatRgb; break;
    case 3: format = kPcdFormatGrey; break;
    default: return false;
  }
  if (Entry<PCDsetFormatProc>(l.PCDsetFormat)(ImageHandle, format) != 0) return false;
  if (format == kPcdFormatPalette && Entry<PCDsetPaletteProc>(l.PCDsetPalette)(ImageHandle, Palette) != 0)
    return false;
  HGLOBAL dib = nullptr;
  if (Entry<PCDloadImageProc>(l.PCDloadImage)(ImageHandle, 0, &dib) != 0 || !dib) return false;
  DibHandle = dib;
  return true;
}

// --- our decoder -------------------------------------------------------------

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr char kSignature[] = "PCD_IPI";

// What the decoder keeps per open handle: the file's bytes and the choices that LoadImage will
// use.
struct PcdImage {
  std::vector<BYTE> bytes;  // the file up to the end of the largest base image
  std::int32_t rotation = 0;
  std::int32_t transform = 0;
  std::int32_t resolution = 0;
  std::int32_t format = kPcdFormatRgb;
  HPALETTE palette = nullptr;
};

struct Decoder {
  std::map<std::int32_t, PcdImage> images;
  // Starts at 1, since TKPCD takes an ImageHandle of 0 to mean that nothing is open.
  std::int32_t nextHandle = 1;
};

Decoder& Images() {
  static Decoder decoder;
  return decoder;
}

PcdImage* Find(std::int32_t handle) {
  auto it = Images().images.find(handle);
  return it == Images().images.end() ? nullptr : &it->second;
}

// Whether the bytes read reach the end of this base image. A pixel takes one and a half bytes: one
// of luma, plus two chroma bytes shared by four pixels.
bool Holds(const PcdImage& image, int resolution) {
  if (resolution < 0 || resolution > 2) return false;
  const TPcdBaseImage& b = kPcdBaseImages[resolution];
  return static_cast<std::int64_t>(image.bytes.size()) >= b.Offset + std::int64_t{b.Width} * b.Height * 3 / 2;
}

BYTE Clamp(double v) { return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 255.0))); }

// Photo YCC to RGB.
void YccToRgb(int y, int c1, int c2, BYTE& r, BYTE& g, BYTE& b) {
  const double luma = 1.3584 * y;
  const double chroma1 = 2.2179 * (c1 - 156);
  const double chroma2 = 1.8215 * (c2 - 137);
  r = Clamp(luma + chroma2);
  g = Clamp(luma - 0.194 * chroma1 - 0.509 * chroma2);
  b = Clamp(luma + chroma1);
}

// Reads no further than the largest base image. A shorter file is accepted if it reaches the
// rotation byte and has the signature; Holds later decides which resolutions it can supply.
int Open(const char* path, std::int32_t* handle) {
  if (!path || !handle) return kFailed;
  TFile file(path, TFile::ReadOnly | TFile::ShareDenyWrite);
  if (!file.IsOpen()) return kFailed;
  PcdImage image;
  const TPcdBaseImage& last = kPcdBaseImages[2];
  const std::int64_t wanted = std::min<std::int64_t>(file.Length(), last.Offset + std::int64_t{last.Width} * last.Height * 3 / 2);
  if (wanted < kPcdRotationOffset + 1) return kFailed;
  image.bytes.resize(static_cast<std::size_t>(wanted));
  if (file.Read(image.bytes.data(), image.bytes.size()) != static_cast<long>(image.bytes.size())) return kFailed;
  // Seven characters are compared, without the terminating zero.
  if (std::memcmp(image.bytes.data() + kPcdSignatureOffset, kSignature, 7) != 0) return kFailed;
  // The low two bits count quarter turns, 0 to 3.
  image.rotation = image.bytes[kPcdRotationOffset] & 3;
  Decoder& d = Images();
  *handle = d.nextHandle++;
  d.images.emplace(*handle, std::move(image));
  return kOk;
}

// Frees the file's bytes. DIBs already made by LoadImage are separate blocks and stay valid.
int Close(std::int32_t handle) { return Images().images.erase(handle) ? kOk : kFailed; }

int GetCount(std::int32_t handle, DWORD* available, DWORD* unused) {
  PcdImage* image = Find(handle);
  if (!image || !available) return kFailed;
  *available = 0;
  // A file that holds only the first two base images gives the mask 3.
  for (int r = 0; r < 3; ++r)
    if (Holds(*image, r)) *available |= 1u << r;
  if (unused) *unused = 0;
  return kOk;
}

int GetRotation(std::int32_t handle, std::int32_t* rotation) {
  PcdImage* image = Find(handle);
  if (!image || !rotation) return kFailed;
  *rotation = image->rotation;
  return kOk;
}

// Only recorded here; LoadImage does the turning. The stored rotation is not applied unless the
// caller passes it on, as Load does.
int SetTransform(std::int32_t handle, std::int32_t rotation) {
  PcdImage* image = Find(handle);
  if (!image || rotation < 0 || rotation > 3) return kFailed;
  image->transform = rotation;
  return kOk;
}

int SetResolution(std::int32_t handle, std::int32_t resolution) {
  PcdImage* image = Find(handle);
  if (!image || !Holds(*image, resolution)) return kFailed;
  image->resolution = resolution;
  return kOk;
}

int SetFormat(std::int32_t handle, std::int32_t format) {
  PcdImage* image = Find(handle);
  if (!image || (format != kPcdFormatPalette && format != kPcdFormatRgb && format != kPcdFormatGrey)) return kFailed;
  image->format = format;
  return kOk;
}

// Keeps the handle, not a copy, so the palette must live until LoadImage has read it.
int SetPalette(std::int32_t handle, HPALETTE palette) {
  PcdImage* image = Find(handle);
  if (!image || !palette) return kFailed;
  image->palette = palette;
  return kOk;
}

// The nearest palette entry of every colour of 5 bits a component.
std::vector<BYTE> NearestTable(const std::vector<PALETTEENTRY>& entries) {
  std::vector<BYTE> table(32 * 32 * 32);
  for (int i = 0; i < 32 * 32 * 32; ++i) {
    const int r = ((i >> 10) & 31) * 255 / 31, g = ((i >> 5) & 31) * 255 / 31, b = (i & 31) * 255 / 31;
    int best = 0, bestDistance = INT32_MAX;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const int dr = r - entries[k].peRed, dg = g - entries[k].peGreen, db = b - entries[k].peBlue;
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) bestDistance = distance, best = static_cast<int>(k);
    }
    table[i] = static_cast<BYTE>(best);
  }
  return table;
}

// Works in two passes: the stored image becomes full-size RGB and grey arrays, then each output
// pixel is fetched through the rotation and written in the chosen format. The caller owns the
// block and releases it with FreeBitmap.
int LoadImage(std::int32_t handle, std::int32_t, HGLOBAL* dib) {
  PcdImage* image = Find(handle);
  if (!image || !dib || !Holds(*image, image->resolution)) return kFailed;
  const TPcdBaseImage& b = kPcdBaseImages[image->resolution];
  const int w = b.Width, h = b.Height;
  // Stored upright-or-not as rows in pairs: two luma rows, then one row of
  // each chroma at half width.
  std::vector<BYTE> rgb(static_cast<std::size_t>(w) * h * 3);
  std::vector<BYTE> grey(static_cast<std::size_t>(w) * h);
  const BYTE* data = image->bytes.data() + b.Offset;
  for (int pair = 0; pair < h / 2; ++pair) {
    // A pair of rows takes 3 * w bytes. For w = 192 that is 384 of luma, then 96 of C1 and 96 of
    // C2, each chroma value serving a square of two by two pixels.
    const BYTE* rows = data + static_cast<std::size_t>(pair) * w * 3;
    const BYTE* c1 = rows + 2 * w;
    const BYTE* c2 = c1 + w / 2;
    for (int k = 0; k < 2; ++k)
      for (int x = 0; x < w; ++x) {
        const std::size_t at = static_cast<std::size_t>(2 * pair + k) * w + x;
        const BYTE y = rows[k * w + x];
        YccToRgb(y, c1[x / 2], c2[x / 2], rgb[3 * at], rgb[3 * at + 1], rgb[3 * at + 2]);
        grey[at] = Clamp(1.3584 * y);
      }
  }
  // Turned upright: the stored picture is turned by `transform` quarter
  // turns anticlockwise.
  const int turns = image->transform;
  // An odd number of quarter turns swaps width and height.
  const int ow = turns % 2 ? h : w, oh = turns % 2 ? w : h;
  // Maps an upright position to its index in the stored picture. For w = 4, h = 2 and one turn,
  // the output is 2 by 4: its top left pixel reads index 3, the end of the first stored row, and
  // its bottom right reads index 4.
  const auto source = [&](int x, int y) -> std::size_t {
    switch (turns) {
      case 1: return static_cast<std::size_t>(x) * w + (w - 1 - y);
      case 2: return static_cast<std::size_t>(h - 1 - y) * w + (w - 1 - x);
      case 3: return static_cast<std::size_t>(h - 1 - x) * w + y;
      default: return static_cast<std::size_t>(y) * w + x;
    }
  };

  const bool eightBits = image->format != kPcdFormatRgb;
  std::vector<PALETTEENTRY> entries;
  if (image->format == kPcdFormatPalette) {
    if (!image->palette) return kFailed;
    // Asked for no entries, GetPaletteEntries returns their number. More than 256 would not fit a
    // one-byte pixel.
    const UINT count = GetPaletteEntries(image->palette, 0, 0, nullptr);
    if (count == 0 || count > 256) return kFailed;
    entries.resize(count);
    GetPaletteEntries(image->palette, 0, count, entries.data());
  } else if (eightBits) {
    entries.resize(256);
    // Grey pixels are their own index, so entry i is simply grey level i.
    for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
  }
  const WORD bits = eightBits ? 8 : 24;
  const std::size_t row = DibRowBytes(ow, bits);
  const std::size_t size = sizeof(BITMAPINFOHEADER) + entries.size() * 4 + row * oh;
  // GHND zeroes the block, which leaves the padding at the end of each row at zero.
  HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) return kFailed;
  auto* out = static_cast<BYTE*>(GlobalLock(block));
  BITMAPINFOHEADER header;
  header.biWidth = ow;
  header.biHeight = oh;
  header.biBitCount = bits;
  header.biSizeImage = static_cast<DWORD>(row * oh);
  header.biXPelsPerMeter = header.biYPelsPerMeter = platform::kDibPixelsPerMeter;
  header.biClrUsed = static_cast<DWORD>(entries.size());
  std::memcpy(out, &header, sizeof header);
  auto* table = reinterpret_cast<RGBQUAD*>(out + sizeof header);
  for (std::size_t i = 0; i < entries.size(); ++i)
    table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  // The bits follow the colour table, or the header directly for 24 bits, where entries is empty.
  BYTE* pixels = out + sizeof header + entries.size() * 4;
  std::vector<BYTE> nearest;
  if (image->format == kPcdFormatPalette) nearest = NearestTable(entries);
  for (int y = 0; y < oh; ++y) {
    // DIB rows run bottom-up, so the upright top row is written last in memory.
    BYTE* line = pixels + row * static_cast<std::size_t>(oh - 1 - y);
    for (int x = 0; x < ow; ++x) {
      const std::size_t at = source(x, y);
      const BYTE* c = &rgb[3 * at];
      if (image->format == kPcdFormatRgb) {
        line[3 * x] = c[2], line[3 * x + 1] = c[1], line[3 * x + 2] = c[0];
      } else if (image->format == kPcdFormatGrey) {
        line[x] = grey[at];
      } else {
        // Five bits of each channel form the index, in the order NearestTable uses.
        line[x] = nearest[((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3)];
      }
    }
  }
  GlobalUnlock(block);
  *dib = block;
  return kOk;
}

int FreeBitmap(HGLOBAL dib) {
  if (!dib) return kFailed;
  GlobalFree(dib);
  return kOk;
}

// Without a colour table: a colour cube of (red, green, blue bits) levels;
// with one: `count` entries of three bytes Y, C1, C2.
int CreatePalette(const BYTE* colourTable, int, int, int count, int, int redBits, int greenBits, int blueBits, int,
                  int, int, HPALETTE* palette) {
  if (!palette || count <= 0 || count > 256) return kFailed;
  // LOGPALETTE already contains one entry, so the record has room for one more than needed.
  std::vector<BYTE> record(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<std::size_t>(count));
  auto* log = reinterpret_cast<LOGPALETTE*>(record.data());
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<WORD>(count);
  PALETTEENTRY* e = log->palPalEntry;
  if (colourTable) {
    for (int i = 0; i < count; ++i)
      YccToRgb(colourTable[3 * i], colourTable[3 * i + 1], colourTable[3 * i + 2], e[i].peRed, e[i].peGreen, e[i].peBlue);
  } else {
    // Checked only for the cube; a call with a colour table may pass larger bit counts, as the
    // 16-colour one below does.
    if (redBits + greenBits + blueBits > 8 || redBits < 0 || greenBits < 0 || blueBits < 0) return kFailed;
    const int rl = 1 << redBits, gl = 1 << greenBits, bl = 1 << blueBits;
    for (int i = 0; i < count; ++i) {
      // The index is split into bit fields and each is stretched to 0..255. With 3, 3 and 2 bits,
      // entry 37 is 001 001 01, which gives 36, 36, 85. A count above the cube's size repeats it.
      const int r = (i >> (greenBits + blueBits)) % rl, g = (i >> blueBits) % gl, b = i % bl;
      e[i].peRed = static_cast<BYTE>(rl > 1 ? r * 255 / (rl - 1) : 0);
      e[i].peGreen = static_cast<BYTE>(gl > 1 ? g * 255 / (gl - 1) : 0);
      e[i].peBlue = static_cast<BYTE>(bl > 1 ? b * 255 / (bl - 1) : 0);
    }
  }
  *palette = ::CreatePalette(log);
  return *palette ? kOk : kFailed;
}

int FreePalette(HPALETTE palette) { return palette && DeleteObject(palette) ? kOk : kFailed; }

// Stands for the library's module handle: our decoder is always there.
BYTE builtInModule;

// The decoder's table together with its two palettes, which it owns and deletes. The signatures
// must match the types that Load casts to, since the casts hide any difference.
struct BuiltIn {
  TPhotoCdLibrary library;
  HPALETTE palette256 = nullptr;
  HPALETTE palette16 = nullptr;
  BuiltIn() {
    library.Module = reinterpret_cast<HMODULE>(&builtInModule);
    library.PCDcreatePalette = CreatePalette;
    library.PCDfreeBitmap = reinterpret_cast<void*>(&FreeBitmap);
    library.PCDfreePalette = FreePalette;
    library.PCDclose = reinterpret_cast<void*>(&Close);
    library.PCDopen = reinterpret_cast<void*>(&Open);
    library.PCDgetRotation = reinterpret_cast<void*>(&GetRotation);
    library.PCDsetTransform = reinterpret_cast<void*>(&SetTransform);
    library.PCDsetResolution = reinterpret_cast<void*>(&SetResolution);
    library.PCDsetFormat = reinterpret_cast<void*>(&SetFormat);
    library.PCDsetPalette = reinterpret_cast<void*>(&SetPalette);
    library.PCDloadImage = reinterpret_cast<void*>(&LoadImage);
    library.PCDgetCount = reinterpret_cast<void*>(&GetCount);
    CreatePalette(nullptr, 0, 0, 256, 0, 3, 3, 2, 1, 1, 1, &palette256);
    CreatePalette(kPcdPalette16Colours, 1, 3, 16, 0, 4, 4, 3, 0, 0, 1, &palette16);
  }
  ~BuiltIn() {
    if (palette16) FreePalette(palette16);
    if (palette256) FreePalette(palette256);
  }
};

}  // namespace

TPhotoCdBinding BuiltInPhotoCd() {
  // Built on the first call and shared by all bindings, so callers must not delete these palettes.
  static BuiltIn builtIn;
  return {&builtIn.library, builtIn.palette256, builtIn.palette16};
}

TPhotoCdBinding CurrentPhotoCd() {
  // A loaded library comes with its own palettes; the two sets are not mixed.
  if (PhotoCdLibrary.Module) return {&PhotoCdLibrary, PcdPalette256, PcdPalette16};
  return BuiltInPhotoCd();
}
