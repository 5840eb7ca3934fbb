#pragma once
// Defaults for the font choice record (TChooseFontDialog::TData, which books
// store as the 82-byte font record) and the fonts made from it.

#include <cstdint>

#include "platform/choose_font.h"
#include "platform/gdi/objects.h"
#include "platform/logfont.h"
#include "platform/win_types.h"


// Defaults for a record: screen and printer fonts with effects that must
// exist (and scalable ones only when asked), the LOGFONT all zero but for
// the height, output precision 11, quality 6 and the face ("Arial" for
// none); point size = height x 10; black; font type 0x6000; no size limits.
// The error field is left alone.
void InitFontData(TChooseFontDialog::TData& data, int height, bool scalableOnly, const char* face);
// The same with the height of a point size on the screen:
// -(points x 96 / 72, rounded); point size = points x 10.
void InitFontDataFromPoints(TChooseFontDialog::TData& data, int points, bool scalableOnly, const char* face);
// The negative logical height of a size in tenths of a point on the screen
// (96 pixels per inch): -(tenths x 96 / 720), integer division.
int PointSizeToFontHeight(int tenths);
// A new font of the record's LOGFONT (the caller deletes it); first sets the
// record's output precision to 11 and its quality to 4.
TFont* CreateFontFromData(TChooseFontDialog::TData& data);
