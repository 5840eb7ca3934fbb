// Device contexts: state, objects, clipping, lines, shapes and fills.
#include "platform/gdi/dc.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPolygon>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/gdi.h"
#include "platform/gdi/raster.h"

namespace platform {

TSize ScreenSize() {
  if (qGuiApp) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect g = screen->geometry();
      if (g.width() > 0 && g.height() > 0) return {g.width(), g.height()};
    }
  }
  return {1024, 768};
}

}  // namespace platform

using namespace platform::raster;

// ---- construction ----

TDC::TDC() { InitState(); }

TDC::TDC(QPainter& painter) {
  InitState();
  painter.save();
  ownsPainterState_ = true;
  Attach(&painter, nullptr);
  if (painter.hasClipping()) callerClip_ = painter.clipRegion();
}

TDC::~TDC() {
  if (ownsPainterState_ && painter_ && painter_->isActive()) painter_->restore();
}

void TDC::Attach(QPainter* painter, QImage* target) {
  painter_ = painter;
  base_ = painter->worldTransform();
  pixelBase_ = painter->deviceTransform();
  QPaintDevice* device = painter->device();
  target_ = target;
  if (!target_ && device && device->devType() == QInternal::Image) target_ = static_cast<QImage*>(device);
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  clipDirty_ = true;
}

void TDC::InitState() {
  state_ = State();
  SelectObject(GetStockObject(BLACK_PEN));
  SelectObject(GetStockObject(WHITE_BRUSH));
  SelectObject(GetStockObject(SYSTEM_FONT));
  SelectObject(GetStockObject(DEFAULT_PALETTE));
}

QPainter& TDC::Painter() {
  ApplyGeometry();
  return *painter_;
}

// ---- geometry ----

QTransform TDC::LogicalToDevice() const {
  return QTransform::fromTranslate(state_.viewportOrg.x - state_.windowOrg.x, state_.viewportOrg.y - state_.windowOrg.y);
}

TPoint TDC::LPtoDP(const TPoint& p) const {
  return {p.x - state_.windowOrg.x + state_.viewportOrg.x, p.y - state_.windowOrg.y + state_.viewportOrg.y};
}

TPoint TDC::DPtoLP(const TPoint& p) const {
  return {p.x + state_.windowOrg.x - state_.viewportOrg.x, p.y + state_.windowOrg.y - state_.viewportOrg.y};
}

void TDC::ApplyGeometry() {
  if (clipDirty_) {
    painter_->setWorldTransform(base_);
    std::optional<QRegion> clip = state_.clip;
    if (callerClip_) clip = clip ? (*clip & *callerClip_) : *callerClip_;
    if (clip) painter_->setClipRegion(*clip);
    else painter_->setClipping(false);
    clipDirty_ = false;
  }
  painter_->setWorldTransform(LogicalToDevice() * base_);
}

bool TDC::PixelOffset(QPoint& offset) const {
  if (!target_ || pixelBase_.type() > QTransform::TxTranslate) return false;
  offset = QPoint(state_.viewportOrg.x - state_.windowOrg.x + static_cast<int>(pixelBase_.dx()),
                  state_.viewportOrg.y - state_.windowOrg.y + static_cast<int>(pixelBase_.dy()));
  return true;
}

QRegion TDC::PixelDrawableRegion() const {
  QRegion region(target_ ? target_->rect() : QRect());
  const QPoint base(static_cast<int>(pixelBase_.dx()), static_cast<int>(pixelBase_.dy()));
  if (callerClip_) region &= callerClip_->translated(base);
  if (state_.clip) region &= state_.clip->translated(base);
  return region;
}

