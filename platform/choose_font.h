#pragma once
// The font dialog of the class library and its data record: the font
// choice that books store as their 82-byte font record. The dialog itself
// joins with the common dialogs; the record is used everywhere already.

#include "platform/gdi/dc.h"
#include "platform/logfont.h"
#include "platform/win_types.h"

class TChooseFontDialog {
 public:
  struct TData {
    DWORD Flags = 0;
    DWORD Error = 0;     // memory only
    HDC DC = nullptr;    // memory only
    LOGFONT LogFont;
    int PointSize = 0;   // tenths of a point
    COLORREF Color = 0;
    char* Style = nullptr;  // memory only
    WORD FontType = 0;
    int SizeMin = 0;
    int SizeMax = 0;
  };
};
