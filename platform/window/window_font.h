#pragma once
// Fonts of windows and dialogs: the LOGFONT of a Qt font. The other way,
// LOGFONT to Qt font, is the drawing layer's QFontFromLogFont.

#include <QFont>

#include "platform/logfont.h"

namespace platform {

// The LOGFONT of a Qt font (negative pixel height); points in tenths out.
LOGFONT LogFontFromFont(const QFont& font, int* tenthsOfPoint = nullptr);

}  // namespace platform