QRgb TDC::ResolveColor(COLORREF color) const {
  if ((color >> 24) == 0x01) {
    const std::size_t index = color & 0xFFFF;
    if (index < state_.palette.size()) {
      const PALETTEENTRY& e = state_.palette[index];
      return qRgb(e.peRed, e.peGreen, e.peBlue);
    }
    return qRgb(0, 0, 0);
  }
  return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF TDC::GetNearestColor(COLORREF color) const { return FromQRgb(ResolveColor(color)); }

// ---- objects ----

HGDIOBJ TDC::SelectObject(HGDIOBJ object) {
  if (!object) return nullptr;
  switch (object->GetKind()) {
    case TGdiObject::Kind::Pen: {
      HGDIOBJ old = state_.penHandle;
      state_.penHandle = static_cast<HPEN>(object);
      state_.pen = state_.penHandle->GetValue();
      return old;
    }
    case TGdiObject::Kind::Brush: {
      HGDIOBJ old = state_.brushHandle;
      state_.brushHandle = static_cast<HBRUSH>(object);
      state_.brush = state_.brushHandle->GetValue();
      return old;
    }
    case TGdiObject::Kind::Font: {
      HGDIOBJ old = state_.fontHandle;
      state_.fontHandle = static_cast<HFONT>(object);
      state_.font = state_.fontHandle->GetValue();
      return old;
    }
    case TGdiObject::Kind::Palette: {
      HGDIOBJ old = state_.paletteHandle;
      state_.paletteHandle = static_cast<HPALETTE>(object);
      state_.palette = state_.paletteHandle->Entries();
      return old;
    }
    case TGdiObject::Kind::Bitmap: {
      HGDIOBJ old = GetCurrentBitmap();
      SelectObject(*static_cast<HBITMAP>(object));
      return old;
    }
    case TGdiObject::Kind::Region:
      SelectClipRgn(static_cast<HRGN>(object));
      return nullptr;
  }
  return nullptr;
}

void TDC::SelectObject(const TPen& pen) { SelectObject(const_cast<TPen*>(&pen)); }
void TDC::SelectObject(const TBrush& brush) { SelectObject(const_cast<TBrush*>(&brush)); }
void TDC::SelectObject(const TFont& font) { SelectObject(const_cast<TFont*>(&font)); }
void TDC::SelectObject(const TPalette& palette, bool) { SelectObject(const_cast<TPalette*>(&palette)); }
void TDC::SelectObject(TBitmap&) {}
void TDC::SelectStockObject(int index) { SelectObject(GetStockObject(index)); }
void TDC::RestorePen() { SelectObject(GetStockObject(BLACK_PEN)); }
void TDC::RestoreBrush() { SelectObject(GetStockObject(WHITE_BRUSH)); }
void TDC::RestoreFont() { SelectObject(GetStockObject(SYSTEM_FONT)); }
void TDC::RestorePalette() { SelectObject(GetStockObject(DEFAULT_PALETTE)); }

void TDC::RestoreObjects() {
  RestorePen();
  RestoreBrush();
  RestoreFont();
  RestorePalette();
  RestoreBitmap();
}

// ---- attributes ----

COLORREF TDC::SetTextColor(COLORREF color) { return std::exchange(state_.textColor, color); }
COLORREF TDC::SetBkColor(COLORREF color) { return std::exchange(state_.bkColor, color); }

int TDC::SetBkMode(int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(state_.bkMode, mode);
}

int TDC::SetROP2(int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(state_.rop2, mode);
}

int TDC::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(state_.stretchMode, mode);
}

int TDC::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return std::exchange(state_.polyFillMode, mode);
}

UINT TDC::SetTextAlign(UINT align) { return std::exchange(state_.textAlign, align); }
TPoint TDC::SetViewportOrg(const TPoint& origin) { return std::exchange(state_.viewportOrg, origin); }

TPoint TDC::OffsetViewportOrg(const TPoint& d) {
  return SetViewportOrg({state_.viewportOrg.x + d.x, state_.viewportOrg.y + d.y});
}

