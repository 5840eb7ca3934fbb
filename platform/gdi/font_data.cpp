#include "platform/gdi/font_data.h"

#include <cstring>
#include <cstdlib>

namespace {

constexpr int kScreenPixelsPerInch = 96;

}  // namespace

void InitFontData(TChooseFontDialog::TData& data, int height, bool scalableOnly, const char* face) {
  data.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_EFFECTS | CF_FORCEFONTEXIST | (scalableOnly ? CF_SCALABLEONLY : 0);
  data.DC = nullptr;
  data.LogFont = LOGFONT();
  data.LogFont.lfHeight = height;
  data.LogFont.lfOutPrecision = 11;
  data.LogFont.lfQuality = 6;
  std::strncpy(data.LogFont.lfFaceName, face ? face : "Arial", LF_FACESIZE - 1);
  data.PointSize = height * 10;
  data.Color = 0;
  data.Style = nullptr;
  data.FontType = SCREEN_FONTTYPE | PRINTER_FONTTYPE;
  data.SizeMin = 0;
  data.SizeMax = 0;
}

void InitFontDataFromPoints(TChooseFontDialog::TData& data, int points, bool scalableOnly, const char* face) {
  InitFontData(data, 0, scalableOnly, face);
  // Rounded half away from zero, as the system's multiply-divide does.
  const long long scaled = static_cast<long long>(points) * kScreenPixelsPerInch;
  const long long rounded = (std::llabs(scaled) + 36) / 72;
  data.LogFont.lfHeight = static_cast<LONG>(scaled < 0 ? rounded : -rounded);
  data.PointSize = points * 10;
}

int PointSizeToFontHeight(int tenths) {
  const int pixels = static_cast<int>(static_cast<long long>(tenths) * kScreenPixelsPerInch / 720);
  return -std::abs(pixels);
}

TFont* CreateFontFromData(TChooseFontDialog::TData& data) {
  data.LogFont.lfOutPrecision = 11;
  data.LogFont.lfQuality = ANTIALIASED_QUALITY;
  return new TFont(data.LogFont);
}
