#pragma once
// The font dialog of the class library and its data record: the font
// choice that books store as their 82-byte font record. The dialog itself
// joins with the common dialogs; the record is used everywhere already.

#include "platform/gdi/dc.h"
#include "platform/logfont.h"
#include "platform/win_types.h"

// Dialog flags the records carry.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_LIMITSIZE = 0x00002000;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr DWORD CF_SCALABLEONLY = 0x00020000;
constexpr DWORD CF_TTONLY = 0x00040000;
constexpr WORD BOLD_FONTTYPE = 0x0100;
constexpr WORD ITALIC_FONTTYPE = 0x0200;
constexpr WORD REGULAR_FONTTYPE = 0x0400;
constexpr WORD SCREEN_FONTTYPE = 0x2000;
constexpr WORD PRINTER_FONTTYPE = 0x4000;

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
