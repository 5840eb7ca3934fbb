#include "platform/window/window_font.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstring>

#include "platform/text_codec.h"

namespace platform {
namespace {

int LogPixelsY() {
  QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
}

QFont BuiltIn(const LOGFONT& lf) {
  QFont f(QString::fromStdString(Cp1252ToUtf8(std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)))));
  const int h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  if (h > 0) f.setPixelSize(h);
  if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 1, 1000)));
  f.setItalic(lf.lfItalic);
  f.setUnderline(lf.lfUnderline);
  f.setStrikeOut(lf.lfStrikeOut);
  return f;
}

LogFontMapper mapper = nullptr;

}  // namespace

LogFontMapper SetLogFontMapper(LogFontMapper m) {
  LogFontMapper old = mapper;
  mapper = m;
  return old;
}

QFont FontFromLogFont(const LOGFONT& lf) { return mapper ? mapper(lf) : BuiltIn(lf); }

LOGFONT LogFontFromFont(const QFont& f, int* tenths) {
  LOGFONT lf;
  const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / LogPixelsY();
  const int pixels = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(points * LogPixelsY() / 72.0 + 0.5);
  lf.lfHeight = -pixels;
  lf.lfWeight = f.weight() == QFont::Normal ? 400 : static_cast<LONG>(f.weight());
  lf.lfItalic = f.italic();
  lf.lfUnderline = f.underline();
  lf.lfStrikeOut = f.strikeOut();
  lf.lfOutPrecision = 3;
  lf.lfQuality = 1;
  const std::string face = Utf8ToCp1252(f.family().toStdString());
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  if (tenths) *tenths = static_cast<int>(points * 10 + 0.5);
  return lf;
}

}  // namespace platform
