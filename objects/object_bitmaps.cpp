#include "objects/object_bitmaps.h"

#include <cstring>

namespace {

// Palette indexes of the pictures below.
enum : BYTE { kRed = 0, kWhite, kBlack, kDarkGrey, kLightGrey, kYellow, kBlue };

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
  const std::size_t stride = DibRowBytes(width, 8);
  for (int y = 0; y < height; ++y) {
    BYTE* row = dib->Bits() + (height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      switch (rows[y][x]) {
        case 'w': row[x] = kWhite; break;
        case 'b': row[x] = kBlack; break;
        case 'g': row[x] = kDarkGrey; break;
        case 'l': row[x] = kLightGrey; break;
        case 'y': row[x] = kYellow; break;
        case 'u': row[x] = kBlue; break;
        default: row[x] = kRed; break;
      }
    }
  }
  return dib;
}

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

}  // namespace

std::unique_ptr<TDib> LoadObjectBitmap(std::string_view name) {
  if (name == "IDB_CHECKBOX_STD0") return FromRows(kCheckOff, 13, 13);
  if (name == "IDB_CHECKBOX_STD1") return FromRows(kCheckOn, 13, 13);
  if (name == "IDB_RADIOBUTTON_STD0") return FromRows(kRadioOff, 12, 12);
  if (name == "IDB_RADIOBUTTON_STD1") return FromRows(kRadioOn, 12, 12);
  if (name == "BMP_CONT_SYMBOL") return FromRows(kContainerSymbol, 32, 32);
  return nullptr;
}
