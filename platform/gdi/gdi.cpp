#include "platform/gdi/gdi.h"

#include <cstring>

// ---- objects ----

namespace {

LOGFONT StockLogFont(const char* face, LONG height, LONG weight, BYTE pitchAndFamily) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = pitchAndFamily;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

}  // namespace

HGDIOBJ GetStockObject(int index) {
  auto stock = [](TGdiObject* object) {
    object->stock_ = true;
    return object;
  };
  static TGdiObject* const objects[] = {
      stock(new TBrush(RGB(255, 255, 255))),
      stock(new TBrush(RGB(192, 192, 192))),
      stock(new TBrush(RGB(128, 128, 128))),
      stock(new TBrush(RGB(64, 64, 64))),
      stock(new TBrush(RGB(0, 0, 0))),
      stock([] {
        auto* b = new TBrush();
        b->value_.style = BS_NULL;
        return b;
      }()),
      stock(new TPen(RGB(255, 255, 255))),
      stock(new TPen(RGB(0, 0, 0))),
      stock(new TPen(0, 1, PS_NULL)),
      nullptr,
      stock(new TFont(StockLogFont("Courier New", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN))),
      stock(new TFont(StockLogFont("Courier New", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN))),
      stock(new TFont(StockLogFont("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS))),
      stock(new TFont(StockLogFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS))),
      stock(new TFont(StockLogFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS))),
      stock([] {
        // The 20 reserved colours of a palette screen.
        static const PALETTEENTRY kEntries[20] = {
            {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
            {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
            {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
            {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};
        return new TPalette(kEntries, 20);
      }()),
      stock(new TFont(StockLogFont("Courier New", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN))),
      stock(new TFont(StockLogFont("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS))),
  };
  if (index < 0 || index >= static_cast<int>(std::size(objects))) return nullptr;
  return objects[index];
}

HPEN CreatePen(int style, int width, COLORREF color) { return new TPen(color, width, style); }
HBRUSH CreateSolidBrush(COLORREF color) { return new TBrush(color); }

HBRUSH CreateHatchBrush(int hatchStyle, COLORREF color) {
  if (hatchStyle < HS_HORIZONTAL || hatchStyle > HS_DIAGCROSS) return nullptr;
  return new TBrush(color, hatchStyle);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) { return bitmap ? new TBrush(*bitmap) : nullptr; }
HFONT CreateFontIndirect(const LOGFONT* logFont) { return logFont ? new TFont(*logFont) : nullptr; }

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > (std::int64_t{1} << 26)) return nullptr;
  auto* bitmap = new TBitmap(width, height);
  if (bitmap->Image().isNull()) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
  return logPalette && logPalette->palNumEntries ? new TPalette(logPalette) : nullptr;
}

HPALETTE CreateHalftonePalette(HDC) {
  const auto entries = platform::HalftonePaletteEntries();
  return new TPalette(entries.data(), static_cast<int>(entries.size()));
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  if (!object->IsStock()) delete object;
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return dc ? dc->SelectObject(object) : nullptr; }

HGDIOBJ GetCurrentObject(HDC dc, TGdiObject::Kind kind) {
  if (!dc) return nullptr;
  switch (kind) {
    case TGdiObject::Kind::Pen: return dc->GetCurrentPen();
    case TGdiObject::Kind::Brush: return dc->GetCurrentBrush();
    case TGdiObject::Kind::Font: return dc->GetCurrentFont();
    case TGdiObject::Kind::Palette: return dc->GetCurrentPalette();
    case TGdiObject::Kind::Bitmap: return dc->GetCurrentBitmap();
    default: return nullptr;
  }
}

int GetObject(HGDIOBJ object, int size, void* out) {
  if (!object) return 0;
  switch (object->GetKind()) {
    case TGdiObject::Kind::Font:
      if (!out) return sizeof(LOGFONT);
      if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
      std::memcpy(out, &static_cast<HFONT>(object)->GetLogFont(), sizeof(LOGFONT));
      return sizeof(LOGFONT);
    case TGdiObject::Kind::Bitmap: {
      if (!out) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      auto* bitmap = static_cast<HBITMAP>(object);
      BITMAP bm;
      bm.bmWidth = bitmap->Width();
      bm.bmHeight = bitmap->Height();
      bm.bmWidthBytes = static_cast<LONG>(bitmap->Image().bytesPerLine());
      bm.bmPlanes = 1;
      bm.bmBitsPixel = 32;
      std::memcpy(out, &bm, sizeof bm);
      return sizeof bm;
    }
    case TGdiObject::Kind::Palette: {
      if (!out) return sizeof(WORD);
      if (size < static_cast<int>(sizeof(WORD))) return 0;
      const WORD n = static_cast<WORD>(static_cast<HPALETTE>(object)->GetNumEntries());
      std::memcpy(out, &n, sizeof n);
      return sizeof n;
    }
    default:
      return 0;
  }
}

BOOL UnrealizeObject(HGDIOBJ object) { return object ? TRUE : FALSE; }

// ---- palettes ----

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  return dc && palette ? static_cast<HPALETTE>(dc->SelectObject(palette)) : nullptr;
}

UINT RealizePalette(HDC dc) { return dc ? dc->RealizePalette() : 0; }

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  return palette ? palette->GetNearestPaletteIndex(color) : CLR_INVALID;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!palette) return 0;
  if (!entries) return palette->GetNumEntries();
  return palette->GetPaletteEntries(start, count, entries);
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  return palette ? palette->SetPaletteEntries(start, count, entries) : 0;
}

COLORREF GetNearestColor(HDC dc, COLORREF color) { return dc ? dc->GetNearestColor(color) : CLR_INVALID; }

// ---- device contexts ----

HDC CreateCompatibleDC(HDC dc) { return dc ? new TMemoryDC(*dc) : new TMemoryDC(); }

BOOL DeleteDC(HDC dc) {
  if (!dc) return FALSE;
  delete dc;
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) { return dc ? dc->GetDeviceCaps(index) : 0; }
int SaveDC(HDC dc) { return dc ? dc->SaveDC() : 0; }
BOOL RestoreDC(HDC dc, int level) { return dc && dc->RestoreDC(level) ? TRUE : FALSE; }

// ---- attributes ----

COLORREF SetTextColor(HDC dc, COLORREF color) { return dc ? dc->SetTextColor(color) : CLR_INVALID; }
COLORREF GetTextColor(HDC dc) { return dc ? dc->GetTextColor() : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF color) { return dc ? dc->SetBkColor(color) : CLR_INVALID; }
COLORREF GetBkColor(HDC dc) { return dc ? dc->GetBkColor() : CLR_INVALID; }
int SetBkMode(HDC dc, int mode) { return dc ? dc->SetBkMode(mode) : 0; }
int GetBkMode(HDC dc) { return dc ? dc->GetBkMode() : 0; }
int SetROP2(HDC dc, int mode) { return dc ? dc->SetROP2(mode) : 0; }
int GetROP2(HDC dc) { return dc ? dc->GetROP2() : 0; }
int SetStretchBltMode(HDC dc, int mode) { return dc ? dc->SetStretchBltMode(mode) : 0; }
int SetPolyFillMode(HDC dc, int mode) { return dc ? dc->SetPolyFillMode(mode) : 0; }
UINT SetTextAlign(HDC dc, UINT align) { return dc ? dc->SetTextAlign(align) : 0xFFFFFFFF; }

namespace {

BOOL Report(POINT* out, const TPoint& value) {
  if (out) *out = value;
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  return dc ? Report(previous, dc->SetViewportOrg({x, y})) : FALSE;
}
BOOL GetViewportOrgEx(HDC dc, POINT* origin) { return dc && origin ? Report(origin, dc->GetViewportOrg()) : FALSE; }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
  return dc ? Report(previous, dc->OffsetViewportOrg({dx, dy})) : FALSE;
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  return dc ? Report(previous, dc->SetWindowOrg({x, y})) : FALSE;
}
BOOL GetWindowOrgEx(HDC dc, POINT* origin) { return dc && origin ? Report(origin, dc->GetWindowOrg()) : FALSE; }
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
  return dc ? Report(previous, dc->SetBrushOrg({x, y})) : FALSE;
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  if (!dc || !points) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->LPtoDP(points[i]);
  return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
  if (!dc || !points) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->DPtoLP(points[i]);
  return TRUE;
}

// ---- regions ----

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return new TRegion(TRect(left, top, right, bottom)); }
HRGN CreateRectRgnIndirect(const RECT* rect) { return rect ? new TRegion(*rect) : nullptr; }

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  return new TRegion(points, count, fillMode);
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  if (!dest || !a || (mode != RGN_COPY && !b)) return RGN_ERROR;
  QRegion result;
  switch (mode) {
    case RGN_AND: result = a->ToQRegion() & b->ToQRegion(); break;
    case RGN_OR: result = a->ToQRegion() | b->ToQRegion(); break;
    case RGN_XOR: result = a->ToQRegion() ^ b->ToQRegion(); break;
    case RGN_DIFF: result = a->ToQRegion() - b->ToQRegion(); break;
    case RGN_COPY: result = a->ToQRegion(); break;
    default: return RGN_ERROR;
  }
  dest->Assign(result);
  return dest->GetRgnKind();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  if (!region) return FALSE;
  region->SetRect(TRect(left, top, right, bottom));
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  if (!region) return RGN_ERROR;
  *region += TSize(dx, dy);
  return region->GetRgnKind();
}

