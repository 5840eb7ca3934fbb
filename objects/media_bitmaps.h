#pragma once
// The program's bitmaps of the media objects, drawn here: the sound icons
// 35 (wave) and 36 (MIDI) and the CD icon 37 (33 x 34, 16 colours), and the
// control bar's button strips 41 (288 x 11, 16 colours, small buttons) and
// 42 (396 x 18, 24 bits, large buttons). A strip holds six cels (play,
// pause, stop, to the start, to the end, eject), each three images side by
// side: up, pressed, disabled. Made anew at every call.

#include <memory>

#include "platform/dib.h"

constexpr int kWaveIcon = 35;
constexpr int kMidiIcon = 36;
constexpr int kCdIcon = 37;
constexpr int kSmallButtonStrip = 41;
constexpr int kLargeButtonStrip = 42;

// None for another number.
std::unique_ptr<TDib> LoadMediaBitmap(int resource);
