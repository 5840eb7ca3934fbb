#include "platform/gdi/objects.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gdi/dc.h"
#include "platform/text_codec.h"

// ---- pens and brushes ----

TPen::TPen(COLORREF color, int width, int style) : TGdiObject(Kind::Pen) {
  value_.style = style & PS_STYLE_MASK;
  value_.width = std::max(width, 0);
  value_.color = color;
}

TBrush::TBrush(COLORREF color) : TGdiObject(Kind::Brush) {
  value_.style = BS_SOLID;
  value_.color = color;
}

TBrush::TBrush(COLORREF color, int hatchStyle) : TGdiObject(Kind::Brush) {
  value_.style = BS_HATCHED;
  value_.color = color;
  value_.hatch = std::clamp(hatchStyle, HS_HORIZONTAL, HS_DIAGCROSS);
}

TBrush::TBrush(const TBitmap& pattern) : TGdiObject(Kind::Brush) {
  value_.style = BS_PATTERN;
  value_.pattern = pattern.Image().convertToFormat(QImage::Format_RGB32);
}

TBrush::TBrush(const TDib& pattern) : TGdiObject(Kind::Brush) {
  value_.style = BS_PATTERN;
  value_.pattern = platform::DibToImage(pattern).convertToFormat(QImage::Format_RGB32);
}

// ---- fonts ----

namespace platform {

namespace {

constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "Liberation Mono";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string FontFamilyForFace(const char* face, BYTE pitchAndFamily) {
  const std::string name = face ? Cp1252Lower(std::string(face, strnlen(face, LF_FACESIZE))) : std::string();
  struct Twin {
    const char* face;
    const char* family;
  };
  static const Twin kTwins[] = {
      {"arial", kSans},           {"times new roman", kSerif}, {"courier new", kMono},
      {"helvetica", kSans},       {"times", kSerif},           {"courier", kMono},
      {"ms sans serif", kSans},   {"ms shell dlg", kSans},     {"ms shell dlg 2", kSans},
      {"microsoft sans serif", kSans}, {"system", kSans},      {"ms serif", kSerif},
  };
  for (const Twin& t : kTwins)
    if (name == t.face) return t.family;
  if (!name.empty()) {
    const QString family = QString::fromStdString(Cp1252ToUtf8(std::string(face, strnlen(face, LF_FACESIZE))));
    if (QFontDatabase::hasFamily(family)) return family.toStdString();
    if (Contains(name, "mono") || Contains(name, "courier") || Contains(name, "console") ||
        Contains(name, "fixed") || Contains(name, "terminal"))
      return kMono;
    if (Contains(name, "sans")) return kSans;
    if (Contains(name, "serif") || Contains(name, "roman") || Contains(name, "times") ||
        Contains(name, "garamond") || Contains(name, "georgia") || Contains(name, "book"))
      return kSerif;
  }
  if ((pitchAndFamily & 0x03) == FIXED_PITCH) return kMono;
  switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN: return kSerif;
    case FF_MODERN: return kMono;
    default: return kSans;
  }
}

QFont QFontFromLogFont(const LOGFONT& lf) {
  QFont font(QString::fromStdString(FontFamilyForFace(lf.lfFaceName, lf.lfPitchAndFamily)));
  font.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferDefault);
  // Windows draws fonts hinted, with whole-pixel advances.
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  font.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight, 1, 1000)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);

  // Negative: the em (character) height; positive: the cell height, ascent
  // plus descent; 0: the default size.
  int em = 0;
  if (lf.lfHeight < 0) {
    em = lf.lfHeight == std::numeric_limits<LONG>::min() ? 0x7FFF : -lf.lfHeight;
  } else if (lf.lfHeight > 0) {
    QFont probe = font;
    probe.setPixelSize(1000);
    const QFontMetricsF fm(probe);
    const double cell = fm.ascent() + fm.descent();
    em = cell > 0 ? static_cast<int>(std::lround(lf.lfHeight * 1000.0 / cell)) : lf.lfHeight;
    // Hinting rounds ascent and descent; take the largest size whose cell
    // still fits the height.
    auto cellAt = [&](int size) {
      QFont f = font;
      f.setPixelSize(std::max(size, 1));
      const QFontMetrics m(f);
      return m.ascent() + m.descent();
    };
    for (int step = 0; step < 3 && em > 1 && cellAt(em) > lf.lfHeight; ++step) --em;
    for (int step = 0; step < 3 && cellAt(em + 1) <= lf.lfHeight; ++step) ++em;
  } else {
    em = 12;
  }
  font.setPixelSize(std::clamp(em, 1, 0x7FFF));

  if (lf.lfWidth > 0) {
    const double natural = QFontMetricsF(font).averageCharWidth();
    if (natural > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(lf.lfWidth * 100.0 / natural)), 1, 4000));
  }
  return font;
}

