#pragma once
// Windows metafiles (enhanced, placeable and plain) held as one enhanced
// metafile with its frame, the reference device and its palette, and drawn
// by the metafile libraries into a device context at the frame's pixels.

#include <cstdint>
#include <memory>

#include "platform/gdi/gdi_types.h"
#include "platform/geometry.h"

constexpr std::uint32_t kEnhMetafileSignature = 0x464D4520;  // " EMF" at byte 40
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableHeaderBytes = 22;

// An enhanced metafile as the loader holds it.
struct TEnhMetaFile;
using HENHMETAFILE = TEnhMetaFile*;

class TWMF {
 public:
  TWMF();
  explicit TWMF(const char* path);
  ~TWMF();
  TWMF(const TWMF&) = delete;
  TWMF& operator=(const TWMF&) = delete;

  // Closes what was open and loads the file (a Windows path); the loaded
  // flag. A null path gives false.
  bool Open(const char* path);
  void Close();
  // Draws the metafile at its own frame in pixels (not the rectangle
  // given); false when nothing is loaded.
  bool Play(HDC dc, const TRect& rect);
  HPALETTE GetPalette() const { return Palette; }

  std::int32_t Loaded = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  HENHMETAFILE Metafile = nullptr;
  HPALETTE Palette = nullptr;
};

// A metafile rendered on white at its size in pixels, as a 24-bit packed
// DIB the caller owns; null when the file does not load.
HGLOBAL LoadMetafilePicture(const char* path);
