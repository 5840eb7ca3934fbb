// Text output: TextOut, ExtTextOut, DrawText, extents and metrics.
#include <QFontInfo>
#include <algorithm>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/text_codec.h"

QString TDC::ToQString(const char* text, int count) const {
  QString s;
  if (!text) return s;
  const std::size_t n = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  s.reserve(static_cast<qsizetype>(n));
  for (std::size_t i = 0; i < n; ++i)
    s.append(QChar(static_cast<char16_t>(platform::Cp1252ToCodePoint(static_cast<unsigned char>(text[i])))));
  return s;
}

namespace {

// The average width as the font tables of the system's fonts define it: the
// lower-case letters and the space weighted by their frequency in English
// text. Tables of newer fonts average over every glyph instead, which makes
// the metric twins of the system's fonts wider than the originals.
int AverageCharWidth(const QFont& font, QPaintDevice* device) {
  static const int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                   56, 17, 4,  49, 56,  71, 31, 10, 18, 3,  18, 2, 166};
  const QFontMetricsF fm(font, device);
  double sum = 0;
  for (int i = 0; i < 27; ++i) sum += kWeights[i] * fm.horizontalAdvance(QChar(i < 26 ? u'a' + i : u' '));
  return static_cast<int>(sum / 1000 + 0.5);
}

}  // namespace

QFontMetrics TDC::Metrics() const { return QFontMetrics(state_.font.font, painter_->device()); }

int TDC::TextWidth(const QString& text, int from, int to, int tabWidth) const {
  const QFontMetrics fm = Metrics();
  if (tabWidth <= 0) return fm.horizontalAdvance(text.mid(from, to - from));
  int pos = 0, segment = from;
  for (int i = from; i < to; ++i) {
    if (text[i] != u'\t') continue;
    pos += fm.horizontalAdvance(text.mid(segment, i - segment));
    pos = (pos / tabWidth + 1) * tabWidth;
    segment = i + 1;
  }
  return pos + fm.horizontalAdvance(text.mid(segment, to - segment));
}

void TDC::DrawTextLine(int pivotX, int pivotY, int offsetX, int offsetY, const QString& text, int tabWidth) {
  const QFontMetrics fm = Metrics();
  const int ascent = fm.ascent();
  const int height = ascent + fm.descent();
  const QTransform saved = painter_->worldTransform();
  int x = pivotX + offsetX, y = pivotY + offsetY;
  if (const LONG escapement = state_.font.logFont.lfEscapement; escapement % 3600 != 0) {
    // Escapement turns the line counter-clockwise about its reference point.
    painter_->translate(pivotX, pivotY);
    painter_->rotate(-escapement / 10.0);
    x = offsetX;
    y = offsetY;
  }
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (state_.bkMode == OPAQUE)
    painter_->fillRect(QRect(x, y, TextWidth(text, 0, static_cast<int>(text.size()), tabWidth), height),
                       QColor::fromRgb(ResolveColor(state_.bkColor)));
  painter_->setFont(state_.font.font);
  painter_->setPen(QColor::fromRgb(ResolveColor(state_.textColor)));
  if (tabWidth <= 0 || !text.contains(u'\t')) {
    painter_->drawText(QPoint(x, y + ascent), text);
  } else {
    int pos = 0, segment = 0;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i <= n; ++i) {
      if (i < n && text[i] != u'\t') continue;
      const QString part = text.mid(segment, i - segment);
      painter_->drawText(QPoint(x + pos, y + ascent), part);
      pos += fm.horizontalAdvance(part);
      if (i < n) pos = (pos / tabWidth + 1) * tabWidth;
      segment = i + 1;
    }
  }
  painter_->setWorldTransform(saved);
}