TPoint TDC::SetWindowOrg(const TPoint& origin) { return std::exchange(state_.windowOrg, origin); }
TPoint TDC::SetBrushOrg(const TPoint& origin) { return std::exchange(state_.brushOrg, origin); }

int TDC::SaveDC() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

bool TDC::RestoreDC(int level) {
  const int count = static_cast<int>(saved_.size());
  const int target = level < 0 ? count + level + 1 : level;
  if (target < 1 || target > count) return false;
  state_ = saved_[target - 1];
  saved_.resize(target - 1);
  clipDirty_ = true;
  return true;
}

int TDC::GetDeviceCaps(int index) const {
  const TSize screen = platform::ScreenSize();
  switch (index) {
    case HORZRES: return screen.cx;
    case VERTRES: return screen.cy;
    case HORZSIZE: return screen.cx * 254 / 960;
    case VERTSIZE: return screen.cy * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
  }
}

// ---- clipping ----

int TDC::SelectClipRgn(const TRegion* region) { return ExtSelectClipRgn(region, RGN_COPY); }

int TDC::ExtSelectClipRgn(const TRegion* region, int mode) {
  if (!region) {
    if (mode != RGN_COPY) return RGN_ERROR;
    state_.clip.reset();
    clipDirty_ = true;
    return SIMPLEREGION;
  }
  const QRegion& r = region->ToQRegion();
  // Without a clip region everything is visible.
  const QRegion all = state_.clip ? *state_.clip : QRegion(QRect(-0x3FFFFFFF, -0x3FFFFFFF, 0x7FFFFFFE, 0x7FFFFFFE));
  switch (mode) {
    case RGN_COPY: state_.clip = r; break;
    case RGN_AND: state_.clip = all & r; break;
    case RGN_OR: state_.clip = all | r; break;
    case RGN_XOR: state_.clip = all ^ r; break;
    case RGN_DIFF: state_.clip = all - r; break;
    default: return RGN_ERROR;
  }
  clipDirty_ = true;
  TRegion result(*state_.clip);
  return result.GetRgnKind();
}

int TDC::IntersectClipRect(const TRect& rect) {
  const TRect n = rect.Normalized();
  const TPoint tl = LPtoDP(n.TopLeft());
  TRegion r(TRect(tl, n.Size()));
  return ExtSelectClipRgn(&r, RGN_AND);
}

int TDC::ExcludeClipRect(const TRect& rect) {
  const TRect n = rect.Normalized();
  const TPoint tl = LPtoDP(n.TopLeft());
  TRegion r(TRect(tl, n.Size()));
  return ExtSelectClipRgn(&r, RGN_DIFF);
}

