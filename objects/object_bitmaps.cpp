/*
 * Builds small 8-bit bitmaps in memory, either from pictures written as rows of characters or by
 * computing the colour of each pixel from its position. LoadObjectBitmap matches a name and passes
 * the fitting character table to FromRows; LoadSystemIcon checks an index and lets SystemIcon
 * evaluate the shapes. Both ways fill a colour table first and then store palette indexes, lowest
 * picture row first, as a bottom-up bitmap expects. The caller owns the result and may alter it
 * without affecting later calls.
 */
#include "objects/object_bitmaps.h"

#include <cstdlib>
#include <cstring>

namespace {

// Palette indexes of the pictures below.
enum : BYTE { kRed = 0, kWhite, kBlack, kDarkGrey, kLightGrey, kYellow, kBlue };

// RGBQUAD holds blue, green, red in that order, so {0, 0, 255, 0} is red. The entries must stay in
// the order of the enum above, whose values are the positions in this table.
constexpr RGBQUAD kColours[] = {
    {0, 0, 255, 0},     {255, 255, 255, 0}, {0, 0, 0, 0},     {128, 128, 128, 0},
    {192, 192, 192, 0}, {0, 220, 255, 0},   {160, 80, 30, 0},
};

// A picture from rows of characters, top row first: '.' red surround,
// 'w' white, 'b' black, 'g' dark grey, 'l' light grey, 'y' yellow, 'u' blue.
std::unique_ptr<TDib> FromRows(const char* const* rows, int width, int height) {
  auto dib = std::make_unique<TDib>(width, height, 8);
  BITMAPINFOHEADER* h = dib->Info();
  h->biClrUsed = std::size(kColours);
  h->biXPelsPerMeter = h->biYPelsPerMeter = platform::kDibPixelsPerMeter;
  std::memcpy(dib->Colors(), kColours, sizeof(kColours));
  // Bitmap rows are padded to a multiple of four bytes, so a row 13 pixels wide takes 16 bytes and
  // the width alone cannot serve as the step.
  const std::size_t stride = DibRowBytes(width, 8);
  for (int y = 0; y < height; ++y) {
    // The tables list the top row first but the bitmap stores the bottom row first: with height
    // 13, row 0 of the table goes to stored row 12.
    BYTE* row = dib->Bits() + (height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      switch (rows[y][x]) {
        case 'w': row[x] = kWhite; break;
        case 'b': row[x] = kBlack; break;
        case 'g': row[x] = kDarkGrey; break;
        case 'l': row[x] = kLightGrey; break;
        case 'y': row[x] = kYellow; break;
        case 'u': row[x] = kBlue; break;
        // Besides '.', any character without a case of its own also becomes the red surround.
        default: row[x] = kRed; break;
      }
    }
  }
  return dib;
}

// Tables carry no size of their own. The width and height given to FromRows in LoadObjectBitmap
// must match them, since it indexes rows and characters without checking.
constexpr const char* kCheckOff[] = {
    "ggggggggggggw", "gbbbbbbbbbblw", "gbwwwwwwwwwlw", "gbwwwwwwwwwlw", "gbwwwwwwwwwlw", "gbwwwwwwwwwlw",
    "gbwwwwwwwwwlw", "gbwwwwwwwwwlw", "gbwwwwwwwwwlw", "gbwwwwwwwwwlw", "gbwwwwwwwwwlw", "glllllllllllw",
    "wwwwwwwwwwwww",
};
constexpr const char* kCheckOn[] = {
    "ggggggggggggw", "gbbbbbbbbbblw", "gbwwwwwwwwwlw", "gbwwwwwwwbwlw", "gbwwwwwwbbwlw", "gbwbwwwbbbwlw",
    "gbwbbwbbbwwlw", "gbwbbbbbwwwlw", "gbwwbbbwwwwlw", "gbwwwbwwwwwlw", "gbwwwwwwwwwlw", "glllllllllllw",
    "wwwwwwwwwwwww",
};
constexpr const char* kRadioOff[] = {
    "....gggg....", "..ggbbbbgg..", ".gbbwwwwbbl.", ".gbwwwwwwwl.", "gbwwwwwwwwlw", "gbwwwwwwwwlw",
    "gbwwwwwwwwlw", "gbwwwwwwwwlw", ".gbwwwwwwwl.", ".gllwwwwllw.", "..wwllllww..", "....wwww....",
};
constexpr const char* kRadioOn[] = {
    "....gggg....", "..ggbbbbgg..", ".gbbwwwwbbl.", ".gbwwwwwwwl.", "gbwwwbbwwwlw", "gbwwbbbbwwlw",
    "gbwwbbbbwwlw", "gbwwwbbwwwlw", ".gbwwwwwwwl.", ".gllwwwwllw.", "..wwllllww..", "....wwww....",
};
// A stack of three framed pictures.
constexpr const char* kContainerSymbol[] = {
    "llllllllllllllllllllllllllllllll", "lbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbl", "lbwwwwwwwwwwwwwwwwwwwwwwwwwwwwbl",
    "lbwbbbbbbbbwwbbbbbbbbwwbbbbbbwbl", "lbwbuuuuuubwwbyyyyyybwwbuuuubwbl", "lbwbuyyuuubwwbyuuuuybwwbuyyubwbl",
    "lbwbuyyuuubwwbyuuuuybwwbuyyubwbl", "lbwbuuuuuubwwbyyyyyybwwbuuuubwbl", "lbwbggggggbwwbggggggbwwbggggbwbl",
    "lbwbbbbbbbbwwbbbbbbbbwwbbbbbbwbl", "lbwwwwwwwwwwwwwwwwwwwwwwwwwwwwbl", "lbwbbbbbbbbwwbbbbbbbbwwbbbbbbwbl",
    "lbwbyyyyyybwwbuuuuuubwwbyyyybwbl", "lbwbyuuuyybwwbuyyyyubwwbyuuybwbl", "lbwbyuuuyybwwbuyyyyubwwbyuuybwbl",
    "lbwbyyyyyybwwbuuuuuubwwbyyyybwbl", "lbwbggggggbwwbggggggbwwbggggbwbl", "lbwbbbbbbbbwwbbbbbbbbwwbbbbbbwbl",
    "lbwwwwwwwwwwwwwwwwwwwwwwwwwwwwbl", "lbwbbbbbbbbwwbbbbbbbbwwbbbbbbwbl", "lbwbuuuuuubwwbyyyyyybwwbuuuubwbl",
    "lbwbuyyyuubwwbyuuuuybwwbuyyubwbl", "lbwbuyyyuubwwbyuuuuybwwbuyyubwbl", "lbwbuuuuuubwwbyyyyyybwwbuuuubwbl",
    "lbwbggggggbwwbggggggbwwbggggbwbl", "lbwbbbbbbbbwwbbbbbbbbwwbbbbbbwbl", "lbwwwwwwwwwwwwwwwwwwwwwwwwwwwwbl",
    "lbwwwwwwwwwwwwwwwwwwwwwwwwwwwwbl", "lbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbl", "lggggggggggggggggggggggggggggggl",
    "llllllllllllllllllllllllllllllll", "llllllllllllllllllllllllllllllll",
};

// The five system icons, 32 x 32 on a magenta surround (kIconKey).
enum : BYTE { kKey = 0, kIconWhite, kIconBlack, kIconRed, kIconYellow, kIconBlue, kIconGrey };
// Entry 0 has full blue and red and no green, which is the magenta of kIconKey. Pixels that no
// shape covers keep this index.
constexpr RGBQUAD kIconColours[] = {
    {255, 0, 255, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 220, 0}, {0, 220, 255, 0}, {200, 90, 20, 0},
    {192, 192, 192, 0},
};

std::unique_ptr<TDib> SystemIcon(int index) {
  constexpr int n = 32;
  auto dib = std::make_unique<TDib>(n, n, 8);
  dib->Info()->biClrUsed = std::size(kIconColours);
  std::memcpy(dib->Colors(), kIconColours, sizeof(kIconColours));
  const std::size_t stride = DibRowBytes(n, 8);
  for (int y = 0; y < n; ++y) {
    BYTE* row = dib->Bits() + (n - 1 - y) * stride;
    for (int x = 0; x < n; ++x) {
      // The centre lies between pixels 15 and 16, so doubling the coordinates keeps everything in
      // whole numbers: x = 15 gives -1 and x = 16 gives 1. d2 is the square of the doubled
      // distance.
      const int dx = 2 * x - 31, dy = 2 * y - 31, d2 = dx * dx + dy * dy;  // twice the distance from the centre
      // In doubled units the disc has radius 29, or 14.5 pixels, and the rim is what lies beyond
      // 26, or 13 pixels. Pixel (16, 2) has d2 = 1 + 27 * 27 = 730, between 676 and 841, so it is
      // rim.
      const bool disc = d2 <= 29 * 29, rim = disc && d2 > 26 * 26;
      const bool stem = x >= 14 && x <= 17;
      BYTE c = kKey;
      switch (index) {
        case 0:  // a window
          if (x >= 2 && x <= 29 && y >= 4 && y <= 27)
            c = (y <= 8) ? kIconBlue : (x == 2 || x == 29 || y == 27) ? kIconBlack : kIconWhite;
          break;
        case 1:  // a stop sign with a cross
          // The arms follow the diagonals x = y and x + y = 31, two pixels to either side, and end
          // at columns 9 and 22 so that they stay clear of the rim.
          if (disc) c = rim ? kIconBlack : (std::abs(x - y) <= 2 || std::abs(x + y - 31) <= 2) &&
                                                   x >= 9 && x <= 22 ? kIconWhite : kIconRed;
          break;
        case 2:  // a question mark
          if (disc) {
            c = rim ? kIconBlack : kIconWhite;
            // The hook is a ring centred at (15.5, 11) with radii of 3 to 6 pixels, less its lower
            // left quarter. The stem in rows 15 to 19 and the dot in rows 22 to 25 complete the
            // mark.
            const int ax = 2 * x - 31, ay = 2 * y - 22, a2 = ax * ax + ay * ay;
            if ((a2 <= 12 * 12 && a2 >= 6 * 6 && !(ay > 0 && ax < 0)) || (stem && y >= 15 && y <= 19) ||
                (stem && y >= 22 && y <= 25))
              c = kIconBlue;
          }
          break;
        case 3: {  // an exclamation mark in a triangle
          // The triangle widens with the row: at y = 2 half is 1, which admits columns 14 to 17;
          // at y = 30 it is 15, which admits all 32.
          const int half = y * 15 / 29;
          if (y >= 2 && y <= 30 && std::abs(2 * x - 31) <= 2 * half + 1)
            c = (stem && ((y >= 9 && y <= 21) || (y >= 24 && y <= 27))) ? kIconBlack : kIconYellow;
          break;
        }
        default:  // an i
          if (disc) c = rim ? kIconBlack : (stem && ((y >= 7 && y <= 10) || (y >= 13 && y <= 25))) ? kIconWhite
                                                                                               : kIconBlue;
          break;
      }
      row[x] = c;
    }
  }
  return dib;
}

}  // namespace

// The range is checked here because SystemIcon would draw the "i" for any index it has no case
// for.
std::unique_ptr<TDib> LoadSystemIcon(int index) { return index >= 0 && index <= 4 ? SystemIcon(index) : nullptr; }

std::unique_ptr<TDib> LoadObjectBitmap(std::string_view name) {
  if (name == "IDB_CHECKBOX_STD0") return FromRows(kCheckOff, 13, 13);
  if (name == "IDB_CHECKBOX_STD1") return FromRows(kCheckOn, 13, 13);
  if (name == "IDB_RADIOBUTTON_STD0") return FromRows(kRadioOff, 12, 12);
  if (name == "IDB_RADIOBUTTON_STD1") return FromRows(kRadioOn, 12, 12);
  if (name == "BMP_CONT_SYMBOL") return FromRows(kContainerSymbol, 32, 32);
  return nullptr;
}
