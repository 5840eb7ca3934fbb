#pragma once
// Device contexts: the system's code draws through TDC (window, memory and
// printer contexts) with the Windows drawing operations; each context draws
// through a QPainter.
//
// Coordinates: logical units are pixels (the text mapping mode); a logical
// point p lands on the device at p - window origin + viewport origin. For a
// context made from a painter, "device" is the painter's own coordinate
// system as it was when the context was made.
//
// Pixel-exact work (block transfers with raster operations, GetPixel, the
// mix modes of one-pixel lines) runs on the image bytes whenever the context
// draws on a QImage (memory contexts, painters on images); on other devices
// (a widget's painter) it goes through QPainter's raster composition modes,
// which give the same result for the raster operations that combine at most
// source and destination. The others need an image and fail elsewhere.
//
// Kinds of contexts:
// - TDC(QPainter&): a window while it paints (the window half makes it in
//   its paint event), or any painter the caller owns.
// - TMemoryDC: draws into the TBitmap selected into it (a 1 x 1 bitmap until
//   one is selected); compatible with every display context.
// - TScreenDC: the screen's attributes and metrics for measuring; what is
//   drawn on it is lost. Window contexts outside painting (GetDC of a
//   window) belong to the window half.
// - Printer contexts will be a TDC over a painter on the printer device that
//   overrides GetDeviceCaps with the device's resolution and page size.

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dib.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/objects.h"

class TDC {
 public:
  // Draws through a painter that is already active on a device (a window's
  // paint event); the painter stays the caller's, and its state is restored
  // when the context goes.
  explicit TDC(QPainter& painter);
  virtual ~TDC();
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;

  // The painter with the context's origin and clipping applied, for drawing
  // with Qt directly (rich text, say). Pen, brush and font are set by each
  // drawing call of the context, not here.
  QPainter& Painter();
  // The pixels the context draws on, when it draws on an image.
  const QImage* Image() const { return target_; }

  // ---- objects ----
  // Selects a pen, brush, font, palette (as background) or, on a memory
  // context, a bitmap; a region becomes the clip region. Returns the handle
  // that was selected before (of the same kind), or null.
  HGDIOBJ SelectObject(HGDIOBJ object);
  void SelectObject(const TPen& pen);
  void SelectObject(const TBrush& brush);
  void SelectObject(const TFont& font);
  void SelectObject(const TPalette& palette, bool forceBackground = false);
  // Only a memory context takes a bitmap; elsewhere this does nothing.
  virtual void SelectObject(TBitmap& bitmap);
  void SelectStockObject(int index);
  // Back to the stock objects a context starts with.
  void RestorePen();
  void RestoreBrush();
  void RestoreFont();
  void RestorePalette();
  virtual void RestoreBitmap() {}
  void RestoreObjects();
  HPEN GetCurrentPen() const { return state_.penHandle; }
  HBRUSH GetCurrentBrush() const { return state_.brushHandle; }
  HFONT GetCurrentFont() const { return state_.fontHandle; }
  HPALETTE GetCurrentPalette() const { return state_.paletteHandle; }
  virtual HBITMAP GetCurrentBitmap() const { return nullptr; }

