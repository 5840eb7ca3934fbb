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

}  // namespace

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
