#pragma once
// Drawing objects: pens, brushes, fonts, bitmaps, regions and palettes.
// A handle (HPEN, HBRUSH, ...) is a pointer to one of these; the Win32-shaped
// functions create them with new and DeleteObject deletes them. The class
// library's way, objects on the stack selected into a TDC, works as well.
// A DC keeps a copy of what it needs of a selected pen, brush, font or
// palette, so deleting one while it is selected does no harm; a bitmap is
// drawn in place and leaves its DC when it is destroyed.

#include <QFont>
#include <QImage>
#include <QRegion>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dib.h"
#include "platform/gdi/gdi_types.h"
#include "platform/logfont.h"

class TMemoryDC;

class TGdiObject {
 public:
  enum class Kind { Pen, Brush, Font, Bitmap, Region, Palette };

  virtual ~TGdiObject() = default;
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;

  Kind GetKind() const { return kind_; }
  // Stock objects belong to the system; DeleteObject leaves them alone.
  bool IsStock() const { return stock_; }

 protected:
  explicit TGdiObject(Kind kind) : kind_(kind) {}

 private:
  friend HGDIOBJ GetStockObject(int index);
  Kind kind_;
  bool stock_ = false;
};

class TPen : public TGdiObject {
 public:
  struct Value {
    int style = PS_SOLID;
    int width = 1;  // 0 and 1 are the one-pixel pen
    COLORREF color = 0;
  };

  explicit TPen(COLORREF color, int width = 1, int style = PS_SOLID);
  const Value& GetValue() const { return value_; }

 private:
  Value value_;
};

class TBrush : public TGdiObject {
 public:
  struct Value {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern;  // BS_PATTERN: repeats from the DC's brush origin
  };

  explicit TBrush(COLORREF color);
  // A hatched brush: lines in the colour, gaps in the DC's background
  // colour when the background mode is OPAQUE, untouched otherwise.
  TBrush(COLORREF color, int hatchStyle);
  // A pattern brush; 8 x 8 bitmaps give the classic patterns, larger ones
  // repeat whole.
  explicit TBrush(const TBitmap& pattern);
  explicit TBrush(const TDib& pattern);
  const Value& GetValue() const { return value_; }

 private:
  friend HGDIOBJ GetStockObject(int index);
  TBrush() : TGdiObject(Kind::Brush) {}
  Value value_;
};

class TFont : public TGdiObject {
 public:
  struct Value {
    LOGFONT logFont;
    QFont font;  // the Qt font the LOGFONT maps to
  };

  explicit TFont(const LOGFONT& logFont);
  // height with LOGFONT meaning: negative is the character height in pixels,
  // positive the cell height.
  TFont(const char* face, int height, int weight = FW_NORMAL, bool italic = false);
  const Value& GetValue() const { return value_; }
  const LOGFONT& GetLogFont() const { return value_.logFont; }
  const QFont& GetQFont() const { return value_.font; }

 private:
  Value value_;
};

// A device-dependent bitmap: 32-bit pixels in a QImage of format RGB32.
class TBitmap : public TGdiObject {
 public:
  // Black; what CreateCompatibleBitmap gives.
  TBitmap(int width, int height);
  explicit TBitmap(const QImage& image);
  explicit TBitmap(const TDib& dib);
  ~TBitmap() override;

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  // The pixels; a memory DC with the bitmap selected draws straight into them.
  const QImage& Image() const { return image_; }
  QImage& Image() { return image_; }

 private:
  friend class TMemoryDC;
  QImage image_;
  TMemoryDC* selectedInto_ = nullptr;
};

class TRegion : public TGdiObject {
 public:
  TRegion();  // empty
  explicit TRegion(const TRect& rect);
  // fillMode ALTERNATE or WINDING.
  TRegion(const TPoint* points, int count, int fillMode);
  explicit TRegion(const QRegion& region);

  void SetRect(const TRect& rect);
  bool Contains(const TPoint& point) const;
  bool Touches(const TRect& rect) const;
  // The bounding box; all zero for an empty region.
  TRect GetRgnBox() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int GetRgnKind() const;
  bool operator==(const TRegion& other) const { return region_ == other.region_; }

  TRegion& operator&=(const TRegion& other);
  TRegion& operator|=(const TRegion& other);
  TRegion& operator^=(const TRegion& other);
  TRegion& operator-=(const TRegion& other);
  TRegion& operator+=(const TSize& delta);  // moves the region

  // The region as Qt holds it; in window coordinates it is what a window
  // takes as its outline (QWidget::setMask).
  const QRegion& ToQRegion() const { return region_; }
  void Assign(const QRegion& region) { region_ = region; }

 private:
  QRegion region_;
};

// A logical palette. The screen is true colour, so realising one changes
// nothing; its entries still name the colours of PALETTEINDEX values and of
// DIB_PAL_COLORS colour tables.
class TPalette : public TGdiObject {
 public:
  TPalette(const PALETTEENTRY* entries, int count);
  explicit TPalette(const LOGPALETTE* logPalette);
  // The palette of a DIB's colour table (empty for a DIB without one).
  explicit TPalette(const TDib& dib);

  UINT GetNumEntries() const { return static_cast<UINT>(entries_.size()); }
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const;
  UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* in);
  // The entry nearest to the colour (smallest squared distance, the lower
  // index on ties); CLR_INVALID for an empty palette.
  UINT GetNearestPaletteIndex(COLORREF color) const;
  const std::vector<PALETTEENTRY>& Entries() const { return entries_; }

 private:
  std::vector<PALETTEENTRY> entries_;
};

namespace platform {

// The installed family that draws a face name: Arial, Times New Roman and
// Courier New become their metric twins Liberation Sans, Serif and Mono; a
// face that is installed under its own name (also one a book installed)
// stays; other faces go by their name and pitch-and-family bits to one of
// the three.
std::string FontFamilyForFace(const char* face, BYTE pitchAndFamily);

// The Qt font of a LOGFONT: height in pixels with the LOGFONT sign rule,
// weight, italic, underline, strike-out, width as a stretch. Escapement is
// applied when the text is drawn.
QFont QFontFromLogFont(const LOGFONT& logFont);

// The halftone palette the system selects on palette screens: the 16
// standard colours, a 6 x 6 x 6 colour cube and 24 greys.
std::vector<PALETTEENTRY> HalftonePaletteEntries();

}  // namespace platform