bool TDC::TextOut(int x, int y, const char* text, int count) {
  const QString s = ToQString(text, count);
  ApplyGeometry();
  const QFontMetrics fm = Metrics();
  const int width = fm.horizontalAdvance(s);
  const UINT align = state_.textAlign;
  if (align & TA_UPDATECP) {
    x = state_.currentPos.x;
    y = state_.currentPos.y;
  }
  int ox = 0, oy = 0;
  if ((align & TA_CENTER) == TA_CENTER) ox = -width / 2;
  else if (align & TA_RIGHT) ox = -width;
  if ((align & TA_BASELINE) == TA_BASELINE) oy = -fm.ascent();
  else if (align & TA_BOTTOM) oy = -(fm.ascent() + fm.descent());
  DrawTextLine(x, y, ox, oy, s, 0);
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_CENTER) {
    } else if (align & TA_RIGHT) {
      state_.currentPos.x -= width;
    } else {
      state_.currentPos.x += width;
    }
  }
  return true;
}

bool TDC::ExtTextOut(int x, int y, UINT options, const TRect* rect, const char* text, int count) {
  ApplyGeometry();
  if (rect && (options & ETO_OPAQUE)) {
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const TRect r = rect->Normalized();
    painter_->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), QColor::fromRgb(ResolveColor(state_.bkColor)));
  }
  const QString s = ToQString(text, count);
  if (s.isEmpty()) return true;
  const bool clipped = rect && (options & ETO_CLIPPED);
  if (clipped) {
    painter_->save();
    const TRect r = rect->Normalized();
    painter_->setClipRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::IntersectClip);
  }
  const bool ok = TextOut(x, y, text, count);
  if (clipped) painter_->restore();
  return ok;
}

TSize TDC::GetTextExtent(const char* text, int count) const {
  const QFontMetrics fm = Metrics();
  return {fm.horizontalAdvance(ToQString(text, count)), fm.ascent() + fm.descent()};
}

