#pragma once
// Fonts of windows and dialogs: a LOGFONT turned into a Qt font and back.
// The drawing layer owns the font objects; it installs its mapping here so
// that windows and drawing agree. The built-in mapping takes face, height,
// weight, italic, underline and strike-out.

#include <QFont>

#include "platform/logfont.h"

namespace platform {

using LogFontMapper = QFont (*)(const LOGFONT&);
// Returns the previous mapper; null goes back to the built-in one.
LogFontMapper SetLogFontMapper(LogFontMapper mapper);
QFont FontFromLogFont(const LOGFONT& font);
// The LOGFONT of a Qt font (negative pixel height); points in tenths out.
LOGFONT LogFontFromFont(const QFont& font, int* tenthsOfPoint = nullptr);

}  // namespace platform