std::vector<PALETTEENTRY> HalftonePaletteEntries() {
  static const BYTE kStandard[16][3] = {
      {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
      {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  std::vector<PALETTEENTRY> out;
  out.reserve(256);
  for (const auto& c : kStandard) out.push_back({c[0], c[1], c[2], 0});
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        out.push_back({static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
  for (int i = 1; i <= 24; ++i) {
    const auto v = static_cast<BYTE>(i * 255 / 25);
    out.push_back({v, v, v, 0});
  }
  return out;
}

}  // namespace platform

TFont::TFont(const LOGFONT& logFont) : TGdiObject(Kind::Font) {
  value_.logFont = logFont;
  value_.logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  value_.font = platform::QFontFromLogFont(value_.logFont);
}

namespace {

LOGFONT MakeLogFont(const char* face, int height, int weight, bool italic) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

}  // namespace

TFont::TFont(const char* face, int height, int weight, bool italic) : TFont(MakeLogFont(face, height, weight, italic)) {}

// ---- bitmaps ----

TBitmap::TBitmap(int width, int height)
    : TGdiObject(Kind::Bitmap), image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
  image_.fill(0xFF000000u);
}

TBitmap::TBitmap(const QImage& image)
    : TGdiObject(Kind::Bitmap), image_(image.convertToFormat(QImage::Format_RGB32)) {
  if (image_.isNull()) {
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(0xFF000000u);
  }
}

TBitmap::TBitmap(const TDib& dib) : TBitmap(platform::DibToImage(dib)) {}

TBitmap::~TBitmap() {
  if (selectedInto_) selectedInto_->RestoreBitmap();
}

// ---- regions ----

namespace {

QRect ToQRect(const TRect& r) {
  const TRect n = r.Normalized();
  return QRect(n.left, n.top, n.Width(), n.Height());
}

}  // namespace

TRegion::TRegion() : TGdiObject(Kind::Region) {}

TRegion::TRegion(const TRect& rect) : TGdiObject(Kind::Region), region_(ToQRect(rect)) {}

TRegion::TRegion(const TPoint* points, int count, int fillMode) : TGdiObject(Kind::Region) {
  if (!points || count < 3) return;
  QPolygon polygon;
  polygon.reserve(count);
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  region_ = QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

TRegion::TRegion(const QRegion& region) : TGdiObject(Kind::Region), region_(region) {}

void TRegion::SetRect(const TRect& rect) { region_ = QRegion(ToQRect(rect)); }

bool TRegion::Contains(const TPoint& p) const { return region_.contains(QPoint(p.x, p.y)); }

bool TRegion::Touches(const TRect& rect) const { return region_.intersects(ToQRect(rect)); }

TRect TRegion::GetRgnBox() const {
  if (region_.isEmpty()) return TRect();
  const QRect b = region_.boundingRect();
  return TRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
}

int TRegion::GetRgnKind() const {
  if (region_.isEmpty()) return NULLREGION;
  return region_.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRegion& TRegion::operator&=(const TRegion& o) {
  region_ &= o.region_;
  return *this;
}
TRegion& TRegion::operator|=(const TRegion& o) {
  region_ |= o.region_;
  return *this;
}
TRegion& TRegion::operator^=(const TRegion& o) {
  region_ ^= o.region_;
  return *this;
}
TRegion& TRegion::operator-=(const TRegion& o) {
  region_ -= o.region_;
  return *this;
}
TRegion& TRegion::operator+=(const TSize& d) {
  region_.translate(d.cx, d.cy);
  return *this;
}

// ---- palettes ----

TPalette::TPalette(const PALETTEENTRY* entries, int count) : TGdiObject(Kind::Palette) {
  if (entries && count > 0) entries_.assign(entries, entries + count);
}

TPalette::TPalette(const LOGPALETTE* lp) : TGdiObject(Kind::Palette) {
  if (lp && lp->palNumEntries) entries_.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
}

TPalette::TPalette(const TDib& dib) : TGdiObject(Kind::Palette) {
  const RGBQUAD* colours = dib.Colors();
  const std::size_t n = dib.BitsPixel() <= 8 ? std::min<std::size_t>(dib.NumColors(), 256) : 0;
  for (std::size_t i = 0; colours && i < n; ++i)
    entries_.push_back({colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0});
}

UINT TPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const {
  if (start >= entries_.size()) return 0;
  const UINT n = std::min<UINT>(count, static_cast<UINT>(entries_.size()) - start);
  if (out) std::copy_n(entries_.begin() + start, n, out);
  return n;
}

UINT TPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* in) {
  if (!in || start >= entries_.size()) return 0;
  const UINT n = std::min<UINT>(count, static_cast<UINT>(entries_.size()) - start);
  std::copy_n(in, n, entries_.begin() + start);
  return n;
}

UINT TPalette::GetNearestPaletteIndex(COLORREF color) const {
  if (entries_.empty()) return CLR_INVALID;
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (UINT i = 0; i < entries_.size(); ++i) {
    const int dr = entries_[i].peRed - r, dg = entries_[i].peGreen - g, db = entries_[i].peBlue - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}