int TDC::GetClipBox(TRect& rect) const {
  QRegion visible;
  if (target_) {
    visible = QRegion(target_->rect()).translated(-static_cast<int>(pixelBase_.dx()), -static_cast<int>(pixelBase_.dy()));
  } else if (painter_ && painter_->device()) {
    visible = QRegion(0, 0, painter_->device()->width(), painter_->device()->height());
  }
  if (callerClip_) visible &= *callerClip_;
  if (state_.clip) visible &= *state_.clip;
  if (visible.isEmpty()) {
    rect = TRect();
    return NULLREGION;
  }
  const QRect b = visible.boundingRect();
  const TPoint tl = DPtoLP({b.left(), b.top()});
  rect = TRect(tl, TSize(b.width(), b.height()));
  return visible.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool TDC::PtVisible(const TPoint& p) const {
  TRect box;
  if (GetClipBox(box) == NULLREGION) return false;
  const TPoint d = LPtoDP(p);
  if (state_.clip && !state_.clip->contains(QPoint(d.x, d.y))) return false;
  if (callerClip_ && !callerClip_->contains(QPoint(d.x, d.y))) return false;
  return box.Contains(p);
}

// ---- brushes ----

QImage TDC::BrushPatternImage(const TBrush::Value& brush, bool opaqueGaps) const {
  switch (brush.style) {
    case BS_PATTERN:
      if (!brush.pattern.isNull()) return brush.pattern;
      [[fallthrough]];
    case BS_SOLID: {
      QImage solid(1, 1, QImage::Format_RGB32);
      solid.fill(ResolveColor(brush.color));
      return solid;
    }
    case BS_HATCHED:
      return HatchImage(brush.hatch, ResolveColor(brush.color), ResolveColor(state_.bkColor), opaqueGaps);
    default:
      return {};
  }
}

bool TDC::MakeQBrush(const TBrush::Value& brush, QBrush& out) {
  if (brush.style == BS_NULL) return false;
  if (brush.style == BS_SOLID || (brush.style == BS_PATTERN && brush.pattern.isNull())) {
    out = QBrush(QColor::fromRgb(ResolveColor(brush.color)));
    return true;
  }
  out = QBrush(BrushPatternImage(brush, state_.bkMode == OPAQUE));
  // Patterns repeat from the brush origin, which is in device units.
  const QPointF origin = LogicalToDevice().inverted().map(QPointF(state_.brushOrg.x, state_.brushOrg.y));
  painter_->setBrushOrigin(origin);
  return true;
}

void TDC::SetCompositionForRop2() { painter_->setCompositionMode(Rop2Composition(state_.rop2)); }

// ---- lines ----

void TDC::FillPenRun(int x, int y, int length, QRgb color) {
  painter_->fillRect(QRect(x, y, length, 1), QColor::fromRgb(color));
}

void TDC::DrawPenLine(int x0, int y0, int x1, int y1) {
  const TPen::Value& pen = state_.pen;
  if (pen.style == PS_NULL || state_.rop2 == R2_NOP) return;
  if (x0 == x1 && y0 == y1) return;
  const QRgb color = ResolveColor(pen.color);
  if (pen.width > 1) {
    QPen qpen(QColor::fromRgb(color), pen.width, PenStyle(pen.style), Qt::RoundCap, Qt::RoundJoin);
    painter_->setPen(qpen);
    painter_->drawLine(x0, y0, x1, y1);
    return;
  }
  // One-pixel lines pixel by pixel, the end point left out, as runs along x.
  const QRgb gap = ResolveColor(state_.bkColor);
  const bool drawGaps = state_.bkMode == OPAQUE;
  const std::vector<int>& dashes = DashPattern(pen.style);
  std::size_t dash = 0;
  int dashLeft = dashes.empty() ? 0 : dashes[0];
  bool on = true;
  int runX = 0, runY = 0, runLength = 0;
  bool runOn = true;
  auto flush = [&] {
    if (runLength > 0 && (runOn || drawGaps)) FillPenRun(runX, runY, runLength, runOn ? color : gap);
    runLength = 0;
  };
  auto plot = [&](int x, int y) {
    if (runLength > 0 && y == runY && on == runOn && x == runX + runLength) {
      ++runLength;
    } else if (runLength > 0 && y == runY && on == runOn && x == runX - 1) {
      runX = x;
      ++runLength;
    } else {
      flush();
      runX = x;
      runY = y;
      runLength = 1;
      runOn = on;
    }
    if (!dashes.empty() && --dashLeft == 0) {
      dash = (dash + 1) % dashes.size();
      dashLeft = dashes[dash];
      on = (dash % 2) == 0;
    }
  };
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int x = x0, y = y0;
  if (dx >= dy) {
    int err = 2 * dy - dx;
    for (int i = 0; i < dx; ++i) {
      plot(x, y);
      if (err > 0) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
      x += sx;
    }
  } else {
    int err = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      plot(x, y);
      if (err > 0) {
        x += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
      y += sy;
    }
  }
  flush();
}

TPoint TDC::MoveTo(int x, int y) { return std::exchange(state_.currentPos, TPoint(x, y)); }

bool TDC::LineTo(int x, int y) {
  ApplyGeometry();
  SetCompositionForRop2();
  DrawPenLine(state_.currentPos.x, state_.currentPos.y, x, y);
  state_.currentPos = {x, y};
  return true;
}

bool TDC::Polyline(const TPoint* points, int count) {
  if (!points || count < 2) return false;
  ApplyGeometry();
  SetCompositionForRop2();
  for (int i = 1; i < count; ++i) DrawPenLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  return true;
}

bool TDC::Polygon(const TPoint* points, int count) {
  if (!points || count < 2) return false;
  if (state_.rop2 == R2_NOP) return true;
  ApplyGeometry();
  SetCompositionForRop2();
  QBrush brush;
  if (MakeQBrush(state_.brush, brush)) {
    QPolygon polygon;
    for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(brush);
    painter_->drawPolygon(polygon, state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  }
  for (int i = 0; i < count; ++i) {
    const TPoint& a = points[i];
    const TPoint& b = points[(i + 1) % count];
    DrawPenLine(a.x, a.y, b.x, b.y);
  }
  return true;
}

bool TDC::Rectangle(int left, int top, int right, int bottom) {
  const TRect r = TRect(left, top, right, bottom).Normalized();
  if (state_.rop2 == R2_NOP) return true;
  ApplyGeometry();
  SetCompositionForRop2();
  const TPen::Value& pen = state_.pen;
  QBrush brush;
  const bool fill = MakeQBrush(state_.brush, brush);
  if (pen.style == PS_NULL) {
    // Without a pen the filled area is one pixel smaller each way.
    if (fill && r.Width() > 1 && r.Height() > 1) painter_->fillRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1), brush);
    return true;
  }
  if (r.IsEmpty()) return true;
  if (pen.width > 1) {
    if (fill) painter_->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), brush);
    painter_->setBrush(Qt::NoBrush);
    painter_->setPen(QPen(QColor::fromRgb(ResolveColor(pen.color)), pen.width, PenStyle(pen.style), Qt::SquareCap, Qt::MiterJoin));
    painter_->drawRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1));
    return true;
  }
  if (fill && r.Width() > 2 && r.Height() > 2) painter_->fillRect(QRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2), brush);
  // The frame as four lines, each pixel once.
  const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  if (l == rr || t == b) {
    DrawPenLine(l, t, rr + 1, t);
    if (t != b) DrawPenLine(l, t + 1, l, b + 1);
    return true;
  }
  DrawPenLine(l, t, rr, t);
  DrawPenLine(rr, t, rr, b);
  DrawPenLine(rr, b, l, b);
  DrawPenLine(l, b, l, t);
  return true;
}