BOOL PtInRegion(HRGN region, int x, int y) { return region && region->Contains({x, y}) ? TRUE : FALSE; }
BOOL RectInRegion(HRGN region, const RECT* rect) { return region && rect && region->Touches(*rect) ? TRUE : FALSE; }
BOOL EqualRgn(HRGN a, HRGN b) { return a && b && *a == *b ? TRUE : FALSE; }

int GetRgnBox(HRGN region, RECT* box) {
  if (!region || !box) return RGN_ERROR;
  *box = region->GetRgnBox();
  return region->GetRgnKind();
}

int SelectClipRgn(HDC dc, HRGN region) { return dc ? dc->SelectClipRgn(region) : RGN_ERROR; }
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) { return dc ? dc->ExtSelectClipRgn(region, mode) : RGN_ERROR; }
int IntersectClipRect(HDC dc, int l, int t, int r, int b) { return dc ? dc->IntersectClipRect({l, t, r, b}) : RGN_ERROR; }
int ExcludeClipRect(HDC dc, int l, int t, int r, int b) { return dc ? dc->ExcludeClipRect({l, t, r, b}) : RGN_ERROR; }
int GetClipBox(HDC dc, RECT* rect) { return dc && rect ? dc->GetClipBox(*rect) : RGN_ERROR; }
BOOL PtVisible(HDC dc, int x, int y) { return dc && dc->PtVisible({x, y}) ? TRUE : FALSE; }
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  return dc && region && brush && dc->FillRgn(*region, *brush) ? TRUE : FALSE;
}