bool TDC::GetTextMetrics(TEXTMETRIC& tm) const {
  const QFontMetrics fm = Metrics();
  const LOGFONT& lf = state_.font.logFont;
  const QFont& font = state_.font.font;
  tm = TEXTMETRIC();
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max(0, tm.tmHeight - font.pixelSize());
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = AverageCharWidth(state_.font.font, painter_->device());
  tm.tmMaxCharWidth = fm.maxWidth();
  tm.tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  const QFontInfo info(font);
  const QString family = info.family();
  BYTE familyBits = FF_SWISS;
  if (info.fixedPitch()) familyBits = FF_MODERN;
  else if (family.contains(QStringLiteral("Serif")) && !family.contains(QStringLiteral("Sans"))) familyBits = FF_ROMAN;
  tm.tmPitchAndFamily = static_cast<BYTE>(familyBits | TMPF_TRUETYPE | TMPF_VECTOR | (info.fixedPitch() ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = lf.lfCharSet;
  return true;
}

namespace {

struct Line {
  int start = 0;
  int end = 0;         // what is drawn: [start, end)
  bool ellipsis = false;
};

}  // namespace

int TDC::DrawText(const char* text, int count, TRect& rect, UINT format) {
  ApplyGeometry();
  const QFontMetrics fm = Metrics();
  const QString raw = ToQString(text, count);

  // Prefix characters: "&x" underlines x, "&&" is one ampersand.
  QString s;
  std::vector<bool> underline;
  s.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (!(format & DT_NOPREFIX) && raw[i] == u'&') {
      if (i + 1 < raw.size()) {
        ++i;
        const bool doubled = raw[i] == u'&';
        s.append(raw[i]);
        underline.push_back(!doubled);
      }
      continue;
    }
    s.append(raw[i]);
    underline.push_back(false);
  }

  const int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
  const int tabWidth =
      (format & DT_EXPANDTABS) ? std::max(1, tabChars) * std::max(1, AverageCharWidth(state_.font.font, painter_->device())) : 0;
  const int limit = rect.Width();
  auto width = [&](int from, int to) { return TextWidth(s, from, to, tabWidth); };
  const int n = static_cast<int>(s.size());

  std::vector<Line> lines;
  auto addParagraph = [&](int from, int to) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back({from, to});
      return;
    }
    // A paragraph that fits keeps its one line: widths grow with the text,
    // so no shorter line is measured.
    if (from < to && s[from] != u' ' && width(from, to) <= limit) {
      int end = to;
      while (end > from && s[end - 1] == u' ') --end;
      lines.push_back({from, end});
      return;
    }
    int pos = from;
    do {
      const int lineStart = pos;
      int best = -1;
      int k = lineStart;
      while (k < to) {
        int j = k;
        while (j < to && s[j] == u' ') ++j;
        while (j < to && s[j] != u' ') ++j;
        if (width(lineStart, j) > limit) break;
        best = j;
        k = j;
      }
      if (best < 0) {
        // Not even the first word fits: it is broken where the line is full.
        int wordEnd = lineStart;
        while (wordEnd < to && s[wordEnd] == u' ') ++wordEnd;
        while (wordEnd < to && s[wordEnd] != u' ') ++wordEnd;
        best = std::min(lineStart + 1, to);
        while (best < wordEnd && width(lineStart, best + 1) <= limit) ++best;
      }
      int end = best;
      while (end > lineStart && s[end - 1] == u' ') --end;
      lines.push_back({lineStart, end});
      pos = best;
      while (pos < to && s[pos] == u' ') ++pos;
    } while (pos < to);
  };
  if (format & DT_SINGLELINE) {
    addParagraph(0, n);
  } else {
    int start = 0;
    for (int i = 0; i <= n; ++i) {
      if (i < n && s[i] != u'\n' && s[i] != u'\r') continue;
      addParagraph(start, i);
      if (i < n && s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }

  if (format & DT_END_ELLIPSIS) {
    const int dots = fm.horizontalAdvance(QStringLiteral("..."));
    for (Line& line : lines) {
      if (width(line.start, line.end) <= limit) continue;
      while (line.end > line.start && width(line.start, line.end) + dots > limit) --line.end;
      line.ellipsis = true;
    }
  }

  const int lineHeight = fm.ascent() + fm.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
  const int total = lineHeight * static_cast<int>(lines.size());
  auto lineText = [&](const Line& line) {
    QString t = s.mid(line.start, line.end - line.start);
    if (line.ellipsis) t += QStringLiteral("...");
    return t;
  };
  auto lineWidth = [&](const Line& line) {
    const QString t = lineText(line);
    return TextWidth(t, 0, static_cast<int>(t.size()), tabWidth);
  };

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, lineWidth(line));
    rect.right = rect.left + widest;
    rect.bottom = rect.top + total;
    return total;
  }

  int y = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect.top + (rect.Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect.bottom - lineHeight;
  }
  const int firstY = y;

  const bool clip = !(format & DT_NOCLIP);
  if (clip) {
    painter_->save();
    const TRect r = rect.Normalized();
    painter_->setClipRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::IntersectClip);
  }
  for (const Line& line : lines) {
    const QString t = lineText(line);
    const int w = TextWidth(t, 0, static_cast<int>(t.size()), tabWidth);
    int x = rect.left;
    if (format & DT_CENTER) x = rect.left + (limit - w) / 2;
    else if (format & DT_RIGHT) x = rect.right - w;
    DrawTextLine(x, y, 0, 0, t, tabWidth);
    for (int i = line.start; i < line.end; ++i) {
      if (!underline[i]) continue;
      const int from = x + TextWidth(s, line.start, i, tabWidth);
      const int to = x + TextWidth(s, line.start, i + 1, tabWidth);
      painter_->fillRect(QRect(from, y + fm.ascent() + std::max(1, fm.underlinePos()), std::max(1, to - from),
                               std::max(1, fm.lineWidth())),
                         QColor::fromRgb(ResolveColor(state_.textColor)));
    }
    y += lineHeight;
  }
  if (clip) painter_->restore();
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return firstY - rect.top + lineHeight;
  return total;
}