  // ---- attributes ----
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return state_.textColor; }
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return state_.bkColor; }
  int SetBkMode(int mode);
  int GetBkMode() const { return state_.bkMode; }
  int SetROP2(int mode);
  int GetROP2() const { return state_.rop2; }
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const { return state_.stretchMode; }
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const { return state_.polyFillMode; }
  UINT SetTextAlign(UINT align);
  UINT GetTextAlign() const { return state_.textAlign; }
  TPoint SetViewportOrg(const TPoint& origin);
  TPoint GetViewportOrg() const { return state_.viewportOrg; }
  TPoint OffsetViewportOrg(const TPoint& delta);
  TPoint SetWindowOrg(const TPoint& origin);
  TPoint GetWindowOrg() const { return state_.windowOrg; }
  // The brush origin is in device units.
  TPoint SetBrushOrg(const TPoint& origin);
  TPoint GetBrushOrg() const { return state_.brushOrg; }
  // Colour values as the device shows them (palette indexes resolved).
  COLORREF GetNearestColor(COLORREF color) const;
  UINT RealizePalette() { return 0; }
  int SaveDC();
  // A negative level counts back from the last save (-1: the last one).
  bool RestoreDC(int savedLevel = -1);

  TPoint LPtoDP(const TPoint& p) const;
  TPoint DPtoLP(const TPoint& p) const;

  // Display contexts answer for the screen (96 pixels per inch, 32 bits).
  virtual int GetDeviceCaps(int index) const;

  // ---- clipping (regions in device units, rectangles in logical units) ----
  // Null removes the clip region. Returns the kind of the new clip region.
  int SelectClipRgn(const TRegion* region);
  int ExtSelectClipRgn(const TRegion* region, int mode);
  int IntersectClipRect(const TRect& rect);
  int ExcludeClipRect(const TRect& rect);
  // The logical bounds of what can be drawn.
  int GetClipBox(TRect& rect) const;
  bool PtVisible(const TPoint& p) const;

  // ---- lines and shapes (pen and brush, with the mix mode) ----
  TPoint MoveTo(int x, int y);
  TPoint MoveTo(const TPoint& p) { return MoveTo(p.x, p.y); }
  TPoint GetCurrentPosition() const { return state_.currentPos; }
  // Draws up to the point, the point itself left out.
  bool LineTo(int x, int y);
  bool LineTo(const TPoint& p) { return LineTo(p.x, p.y); }
  bool Polyline(const TPoint* points, int count);
  bool Polygon(const TPoint* points, int count);
  // The shape fills the rectangle less its right and bottom edges.
  bool Rectangle(int left, int top, int right, int bottom);
  bool Rectangle(const TRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
  bool Ellipse(int left, int top, int right, int bottom);
  bool Ellipse(const TRect& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }

  // ---- fills (brush only, no mix mode) ----
  bool FillRect(const TRect& rect, const TBrush& brush);
  bool FrameRect(const TRect& rect, const TBrush& brush);
  bool FillRgn(const TRegion& region, const TBrush& brush);
  // An inverting dotted frame: drawing it twice removes it.
  bool DrawFocusRect(const TRect& rect);
  // The selected brush with a raster operation that needs no source.
  bool PatBlt(int x, int y, int width, int height, DWORD rop);

  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF SetPixel(const TPoint& p, COLORREF color) { return SetPixel(p.x, p.y, color); }
  // CLR_INVALID outside the image or clip region and on devices without an image.
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(const TPoint& p) const { return GetPixel(p.x, p.y); }

  // ---- text (Windows-1252 bytes; count -1: up to the first zero byte) ----
  bool TextOut(int x, int y, const char* text, int count = -1);
  bool TextOut(int x, int y, std::string_view text) { return TextOut(x, y, text.data(), static_cast<int>(text.size())); }
  // ETO_OPAQUE fills the rectangle with the background colour first,
  // ETO_CLIPPED clips the text to it.
  bool ExtTextOut(int x, int y, UINT options, const TRect* rect, const char* text, int count = -1);
  // The DT_ formats: alignment, WORDBREAK, SINGLELINE (with VCENTER and
  // BOTTOM), EXPANDTABS and TABSTOP, NOCLIP, EXTERNALLEADING, CALCRECT
  // (measures: the rectangle's right and bottom become the text's), NOPREFIX
  // ("&x" underlines x, "&&" is "&"), END_ELLIPSIS. Returns the text height,
  // or with VCENTER or BOTTOM the offset from the top to the text's bottom.
  int DrawText(const char* text, int count, TRect& rect, UINT format);
  int DrawText(std::string_view text, TRect& rect, UINT format) {
    return DrawText(text.data(), static_cast<int>(text.size()), rect, format);
  }
  TSize GetTextExtent(const char* text, int count = -1) const;
  TSize GetTextExtent(std::string_view text) const { return GetTextExtent(text.data(), static_cast<int>(text.size())); }
  bool GetTextMetrics(TEXTMETRIC& metrics) const;

  // ---- block transfers (logical units on both sides) ----
  bool BitBlt(int x, int y, int width, int height, const TDC& source, int sourceX, int sourceY, DWORD rop = SRCCOPY);
  bool BitBlt(const TRect& dest, const TDC& source, const TPoint& sourcePoint, DWORD rop = SRCCOPY) {
    return BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), source, sourcePoint.x, sourcePoint.y, rop);
  }
  // A negative width or height on one side mirrors the picture. Source
  // pixels outside the source image repeat its edge.
  bool StretchBlt(int x, int y, int width, int height, const TDC& source, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, DWORD rop = SRCCOPY);
  bool StretchBlt(const TRect& dest, const TDC& source, const TRect& src, DWORD rop = SRCCOPY) {
    return StretchBlt(dest.left, dest.top, dest.Width(), dest.Height(), source, src.left, src.top, src.Width(),
                      src.Height(), rop);
  }
  // A QImage at (x, y), unscaled, with a raster operation.
  bool DrawImage(int x, int y, const QImage& image, DWORD rop = SRCCOPY);

  // DIBs. As in Windows, the source rectangle is in DIB coordinates: for a
  // bottom-up DIB (positive height) y counts upward from the picture's
  // bottom row, so (0, 0, w, h) of a w x h picture is the whole picture and
  // (0, 0, w, h / 2) its lower half. usage DIB_PAL_COLORS reads the colour
  // table as 16-bit indexes into the selected palette. Return the number of
  // scan lines drawn, 0 when nothing could be drawn.
  int StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                    const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
  int StretchDIBits(const TRect& dest, const TRect& src, const TDib& dib, UINT usage = DIB_RGB_COLORS,
                    DWORD rop = SRCCOPY);
  // Unscaled; bits hold the scan lines startScan .. startScan + lines - 1
  // (scan 0 is the bottom row of a bottom-up DIB).
  int SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY, UINT startScan, UINT lines,
                        const void* bits, const BITMAPINFO* info, UINT usage);
  int SetDIBitsToDevice(const TRect& dest, const TPoint& src, const TDib& dib, UINT usage = DIB_RGB_COLORS);

 protected:
  // For subclasses that set up their own painter with Attach.
  TDC();
  // Starts drawing through a painter (restarts when the target changes);
  // target is the image the painter draws on, if it is one.
  void Attach(QPainter* painter, QImage* target);
  // The selected palette's entries (resolves PALETTEINDEX and DIB_PAL_COLORS).
  const std::vector<PALETTEENTRY>& PaletteEntries() const { return state_.palette; }

  QPainter* painter_ = nullptr;

 private:
  struct State {
    HPEN penHandle = nullptr;
    TPen::Value pen;
    HBRUSH brushHandle = nullptr;
    TBrush::Value brush;
    HFONT fontHandle = nullptr;
    TFont::Value font;
    HPALETTE paletteHandle = nullptr;
    std::vector<PALETTEENTRY> palette;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = TA_LEFT | TA_TOP;
    TPoint viewportOrg;
    TPoint windowOrg;
    TPoint brushOrg;
    TPoint currentPos;
    std::optional<QRegion> clip;  // device units
  };

  void InitState();
  // Applies the transform and (when changed) the clip region to the painter.
  void ApplyGeometry();
  QTransform LogicalToDevice() const;
  // Logical units to image pixels for the pixel work: an offset, when the
  // context draws on an image through a painter that only translates.
  bool PixelOffset(QPoint& offset) const;
  // Image pixels that drawing may touch (clip region, caller's clip, image).
  QRegion PixelDrawableRegion() const;
  QRgb ResolveColor(COLORREF color) const;
  // The brush as Qt draws it, its pattern aligned to the brush origin (sets
  // the painter's brush origin); false for the null brush.
  bool MakeQBrush(const TBrush::Value& brush, QBrush& out);
  QImage BrushPatternImage(const TBrush::Value& brush, bool opaqueGaps) const;
  void SetCompositionForRop2();
  void DrawPenLine(int x0, int y0, int x1, int y1);
  void FillPenRun(int x, int y, int length, QRgb color);
  QString ToQString(const char* text, int count) const;
  QFontMetrics Metrics() const;
  // Draws one line of text with its top-left corner at (x, y): background
  // when opaque, escapement, the text colour.
  void DrawTextLine(int pivotX, int pivotY, int offsetX, int offsetY, const QString& text, int tabWidth);
  int TextWidth(const QString& text, int from, int to, int tabWidth) const;

  // The pixels of a context as a source and the offset from its logical
  // units to them; false when its device gives none.
  bool SourcePixels(const QImage*& image, QPoint& offset, QImage& scratch) const;
  // Puts an image onto the device at logical (x, y) with a raster operation,
  // clipped; every block transfer ends here.
  bool BlitLogical(int x, int y, const QImage& source, DWORD rop);
  // Pattern-only raster operation over a logical rectangle.
  bool PatLogical(const QRect& rect, DWORD rop);
  // (x, y, width, height) of the source image, scaled to the destination
  // size with the stretch mode; negative sizes mirror.
  bool StretchFrom(int x, int y, int width, int height, const QImage& source, int sourceX, int sourceY,
                   int sourceWidth, int sourceHeight, DWORD rop);
  QImage DibSourceImage(const BITMAPINFO* info, const void* bits, std::size_t bitsSize, UINT usage,
                        LONG heightOverride = 0) const;
  int StretchDIBitsSized(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                         int sourceHeight, const void* bits, std::size_t bitsSize, const BITMAPINFO* info, UINT usage,
                         DWORD rop);
  int SetDIBitsSized(int x, int y, int width, int height, int sourceX, int sourceY, UINT startScan, UINT lines,
                     const void* bits, std::size_t bitsSize, const BITMAPINFO* info, UINT usage);

  QTransform base_;                     // the painter's transform at the start
  QTransform pixelBase_;                // and its device transform
  std::optional<QRegion> callerClip_;   // the painter's clip at the start, device units
  QImage* target_ = nullptr;
  bool ownsPainterState_ = false;
  bool clipDirty_ = true;
  State state_;
  std::vector<State> saved_;
};

class TMemoryDC : public TDC {
 public:
  // Compatible with the screen, or with the given context: all display
  // contexts share one format, 32-bit pixels.
  TMemoryDC();
  explicit TMemoryDC(const TDC& compatible);
  // With the bitmap selected.
  explicit TMemoryDC(TBitmap& bitmap);
  ~TMemoryDC() override;

  using TDC::SelectObject;
  void SelectObject(TBitmap& bitmap) override;
  void RestoreBitmap() override;
  HBITMAP GetCurrentBitmap() const override { return bitmap_ == &defaultBitmap_ ? nullptr : bitmap_; }

 private:
  QPainter ownPainter_;
  TBitmap defaultBitmap_;
  TBitmap* bitmap_ = nullptr;
};

// The screen for measuring text and asking metrics.
class TScreenDC : public TMemoryDC {
 public:
  TScreenDC() = default;
};

namespace platform {

// The screen size the display contexts report (the primary screen, or
// 1024 x 768 without one).
TSize ScreenSize();

}  // namespace platform