// ---- lines, shapes, fills, pixels ----

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) { return dc ? Report(previous, dc->MoveTo(x, y)) : FALSE; }
BOOL LineTo(HDC dc, int x, int y) { return dc && dc->LineTo(x, y) ? TRUE : FALSE; }
BOOL Polyline(HDC dc, const POINT* points, int count) { return dc && dc->Polyline(points, count) ? TRUE : FALSE; }
BOOL Polygon(HDC dc, const POINT* points, int count) { return dc && dc->Polygon(points, count) ? TRUE : FALSE; }
BOOL Rectangle(HDC dc, int l, int t, int r, int b) { return dc && dc->Rectangle(l, t, r, b) ? TRUE : FALSE; }
BOOL Ellipse(HDC dc, int l, int t, int r, int b) { return dc && dc->Ellipse(l, t, r, b) ? TRUE : FALSE; }
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) { return dc && rect && brush && dc->FillRect(*rect, *brush); }
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) { return dc && rect && brush && dc->FrameRect(*rect, *brush); }
BOOL DrawFocusRect(HDC dc, const RECT* rect) { return dc && rect && dc->DrawFocusRect(*rect) ? TRUE : FALSE; }
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) { return dc && dc->PatBlt(x, y, w, h, rop) ? TRUE : FALSE; }
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) { return dc ? dc->SetPixel(x, y, color) : CLR_INVALID; }
COLORREF GetPixel(HDC dc, int x, int y) { return dc ? dc->GetPixel(x, y) : CLR_INVALID; }

// ---- text ----

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  return dc && dc->TextOut(x, y, text, count) ? TRUE : FALSE;
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int*) {
  return dc && dc->ExtTextOut(x, y, options, rect, text, text ? static_cast<int>(count) : 0) ? TRUE : FALSE;
}

int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format) {
  return dc && rect ? dc->DrawText(text, count, *rect, format) : 0;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  if (!dc || !size || count < 0) return FALSE;
  *size = dc->GetTextExtent(text, count);
  return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size) {
  return GetTextExtentPoint32(dc, text, count, size);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) { return dc && metrics && dc->GetTextMetrics(*metrics) ? TRUE : FALSE; }

// ---- block transfers ----

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop) {
  if (!dest) return FALSE;
  if (!source) return dest->PatBlt(x, y, w, h, rop) ? TRUE : FALSE;
  return dest->BitBlt(x, y, w, h, *source, sx, sy, rop) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  if (!dest) return FALSE;
  if (!source) return dest->PatBlt(x, y, w, h, rop) ? TRUE : FALSE;
  return dest->StretchBlt(x, y, w, h, *source, sx, sy, sw, sh, rop) ? TRUE : FALSE;
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  return dc ? dc->StretchDIBits(x, y, w, h, sx, sy, sw, sh, bits, info, usage, rop) : 0;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!dc || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return 0;
  return dc->SetDIBitsToDevice(x, y, static_cast<int>(w), static_cast<int>(h), sx, sy, startScan, lines, bits, info,
                               usage);
}