bool TDC::Ellipse(int left, int top, int right, int bottom) {
  const TRect r = TRect(left, top, right, bottom).Normalized();
  if (r.Width() < 2 || r.Height() < 2 || state_.rop2 == R2_NOP) return true;
  ApplyGeometry();
  SetCompositionForRop2();
  QBrush brush;
  painter_->setBrush(MakeQBrush(state_.brush, brush) ? brush : QBrush(Qt::NoBrush));
  const TPen::Value& pen = state_.pen;
  if (pen.style == PS_NULL) painter_->setPen(Qt::NoPen);
  else painter_->setPen(QPen(QColor::fromRgb(ResolveColor(pen.color)), pen.width > 1 ? pen.width : 0, PenStyle(pen.style)));
  painter_->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  return true;
}

// ---- fills ----

bool TDC::FillRect(const TRect& rect, const TBrush& brush) {
  const TRect r = rect;
  if (r.IsEmpty()) return true;
  ApplyGeometry();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  QBrush qbrush;
  if (!MakeQBrush(brush.GetValue(), qbrush)) return true;
  painter_->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), qbrush);
  return true;
}

bool TDC::FrameRect(const TRect& rect, const TBrush& brush) {
  const TRect r = rect;
  if (r.IsEmpty()) return true;
  ApplyGeometry();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  QBrush qbrush;
  if (!MakeQBrush(brush.GetValue(), qbrush)) return true;
  QRegion frame(QRect(r.left, r.top, r.Width(), r.Height()));
  if (r.Width() > 2 && r.Height() > 2) frame -= QRegion(QRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2));
  for (const QRect& part : frame) painter_->fillRect(part, qbrush);
  return true;
}

