#pragma once
// The system colours of the window system's elements, by their Windows
// numbers. They start as the classic Windows scheme; SetSysColors changes
// them for the run (as the desktop's colour settings would).
#include "platform/win_types.h"

constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;

COLORREF GetSysColor(int index);
BOOL SetSysColors(int count, const int* elements, const COLORREF* colours);
