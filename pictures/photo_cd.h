#pragma once
// Photo CD pictures: the reader TKPCD, which calls the Photo CD library
// through its entry points, and our own decoder that answers those calls
// for the base resolutions of an image pack (Base/16, Base/4 and Base:
// uncompressed luma and chroma planes at fixed places). The library loaded
// at start-up is used when there is one, else our decoder.

#include <cstdint>
#include <string_view>

#include "base/base_statics.h"
#include "platform/gdi/gdi_types.h"
#include "platform/global_memory.h"

// The library's entries as the reader calls them; each returns 0 on success.
using PCDopenProc = int (*)(const char* path, std::int32_t* image);
using PCDcloseProc = int (*)(std::int32_t image);
using PCDgetCountProc = int (*)(std::int32_t image, DWORD* available, DWORD* unused);
using PCDgetRotationProc = int (*)(std::int32_t image, std::int32_t* rotation);
using PCDsetTransformProc = int (*)(std::int32_t image, std::int32_t rotation);
using PCDsetResolutionProc = int (*)(std::int32_t image, std::int32_t resolution);
using PCDsetFormatProc = int (*)(std::int32_t image, std::int32_t format);
using PCDsetPaletteProc = int (*)(std::int32_t image, HPALETTE palette);
using PCDloadImageProc = int (*)(std::int32_t image, std::int32_t reserved, HGLOBAL* dib);
using PCDfreeBitmapProc = int (*)(HGLOBAL dib);

// Output formats of PCDsetFormat.
constexpr std::int32_t kPcdFormatPalette = 13;  // 8 bits through the palette set
constexpr std::int32_t kPcdFormatRgb = 11;      // 24 bits
constexpr std::int32_t kPcdFormatGrey = 10;     // 8 bits of luma

// A library with its two palettes.
struct TPhotoCdBinding {
  const TPhotoCdLibrary* Library = nullptr;
  HPALETTE Palette256 = nullptr;
  HPALETTE Palette16 = nullptr;
};

// Our decoder's entries and palettes (made on first use).
TPhotoCdBinding BuiltInPhotoCd();
// The library bound at start-up when it was there, else our decoder.
TPhotoCdBinding CurrentPhotoCd();

// Where the base resolutions of an image pack stand, and the sizes.
struct TPcdBaseImage {
  std::int32_t Width, Height;
  std::int64_t Offset;
};
inline constexpr TPcdBaseImage kPcdBaseImages[3] = {
    {192, 128, 0x2000}, {384, 256, 0xB800}, {768, 512, 0x30000}};
inline constexpr std::int64_t kPcdSignatureOffset = 0x800;  // "PCD_IPI"
inline constexpr std::int64_t kPcdRotationOffset = 0xE02;   // low two bits

class TKPCD {
 public:
  static constexpr std::int32_t kExact = 0;
  static constexpr std::int32_t kSearchUp = 1;
  static constexpr std::int32_t kSearchDown = 2;

  explicit TKPCD(const TPhotoCdBinding& binding = CurrentPhotoCd());
  TKPCD(std::string_view path, const TPhotoCdBinding& binding = CurrentPhotoCd());
  virtual ~TKPCD();
  TKPCD(const TKPCD&) = delete;
  TKPCD& operator=(const TKPCD&) = delete;

  // True when a DIB was made; the object holds it until TakeDib.
  bool Load(std::string_view path);
  HGLOBAL TakeDib();

  std::int32_t Resolution = 3;
  std::int32_t ResolutionFallback = kSearchDown;
  std::int32_t ImageHandle = 0;
  std::int32_t ColourFormat = 2;  // 0: 16 colours, 1: 256 colours, 2: 24 bits, 3: grey
  HGLOBAL DibHandle = nullptr;
  HPALETTE Palette = nullptr;

 private:
  bool Ready() const;
  void Close();
  TPhotoCdBinding binding_;
};