bool TDC::FillRgn(const TRegion& region, const TBrush& brush) {
  ApplyGeometry();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  QBrush qbrush;
  if (!MakeQBrush(brush.GetValue(), qbrush)) return true;
  // The region is in logical units here, as FillRgn takes it.
  for (const QRect& part : region.ToQRegion()) painter_->fillRect(part, qbrush);
  return true;
}

bool TDC::DrawFocusRect(const TRect& rect) {
  const TRect r = rect.Normalized();
  if (r.IsEmpty()) return true;
  ApplyGeometry();
  // Every other pixel of the frame inverted, counted from the device origin.
  painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_->setBrushOrigin(LogicalToDevice().inverted().map(QPointF(0, 0)));
  const QBrush checker(CheckerImage());
  QRegion frame(QRect(r.left, r.top, r.Width(), r.Height()));
  if (r.Width() > 2 && r.Height() > 2) frame -= QRegion(QRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2));
  for (const QRect& part : frame) painter_->fillRect(part, checker);
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return true;
}

COLORREF TDC::SetPixel(int x, int y, COLORREF color) {
  const QRgb rgb = ResolveColor(color);
  QPoint offset;
  if (PixelOffset(offset)) {
    const QPoint p(x + offset.x(), y + offset.y());
    if (!PixelDrawableRegion().contains(p)) return CLR_INVALID;
    reinterpret_cast<QRgb*>(target_->scanLine(p.y()))[p.x()] = rgb | 0xFF000000u;
    return FromQRgb(rgb);
  }
  ApplyGeometry();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_->fillRect(QRect(x, y, 1, 1), QColor::fromRgb(rgb));
  return FromQRgb(rgb);
}

COLORREF TDC::GetPixel(int x, int y) const {
  QPoint offset;
  if (!PixelOffset(offset)) return CLR_INVALID;
  const QPoint p(x + offset.x(), y + offset.y());
  if (!PixelDrawableRegion().contains(p)) return CLR_INVALID;
  return FromQRgb(target_->pixel(p));
}

// ---- memory contexts ----

TMemoryDC::TMemoryDC() : defaultBitmap_(1, 1) {
  bitmap_ = &defaultBitmap_;
  ownPainter_.begin(&defaultBitmap_.Image());
  Attach(&ownPainter_, &defaultBitmap_.Image());
}

TMemoryDC::TMemoryDC(const TDC&) : TMemoryDC() {}

TMemoryDC::TMemoryDC(TBitmap& bitmap) : TMemoryDC() { SelectObject(bitmap); }

TMemoryDC::~TMemoryDC() {
  ownPainter_.end();
  if (bitmap_ && bitmap_ != &defaultBitmap_) bitmap_->selectedInto_ = nullptr;
  painter_ = nullptr;
}

void TMemoryDC::SelectObject(TBitmap& bitmap) {
  if (&bitmap == bitmap_ || bitmap.Image().isNull()) return;
  if (bitmap.selectedInto_ && bitmap.selectedInto_ != this) bitmap.selectedInto_->RestoreBitmap();
  ownPainter_.end();
  if (bitmap_ != &defaultBitmap_) bitmap_->selectedInto_ = nullptr;
  bitmap_ = &bitmap;
  if (bitmap_ != &defaultBitmap_) bitmap_->selectedInto_ = this;
  ownPainter_.begin(&bitmap_->Image());
  Attach(&ownPainter_, &bitmap_->Image());
}

void TMemoryDC::RestoreBitmap() { SelectObject(defaultBitmap_); }
